#pragma once

#include "platform/gui/DataGrid.h"

class DataNavigator;
class FilterDialog;
class QLabel;
class QToolButton;
class QWidget;
class TDM2;

// The entry page's components: toolbar, grid with its columns and pickers, filter dialog.
struct EntryPageForm
{
    QLabel* LabelTitle = nullptr;
    DataNavigator* AdvToolBar2 = nullptr;
    QToolButton* AdvToolBarButton27 = nullptr;
    QToolButton* btnduplizieren = nullptr;
    QToolButton* Button14 = nullptr;
    QToolButton* btnberichtsbearbeitung = nullptr;
    QToolButton* btnberichtsvorschau = nullptr;
    QToolButton* btnberichtdrucken = nullptr;
    QToolButton* btndruckkopie = nullptr;
    QToolButton* speedbutton4 = nullptr;
    QToolButton* AdvToolBarButton20 = nullptr;
    DataGrid* wwDBGrid3 = nullptr;
    FilterDialog* wwFilterDialog1 = nullptr;

    // The pickers of the grid's cells; the page adds its handlers and gives them to the grid.
    GridLookup lookupKunde;
    GridLookup lookupPalettenart;
    GridLookup lookupSpediteur;

    // The grid's columns as shipped, before a stored layout is applied.
    static QList<GridColumn> defaultColumns();

    // Builds the components into the page, bound to the data module's entry list.
    void setupUi(QWidget* page, TDM2& dm);
};
