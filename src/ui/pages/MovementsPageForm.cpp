#include "MovementsPageForm.h"

#include "FormParts.h"
#include "KeyFilter.h"

#include "data/Globals.h"
#include "data/TDM2.h"
#include "platform/TextColorIcon.h"
#include "platform/gui/DataNavigator.h"
#include "platform/gui/GridDelegates.h"

#include <QAction>
#include <QComboBox>
#include <QGridLayout>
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
    return FormParts::gridColumns(MovementColumns);
}

void MovementsPageForm::setupUi(QWidget* page)
{
    m_layout = new QVBoxLayout(page);
    m_layout->setContentsMargins(4, 4, 4, 4);
    LabelTitle = FormParts::pageTitle(page, "LabelBewegungen", "Bewegungen");
    m_layout->addWidget(LabelTitle);

    Panel11 = new QWidget(page);
    Panel11->setObjectName(text("Panel11"));
    m_filters = new QGridLayout(Panel11);
    m_filters->setContentsMargins(0, 0, 0, 0);
    lblkunde2 = label(Panel11, "*", "lblkunde2");
    Button5 = FormParts::pushButton(Panel11, "Button5", "alle");
    lblpalette2 = label(Panel11, "*", "lblpalette2");
    Button6 = FormParts::pushButton(Panel11, "Button6", "alle");
    wwDBDateTimePicker1 = new GridDateEdit(Panel11);
    wwDBDateTimePicker1->setObjectName(text("wwDBDateTimePicker1"));
    wwDBDateTimePicker2 = new GridDateEdit(Panel11);
    wwDBDateTimePicker2->setObjectName(text("wwDBDateTimePicker2"));
    Button4 = FormParts::pushButton(Panel11, "Button4", "Anzeige aktualisieren");
    Button8 = FormParts::pushButton(Panel11, "Button8", "Selektierte Datensätze löschen",
                                    "Datensatz markieren: STRG + li-Maus-Klick");
    Label9 = label(Panel11, "Laufende Saldo wird nur einmal pro Datum ermittelt und angezeigt!", "Label9");

    // Columns: caption, drop-down, key, "alle" | caption, date | button. The drop-downs come with
    // the data.
    m_filters->addWidget(label(Panel11, "Kundenauswahl:"), 0, 0);
    m_filters->addWidget(lblkunde2, 0, 2);
    m_filters->addWidget(Button5, 0, 3);
    m_filters->addWidget(label(Panel11, "Datum von:"), 0, 4);
    m_filters->addWidget(wwDBDateTimePicker1, 0, 5);
    m_filters->addWidget(Button4, 0, 6);
    m_filters->addWidget(label(Panel11, "Leergutart:"), 1, 0);
    m_filters->addWidget(lblpalette2, 1, 2);
    m_filters->addWidget(Button6, 1, 3);
    m_filters->addWidget(label(Panel11, "Datum bis:"), 1, 4);
    m_filters->addWidget(wwDBDateTimePicker2, 1, 5);
    m_filters->addWidget(Button8, 1, 6);
    m_filters->addWidget(Label9, 2, 0, 1, 7);
    m_filters->setColumnStretch(1, 1);
    m_filters->setColumnMinimumWidth(2, 40);
    m_filters->setColumnStretch(7, 1);
    m_layout->addWidget(Panel11);
    m_layout->addStretch(1);
}

void MovementsPageForm::setupDataUi(QWidget* page)
{
    AdvToolBar3 = new DataNavigator(DM2->sourcebewegungen, page);
    AdvToolBar3->setObjectName(text("AdvToolBar3"));
    AdvToolBar3->setButtons({DataNavigator::First, DataNavigator::Prior, DataNavigator::Next, DataNavigator::Last,
                             DataNavigator::Delete, DataNavigator::Post, DataNavigator::Cancel});
    // Books on the entry page rather than in this list.
    DBAdvToolBarButton14 = new QToolButton(AdvToolBar3);
    DBAdvToolBarButton14->setObjectName(text("DBAdvToolBarButton14"));
    DBAdvToolBarButton14->setText(text("+"));
    DBAdvToolBarButton14->setIcon(TextColorIcon::follow(QIcon::fromTheme(text("list-add"))));
    DBAdvToolBarButton14->setToolTip(text("Datensatz einfügen"));
    AdvToolBar3->insertWidget(AdvToolBar3->action(DataNavigator::First), DBAdvToolBarButton14);
    AdvToolBar3->addSeparator();
    Berichtsauswahl = new QComboBox(AdvToolBar3);
    Berichtsauswahl->setObjectName(text("Berichtsauswahl"));
    Berichtsauswahl->setEditable(true);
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
    m_layout->insertWidget(1, AdvToolBar3);

    wwDBLookupCombo3 = KeyFilter::customerCombo(Panel11, "wwDBLookupCombo3");
    m_filters->addWidget(wwDBLookupCombo3, 0, 1);
    wwDBLookupCombo4 = KeyFilter::kindCombo(Panel11, "wwDBLookupCombo4");
    m_filters->addWidget(wwDBLookupCombo4, 1, 1);
    QWidget::setTabOrder(wwDBLookupCombo3, Button5);
    QWidget::setTabOrder(Button5, wwDBLookupCombo4);
    QWidget::setTabOrder(wwDBLookupCombo4, Button6);
    QWidget::setTabOrder(Button6, wwDBDateTimePicker1);
    QWidget::setTabOrder(wwDBDateTimePicker1, wwDBDateTimePicker2);
    QWidget::setTabOrder(wwDBDateTimePicker2, Button4);

    wwDBGrid5 = FormParts::pageGrid(page, "wwDBGrid5", DM2->sourcebewegungen, defaultColumns());
    wwDBGrid5->setMultiSelect(true);
    // In place of the stretch that held the room for it.
    delete m_layout->takeAt(m_layout->count() - 1);
    m_layout->addWidget(wwDBGrid5, 1);
}
