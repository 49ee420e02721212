#pragma once

#include "DataExportPageForm.h"
#include "MainPage.h"

#include <QList>
#include <QString>
#include <functional>

class Field;
class SylkWriter;

// The data export page: one table or view of the main database, chosen from a fixed list, shown
// read-only and written as a SYLK spreadsheet file.
class DataExportPage : public MainPage, public DataExportPageForm
{
    Q_OBJECT
public:
    static const QString OpenQuestion;
    static const QString NoTableMessage;

    DataExportPage(ProgramParts& parts, QWidget* parent);

    // Clears the table choice; the grid is empty until a table is chosen again.
    void prepare() override;
    DataGrid* mainGrid() const override { return wwDBGrid8; }
    // Closes the page's query, as every preparation of a page does.
    void closeTable();

    void comboTabelleSelect();
    // Writes what the grid shows to the file chosen in the save dialog.
    void AdvToolBarButton1Click();
    void AdvToolBarButton2Click();

    // The name the save dialog proposes, without ".xls": the movements page's report selector.
    void setReportName(std::function<QString()> reportName) { m_reportName = std::move(reportName); }
    QString proposedFile() const;

    // The save dialog: the folder and the proposed path in, the chosen path out; empty when
    // cancelled. By default a file dialog for ".xls" files; tests replace it.
    using SaveDialogHook = std::function<QString(const QString& folder, const QString& proposedPath)>;
    void setSaveDialogHook(SaveDialogHook hook) { m_saveDialog = std::move(hook); }

    // The rows of the data set as a sheet: the titles, then each record, in the columns' order.
    static SylkWriter sheet(DataSet* dataSet, const QList<Field*>& columns);

protected:
    void createDataComponents() override;

private:
    void bindEvents();

    std::function<QString()> m_reportName;
    SaveDialogHook m_saveDialog;
};
