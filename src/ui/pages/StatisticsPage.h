#pragma once

#include "MainPage.h"
#include "StatisticsPageForm.h"

#include <memory>

class GridLayoutIni;

// The statistics page: what went out, what came back and the balance, grouped per customer and
// kind, per kind or per kind and marker, and summed by year, month, week or day. Each of the
// sixteen combinations keeps its own column layout, saved as soon as the user moves or sizes a
// column.
class StatisticsPage : public MainPage, public StatisticsPageForm
{
    Q_OBJECT
public:
    StatisticsPage(ProgramParts& parts, QWidget* parent);
    ~StatisticsPage() override;

    // Shown by its action: the statistics of the current choice.
    void prepare() override { wwRadioGroup1Click(); }
    DataGrid* mainGrid() const override { return wwDBGrid7; }
    // Builds the statistics of the chosen grouping and period anew, with columns from the result
    // and the layout stored for the combination.
    void wwRadioGroup1Click();
    void wwDBGrid7ColumnMoved();
    void wwDBGrid7ColWidthChanged();
    void AdvToolBarButton32Click();
    void AdvToolBarButton25Click();

    // The layout section of the combination shown last.
    QString layoutSection() const { return m_section; }

protected:
    void createDataComponents() override;

private:
    void saveLayout();

    std::unique_ptr<GridLayoutIni> m_layouts;
    QString m_section;
    bool m_building = false;
    bool m_saveFailed = false;
};
