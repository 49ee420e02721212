/*
 * Builds all of the kinds page's components in one step, bound from the start to the data module's
 * kinds source. These are the title, the navigator with its data-set, export and help buttons, the
 * editable kinds grid with a footer, and a hidden button. No layout is kept afterwards, since
 * nothing is added later.
 */
#include "KindsPageForm.h"

#include "FormParts.h"

#include "data/TDM2.h"
#include "platform/gui/DataNavigator.h"

#include <QAction>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
using FormParts::text;
using FormParts::toolButton;

using FormParts::ColumnDef;

// Field, width in characters, title, read-only. The stock figures come from the recomputation.
constexpr ColumnDef KindColumns[] = {
    {"Palettenart_Referenz", 15, "Ref.LG", false},
    {"Palettenart", 50, "Leergutart", false},
    {"LeergutWert", 10, "LeergutWert", false},
    {"EigenbestandMenge", 10, "EigenbestandMenge", true},
    {"EigenbestandBetrag", 10, "EigenbestandBetrag", true},
    {"verliehen", 10, "verliehen", true},
    {"verfuegbar", 10, "verfuegbar", true},
};
} // namespace

QList<GridColumn> KindsPageForm::defaultColumns()
{
    return FormParts::gridColumns(KindColumns);
}

void KindsPageForm::setupUi(QWidget* page, TDM2& dm)
{
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(4, 4, 4, 4);
    LabelTitle = FormParts::pageTitle(page, "LabelLeergutarten", "Leergutarten");
    layout->addWidget(LabelTitle);

    AdvToolBar8 = new DataNavigator(dm.sourcePalettenarten, page);
    AdvToolBar8->setObjectName(text("AdvToolBar8"));
    using B = DataNavigator::Button;
    AdvToolBar8->setButtons({B::Insert, B::First, B::Prior, B::Next, B::Last, B::Delete, B::Edit, B::Post, B::Cancel});
    // Only the insert action gets its own tooltip here.
    AdvToolBar8->action(B::Insert)->setToolTip(text("Datensatz hinzufügen"));
    AdvToolBar8->addSeparator();
    speedbutton9 = toolButton(AdvToolBar8, "speedbutton9", "Excel", "Daten in Excel exportieren");
    AdvToolBar8->addSeparator();
    AdvToolBarButton28 = toolButton(AdvToolBar8, "AdvToolBarButton28", "Hilfe", "zur Hilfe zu diesem Formular");
    layout->addWidget(AdvToolBar8);

    wwDBGrid2 = FormParts::dataGrid(page, "wwDBGrid2", dm.sourcePalettenarten);
    wwDBGrid2->setColumns(defaultColumns());
    // The two own-stock columns show as links. KindsPage turns a click on one into the same
    // own-stock dialog as a double click.
    wwDBGrid2->setLinkFields({text("EigenbestandMenge"), text("EigenbestandBetrag")});
    wwDBGrid2->setFooterVisible(true);
    wwDBGrid2->setRowKeys(true);
    // A double click opens the own stock of the kind; typing or F2 edits a cell.
    wwDBGrid2->setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed |
                               QAbstractItemView::SelectedClicked);
    layout->addWidget(wwDBGrid2, 1);

    // It is never added to the layout and stays hidden. KindsPage binds its click to the stock
    // recomputation.
    Button7 = new QPushButton(text("Button7"), page);
    Button7->setObjectName(text("Button7"));
    Button7->setVisible(false);
}
