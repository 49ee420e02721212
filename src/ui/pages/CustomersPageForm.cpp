/*
 * Builds the customers page from top to bottom: the title, a navigator over the data module's
 * customer source carrying the report, export and help buttons, the grid on that same source, and
 * its filter dialog. The column table gives the grid's default columns.
 */
#include "CustomersPageForm.h"

#include "FormParts.h"

#include "data/TDM2.h"
#include "platform/gui/DataNavigator.h"
#include "platform/gui/FilterDialog.h"

#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
using FormParts::text;
using FormParts::toolButton;

// Field and width in characters; the titles are the field names.
constexpr FormParts::ColumnDef CustomerColumns[] = {
    {"Kundennummer", 10}, {"Kundenname", 50},  {"Email", 50},       {"ZusatzInfo1", 50},
    {"ZusatzInfo2", 50},  {"ZusatzInfo3", 50}, {"ZusatzInfo4", 50}, {"ZusatzInfo5", 50},
};
} // namespace

QList<GridColumn> CustomersPageForm::defaultColumns()
{
    // Each entry of the table becomes one column, in the table's order.
    return FormParts::gridColumns(CustomerColumns);
}

void CustomersPageForm::setupUi(QWidget* page, TDM2& dm)
{
    auto* layout = new QVBoxLayout(page);
    // 4 pixels of margin on each side.
    layout->setContentsMargins(4, 4, 4, 4);
    LabelTitle = FormParts::pageTitle(page, "LabelKunden", "Kunden");
    layout->addWidget(LabelTitle);

    // Editing starts by typing in the grid: no edit button.
    AdvToolBar9 = new DataNavigator(dm.sourcekunden, page);
    AdvToolBar9->setObjectName(text("AdvToolBar9"));
    using B = DataNavigator::Button;
    // Insert, the four moves, Delete, Post and Cancel, all acting on the customer source.
    AdvToolBar9->setButtons({B::Insert, B::First, B::Prior, B::Next, B::Last, B::Delete, B::Post, B::Cancel});
    AdvToolBar9->addSeparator();
    btnberichtsbearbeitung7 =
        toolButton(AdvToolBar9, "btnberichtsbearbeitung7", "Layout", "Berichtslayout im FastReport anpassen");
    btnberichtsvorschau7 = toolButton(AdvToolBar9, "btnberichtsvorschau7", "Vorschau", "Berichtsvorschau öffnen");
    btnberichtdrucken7 = toolButton(AdvToolBar9, "btnberichtdrucken7", "Drucken", "Bericht drucken");
    speedbutton7 = toolButton(AdvToolBar9, "speedbutton7", "Excel", "Bericht in Excel exportieren");
    AdvToolBarButton3 = toolButton(AdvToolBar9, "AdvToolBarButton3", "Daten", "Daten in Excel exportieren");
    AdvToolBar9->addSeparator();
    AdvToolBarButton29 = toolButton(AdvToolBar9, "AdvToolBarButton29", "Hilfe", "zur Hilfe zu diesem Formular");
    layout->addWidget(AdvToolBar9);

    wwDBGrid1 = FormParts::dataGrid(page, "wwDBGrid1", dm.sourcekunden);
    // The page may replace these with the layout stored under the name its layoutGrids gives.
    wwDBGrid1->setColumns(defaultColumns());
    wwDBGrid1->setTitleMenuEnabled(true);
    wwDBGrid1->setFooterVisible(true);
    wwDBGrid1->setRowKeys(true);
    // Stretch 1: the grid takes the height left below the toolbar.
    layout->addWidget(wwDBGrid1, 1);

    // CustomersPage::openFilter opens this dialog after committing edits.
    wwFilterDialog2 = new FilterDialog(dm.sourcekunden, page);
    wwFilterDialog2->setObjectName(text("wwFilterDialog2"));
    wwFilterDialog2->setWindowTitle(text("Filter"));
}
