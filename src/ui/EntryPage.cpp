/*
 * Handlers of the entry page. bindEvents wires each toolbar button, grid event and lookup field to
 * one method here, and most of them work on the data module's entry list tablebewegungenNeu inside
 * showErrors. The four voucher buttons share runVoucher, which fills the global report parameters
 * before it calls one TGF routine. The grid footer follows the current row and every data or
 * scroll change of the list's source.
 */
#include "EntryPage.h"

#include "data/Globals.h"
#include "data/TDM2.h"
#include "platform/Clock.h"
#include "platform/Errors.h"
#include "platform/Prompt.h"
#include "platform/gui/DataNavigator.h"
#include "platform/gui/FilterDialog.h"
#include "services/ServicesGlobals.h"
#include "services/TGF.h"

#include <QToolButton>

namespace {
const QString AllCaption = QStringLiteral("alle anzeigen");
const QString Top25Caption = QStringLiteral("TOP 25 anzeigen");
const QString NotInList = QStringLiteral("Sie dürfen nur Werte aus der Liste wählen");

// The list is closed before its statement is replaced and opened again afterwards, so that the new
// statement is the one that runs.
void reopenEntryList(const QString& sql)
{
    DataSet* list = DM2->tablebewegungenNeu;
    list->close(); // posts a pending row first
    list->sql().clear();
    list->sql() << sql;
    list->open();
}
} // namespace

// createComponents must run first: bindEvents connects to the controls it creates.
EntryPage::EntryPage(QWidget* page) : QObject(page)
{
    setObjectName(QStringLiteral("EntryPage"));
    createComponents(page);
    bindEvents();
}

void EntryPage::bindEvents()
{
    connect(Button14, &QToolButton::clicked, this, &EntryPage::Button14Click);
    connect(AdvToolBarButton27, &QToolButton::clicked, this, &EntryPage::AdvToolBarButton27Click);
    connect(btnduplizieren, &QToolButton::clicked, this, &EntryPage::ActduplizierenExecute);
    connect(AdvToolBarButton20, &QToolButton::clicked, this, &EntryPage::AdvToolBarButton20Click);
    connect(speedbutton4, &QToolButton::clicked, this, &EntryPage::speedbutton4Click);
    connect(btnberichtsbearbeitung, &QToolButton::clicked, this, &EntryPage::btnberichtsbearbeitungClick);
    connect(btnberichtsvorschau, &QToolButton::clicked, this, &EntryPage::btnberichtsvorschauClick);
    connect(btnberichtdrucken, &QToolButton::clicked, this, &EntryPage::btnberichtdruckenClick);
    connect(btndruckkopie, &QToolButton::clicked, this, &EntryPage::btndruckkopieClick);
    // Only the field name is used; the flag the grid passes is ignored.
    connect(wwDBGrid3, &DataGrid::titleButtonClicked, this,
            [this](const QString& field, bool) { wwDBGrid3TitleButtonClick(field); });
    wwDBGrid3->setCalcTitleImage([this](Field* field, int& image) { wwDBGrid3CalcTitleImage(field, image); });
    connect(wwDBGrid3, &DataGrid::cornerButtonClicked, this, &EntryPage::wwDBGrid3IButtonClick);
    // The filter entry of the title menu opens the same filter dialog as the toolbar button.
    wwDBGrid3->setTitleMenuFilter([this] { AdvToolBarButton27Click(); });
    wwDBGrid3->setCreateHintWindow([this](HintLook& look) { wwDBGrid3CreateHintWindow(look); });
    // The footer is refreshed on a row change and on every data change or scroll of the list's
    // source.
    connect(wwDBGrid3, &DataGrid::currentRowChanged, this, &EntryPage::wwDBGrid3UpdateFooter);
    connect(DM2->sourceBewegungenNeu, &DataSource::dataChanged, this, &EntryPage::wwDBGrid3UpdateFooter);
    connect(DM2->sourceBewegungenNeu, &DataSource::scrolled, this, &EntryPage::wwDBGrid3UpdateFooter);
}

void EntryPage::ActduplizierenExecute()
{
    DataSet* list = DM2->tablebewegungenNeu;
    // Nothing is duplicated on a closed or empty list.
    if (!list->isActive() || list->isEmpty())
        return;
    showErrors([list] {
        if (list->isEditing())
            list->post(); // a refusal has shown its message
        TGF::DuplicateCurrentRecord(list);
        // The copy is re-dated to today at midnight, with year, month and ISO 8601 week taken from
        // that same date, so the four fields always agree; creation time and user are those of
        // now.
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
    // The caption names the other mode, the one a click switches to.
    showErrors([this] {
        // Any caption other than AllCaption, an empty one included, counts as the full list, so
        // the click then switches to the latest 25.
        if (Button14->text() == AllCaption) {
            // Newest first; among movements of the same date, the higher ID comes first, and the
            // LIMIT variant keeps only the first 25 of that order.
            reopenEntryList(QStringLiteral("Select * from LeergutBewegungen order by Datum DESC, ID DESC"));
            Button14->setText(Top25Caption);
        } else {
            reopenEntryList(QStringLiteral("Select * from LeergutBewegungen order by Datum DESC, ID DESC LIMIT 25"));
            Button14->setText(AllCaption);
        }
    });
}

void EntryPage::AdvToolBarButton27Click()
{
    wwFilterDialog1->reloadFields();
    wwFilterDialog1->open();
}

void EntryPage::AdvToolBarButton20Click()
{
    // Without the services module the help button does nothing.
    if (GF)
        GF->hilfeaufruf(QStringLiteral("manuelleErfassung.htm"));
}

void EntryPage::speedbutton4Click()
{
    if (!GF)
        return;
    showErrors([this] { GF->wwgridexcelexport(wwDBGrid3, QStringLiteral("Erfassungsliste.xls")); });
}

// The report parameters are globals; the data set map is cleared and refilled with system data
// under key 1 and the entry list under key 2 right before each routine, so entries left by an
// earlier report do not carry over.
void EntryPage::runVoucher(void (TGF::*routine)())
{
    if (!GF)
        return;
    showErrors([routine] {
        Berichtsname = QStringLiteral("Erfassungsbeleg");
        BerichtsDatasets.clear();
        BerichtsDatasets[1] = DM2->tablesysdat;
        BerichtsDatasets[2] = DM2->tablebewegungenNeu;
        (GF->*routine)();
    });
}

void EntryPage::btnberichtsbearbeitungClick()
{
    runVoucher(&TGF::BerichtsBearbeitung);
}

void EntryPage::btnberichtsvorschauClick()
{
    runVoucher(&TGF::BerichtsVorschau);
}

void EntryPage::btnberichtdruckenClick()
{
    runVoucher(&TGF::BerichtsDruck);
}

void EntryPage::btndruckkopieClick()
{
    runVoucher(&TGF::BerichtsDruckKopie);
}

void EntryPage::insertRow()
{
    showErrors([] { DM2->tablebewegungenNeu->insert(); });
}

void EntryPage::lookupKundeEnter()
{
    DM2->tablekunden->setSort(QStringLiteral("Kundenname"));
}

void EntryPage::lookupPalettenartEnter()
{
    DM2->tablePalettenarten->setSort(QStringLiteral("Palettenart_Referenz"));
}

void EntryPage::lookupSpediteurEnter()
{
    // The carrier query is open only while its picker has focus: opened on entry and closed again
    // on exit.
    showErrors([] { DM2->querySpediteur->open(); });
}

void EntryPage::lookupSpediteurExit()
{
    DM2->querySpediteur->close();
}

bool EntryPage::lookupKundeNotInList(const QString&)
{
    Prompt::current().message(NotInList);
    // False refuses the typed value; the value itself is not looked at.
    return false;
}

bool EntryPage::lookupPalettenartNotInList(const QString&)
{
    Prompt::current().message(NotInList);
    return false;
}

void EntryPage::wwDBGrid3TitleButtonClick(const QString& fieldName)
{
    showErrors([this, &fieldName] { TGF::wwgridsortier(wwDBGrid3, fieldName); });
}

void EntryPage::wwDBGrid3CalcTitleImage(Field* field, int& imageIndex)
{
    TGF::wwgridtitel(wwDBGrid3, field, imageIndex);
}

void EntryPage::wwDBGrid3IButtonClick()
{
    // A click on the grid's corner button sizes the columns to fit.
    TGF::wwgridautosize(wwDBGrid3);
}

void EntryPage::wwDBGrid3CreateHintWindow(HintLook& look)
{
    // Hints over the grid are light grey, wrap their text and are capped at a height of 400.
    look.background = QColor(0xEB, 0xEB, 0xEB);
    look.wordWrap = true;
    look.maxHeight = 400;
}

void EntryPage::wwDBGrid3UpdateFooter()
{
    DataSet* list = DM2->tablebewegungenNeu;
    // The ID column's footer shows recNo over recordCount, as in "3/25" on the third of 25 rows,
    // and stays empty while the list is closed.
    wwDBGrid3->setFooterText(QStringLiteral("ID"),
                             list->isActive() ? QStringLiteral("%1/%2").arg(list->recNo()).arg(list->recordCount())
                                              : QString());
}
