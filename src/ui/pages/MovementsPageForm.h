#pragma once

#include "platform/gui/DataGrid.h"
#include "platform/gui/GridDelegates.h"

class DataNavigator;
class LookupCombo;
class PeriodFilterBar;
class QComboBox;
class QLabel;
class QPushButton;
class QToolButton;
class QVBoxLayout;
class QWidget;
class TDM2;

// The components of the movements page: toolbar, filter panel and the grid of the movements.
struct MovementsPageForm
{
    QLabel* LabelTitle = nullptr;

    // Filter panel Panel11, with the delete button and the note on the running balance; the
    // members below it name its components.
    PeriodFilterBar* Panel11 = nullptr;
    LookupCombo* wwDBLookupCombo3 = nullptr;
    QLabel* lblkunde2 = nullptr;
    QPushButton* Button5 = nullptr;
    LookupCombo* wwDBLookupCombo4 = nullptr;
    QLabel* lblpalette2 = nullptr;
    QPushButton* Button6 = nullptr;
    // The period.
    GridDateEdit* wwDBDateTimePicker1 = nullptr;
    GridDateEdit* wwDBDateTimePicker2 = nullptr;
    QPushButton* Button4 = nullptr;
    QPushButton* Button8 = nullptr;
    QLabel* Label9 = nullptr;

    // Toolbar AdvToolBar3: the insert button that books on the entry page, the data-set buttons,
    // the report selector with the report buttons, the help button.
    DataNavigator* AdvToolBar3 = nullptr;
    QToolButton* DBAdvToolBarButton14 = nullptr;
    QComboBox* Berichtsauswahl = nullptr;
    QToolButton* btnberichtsbearbeitung2 = nullptr;
    QToolButton* btnberichtsvorschau2 = nullptr;
    QToolButton* btnberichtdrucken2 = nullptr;
    QToolButton* btnberichtsexport2 = nullptr;
    QToolButton* btnberichtsversand = nullptr;
    QToolButton* btnexportexel = nullptr;
    QToolButton* AdvToolBarButton22 = nullptr;

    DataGrid* wwDBGrid5 = nullptr;

    // The grid's columns as shipped, before a stored layout is applied.
    static QList<GridColumn> defaultColumns();

    // The parts that need no data: title, filter panel with the period, the buttons.
    void setupUi(QWidget* page);
    // The parts over the data module's data sets: toolbar, filter drop-downs, grid.
    void setupDataUi(QWidget* page, TDM2& dm);

private:
    QVBoxLayout* m_layout = nullptr;
};
