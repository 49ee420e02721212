#pragma once

class DataGrid;
class DataNavigator;
class DataSet;
class DataSource;
class FilterDialog;
class QComboBox;
class QLabel;
class QToolButton;
class QWidget;
class TDM2;

// The components of the data export page.
struct DataExportPageForm
{
    QLabel* LabelTitle = nullptr;
    // First, prior, next and last record, then the export and the help button.
    DataNavigator* AdvToolBar4 = nullptr;
    QToolButton* AdvToolBarButton1 = nullptr;
    QToolButton* AdvToolBarButton2 = nullptr;
    QLabel* LabelTabelle = nullptr;
    QComboBox* comboTabelle = nullptr;
    // The page's own query on the main connection, shown read-only in the grid.
    DataSet* ADOQuery4 = nullptr;
    DataSource* wwDataSource4 = nullptr;
    DataGrid* wwDBGrid8 = nullptr;
    // The filter of the grid's title menu.
    FilterDialog* wwFilterDialog4 = nullptr;

    // Builds the components into the page; the query on the data module's main connection.
    void setupUi(QWidget* page, TDM2& dm);
};
