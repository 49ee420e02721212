/*
 * Builds the quick-entry dialog's widgets and its own customer dataset. setupUi needs the data
 * module because tablekunden runs on dm.ADOConnection1 and the grid is bound to
 * dm.sourceBewegungenNeu, the table a pass fills. The toolbar, the choosing row and the grid are
 * stacked top to bottom, and the grid takes the spare height. PassColumns holds the grid's default
 * columns; defaultColumns turns that table into the GridColumn list the grid is given here.
 */
#include "TSchnellerfassungForm.h"

#include "data/TDM2.h"
#include "platform/gui/GridDelegates.h"
#include "platform/gui/LookupCombo.h"
#include "ui/pages/FormParts.h"

#include <QDialog>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
using FormParts::text;
using FormParts::toolButton;

using FormParts::ColumnDef;

// Eingang first: the quantities are what is typed.
constexpr ColumnDef PassColumns[] = {
    {"zurück", 15, "Eingang", false},
    {"Palettenart", 40, "Art des Leerguts", true},
    {"geliefert", 15, "Ausgang", false},
    {"Bemerkung", 15, "Bemerkung", false},
    {"Belegnummer", 15, "Belegnummer", false},
    {"Auftragsnummer", 25, "Auftragsnummer", false},
    {"Datum", 18, "Datum", false},
    {"Kennzeichen", 25, "Kennzeichen", false},
    {"Spediteur", 50, "Spediteur", false},
};

// An unnamed caption parented to the dialog; no object name is set, since nothing looks it up.
QLabel* caption(QDialog* dialog, const char* label)
{
    return new QLabel(text(label), dialog);
}
} // namespace

// Builds the list afresh from PassColumns on each call.
QList<GridColumn> TSchnellerfassungForm::defaultColumns()
{
    return FormParts::gridColumns(PassColumns);
}

void TSchnellerfassungForm::setupUi(QDialog* dialog, TDM2& dm)
{
    dialog->setObjectName(text("Schnellerfassung"));
    dialog->setWindowTitle(text("Schnellerfassung (QUICK)"));
    // The starting size only; the layout still lets the window be resized.
    dialog->resize(980, 560);

    // The dialog's own dataset over the Kunden table, with only the name, number and email fields;
    // it is parented to the dialog and goes with it.
    tablekunden = new DataSet(dm.ADOConnection1, text("tablekunden"), dialog);
    tablekunden->setTableName(text("Kunden"));
    tablekunden->addField(text("Kundenname"), FieldType::String, 50);
    tablekunden->addField(text("Kundennummer"), FieldType::Float);
    // Email is loaded but hidden from anything that shows the dataset's visible fields.
    tablekunden->addField(text("Email"), FieldType::String, 50)->setVisible(false);
    sourcekunden = new DataSource(tablekunden, text("sourcekunden"), dialog);

    auto* layout = new QVBoxLayout(dialog);
    LabelTitle = FormParts::pageTitle(dialog, "LabelSchnellerfassung", "Schnellerfassung");
    layout->addWidget(LabelTitle);

    AdvToolBar1 = new QToolBar(dialog);
    AdvToolBar1->setObjectName(text("AdvToolBar1"));
    btnberichtsbearbeitung =
        toolButton(AdvToolBar1, "btnberichtsbearbeitung", "Layout", "Berichtslayout im FastReport anpassen");
    btnberichtsvorschau = toolButton(AdvToolBar1, "btnberichtsvorschau", "Vorschau", "Bericht in Vorschau anzeigen");
    btnberichtdrucken = toolButton(AdvToolBar1, "btnberichtdrucken", "Drucken", "Bericht drucken");
    speedbutton4 = toolButton(AdvToolBar1, "speedbutton4", "Excel", "Bericht in Excel exportieren");
    AdvToolBar1->addSeparator();
    AdvToolBarButton2 = toolButton(AdvToolBar1, "AdvToolBarButton2", "Hilfe", "zur Hilfe zu diesem Formular");
    AdvToolBarButton12 = toolButton(AdvToolBar1, "AdvToolBarButton12", "Schließen", "Fenster schließen");
    layout->addWidget(AdvToolBar1);

    // The list shows name and number with widths 40 and 10, and the number is the key;
    // onlyValuesFromList makes text typed outside the list count as no match, which Button1Click
    // refuses.
    GridLookup customers;
    customers.listDataSet = tablekunden;
    customers.listFields = {text("Kundenname"), text("Kundennummer")};
    customers.listWidths = {40, 10};
    customers.keyField = text("Kundennummer");
    customers.onlyValuesFromList = true;
    pickname = new LookupCombo(customers, dialog);
    pickname->setObjectName(text("pickname"));
    pickname->setMinimumWidth(260);
    pickdatum = new GridDateEdit(dialog);
    pickdatum->setObjectName(text("pickdatum"));
    pickdatum->setCalendarPopup(true);
    pickdatum->setDisplayFormat(text("dd.MM.yyyy"));
    wwDBEdit2 = new QLineEdit(dialog);
    wwDBEdit2->setObjectName(text("wwDBEdit2"));
    wwDBEdit2->setToolTip(text("diese BEMERKUNG für alle Einträge übernehmen"));
    // The length limits cap the remark and document number text passed to every entry of the pass.
    wwDBEdit2->setMaxLength(50);
    wwDBEdit1 = new QLineEdit(dialog);
    wwDBEdit1->setObjectName(text("wwDBEdit1"));
    wwDBEdit1->setToolTip(text("diese BELEGNUMMER für alle Einträge übernehmen"));
    wwDBEdit1->setMaxLength(25);
    Kunde = new QLabel(dialog);
    Kunde->setObjectName(text("Kunde"));
    // A long name breaks into lines rather than widening the window past its edge.
    Kunde->setWordWrap(true);
    Datum = new QLabel(dialog);
    Datum->setObjectName(text("Datum"));
    Button1 = new QPushButton(text("Datensätze anlegen"), dialog);
    Button1->setObjectName(text("Button1"));
    Button2 = new QPushButton(text("Erfassung beenden - Daten speichern"), dialog);
    Button2->setObjectName(text("Button2"));
    // Hidden from the start, so only Button1 shows until a pass opens.
    Button2->setVisible(false);

    // The labels take the places of the pickers while a pass is open.
    auto* choice = new QGridLayout;
    choice->addWidget(caption(dialog, "Kundenauswahl:"), 0, 0);
    choice->addWidget(pickname, 0, 1);
    // Kunde shares cell (0,1) with pickname, and Datum shares (0,3) with pickdatum; setupUi leaves
    // both of each pair visible, and the constructor's showRecording(false) hides the labels.
    choice->addWidget(Kunde, 0, 1);
    choice->addWidget(caption(dialog, "Datum:"), 0, 2);
    choice->addWidget(pickdatum, 0, 3);
    choice->addWidget(Datum, 0, 3);
    choice->addWidget(caption(dialog, "Bemerkung:"), 1, 0);
    choice->addWidget(wwDBEdit2, 1, 1);
    choice->addWidget(caption(dialog, "Belegnummer:"), 1, 2);
    choice->addWidget(wwDBEdit1, 1, 3);
    // Both buttons span rows 0 and 1 in column 4, so the one shown keeps the same place.
    choice->addWidget(Button1, 0, 4, 2, 1);
    choice->addWidget(Button2, 0, 4, 2, 1);
    // Column 1 gets twice the spare width of column 3, so the customer picker grows more than the
    // date.
    choice->setColumnStretch(1, 2);
    choice->setColumnStretch(3, 1);
    layout->addLayout(choice);

    wwDBGrid30 = FormParts::dataGrid(dialog, "wwDBGrid30", dm.sourceBewegungenNeu);
    wwDBGrid30->setColumns(defaultColumns());
    // The title menu only chooses the columns.
    wwDBGrid30->setTitleMenuEnabled(true);
    wwDBGrid30->setTitleMenuEntries(DataGrid::ColumnsEntry);
    // Click focus only: Tab does not move into the grid, which gets the focus by a click or from
    // focusFirstEditableCell when a pass opens.
    wwDBGrid30->setFocusPolicy(Qt::ClickFocus);
    // Stretch factor 1 gives the grid all the spare height.
    layout->addWidget(wwDBGrid30, 1);
}
