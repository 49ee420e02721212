/*
 * Builds the grouped balances page in two steps. The constructor builds the form's part that needs
 * no data. createDataComponents adds the data parts and attaches the period bar to the data
 * module. The refresh is Button1Click, run by the bar's refresh request and by the checkbox. It
 * closes tableSummen, reads the bar's filter and reopens the table with the grouped-balances
 * statement. Details sends the current row's customer and kind out through detailsRequested.
 */
#include "GroupedBalancesPage.h"

#include "PageBindings.h"
#include "data/BalanceSql.h"
#include "data/TDM2.h"
#include "platform/Clock.h"
#include "platform/GuardedConnect.h"
#include "platform/gui/GridDelegates.h"
#include "services/TGF.h"

#include <QAction>
#include <QCheckBox>
#include <QMenu>
#include <QToolButton>

GroupedBalancesPage::GroupedBalancesPage(ProgramParts& parts, QWidget* parent)
    : MainPage(QStringLiteral("AdvBewegungSummen"), parts, parent)
{
    // setupUi needs no data module, so it runs here, before createDataComponents.
    setupUi(this);
}

void GroupedBalancesPage::createDataComponents()
{
    setupDataUi(this, dm());
    // The bar can only be attached after setupDataUi, because the bar's own setupDataUi creates
    // its combos.
    Panel12->attachData(dm(), parts().reportValues);
    bindEvents();
}

void GroupedBalancesPage::bindEvents()
{
    connectGuarded(Panel12, &PeriodFilterBar::refreshRequested, this, [this] { Button1Click(); });
    // Ticking or clearing the box refreshes at once.
    connectGuarded(wwCheckBox1, &QCheckBox::clicked, this, [this] { Button1Click(); });
    connectGuarded(AdvToolBarButton23, &QToolButton::clicked, this, [this] { AdvToolBarButton23Click(); });
    connectGuarded(Details1, &QAction::triggered, this, [this] { Details1Click(); });
    // The click position is relative to the grid's viewport and is mapped to the screen for the
    // menu.
    connectGuarded(wwDBGrid4, &QWidget::customContextMenuRequested, this,
                   [this](const QPoint& pos) { AdvPopupMenu3->popup(wwDBGrid4->viewport()->mapToGlobal(pos)); });

    using Routine = ReportRequest::Routine;
    const auto balances = [this] {
        return ReportRequest{
            QStringLiteral("BewegungenSummen"), {dm().tableSummen}, QStringLiteral("Diverov Einzelbewegungen")};
    };
    bindReportButtons(parts(), this, balances,
                      {{btnberichtsbearbeitung4, Routine::Design},
                       {btnberichtsvorschau4, Routine::Preview},
                       {btnberichtdrucken4, Routine::Print},
                       {btnberichtsexport4, Routine::Export},
                       {btnberichtsversand4, Routine::Mail}});
    bindExportButtons(parts(), this, {{speedbutton2, wwDBGrid4, QStringLiteral("BewegungenSummen.xls")}});
    bindGridHandlers(wwDBGrid4, {QString(), true, {}});
}

void GroupedBalancesPage::loadSettings(ProgramIni&)
{
    // The ini is not read: every load resets both pickers.
    pickdatumvon11->setDate(QDate(1990, 1, 1));
    pickdatumbis11->setDate(QDate(Clock::today().year(), 12, 31));
}

QList<std::pair<DataGrid*, QString>> GroupedBalancesPage::layoutGrids() const
{
    return {{wwDBGrid4, QStringLiteral("BewegungenSummen1e")}};
}

void GroupedBalancesPage::prepare()
{
    // Closed first, then the booking balances are recomputed, and Button1Click reopens the table
    // with the current filter.
    dm().tableSummen->close();
    dm().recomputeBuchungssaldo();
    Button1Click();
}

void GroupedBalancesPage::Button1Click()
{
    DataSet* balances = dm().tableSummen;
    // The table is closed before the filter is read, so an early return leaves it closed and the
    // grid empty.
    balances->close();
    BalanceSql::Filter filter;
    if (!Panel12->readFilter(filter))
        return;
    // The checked box passes true, the "nur mit Saldo <> 0" choice.
    replaceStatement(balances, BalanceSql::groupedBalances(filter, wwCheckBox1->isChecked()));
    balances->open();
}

void GroupedBalancesPage::Details1Click()
{
    // The row itself names customer and kind: the customer and kind lists may be filtered or
    // stand on other rows.
    DataSet* balances = dm().tableSummen;
    if (!balances->isActive() || balances->isEmpty())
        return;
    // Reads a field of the current row. Customer and kind stay as raw values, while names and
    // email become strings.
    const auto value = [balances](const char* field) {
        return balances->fieldByName(QString::fromLatin1(field))->value();
    };
    BalancePair pair;
    pair.customer = value("Kundennummer");
    pair.customerName = value("Kundenname").toString();
    pair.customerEmail = value("Email").toString();
    pair.kind = value("Palettenart_Referenz");
    pair.kindName = value("Palettenart").toString();
    emit detailsRequested(pair);
}

void GroupedBalancesPage::AdvToolBarButton23Click()
{
    if (gf())
        gf()->hilfeaufruf(QStringLiteral("BewegungenSummen.htm"));
}
