/*
 * Builds the widgets of the movements page in two steps over one vertical layout. setupUi adds the
 * title and the period filter bar with its delete button and note, then a trailing stretch.
 * setupDataUi, which needs the data module, puts the navigator toolbar under the title and lets
 * the filter bar create its drop-downs. It then replaces that stretch with the grid over the
 * movements source. setupDataUi relies on m_layout and Panel11 from setupUi, so it must follow
 * setupUi on the same page.
 */
#include "MovementsPageForm.h"

#include "FormParts.h"
#include "PeriodFilterBar.h"

#include "data/TDM2.h"
#include "platform/TextColorIcon.h"
#include "platform/gui/DataNavigator.h"
#include "platform/gui/GridDelegates.h"

#include <QAction>
#include <QComboBox>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
using FormParts::ColumnDef;
using FormParts::label;
using FormParts::text;
using FormParts::toolButton;

// Field, width in characters, title, read-only.
constexpr ColumnDef MovementColumns[] = {
    {"ID", 10, "ID", true},
    {"Kundennummer", 10, "Kundennummer", true},
    {"KundenName", 20, "Kundenname", true},
    {"Palettenart_Referenz", 10, "Ref.LG", true},
    {"Palettenart", 25, "Leergutart", true},
    {"Datum", 12, "Datum", false},
    {"geliefert", 10, "Ausgang", false},
    {"zurück", 10, "Eingang", false},
    {"Buchungssaldo", 10, "Buchungssaldo", true},
    {"LaufenderSaldo", 10, "LaufenderSaldo", false},
    {"Bemerkung", 50, "Bemerkung", false},
    {"ErstelltAm", 18, "ErstelltAm", true},
    {"ErstelltBenutzer", 50, "ErstelltBenutzer", true},
    {"GeaendertAm", 18, "GeaendertAm", true},
    {"GeaendertBenutzer", 50, "GeaendertBenutzer", true},
    {"Belegnummer", 25, "Belegnummer", false},
    {"Kennzeichen", 25, "Kennzeichen", false},
    {"Auftragsnummer", 25, "Auftragsnummer", false},
    {"Spediteur", 50, "Spediteur", false},
    {"Tausch", 6, "Tausch", false},
};

} // namespace

QList<GridColumn> MovementsPageForm::defaultColumns()
{
    // Built anew from the constant table on each call, so the table's order is the grid's column
    // order and its read-only flags decide which cells can be edited.
    return FormParts::gridColumns(MovementColumns);
}

void MovementsPageForm::setupUi(QWidget* page)
{
    // Parented to the page, so it becomes the page's layout and is deleted with it; m_layout keeps
    // it for setupDataUi.
    m_layout = new QVBoxLayout(page);
    m_layout->setContentsMargins(4, 4, 4, 4);
    LabelTitle = FormParts::pageTitle(page, "LabelBewegungen", "Bewegungen");
    m_layout->addWidget(LabelTitle);

    // The names fill PeriodFilterNames in field order: panel, customer drop-down, key, "alle",
    // hint, then the same for the kind, then both pickers and the refresh button; the two empty
    // entries sit in the hint slots of the two "alle" buttons.
    Panel11 =
        new PeriodFilterBar({"Panel11", "wwDBLookupCombo3", "lblkunde2", "Button5", "", "wwDBLookupCombo4",
                             "lblpalette2", "Button6", "", "wwDBDateTimePicker1", "wwDBDateTimePicker2", "Button4"},
                            page);
    // These members only alias widgets the bar owns; the drop-downs are not taken here because the
    // bar creates them in setupDataUi.
    lblkunde2 = Panel11->customerKey;
    Button5 = Panel11->customerAll;
    lblpalette2 = Panel11->kindKey;
    Button6 = Panel11->kindAll;
    wwDBDateTimePicker1 = Panel11->fromPicker;
    wwDBDateTimePicker2 = Panel11->toPicker;
    Button4 = Panel11->refreshButton;
    // Parented to the bar and placed with its refresh button, either beside the filters or in the
    // row below them, depending on the bar's width.
    Button8 = FormParts::pushButton(Panel11, "Button8", "Selektierte Datensätze löschen",
                                    "Datensatz markieren: STRG + li-Maus-Klick");
    Panel11->addToSecondRow(Button8);
    Label9 = label(Panel11, "Laufende Saldo wird nur einmal pro Datum ermittelt und angezeigt!", "Label9");
    // The note spans every filter column in the row below the filters.
    Panel11->addNote(Label9);
    m_layout->addWidget(Panel11);
    // Holds title and filter bar at the top until the grid exists; setupDataUi removes it as the
    // layout's last item, so nothing may be added after it here.
    m_layout->addStretch(1);
}

void MovementsPageForm::setupDataUi(QWidget* page, TDM2& dm)
{
    // Works on the same data source as the grid created below, so its record buttons act on the
    // rows the grid shows.
    AdvToolBar3 = new DataNavigator(dm.sourcebewegungen, page);
    AdvToolBar3->setObjectName(text("AdvToolBar3"));
    // The navigator's own insert button is left out; DBAdvToolBarButton14 takes its place at the
    // front.
    AdvToolBar3->setButtons({DataNavigator::First, DataNavigator::Prior, DataNavigator::Next, DataNavigator::Last,
                             DataNavigator::Delete, DataNavigator::Post, DataNavigator::Cancel});
    // Books on the entry page rather than in this list.
    DBAdvToolBarButton14 = new QToolButton(AdvToolBar3);
    DBAdvToolBarButton14->setObjectName(text("DBAdvToolBarButton14"));
    DBAdvToolBarButton14->setText(text("+"));
    DBAdvToolBarButton14->setIcon(TextColorIcon::follow(QIcon::fromTheme(text("list-add"))));
    DBAdvToolBarButton14->setToolTip(text("Datensatz einfügen"));
    // A click on it leaves keyboard focus where it was.
    DBAdvToolBarButton14->setFocusPolicy(Qt::NoFocus);
    // Inserted before the First action, so it becomes the toolbar's first item.
    AdvToolBar3->insertWidget(AdvToolBar3->action(DataNavigator::First), DBAdvToolBarButton14);
    AdvToolBar3->addSeparator();
    Berichtsauswahl = new QComboBox(AdvToolBar3);
    Berichtsauswahl->setObjectName(text("Berichtsauswahl"));
    Berichtsauswahl->setEditable(true);
    // Editable for typing, but a typed text is never added to the list.
    Berichtsauswahl->setInsertPolicy(QComboBox::NoInsert);
    Berichtsauswahl->addItems({text("Einzelbewegungen"), text("Einzelbewegungen2")});
    Berichtsauswahl->setCurrentIndex(0);
    Berichtsauswahl->setToolTip(text("Bericht wählen"));
    Berichtsauswahl->setMinimumContentsLength(18);
    AdvToolBar3->addWidget(Berichtsauswahl);
    btnberichtsbearbeitung2 =
        toolButton(AdvToolBar3, "btnberichtsbearbeitung2", "Layout", "Berichtslayout im FastReport anpassen");
    btnberichtsvorschau2 = toolButton(AdvToolBar3, "btnberichtsvorschau2", "Vorschau", "Berichtsvorschau öffnen");
    btnberichtdrucken2 = toolButton(AdvToolBar3, "btnberichtdrucken2", "Drucken", "Bericht drucken");
    btnberichtsexport2 = toolButton(AdvToolBar3, "btnberichtsexport2", "PDF", "Bericht als PDF aufbereiten");
    btnberichtsversand = toolButton(AdvToolBar3, "btnberichtsversand", "E-Mail", "Bericht per Email versenden");
    btnexportexel = toolButton(AdvToolBar3, "btnexportexel", "Excel", "Bericht in Excel exportieren");
    AdvToolBar3->addSeparator();
    AdvToolBarButton22 = toolButton(AdvToolBar3, "AdvToolBarButton22", "Hilfe", "zur Hilfe zu diesem Formular");
    // Index 1 puts the toolbar between the title (0) and the filter bar, which moves to 2.
    m_layout->insertWidget(1, AdvToolBar3);

    // The bar is both the form and the widget its drop-downs are parented to, so it is passed
    // twice.
    Panel11->setupDataUi(Panel11, dm);
    wwDBLookupCombo3 = Panel11->customerCombo;
    wwDBLookupCombo4 = Panel11->kindCombo;

    wwDBGrid5 = FormParts::pageGrid(page, "wwDBGrid5", dm.sourcebewegungen, defaultColumns());
    // Several rows can be marked, which the delete button Button8 works on.
    wwDBGrid5->setMultiSelect(true);
    // In place of the stretch that held the room for it.
    delete m_layout->takeAt(m_layout->count() - 1);
    // Stretch factor 1 lets the grid take all height left below the bar.
    m_layout->addWidget(wwDBGrid5, 1);
}
