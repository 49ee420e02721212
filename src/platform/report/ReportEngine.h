#pragma once

#include "ReportLayout.h"
#include "ReportPage.h"

#include <QPointer>
#include <QStringList>
#include <QVariant>
#include <array>
#include <functional>

class DataSet;

// Prepares a layout over the bound data sets into pages of drawn items.
//
// The data sets are read by row position, never scrolled: each stays on its row, in its state,
// open, and the grids showing it see no movement while a report is prepared.
class ReportEngine
{
public:
    static constexpr int SlotCount = 10;

    // Answers a report variable by name; returns false to leave the name to the engine.
    using VariableHandler = std::function<bool(const QString& name, QVariant* value)>;

    ReportEngine();
    ~ReportEngine();

    // Slots 0 to 9. A bound data set is visible to the layout under its object name (without
    // case); an empty slot is invisible.
    void setDataSet(int slot, DataSet* dataSet);
    DataSet* dataSet(int slot) const;
    void clearDataSets();
    DataSet* findDataSet(const QString& name) const;

    void setVariableHandler(VariableHandler handler) { m_variables = std::move(handler); }
    // Picture files of a layout are looked up here; the application's folder by default.
    void setProgramFolder(const QString& folder) { m_programFolder = folder; }
    QString programFolder() const { return m_programFolder; }

    // Empty on success, otherwise why not; the layout is then empty.
    QString load(const QString& path);
    void setLayout(const Report::ReportLayout& layout, const QString& path = {});
    const Report::ReportLayout& layout() const { return m_layout; }
    Report::ReportLayout& layout() { return m_layout; }
    QString layoutPath() const { return m_layoutPath; }

    // Runs the layout over the data. Problems that do not stop it (an expression that does not
    // parse) are listed by problems() afterwards. Empty when the progress handler stopped it.
    Report::Document prepare();
    QStringList problems() const { return m_problems; }

    // Prepares without keeping the pages: each finished page goes to the sink as soon as it is
    // done, so memory holds one page however long the report. The number of pages, -1 when the
    // progress handler stopped it.
    using PageSink = std::function<void(Report::Page&& page)>;
    int prepare(const PageSink& sink);
    // The document's title: the layout's, else the layout file's name.
    QString title() const;

    // Told the number of each page as it is begun, in every pass; returns false to stop.
    using ProgressHandler = std::function<bool(int page)>;
    void setProgressHandler(ProgressHandler handler) { m_progress = std::move(handler); }
    // Whether the last prepare was stopped by the progress handler.
    bool stopped() const { return m_stopped; }

private:
    Report::ReportLayout m_layout;
    QString m_layoutPath;
    std::array<QPointer<DataSet>, SlotCount> m_slots;
    VariableHandler m_variables;
    QString m_programFolder;
    QStringList m_problems;
    ProgressHandler m_progress;
    bool m_stopped = false;

    friend class ReportRun;
};
