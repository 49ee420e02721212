#pragma once

#include "platform/gui/DataGrid.h"

class DataNavigator;
class FilterDialog;
class QLabel;
class QToolButton;
class QWidget;
class TDM2;

// The components of the customers page: toolbar with report and spreadsheet buttons, the customers
// grid and its filter dialog.
struct CustomersPageForm
{
    QLabel* LabelTitle = nullptr;
    DataNavigator* AdvToolBar9 = nullptr;
    QToolButton* btnberichtsbearbeitung7 = nullptr;
    QToolButton* btnberichtsvorschau7 = nullptr;
    QToolButton* btnberichtdrucken7 = nullptr;
    QToolButton* speedbutton7 = nullptr;
    QToolButton* AdvToolBarButton3 = nullptr;
    QToolButton* AdvToolBarButton29 = nullptr;
    DataGrid* wwDBGrid1 = nullptr;
    FilterDialog* wwFilterDialog2 = nullptr;

    // The grid's columns as shipped, before a stored layout is applied.
    static QList<GridColumn> defaultColumns();

    // Builds the components into the page, bound to the data module's customers.
    void setupUi(QWidget* page, TDM2& dm);
};
