#pragma once

#include "platform/gui/DataGrid.h"

class DataSet;
class DataSource;
class GridDateEdit;
class LookupCombo;
class QDialog;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolBar;
class QToolButton;
class TDM2;

// The components of the quick entry: its own customer table and picker, the date, remark and
// document number for all rows, the pass buttons, the toolbar and the grid over the entry list.
struct TSchnellerfassungForm
{
    // The dialog's own customer table on the main connection.
    DataSet* tablekunden = nullptr;
    DataSource* sourcekunden = nullptr;

    QLabel* LabelTitle = nullptr;
    QToolBar* AdvToolBar1 = nullptr;
    QToolButton* btnberichtsbearbeitung = nullptr;
    QToolButton* btnberichtsvorschau = nullptr;
    QToolButton* btnberichtdrucken = nullptr;
    QToolButton* speedbutton4 = nullptr;
    QToolButton* AdvToolBarButton2 = nullptr;
    QToolButton* AdvToolBarButton12 = nullptr;

    LookupCombo* pickname = nullptr;
    GridDateEdit* pickdatum = nullptr;
    QLineEdit* wwDBEdit2 = nullptr; // remark
    QLineEdit* wwDBEdit1 = nullptr; // document number
    // In the places of the pickers while a pass is open.
    QLabel* Kunde = nullptr;
    QLabel* Datum = nullptr;
    QPushButton* Button1 = nullptr;
    QPushButton* Button2 = nullptr;

    DataGrid* wwDBGrid30 = nullptr;

    static QList<GridColumn> defaultColumns();
    // Builds the components into the dialog; the grid shows the data module's entry list.
    void setupUi(QDialog* dialog, TDM2& dm);
};
