/*
 * Builds the own-stock dialog's widgets top to bottom in one vertical layout: the read-only kind
 * field, the navigator toolbar with help and close buttons, and the movements grid. Navigator and
 * grid are bound to the same data source, so both act on the same current movement.
 */
#include "TBestandsbewegungenForm.h"

#include "data/TDM2.h"
#include "platform/gui/DataNavigator.h"
#include "ui/pages/FormParts.h"

#include <QDialog>
#include <QHeaderView>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
using FormParts::text;
using FormParts::toolButton;

using FormParts::ColumnDef;

// Field name, width, title and flag of each grid column, in the order the columns are shown.
constexpr ColumnDef StockColumns[] = {
    {"Datum", 18, "Datum", false},         {"Menge", 10, "Menge", false},        {"Betrag", 10, "Betrag", false},
    {"Bemerkung", 50, "Bemerkung", false}, {"Protokoll", 35, "Protokoll", true},
};
} // namespace

QList<GridColumn> TBestandsbewegungenForm::defaultColumns()
{
    return FormParts::gridColumns(StockColumns);
}

void TBestandsbewegungenForm::setupUi(QDialog* dialog, TDM2& dm)
{
    dialog->setObjectName(text("Bestandsbewegungen"));
    dialog->setWindowTitle(text("Bestandsbewertung"));
    dialog->resize(860, 480);
    auto* layout = new QVBoxLayout(dialog);

    wwDBEdit1 = new QLineEdit(dialog);
    wwDBEdit1->setObjectName(text("wwDBEdit1"));
    wwDBEdit1->setReadOnly(true);
    wwDBEdit1->setToolTip(text("Leergutart"));
    layout->addWidget(wwDBEdit1);

    // Editing starts by typing in the grid: no edit button.
    AdvToolBar1 = new DataNavigator(dm.sourceBestandsBewegungen, dialog);
    AdvToolBar1->setObjectName(text("AdvToolBar1"));
    using B = DataNavigator::Button;
    AdvToolBar1->setButtons({B::Insert, B::First, B::Prior, B::Next, B::Last, B::Delete, B::Post, B::Cancel});
    AdvToolBar1->addSeparator();
    // Added after the separator, so they stand apart from the data buttons.
    AdvToolBarButton2 = toolButton(AdvToolBar1, "AdvToolBarButton2", "Hilfe", "zur Hilfe zu diesem Formular");
    AdvToolBarButton12 = toolButton(AdvToolBar1, "AdvToolBarButton12", "Schließen", "Fenster schließen");
    layout->addWidget(AdvToolBar1);

    wwDBGrid2 = FormParts::dataGrid(dialog, "wwDBGrid2", dm.sourceBestandsBewegungen);
    wwDBGrid2->setColumns(defaultColumns());
    wwDBGrid2->setRowKeys(true);
    // The change log is shown whole: wrapped, in rows of three lines.
    wwDBGrid2->setWordWrap(true);
    // Three text lines plus 6 pixels: with a line spacing of 16 a row is 54 pixels high.
    wwDBGrid2->verticalHeader()->setDefaultSectionSize(3 * wwDBGrid2->fontMetrics().lineSpacing() + 6);
    // Stretch 1 gives the grid all extra height; the field and toolbar keep their natural height.
    layout->addWidget(wwDBGrid2, 1);
}
