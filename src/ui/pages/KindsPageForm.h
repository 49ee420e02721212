#pragma once

#include "platform/gui/DataGrid.h"

class DataNavigator;
class QLabel;
class QPushButton;
class QToolButton;
class QWidget;
class TDM2;

// The components of the kinds page: toolbar, the kinds grid with their stock figures.
struct KindsPageForm
{
    QLabel* LabelTitle = nullptr;
    DataNavigator* AdvToolBar8 = nullptr;
    QToolButton* speedbutton9 = nullptr;
    QToolButton* AdvToolBarButton28 = nullptr;
    DataGrid* wwDBGrid2 = nullptr;
    // Never shown: its click is the stock recomputation.
    QPushButton* Button7 = nullptr;

    // The grid's columns as shipped, before a stored layout is applied.
    static QList<GridColumn> defaultColumns();

    // Builds the components into the page, bound to the data module's kinds.
    void setupUi(QWidget* page, TDM2& dm);
};
