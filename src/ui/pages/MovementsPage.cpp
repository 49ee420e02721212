#include "MovementsPage.h"

#include "PageBindings.h"
#include "data/BalanceSql.h"
#include "data/Globals.h"
#include "data/TDM2.h"
#include "platform/Clock.h"
#include "platform/GuardedConnect.h"
#include "platform/Prompt.h"
#include "platform/gui/GridDelegates.h"
#include "services/ProgramIni.h"
#include "services/ServicesGlobals.h"
#include "services/TGF.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>

MovementsPage::MovementsPage(QWidget* parent) : MainPage(QStringLiteral("AdvBewegungen"), parent)
{
    setupUi(this);
}

void MovementsPage::createDataComponents()
{
    setupDataUi(this);
    m_customer = new KeyFilter(wwDBLookupCombo3, lblkunde2, Button5, QStringLiteral("Kundenname"), this);
    m_kind = new KeyFilter(wwDBLookupCombo4, lblpalette2, Button6, QStringLiteral("Palettenart_Referenz"), this);
    bindEvents();
}

void MovementsPage::bindEvents()
{
    // A customer chosen here is the one the next report mail goes to; "alle" keeps it.
    connectGuarded(m_customer, &KeyFilter::chosen, this, [this](const QVariant& key) {
        mailToCustomer(key);
        Button4Click();
    });
    connectGuarded(m_kind, &KeyFilter::chosen, this, [this] { Button4Click(); });
    connectGuarded(Button4, &QPushButton::clicked, this, [this] { Button4Click(); });
    connectGuarded(Button8, &QPushButton::clicked, this, [this] { Button8Click(); });
    connectGuarded(DBAdvToolBarButton14, &QToolButton::clicked, this, [this] { emit newMovementRequested(); });
    connectGuarded(AdvToolBarButton22, &QToolButton::clicked, this, [this] { AdvToolBarButton22Click(); });
    for (GridDateEdit* picker : {wwDBDateTimePicker1, wwDBDateTimePicker2}) {
        onCalendarPick(picker, this, [this] { Button4Click(); });
        enterMovesOn(picker);
    }

    using Routine = ReportRequest::Routine;
    // Preview and designer offer the carried-forward sums too; print, PDF and mail do not.
    const auto withCarriedForward = [this] {
        return ReportRequest{Berichtsauswahl->currentText(), {DM2->tablebewegungen, DM2->querySaldoVortrag}, {}};
    };
    const auto movementsOnly = [this] {
        return ReportRequest{
            Berichtsauswahl->currentText(), {DM2->tablebewegungen}, QStringLiteral("Diverov Einzelbewegungen")};
    };
    bindReportButtons(this, withCarriedForward,
                      {{btnberichtsbearbeitung2, Routine::Design}, {btnberichtsvorschau2, Routine::Preview}});
    bindReportButtons(this, movementsOnly,
                      {{btnberichtdrucken2, Routine::Print},
                       {btnberichtsexport2, Routine::Export},
                       {btnberichtsversand, Routine::Mail}});
    bindExportButtons(this, {{btnexportexel, wwDBGrid5, QStringLiteral("BewegungenEinzeln.xls")}});
    bindGridHandlers(wwDBGrid5, {QString(), true, {}});
}

void MovementsPage::loadSettings(ProgramIni& ini)
{
    wwDBDateTimePicker1->setDate(ini.datumVon());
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
    return !dataAttached() || (DataGrid::commitEdits(DM2->tablebewegungen) && wwDBGrid5->postPending());
}

void MovementsPage::clearData()
{
    DM2->tablebewegungen->close();
    DM2->querySaldoVortrag->close();
}

void MovementsPage::prepare()
{
    if (!savePendingRow())
        return;
    clearData();
    DM2->recomputeBuchungssaldo();
    m_customer->showAllWhenEmpty();
    m_kind->showAllWhenEmpty();
    Button4Click();
}

void MovementsPage::Button4Click()
{
    if (!savePendingRow())
        return;
    clearData();
    BalanceSql::Filter filter;
    if (!readPeriod(wwDBDateTimePicker1, wwDBDateTimePicker2, filter.from, filter.to))
        return;
    BerichtsWerte[1] = reportDate(filter.from);
    BerichtsWerte[2] = reportDate(filter.to);
    if (!filterKeysExist(*m_customer, *m_kind))
        return;
    filter.customer = m_customer->key();
    filter.kind = m_kind->key();
    DM2->openMovements(filter);
}

void MovementsPage::Button8Click()
{
    if (!savePendingRow())
        return;
    const QList<Bookmark> selected = wwDBGrid5->selectedBookmarks();
    if (selected.isEmpty())
        return;
    if (!Prompt::current().confirm(QStringLiteral("%1 Datensätze löschen?").arg(selected.size())))
        return;
    TGF::wwgridDatensaetzeLoeschen(wwDBGrid5);
}

void MovementsPage::AdvToolBarButton22Click()
{
    if (GF)
        GF->hilfeaufruf(QStringLiteral("Bewegungeneinzeln.htm"));
}

void MovementsPage::showDetails(const BalancePair& pair)
{
    if (!savePendingRow())
        return;
    m_customer->setKey(pair.customer, pair.customerName);
    m_kind->setKey(pair.kind, pair.kindName);
    MailEmpfaenger = pair.customerEmail;
    Button4Click();
}

QString MovementsPage::reportName() const
{
    // The selector comes with the page's data; until then the report it starts with.
    return Berichtsauswahl ? Berichtsauswahl->currentText() : QStringLiteral("Einzelbewegungen");
}
