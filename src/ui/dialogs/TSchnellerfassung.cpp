/*
 * Runs a quick-entry pass: the user chooses a customer and a date, Button1Click opens the pass in
 * m_pass, which fills the data module's new-movement table that the grid edits, and Button2Click
 * or closing the window ends it. showRecording switches between the choosing controls and the
 * recording labels and also turns the report and export buttons on or off. Handlers are connected
 * through connectGuarded, and steps that may fail run inside showErrors, whose boolean result is
 * what lets a caller stop at a failed step. Every route to closing goes through reject, which runs
 * FormCloseQuery until a close succeeds; m_closed then keeps later calls from running it again.
 */
#include "TSchnellerfassung.h"

#include "data/Globals.h"
#include "data/TDM2.h"
#include "platform/Clock.h"
#include "platform/GuardedConnect.h"
#include "platform/Prompt.h"
#include "platform/gui/GridDelegates.h"
#include "platform/gui/GridLayoutIni.h"
#include "platform/gui/LookupCombo.h"
#include "services/TGF.h"
#include "ui/pages/PageBindings.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QToolButton>

namespace {

// A function-local static: it is built on first use, and one hook is shared by every instance of
// the dialog.
TSchnellerfassung::ShowHook& hook()
{
    static TSchnellerfassung::ShowHook h;
    return h;
}

const QString NotInList = QStringLiteral("Sie dürfen nur Werte aus der Liste wählen");
const QString DiscardQuestion =
    QStringLiteral("Die Eingabe in der Schnellerfassung konnte nicht gespeichert werden.\n"
                   "Soll sie verworfen und das Fenster geschlossen werden? (Nein: zurück zur Eingabe)");

// The oldest date a pass accepts lies this many days back.
constexpr int OldestDay = 5000;

} // namespace

// setupUi must run first, because bindEvents connects to its widgets and FormCreate sets
// pickdatum; showRecording(false) then starts in choosing mode with the report buttons off.
TSchnellerfassung::TSchnellerfassung(ProgramParts& parts, QWidget* parent)
    : QDialog(parent), m_parts(parts), m_dm(*parts.dm), m_pass(m_dm)
{
    setupUi(this, m_dm);
    bindEvents();
    FormCreate();
    showRecording(false);
}

TSchnellerfassung::~TSchnellerfassung() = default;

void TSchnellerfassung::bindEvents()
{
    connectGuarded(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    connectGuarded(Button2, &QPushButton::clicked, this, [this] { Button2Click(); });
    connectGuarded(AdvToolBarButton2, &QToolButton::clicked, this, [this] { AdvToolBarButton2Click(); });
    connectGuarded(AdvToolBarButton12, &QToolButton::clicked, this, [this] { AdvToolBarButton12Click(); });
    connectGuarded(pickname, &LookupCombo::aboutToShowList, this, [this] { picknameBeforeDropDown(); });
    // Moves tablekunden to the chosen customer, so the dataset's current row follows the picker.
    connectGuarded(pickname, &LookupCombo::keyChosen, this,
                   [this](const QVariant& key) { tablekunden->locate(QStringLiteral("Kundennummer"), {key}); });

    // Report and export work on the rows of the open pass; outside one the buttons are off.
    using Routine = ReportRequest::Routine;
    // A callable rather than a value is handed over, so a request is built each time it is asked
    // for.
    const auto request = [this] {
        return ReportRequest{QStringLiteral("Schnellerfassung"), {m_dm.tablebewegungenNeu}, {}};
    };
    bindReportButtons(m_parts, this, request,
                      {{btnberichtsbearbeitung, Routine::Design},
                       {btnberichtsvorschau, Routine::Preview},
                       {btnberichtdrucken, Routine::Print}});
    bindExportButtons(m_parts, this, {{speedbutton4, wwDBGrid30, QStringLiteral("Schnellerfassung.xls")}});
    bindGridHandlers(wwDBGrid30, {});
}

void TSchnellerfassung::FormCreate()
{
    // Created once per dialog; FormShow loads the grid layout from it and FormCloseQuery writes it
    // back.
    m_layouts = std::make_unique<GridLayoutIni>(ExePath + GridLayoutIni::fileName());
    pickdatum->setDate(Clock::today());
    TGF::translation(this);
}

// With a hook set, the dialog is shown without blocking and the hook must close it; otherwise exec
// blocks until the dialog is closed.
void TSchnellerfassung::showModal()
{
    if (hook()) {
        show();
        hook()(*this);
        return;
    }
    exec();
}

void TSchnellerfassung::setShowHook(ShowHook h)
{
    hook() = std::move(h);
}

void TSchnellerfassung::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Spontaneous show events come from the window system, e.g. restoring a minimised window;
    // skipping them keeps FormShow from closing the entry list under an open pass.
    if (!event->spontaneous())
        showErrors([this] { FormShow(); });
}

void TSchnellerfassung::FormShow()
{
    // Places the dialog at the top-left corner of its parent's window; without a parent it stays
    // where Qt puts it.
    if (QWidget* owner = parentWidget() ? parentWidget()->window() : nullptr)
        move(owner->pos());
    wwDBGrid30->loadLayout(*m_layouts, GridLayoutIni::schnellerfassung());
    // Closing the entry list means rows left over from an earlier showing are not displayed before
    // a new pass opens.
    m_dm.tablebewegungenNeu->close();
    tablekunden->open();
    tablekunden->first();
    pickname->reload();
    // A pass begins with the customer.
    pickname->setFocus(Qt::OtherFocusReason);
}

void TSchnellerfassung::picknameBeforeDropDown()
{
    // The sort is set just before the list drops down, and reload makes the list show the new
    // order.
    tablekunden->setSort(QStringLiteral("Kundenname"));
    pickname->reload();
}

void TSchnellerfassung::showRecording(bool recording)
{
    // The pickers and the labels share grid cells, so hiding one and showing the other swaps them
    // in place.
    pickname->setVisible(!recording);
    pickdatum->setVisible(!recording);
    Kunde->setVisible(recording);
    Datum->setVisible(recording);
    Button1->setVisible(!recording);
    Button2->setVisible(recording);
    for (QToolButton* button : {btnberichtsbearbeitung, btnberichtsvorschau, btnberichtdrucken, speedbutton4})
        button->setEnabled(recording);
}

void TSchnellerfassung::Button1Click()
{
    // A second click while a pass is open does nothing, so one pass cannot be opened over another.
    if (m_pass.isOpen())
        return;
    // A customer or date refused stays in its picker, with the focus, to be put right.
    QVariant customer;
    if (pickname->match() == LookupCombo::Match::NotInList) {
        Prompt::current().message(NotInList);
        pickname->setFocus();
        return;
    }
    // A name that several customers share is refused: the list shows them apart by number.
    if (!pickname->resolveKey(customer) || customer.isNull()) {
        pickname->setFocus();
        return;
    }
    QDate date;
    if (!pickdatum->readDate(date))
        return;
    // Example: with today's date, any date earlier than 5000 days back (about 13.7 years) ends the
    // click without opening a pass.
    if (!date.isValid() || date < Clock::today().addDays(-OldestDay))
        return;
    // Also fails when the customer is no longer in tablekunden, so no pass is opened for a missing
    // row.
    if (!tablekunden->locate(QStringLiteral("Kundennummer"), {customer}))
        return;
    const QString name = tablekunden->fieldByName(QStringLiteral("Kundenname"))->asString();
    const QString number = tablekunden->fieldByName(QStringLiteral("Kundennummer"))->asString();

    // The two edits' texts go to every entry of the pass, as the remark and the document number
    // their tooltips name.
    const bool opened = showErrors([&] { m_pass.open(customer, date, wwDBEdit2->text(), wwDBEdit1->text()); });
    if (!opened) {
        // Another workstation may have deleted the customer: the list shows what is there.
        showErrors([this] {
            tablekunden->refresh();
            pickname->reload();
        });
        return;
    }
    // Sets the pass day as the start of the report period, so the reports that follow begin at it.
    m_parts.reportValues.periodFrom = ReportValues::dayText(date);
    Kunde->setText(number + QStringLiteral(" | ") + name);
    Datum->setText(ReportValues::dayText(date));
    showRecording(true);
    // The quantities are what is typed next.
    m_dm.tablebewegungenNeu->first();
    wwDBGrid30->focusFirstEditableCell();
}

bool TSchnellerfassung::savePendingRow()
{
    // The && stops at a failed commit, so postPending runs only on edits that were taken.
    return DataGrid::commitEdits(m_dm.tablebewegungenNeu) && wwDBGrid30->postPending();
}

bool TSchnellerfassung::endPass()
{
    // Kept before the labels are cleared, for the message about a deleted customer.
    const QString customer = Kunde->text();
    if (!showErrors([this] { m_pass.end(); }))
        return false;
    // Its rows went with it; nothing else of the pass was kept.
    bool gone = false;
    // If the check itself fails, gone stays false and no message is shown.
    showErrors([&] { gone = !m_pass.customerExists(); });
    if (gone)
        Prompt::current().message(QStringLiteral("Der Kunde %1 wurde inzwischen an einem anderen Arbeitsplatz "
                                                 "gelöscht, mit seinen Bewegungen; auch die dieser Erfassung sind "
                                                 "nicht gespeichert.")
                                      .arg(customer));
    Kunde->clear();
    Datum->clear();
    showRecording(false);
    return true;
}

void TSchnellerfassung::Button2Click()
{
    if (!m_pass.isOpen())
        return;
    if (!savePendingRow()) {
        // A row that can be put right stays for that; the rows of a customer deleted meanwhile
        // can never be saved.
        bool gone = false;
        showErrors([&] { gone = !m_pass.customerExists(); });
        if (!gone)
            return;
        // The grid's edits and the table's pending row are both dropped, so endPass works only on
        // the rows already stored.
        DataGrid::cancelEdits(m_dm.tablebewegungenNeu);
        showErrors([this] { m_dm.tablebewegungenNeu->cancel(); });
    }
    endPass();
}

bool TSchnellerfassung::FormCloseQuery()
{
    // Returns false only when a pending row cannot be saved and the user declines to discard it;
    // every other path closes.
    if (m_pass.isOpen()) {
        if (!savePendingRow()) {
            if (!Prompt::current().confirm(DiscardQuestion))
                return false;
            DataGrid::cancelEdits(m_dm.tablebewegungenNeu);
            m_dm.tablebewegungenNeu->cancel();
        }
        // endPass fails only when m_pass.end fails; the window still closes, and the ids of the
        // rows left behind are logged.
        if (!endPass()) {
            // Said above; the rows stay as zero movements, which change no balance.
            QStringList ids;
            for (qint64 id : m_pass.rowIds())
                ids << QString::number(id);
            TGF::writelogentry(QStringLiteral("Schnellerfassung: nicht entfernte leere Bewegungen, ID ") +
                               ids.join(QStringLiteral(", ")));
        }
    }
    // A layout that could not be saved is logged and does not keep the window open.
    if (!wwDBGrid30->saveLayout(*m_layouts, GridLayoutIni::schnellerfassung()))
        TGF::writelogentry(QStringLiteral("Schnellerfassung: Spaltenlayout nicht gespeichert: ") +
                           m_layouts->lastError());
    tablekunden->close();
    return true;
}

void TSchnellerfassung::reject()
{
    // The close box, Escape and the close button all come here.
    bool close = true;
    // After one successful close, later calls skip FormCloseQuery and close straight away.
    if (!m_closed)
        showErrors([&] { close = FormCloseQuery(); });
    if (!close)
        return;
    m_closed = true;
    QDialog::reject();
}

void TSchnellerfassung::AdvToolBarButton2Click()
{
    // Without the program's TGF object the help button does nothing.
    if (m_parts.gf)
        m_parts.gf->hilfeaufruf(QStringLiteral("Schnellerfassung.htm"));
}

void TSchnellerfassung::AdvToolBarButton12Click()
{
    // Qt's close on a visible dialog leads to reject, so this button ends a pass the same way the
    // close box does.
    close();
}
