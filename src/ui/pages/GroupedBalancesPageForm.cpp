/*
 * Builds the grouped balances page's form in two passes. setupUi lays out the title, a
 * PeriodFilterBar with a checkbox in its second row, and a trailing stretch. setupDataUi needs the
 * data module: it inserts the toolbar below the title, sets up the bar's combos and replaces the
 * stretch with the grid. Members such as lblkunde or Button1 are aliases for the bar's own
 * widgets. The grid only shows data: every column is read-only and editing is switched off.
 */
#include "GroupedBalancesPageForm.h"

#include "FormParts.h"
#include "PeriodFilterBar.h"

#include "data/TDM2.h"
#include "platform/gui/DataNavigator.h"
#include "platform/gui/GridDelegates.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
using FormParts::ColumnDef;
using FormParts::label;
using FormParts::pushButton;
using FormParts::text;
using FormParts::toolButton;

// Field, width in characters, title; the grid only reads.
constexpr ColumnDef BalanceColumns[] = {
    {"Kundennummer", 10, "Kundennummer", true},
    {"Kundenname", 20, "Kundenname", true},
    {"Palettenart_Referenz", 10, "Ref.LG", true},
    {"Palettenart", 25, "Leergutart", true},
    {"zuletzt", 10, "zuletzt", true},
    {"SummeGeliefert", 10, "SU.Ausgang", true},
    {"SummeZurueck", 10, "SU.Eingang", true},
    {"Saldo", 10, "Saldo", true},
    {"LeergutWert", 10, "LeergutWert", true},
    {"Betrag", 10, "Betrag", true},
    {"Email", 50, "Email", true},
    {"ZusatzInfo1", 50, "ZusatzInfo1", true},
    {"ZusatzInfo2", 50, "ZusatzInfo2", true},
    {"ZusatzInfo3", 50, "ZusatzInfo3", true},
    {"ZusatzInfo4", 50, "ZusatzInfo4", true},
    {"ZusatzInfo5", 50, "ZusatzInfo5", true},
};
} // namespace

QList<GridColumn> GroupedBalancesPageForm::defaultColumns()
{
    return FormParts::gridColumns(BalanceColumns);
}

// m_layout is kept as a member so that setupDataUi can insert the toolbar and the grid later.
void GroupedBalancesPageForm::setupUi(QWidget* page)
{
    m_layout = new QVBoxLayout(page);
    m_layout->setContentsMargins(4, 4, 4, 4);
    LabelTitle = FormParts::pageTitle(page, "LabelBewegungSummen", "Bewegungen gruppiert");
    m_layout->addWidget(LabelTitle);

    Panel12 = new PeriodFilterBar({"Panel12", "wwDBLookupCombo1", "lblkunde", "Button2", "alle Kunden wählen",
                                   "wwDBLookupCombo2", "lblpalette", "Button3", "alle Leergutarten wählen",
                                   "pickdatumvon11", "pickdatumbis11", "Button1"},
                                  page);
    // These pointers refer to the bar's widgets and create nothing of their own.
    lblkunde = Panel12->customerKey;
    Button2 = Panel12->customerAll;
    lblpalette = Panel12->kindKey;
    Button3 = Panel12->kindAll;
    pickdatumvon11 = Panel12->fromPicker;
    pickdatumbis11 = Panel12->toPicker;
    Button1 = Panel12->refreshButton;
    wwCheckBox1 = new QCheckBox(text("nur mit Saldo <> 0"), Panel12);
    wwCheckBox1->setObjectName(text("wwCheckBox1"));
    // The checkbox is a child of Panel12 and sits in the bar's second row.
    Panel12->addToSecondRow(wwCheckBox1);
    m_layout->addWidget(Panel12);
    // Until the grid arrives, the stretch holds the bar at the top. setupDataUi removes it again.
    m_layout->addStretch(1);
}

void GroupedBalancesPageForm::setupDataUi(QWidget* page, TDM2& dm)
{
    AdvToolBar5 = FormParts::browseNavigator(page, "AdvToolBar5", dm.SourceSummen);
    AdvToolBar5->addSeparator();
    AdvToolBarButton23 = toolButton(AdvToolBar5, "AdvToolBarButton23", "Hilfe", "zur Hilfe zu diesem Formular");
    AdvToolBar5->addSeparator();
    speedbutton2 = toolButton(AdvToolBar5, "speedbutton2", "Excel", "Bericht in Excel exportieren");
    btnberichtdrucken4 = toolButton(AdvToolBar5, "btnberichtdrucken4", "Drucken", "Bericht drucken");
    btnberichtsvorschau4 = toolButton(AdvToolBar5, "btnberichtsvorschau4", "Vorschau", "Berichtsvorschau öffnen");
    btnberichtsbearbeitung4 =
        toolButton(AdvToolBar5, "btnberichtsbearbeitung4", "Layout", "Berichtslayout im FastReport anpassen");
    btnberichtsversand4 = toolButton(AdvToolBar5, "btnberichtsversand4", "E-Mail", "Bericht per Email versenden");
    btnberichtsexport4 = toolButton(AdvToolBar5, "btnberichtsexport4", "PDF", "Bericht als PDF aufbereiten");
    // Index 1 puts the toolbar below the title, at index 0, and above Panel12.
    m_layout->insertWidget(1, AdvToolBar5);

    // The combos exist only after this call, so they are aliased afterwards.
    Panel12->setupDataUi(Panel12, dm);
    wwDBLookupCombo1 = Panel12->customerCombo;
    wwDBLookupCombo2 = Panel12->kindCombo;

    // pageGrid also names the corner button "wwDBGrid4IButton" and turns on the title menu.
    wwDBGrid4 = FormParts::pageGrid(page, "wwDBGrid4", dm.SourceSummen, defaultColumns());
    // This backs up the read-only columns: no cell opens an editor at all.
    wwDBGrid4->setEditTriggers(QAbstractItemView::NoEditTriggers);
    AdvPopupMenu3 = new QMenu(wwDBGrid4);
    AdvPopupMenu3->setObjectName(text("AdvPopupMenu3"));
    Details1 = AdvPopupMenu3->addAction(text("Details..."));
    Details1->setObjectName(text("Details1"));
    // The menu is popped up by GroupedBalancesPage's handler for this signal.
    wwDBGrid4->setContextMenuPolicy(Qt::CustomContextMenu);
    // Removes and frees the stretch setupUi added last. This relies on it still being the last
    // item, so the step runs once, after setupUi.
    delete m_layout->takeAt(m_layout->count() - 1);
    m_layout->addWidget(wwDBGrid4, 1);
}
