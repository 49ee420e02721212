#pragma once

#include "platform/gui/DataGrid.h"
#include "platform/gui/GridDelegates.h"

class DataNavigator;
class LookupCombo;
class PeriodFilterBar;
class QAction;
class QCheckBox;
class QLabel;
class QMenu;
class QPushButton;
class QToolButton;
class QVBoxLayout;
class QWidget;
class TDM2;

// The components of the grouped balances page: toolbar, filter panel, the grid of the balances
// with its pop-up menu.
struct GroupedBalancesPageForm
{
    QLabel* LabelTitle = nullptr;

    // Filter panel Panel12, with the switch for balances not 0; the members below it name its
    // components.
    PeriodFilterBar* Panel12 = nullptr;
    LookupCombo* wwDBLookupCombo1 = nullptr;
    QLabel* lblkunde = nullptr;
    QPushButton* Button2 = nullptr;
    LookupCombo* wwDBLookupCombo2 = nullptr;
    QLabel* lblpalette = nullptr;
    QPushButton* Button3 = nullptr;
    QCheckBox* wwCheckBox1 = nullptr;
    // The period.
    GridDateEdit* pickdatumvon11 = nullptr;
    GridDateEdit* pickdatumbis11 = nullptr;
    QPushButton* Button1 = nullptr;

    // Toolbar AdvToolBar5: the data-set buttons, help, spreadsheet and report buttons.
    DataNavigator* AdvToolBar5 = nullptr;
    QToolButton* AdvToolBarButton23 = nullptr;
    QToolButton* speedbutton2 = nullptr;
    QToolButton* btnberichtdrucken4 = nullptr;
    QToolButton* btnberichtsvorschau4 = nullptr;
    QToolButton* btnberichtsbearbeitung4 = nullptr;
    QToolButton* btnberichtsversand4 = nullptr;
    QToolButton* btnberichtsexport4 = nullptr;

    DataGrid* wwDBGrid4 = nullptr;
    // The grid's pop-up menu with its one item "Details...".
    QMenu* AdvPopupMenu3 = nullptr;
    QAction* Details1 = nullptr;

    static QList<GridColumn> defaultColumns();

    // The parts that need no data: title, filter panel with the period, the buttons.
    void setupUi(QWidget* page);
    // The parts over the data module's data sets: toolbar, filter drop-downs, grid.
    void setupDataUi(QWidget* page, TDM2& dm);

private:
    QVBoxLayout* m_layout = nullptr;
};
