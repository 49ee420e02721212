/*
 * Builds the export page: the title, the page's own query and data source on the main connection,
 * a navigator with only the four moves plus export and help, the table chooser filled from
 * DataExportSql, the read-only grid and its filter dialog. The query isn't opened here; choosing a
 * table opens it.
 */
#include "DataExportPageForm.h"

#include "FormParts.h"
#include "data/DataExportSql.h"
#include "data/TDM2.h"
#include "platform/DataSet.h"
#include "platform/DataSource.h"
#include "platform/gui/DataGrid.h"
#include "platform/gui/DataNavigator.h"
#include "platform/gui/FilterDialog.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

using FormParts::text;

void DataExportPageForm::setupUi(QWidget* page, TDM2& dm)
{
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(4, 4, 4, 4);
    LabelTitle = FormParts::pageTitle(page, "LabelDatenexport", "Daten-Export");
    layout->addWidget(LabelTitle);

    // Query and source belong to the page, not to the data module.
    ADOQuery4 = new DataSet(dm.ADOConnection1, text("ADOQuery4"), page);
    wwDataSource4 = new DataSource(ADOQuery4, text("wwDataSource4"), page);

    AdvToolBar4 = new DataNavigator(wwDataSource4, page);
    AdvToolBar4->setObjectName(text("AdvToolBar4"));
    // Only moves: there is no insert, delete or post on the shown table.
    AdvToolBar4->setButtons({DataNavigator::First, DataNavigator::Prior, DataNavigator::Next, DataNavigator::Last});
    AdvToolBar4->addSeparator();
    AdvToolBarButton1 =
        FormParts::toolButton(AdvToolBar4, "AdvToolBarButton1", "Exportieren", "Bericht in Excel exportieren");
    AdvToolBar4->addSeparator();
    AdvToolBarButton2 =
        FormParts::toolButton(AdvToolBar4, "AdvToolBarButton2", "Hilfe", "zur Hilfe zu diesem Formular");
    layout->addWidget(AdvToolBar4);

    auto* choice = new QHBoxLayout;
    LabelTabelle = new QLabel(text("Tabelle"), page);
    LabelTabelle->setObjectName(text("LabelTabelle"));
    comboTabelle = new QComboBox(page);
    comboTabelle->setObjectName(text("comboTabelle"));
    comboTabelle->addItems(DataExportSql::tables());
    comboTabelle->setPlaceholderText(text("Wählen Sie eine Tabelle"));
    // No table is chosen at first, so the placeholder shows.
    comboTabelle->setCurrentIndex(-1);
    comboTabelle->setMaxVisibleItems(20);
    comboTabelle->setMinimumContentsLength(24);
    LabelTabelle->setBuddy(comboTabelle);
    choice->addWidget(LabelTabelle);
    choice->addWidget(comboTabelle);
    choice->addStretch();
    layout->addLayout(choice);

    wwDBGrid8 = FormParts::dataGrid(page, "wwDBGrid8", wwDataSource4);
    // Cells can't be edited from the grid.
    wwDBGrid8->setEditTriggers(QAbstractItemView::NoEditTriggers);
    wwDBGrid8->setTitleMenuEnabled(true);
    // Rows stay one line high however long their texts are.
    wwDBGrid8->setWordWrap(false);
    layout->addWidget(wwDBGrid8, 1);

    wwFilterDialog4 = new FilterDialog(wwDataSource4, page);
    wwFilterDialog4->setObjectName(text("wwFilterDialog4"));
    wwFilterDialog4->setWindowTitle(text("Filter"));
    // The title menu filters by the current value and by empty values too, and groups nothing.
    wwDBGrid8->setTitleMenuEntries(DataGrid::FilterEntry | DataGrid::ValueFilterEntries | DataGrid::ColumnsEntry);
    // The title menu's filter entries work through this dialog.
    wwDBGrid8->setFilterDialog(wwFilterDialog4);
}
