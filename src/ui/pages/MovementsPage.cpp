/*
 * Runs the movements page. The form is built at construction; the data components, the filter
 * panel's data and the bindings follow once the data module exists. Every action on the data first
 * saves a pending edit of the movements list and stops if that fails. A refresh closes the
 * movements and carried-forward data sets before reopening them, so a failure leaves them closed.
 * The period start goes to and from the program INI.
 */
#include "MovementsPage.h"

#include "PageBindings.h"
#include "data/BalanceSql.h"
#include "data/TDM2.h"
#include "platform/Clock.h"
#include "platform/GuardedConnect.h"
#include "platform/Prompt.h"
#include "services/ProgramIni.h"
#include "services/TGF.h"

#include <QComboBox>
#include <QPushButton>
#include <QToolButton>

MovementsPage::MovementsPage(ProgramParts& parts, QWidget* parent)
    : MainPage(QStringLiteral("AdvBewegungen"), parts, parent)
{
    setupUi(this);
}

void MovementsPage::createDataComponents()
{
    setupDataUi(this, dm());
    // The filter panel needs the data module and the report values before bindEvents connects its
    // refresh request.
    Panel11->attachData(dm(), parts().reportValues);
    bindEvents();
}

void MovementsPage::bindEvents()
{
    connectGuarded(Panel11, &PeriodFilterBar::refreshRequested, this, [this] { Button4Click(); });
    connectGuarded(Button8, &QPushButton::clicked, this, [this] { Button8Click(); });
    // The page books nothing itself; the signal lets the entry page take the new movement.
    connectGuarded(DBAdvToolBarButton14, &QToolButton::clicked, this, [this] { emit newMovementRequested(); });
    connectGuarded(AdvToolBarButton22, &QToolButton::clicked, this, [this] { AdvToolBarButton22Click(); });

    using Routine = ReportRequest::Routine;
    // Preview and designer offer the carried-forward sums too; print, PDF and mail do not.
    const auto withCarriedForward = [this] {
        // Opened before the request is built, so preview and designer get the carried-forward sums
        // with the movements.
        dm().openCarriedForward();
        return ReportRequest{Berichtsauswahl->currentText(), {dm().tablebewegungen, dm().querySaldoVortrag}, {}};
    };
    const auto movementsOnly = [this] {
        return ReportRequest{
            Berichtsauswahl->currentText(), {dm().tablebewegungen}, QStringLiteral("Diverov Einzelbewegungen")};
    };
    bindReportButtons(parts(), this, withCarriedForward,
                      {{btnberichtsbearbeitung2, Routine::Design}, {btnberichtsvorschau2, Routine::Preview}});
    bindReportButtons(parts(), this, movementsOnly,
                      {{btnberichtdrucken2, Routine::Print},
                       {btnberichtsexport2, Routine::Export},
                       {btnberichtsversand, Routine::Mail}});
    bindExportButtons(parts(), this, {{btnexportexel, wwDBGrid5, QStringLiteral("BewegungenEinzeln.xls")}});
    bindGridHandlers(wwDBGrid5, {QString(), true, {}});
}

void MovementsPage::loadSettings(ProgramIni& ini)
{
    wwDBDateTimePicker1->setDate(ini.datumVon());
    // The end date is not stored, so each start-up sets it to today.
    wwDBDateTimePicker2->setDate(Clock::today());
}

bool MovementsPage::saveSettings(ProgramIni& ini)
{
    return ini.setDatumVon(wwDBDateTimePicker1->date());
}

QList<std::pair<DataGrid*, QString>> MovementsPage::layoutGrids() const
{
    return {{wwDBGrid5, QStringLiteral("BewegungenEinzeln1e")}};
}

bool MovementsPage::savePendingRow()
{
    // Before the data is attached there is nothing pending, so callers go on. postPending runs
    // only after commitEdits succeeds.
    return !dataAttached() || (DataGrid::commitEdits(dm().tablebewegungen) && wwDBGrid5->postPending());
}

void MovementsPage::clearData()
{
    dm().tablebewegungen->close();
    dm().querySaldoVortrag->close();
}

void MovementsPage::prepare()
{
    if (!savePendingRow())
        return;
    // Closed before the booking balances are recomputed and the filter is read again, as in
    // Button4Click.
    clearData();
    dm().recomputeBuchungssaldo();
    Panel11->showAllWhenEmpty();
    Button4Click();
}

void MovementsPage::Button4Click()
{
    if (!savePendingRow())
        return;
    clearData();
    BalanceSql::Filter filter;
    // A filter that cannot be read returns with both data sets already closed, so the grid stays
    // empty.
    if (!Panel11->readFilter(filter))
        return;
    dm().openMovements(filter);
}

void MovementsPage::Button8Click()
{
    if (!savePendingRow())
        return;
    const QList<Bookmark> selected = wwDBGrid5->selectedBookmarks();
    // With no rows selected, no question is asked and nothing is deleted.
    if (selected.isEmpty())
        return;
    // The count is the number of selected rows; three rows ask "3 Datensätze löschen?".
    if (!Prompt::current().confirm(QStringLiteral("%1 Datensätze löschen?").arg(selected.size())))
        return;
    TGF::wwgridDatensaetzeLoeschen(wwDBGrid5);
}

void MovementsPage::AdvToolBarButton22Click()
{
    if (gf())
        gf()->hilfeaufruf(QStringLiteral("Bewegungeneinzeln.htm"));
}

void MovementsPage::showDetails(const BalancePair& pair)
{
    if (!savePendingRow())
        return;
    // The pair goes into the filter panel, and the refresh then reads it like any other filter,
    // within the period already set.
    Panel11->showPair(pair);
    Button4Click();
}

QString MovementsPage::reportName() const
{
    // The selector comes with the page's data; until then the report it starts with.
    return Berichtsauswahl ? Berichtsauswahl->currentText() : QStringLiteral("Einzelbewegungen");
}
