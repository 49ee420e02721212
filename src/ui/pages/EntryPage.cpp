/*
 * Binds the entry page's form to the data module's entry list, tablebewegungenNeu.
 * createDataComponents builds the form, gives the three cell pickers their handlers, hands them to
 * the grid and then binds the buttons. Most actions first move the grid's open editors into the
 * data set with DataGrid::commitEdits and stop if that fails. savePendingRow also posts the row,
 * and prepare and Button14Click stop when it fails. Button14's caption carries the list mode: the
 * text it shows decides which statement is loaded next. Data work runs inside showErrors.
 */
#include "EntryPage.h"

#include "PageBindings.h"
#include "data/EntryListSql.h"
#include "data/Globals.h"
#include "data/TDM2.h"
#include "platform/Clock.h"
#include "platform/GuardedConnect.h"
#include "platform/Prompt.h"
#include "platform/gui/FilterDialog.h"
#include "services/TGF.h"

#include <QToolButton>

namespace {
// The form starts Button14 with "alle anzeigen", which equals AllCaption, so the first click takes
// the all branch. If either text changes without the other, the mode and the caption no longer
// match.
const QString AllCaption = QStringLiteral("alle anzeigen");
const QString Top25Caption = QStringLiteral("TOP 25 anzeigen");
// Both not-in-list handlers show this one message.
const QString NotInList = QStringLiteral("Sie dürfen nur Werte aus der Liste wählen");

// Gives the list a new statement and opens it again. Button14Click calls savePendingRow before it
// gets here.
void reopenEntryList(DataSet* list, const SqlStatement& statement)
{
    replaceStatement(list, statement); // posts a pending row first
    list->open();
}
} // namespace

// The form is not built here but in createDataComponents, because setupUi is given the data module
// there.
EntryPage::EntryPage(ProgramParts& parts, QWidget* parent) : MainPage(QStringLiteral("AdvErfassung"), parts, parent) {}

void EntryPage::createDataComponents()
{
    // setupUi must run first: it creates wwDBGrid3 and fills each picker's list data set and
    // fields. Each picker then gets its handlers before setColumnLookup hands it to the grid.
    setupUi(this, dm());
    lookupKunde.onEnter = [this] { lookupKundeEnter(); };
    lookupKunde.notInList = [this](const QString& value) { return lookupKundeNotInList(value); };
    wwDBGrid3->setColumnLookup(QStringLiteral("Kundenname"), lookupKunde);
    lookupPalettenart.onEnter = [this] { lookupPalettenartEnter(); };
    lookupPalettenart.notInList = [this](const QString& value) { return lookupPalettenartNotInList(value); };
    wwDBGrid3->setColumnLookup(QStringLiteral("Palettenart_Referenz"), lookupPalettenart);
    // The carrier picker has enter and exit handlers and no notInList handler. Its query is open
    // only while the picker is in use.
    lookupSpediteur.onEnter = [this] { lookupSpediteurEnter(); };
    lookupSpediteur.onExit = [this] { lookupSpediteurExit(); };
    wwDBGrid3->setColumnLookup(QStringLiteral("Spediteur"), lookupSpediteur);
    bindEvents();
}

void EntryPage::bindEvents()
{
    connectGuarded(Button14, &QToolButton::clicked, this, [this] { Button14Click(); });
    connectGuarded(AdvToolBarButton27, &QToolButton::clicked, this, [this] { AdvToolBarButton27Click(); });
    connectGuarded(btnduplizieren, &QToolButton::clicked, this, [this] { ActduplizierenExecute(); });
    connectGuarded(AdvToolBarButton20, &QToolButton::clicked, this, [this] { AdvToolBarButton20Click(); });

    using Routine = ReportRequest::Routine;
    // The request is built when it is called, so it reads dm().tablebewegungenNeu at that time. It
    // names the report "Erfassungsbeleg" and covers the entry list.
    const auto voucher = [this] {
        return ReportRequest{QStringLiteral("Erfassungsbeleg"), {dm().tablebewegungenNeu}, {}};
    };
    bindReportButtons(parts(), this, voucher,
                      {{btnberichtsbearbeitung, Routine::Design},
                       {btnberichtsvorschau, Routine::Preview},
                       {btnberichtdrucken, Routine::Print},
                       {btndruckkopie, Routine::PrintCopy}});
    bindExportButtons(parts(), this, {{speedbutton4, wwDBGrid3, QStringLiteral("Erfassungsliste.xls")}});
    // The grid's handler runs the Filter button's action, so both open the same dialog after
    // committing edits.
    bindGridHandlers(wwDBGrid3, {QStringLiteral("ID"), true, [this] { AdvToolBarButton27Click(); }});
}

QList<std::pair<DataGrid*, QString>> EntryPage::layoutGrids() const
{
    return {{wwDBGrid3, QStringLiteral("Erfassung1f")}};
}

void EntryPage::prepare()
{
    // A pending row that cannot be saved keeps the list as it is.
    if (!savePendingRow())
        return;
    // Closing and opening runs the statement the list already holds, so the latest-25 or all
    // choice survives.
    DataSet* list = dm().tablebewegungenNeu;
    list->close();
    list->open();
}

bool EntryPage::savePendingRow()
{
    // With no data attached there is nothing to save, so the result is true. The &&
    // short-circuits, so postPending runs only after the editors were committed.
    return !dataAttached() || (DataGrid::commitEdits(dm().tablebewegungenNeu) && wwDBGrid3->postPending());
}

QString EntryPage::pendingRowText() const
{
    // Gives an empty string when no data is attached or no row is being edited.
    const DataSet* list = dataAttached() ? dm().tablebewegungenNeu : nullptr;
    if (!list || !list->isEditing())
        return QString();
    QStringList values;
    // Null fields are left out. For example, a row with Kundenname "X", geliefert 5 and the rest
    // null gives "Kundenname=X; geliefert=5".
    for (const Field* field : list->fields()) {
        if (!field->isNull())
            values << field->fieldName() + QLatin1Char('=') + field->asString();
    }
    return values.join(QStringLiteral("; "));
}

void EntryPage::ActduplizierenExecute()
{
    DataSet* list = dm().tablebewegungenNeu;
    // Nothing happens on a closed or empty list, or when the open editors cannot be committed.
    if (!list->isActive() || list->isEmpty() || !DataGrid::commitEdits(list))
        return;
    showErrors([list] {
        // The edited row is posted first, so the copy takes its saved values.
        if (list->isEditing())
            list->post(); // a refusal has shown its message
        TGF::DuplicateCurrentRecord(list);
        // The copy gets today's date: Datum at midnight, plus Jahr, Monat and KW. weekNumber
        // counts ISO weeks, so near the turn of the year KW can be 1 while Jahr is still the old
        // year. The copy is not posted here.
        const QDate today = Clock::today();
        list->fieldByName(QStringLiteral("Datum"))->setValue(QDateTime(today, QTime(0, 0)));
        list->fieldByName(QStringLiteral("Jahr"))->setValue(today.year());
        list->fieldByName(QStringLiteral("Monat"))->setValue(today.month());
        list->fieldByName(QStringLiteral("KW"))->setValue(today.weekNumber());
        list->fieldByName(QStringLiteral("ErstelltAm"))->setValue(Clock::now());
        list->fieldByName(QStringLiteral("ErstelltBenutzer"))->setValue(WindowsUser);
    });
}

void EntryPage::Button14Click()
{
    // The caption names the other mode, the one a click switches to. A pending row that cannot
    // be saved stays, and the list with it.
    if (!savePendingRow())
        return;
    showErrors([this] {
        if (Button14->text() == AllCaption) {
            reopenEntryList(dm().tablebewegungenNeu, EntryListSql::all());
            Button14->setText(Top25Caption);
        } else {
            reopenEntryList(dm().tablebewegungenNeu, EntryListSql::latest(25));
            Button14->setText(AllCaption);
        }
    });
}

void EntryPage::AdvToolBarButton27Click()
{
    // The dialog's fields are reloaded every time, before it opens.
    if (!DataGrid::commitEdits(dm().tablebewegungenNeu))
        return;
    wwFilterDialog1->reloadFields();
    wwFilterDialog1->open();
}

void EntryPage::AdvToolBarButton20Click()
{
    // Without gf() the help call is skipped.
    if (gf())
        gf()->hilfeaufruf(QStringLiteral("manuelleErfassung.htm"));
}

void EntryPage::insertRow()
{
    DataSet* list = dm().tablebewegungenNeu;
    // The cursor moves only when the editors committed and insert ran without an error.
    if (DataGrid::commitEdits(list) && showErrors([list] { list->insert(); }))
        wwDBGrid3->focusFirstEditableCell();
}

void EntryPage::lookupKundeEnter()
{
    // Opening the picker sorts the customer list by the name it shows.
    dm().tablekunden->setSort(QStringLiteral("Kundenname"));
}

void EntryPage::lookupPalettenartEnter()
{
    dm().tablePalettenarten->setSort(QStringLiteral("Palettenart_Referenz"));
}

void EntryPage::lookupSpediteurEnter()
{
    // The carrier query is opened when the picker is entered and closed again on exit.
    showErrors([this] { dm().querySpediteur->open(); });
}

void EntryPage::lookupSpediteurExit()
{
    dm().querySpediteur->close();
}

bool EntryPage::lookupKundeNotInList(const QString&)
{
    // Returning false refuses the typed value. The parameter is unnamed because every value gets
    // the same message.
    Prompt::current().message(NotInList);
    return false;
}

bool EntryPage::lookupPalettenartNotInList(const QString&)
{
    Prompt::current().message(NotInList);
    return false;
}
