#pragma once

#include "platform/gui/DataGrid.h"

class DataNavigator;
class QDialog;
class QLineEdit;
class QToolButton;
class TDM2;

// The components of the own-stock dialog: the kind's name, the toolbar and the own-stock movements.
struct TBestandsbewegungenForm
{
    QLineEdit* wwDBEdit1 = nullptr;
    DataNavigator* AdvToolBar1 = nullptr;
    QToolButton* AdvToolBarButton2 = nullptr;
    QToolButton* AdvToolBarButton12 = nullptr;
    DataGrid* wwDBGrid2 = nullptr;

    static QList<GridColumn> defaultColumns();
    // Builds the components into the dialog, bound to the data module's own-stock movements.
    void setupUi(QDialog* dialog, TDM2& dm);
};
