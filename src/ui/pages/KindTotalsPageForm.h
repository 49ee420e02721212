#pragma once

#include "platform/gui/DataGrid.h"

class DataNavigator;
class QLabel;
class QToolButton;
class QVBoxLayout;
class QWidget;
class TDM2;

// The components of the totals per kind page: toolbar and the grid of the totals.
struct KindTotalsPageForm
{
    QLabel* LabelTitle = nullptr;

    // Toolbar AdvToolBar6: the data-set buttons, help, spreadsheet and report buttons.
    DataNavigator* AdvToolBar6 = nullptr;
    QToolButton* AdvToolBarButton24 = nullptr;
    QToolButton* speedbutton3 = nullptr;
    QToolButton* btnberichtdrucken5 = nullptr;
    QToolButton* btnberichtsvorschau5 = nullptr;
    QToolButton* btnberichtsbearbeitung5 = nullptr;
    QToolButton* btnberichtsversand5 = nullptr;
    QToolButton* btnberichtsexport5 = nullptr;

    DataGrid* wwDBGrid6 = nullptr;

    static QList<GridColumn> defaultColumns();

    void setupUi(QWidget* page);
    // The parts over the data module's data sets.
    void setupDataUi(QWidget* page, TDM2& dm);

private:
    QVBoxLayout* m_layout = nullptr;
};
