#pragma once

#include "platform/gui/DataGrid.h"

class DataNavigator;
class FilterDialog;
class QButtonGroup;
class QGroupBox;
class QLabel;
class QToolButton;
class QVBoxLayout;
class QWidget;
class TDM2;

// The components of the statistics page: the two choices, toolbar, the grid built from the
// result, the filter dialog.
struct StatisticsPageForm
{
    QLabel* LabelTitle = nullptr;

    // "Zusammenfassung nach": the period, items 0 to 3 "Jahr", "Monat", "Kalenderwoche", "Tag".
    QGroupBox* wwRadioGroup1 = nullptr;
    QButtonGroup* wwRadioGroup1Items = nullptr;
    // "gruppiert nach": the grouping, items 0 to 3.
    QGroupBox* wwRadioGroup2 = nullptr;
    QButtonGroup* wwRadioGroup2Items = nullptr;

    // Toolbar AdvToolBar7: the data-set buttons, the filter button, spreadsheet and help.
    DataNavigator* AdvToolBar7 = nullptr;
    QToolButton* AdvToolBarButton32 = nullptr;
    QToolButton* btnexportexcel3 = nullptr;
    QToolButton* AdvToolBarButton25 = nullptr;

    DataGrid* wwDBGrid7 = nullptr;
    FilterDialog* wwFilterDialog2 = nullptr;

    // The parts that need no data: title and the two choices.
    void setupUi(QWidget* page);
    // The parts over the data module's data sets.
    void setupDataUi(QWidget* page, TDM2& dm);

private:
    QVBoxLayout* m_layout = nullptr;
};
