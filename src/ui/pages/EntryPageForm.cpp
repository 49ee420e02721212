/*
 * Builds the entry page's components into a vertical layout. From top to bottom they are the
 * title, a DataNavigator toolbar with the page's own buttons appended, the grid with the columns
 * of EntryColumns, and a filter dialog. The toolbar, the grid and the filter dialog all work on
 * dm.sourceBewegungenNeu. The three cell pickers only get their list settings here: EntryPage adds
 * their handlers and hands them to the grid. Each component gets an object name from the tables
 * and calls below.
 */
#include "EntryPageForm.h"

#include "FormParts.h"

#include "data/TDM2.h"
#include "platform/gui/DataNavigator.h"
#include "platform/gui/FilterDialog.h"

#include <QAction>
#include <QLabel>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
using FormParts::text;
using FormParts::toolButton;

using FormParts::ColumnDef;

// Field, width in characters, title, read-only.
constexpr ColumnDef EntryColumns[] = {
    {"ID", 10, "ID", true},
    {"Kundenname", 20, "Kundenname", false},
    {"Palettenart_Referenz", 10, "Ref.LG", false},
    {"Palettenart", 25, "Leergutart", true},
    {"Datum", 18, "Datum", false},
    {"geliefert", 10, "Ausgang", false},
    {"zurück", 10, "Eingang", false},
    {"Buchungssaldo", 10, "Buchungssaldo", true},
    {"Kundennummer", 10, "Kundennummer", true},
    {"Auftragsnummer", 25, "Auftragsnummer", false},
    {"Belegnummer", 25, "Belegnummer", false},
    {"Kennzeichen", 25, "Kennzeichen", false},
    {"Bemerkung", 50, "Bemerkung", false},
    {"ErstelltAm", 18, "ErstelltAm", true},
    {"ErstelltBenutzer", 50, "ErstelltBenutzer", true},
    {"GeaendertAm", 18, "GeaendertAm", true},
    {"GeaendertBenutzer", 50, "GeaendertBenutzer", true},
    {"Jahr", 10, "Jahr", false},
    {"KW", 10, "KW", false},
    {"Monat", 10, "Monat", false},
    {"Spediteur", 50, "Spediteur", false},
    {"Tausch", 6, "Tausch", false},
};

// The data-set buttons of the toolbar, left to right, with their names.
const std::pair<DataNavigator::Button, const char*> NavigatorButtons[] = {
    {DataNavigator::Insert, "DBAdvToolBarButton5"}, {DataNavigator::First, "DBAdvToolBarButton1"},
    {DataNavigator::Prior, "DBAdvToolBarButton2"},  {DataNavigator::Next, "DBAdvToolBarButton3"},
    {DataNavigator::Last, "DBAdvToolBarButton4"},   {DataNavigator::Delete, "DBAdvToolBarButton6"},
    {DataNavigator::Edit, "DBAdvToolBarButton7"},   {DataNavigator::Post, "DBAdvToolBarButton8"},
    {DataNavigator::Cancel, "DBAdvToolBarButton9"},
};
} // namespace

// With a title given for every column, gridColumns uses the titles as written, for example
// "Ref.LG" for Palettenart_Referenz.
QList<GridColumn> EntryPageForm::defaultColumns()
{
    return FormParts::gridColumns(EntryColumns);
}

void EntryPageForm::setupUi(QWidget* page, TDM2& dm)
{
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(4, 4, 4, 4);
    LabelTitle = FormParts::pageTitle(page, "LabelErfassung", "Erfassung");
    layout->addWidget(LabelTitle);

    // The data-set buttons first, then the page's own.
    AdvToolBar2 = new DataNavigator(dm.sourceBewegungenNeu, page);
    AdvToolBar2->setObjectName(text("AdvToolBar2"));
    // setButtons receives the buttons in table order, Insert first. Their widgets exist only after
    // that, so a second pass names them; a button without a widget stays unnamed.
    QList<DataNavigator::Button> shown;
    for (const auto& [button, name] : NavigatorButtons)
        shown << button;
    AdvToolBar2->setButtons(shown);
    for (const auto& [button, name] : NavigatorButtons) {
        QAction* action = AdvToolBar2->action(button);
        if (QWidget* w = AdvToolBar2->widgetForAction(action))
            w->setObjectName(text(name));
    }
    AdvToolBar2->addSeparator();
    // toolButton gives icons to the buttons whose hints it knows, and these may collapse to icons
    // when the page is narrow. Button14's empty hint matches no icon, so it always shows its
    // caption.
    AdvToolBarButton27 = toolButton(AdvToolBar2, "AdvToolBarButton27", "Filter", "Einträge filtern mit Filterdialog");
    btnduplizieren = toolButton(AdvToolBar2, "btnduplizieren", "Duplizieren", "Dateneintrag duplizieren");
    // This caption must equal AllCaption in EntryPage, because Button14Click reads the mode from
    // it.
    Button14 = toolButton(AdvToolBar2, "Button14", "alle anzeigen", "");
    AdvToolBar2->addSeparator();
    btnberichtsbearbeitung =
        toolButton(AdvToolBar2, "btnberichtsbearbeitung", "Layout", "Berichtslayout im FastReport anpassen");
    btnberichtsvorschau = toolButton(AdvToolBar2, "btnberichtsvorschau", "Vorschau", "Berichtsvorschau öffnen");
    btnberichtdrucken = toolButton(AdvToolBar2, "btnberichtdrucken", "Drucken", "Bericht drucken");
    btndruckkopie = toolButton(AdvToolBar2, "btndruckkopie", "Kopie", "Bericht mit Kopievermerk drucken");
    speedbutton4 = toolButton(AdvToolBar2, "speedbutton4", "Excel", "Bericht in Excel exportieren");
    AdvToolBar2->addSeparator();
    AdvToolBarButton20 = toolButton(AdvToolBar2, "AdvToolBarButton20", "Hilfe", "zur Hilfe zu diesem Formular");
    layout->addWidget(AdvToolBar2);

    // dataGrid also names the corner button "wwDBGrid3IButton".
    wwDBGrid3 = FormParts::dataGrid(page, "wwDBGrid3", dm.sourceBewegungenNeu);
    wwDBGrid3->setColumns(defaultColumns());
    wwDBGrid3->setTitleMenuEnabled(true);
    wwDBGrid3->setFooterVisible(true);
    wwDBGrid3->setWordWrap(true);
    wwDBGrid3->setRowKeys(true);

    // The customer list shows name, number and email at widths 30, 10 and 50. The key goes to
    // Kundennummer, a read-only grid column, while EntryPage puts this picker on the Kundenname
    // column.
    GridLookup& kunde = lookupKunde;
    kunde.listDataSet = dm.tablekunden;
    kunde.listFields = {text("Kundenname"), text("Kundennummer"), text("Email")};
    kunde.listWidths = {30, 10, 50};
    kunde.keyField = text("Kundennummer");
    kunde.targetField = text("Kundennummer");
    kunde.onlyValuesFromList = true;
    kunde.dropDownWhileTyping = true;
    kunde.editorName = text("lookupKunde");

    // This picker sets no target field, unlike the customer picker.
    GridLookup& art = lookupPalettenart;
    art.listDataSet = dm.tablePalettenarten;
    art.listFields = {text("Palettenart_Referenz"), text("Palettenart")};
    art.listWidths = {10, 30};
    art.keyField = text("Palettenart_Referenz");
    art.onlyValuesFromList = true;
    art.dropDownWhileTyping = true;
    art.editorName = text("lookupPalettenart");

    // onlyValuesFromList is not set here, so it keeps GridLookup's default. Its list,
    // querySpediteur, is opened by EntryPage only while the picker is in use.
    GridLookup& spediteur = lookupSpediteur;
    spediteur.listDataSet = dm.querySpediteur;
    spediteur.listFields = {text("Spediteur")};
    spediteur.listWidths = {50};
    spediteur.keyField = text("Spediteur");
    spediteur.dropDownWhileTyping = true;
    spediteur.editorName = text("lookupSpediteur");
    // With stretch factor 1 the grid takes the height the title and toolbar leave.
    layout->addWidget(wwDBGrid3, 1);

    // The filter dialog works on the same source as the grid and the toolbar.
    wwFilterDialog1 = new FilterDialog(dm.sourceBewegungenNeu, page);
    wwFilterDialog1->setObjectName(text("wwFilterDialog1"));
    wwFilterDialog1->setWindowTitle(text("Filter"));
}
