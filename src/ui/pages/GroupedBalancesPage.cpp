#include "GroupedBalancesPage.h"

#include "PageBindings.h"
#include "data/BalanceSql.h"
#include "data/Globals.h"
#include "data/TDM2.h"
#include "platform/Clock.h"
#include "platform/GuardedConnect.h"
#include "platform/gui/GridDelegates.h"
#include "services/ServicesGlobals.h"
#include "services/TGF.h"

#include <QAction>
#include <QCheckBox>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>

GroupedBalancesPage::GroupedBalancesPage(QWidget* parent) : MainPage(QStringLiteral("AdvBewegungSummen"), parent)
{
    setupUi(this);
}

void GroupedBalancesPage::createDataComponents()
{
    setupDataUi(this);
    m_customer = new KeyFilter(wwDBLookupCombo1, lblkunde, Button2, QStringLiteral("Kundenname"), this);
    m_kind = new KeyFilter(wwDBLookupCombo2, lblpalette, Button3, QStringLiteral("Palettenart_Referenz"), this);
    bindEvents();
}

void GroupedBalancesPage::bindEvents()
{
    // A customer chosen here is the one the next report mail goes to; "alle" keeps it.
    connectGuarded(m_customer, &KeyFilter::chosen, this, [this](const QVariant& key) {
        mailToCustomer(key);
        Button1Click();
    });
    connectGuarded(m_kind, &KeyFilter::chosen, this, [this] { Button1Click(); });
    connectGuarded(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    connectGuarded(wwCheckBox1, &QCheckBox::clicked, this, [this] { Button1Click(); });
    connectGuarded(AdvToolBarButton23, &QToolButton::clicked, this, [this] { AdvToolBarButton23Click(); });
    connectGuarded(Details1, &QAction::triggered, this, [this] { Details1Click(); });
    connectGuarded(wwDBGrid4, &QWidget::customContextMenuRequested, this,
                   [this](const QPoint& pos) { AdvPopupMenu3->popup(wwDBGrid4->viewport()->mapToGlobal(pos)); });
    for (GridDateEdit* picker : {pickdatumvon11, pickdatumbis11}) {
        onCalendarPick(picker, this, [this] { Button1Click(); });
        enterMovesOn(picker);
    }

    using Routine = ReportRequest::Routine;
    const auto balances = [] {
        return ReportRequest{
            QStringLiteral("BewegungenSummen"), {DM2->tableSummen}, QStringLiteral("Diverov Einzelbewegungen")};
    };
    bindReportButtons(this, balances,
                      {{btnberichtsbearbeitung4, Routine::Design},
                       {btnberichtsvorschau4, Routine::Preview},
                       {btnberichtdrucken4, Routine::Print},
                       {btnberichtsexport4, Routine::Export},
                       {btnberichtsversand4, Routine::Mail}});
    bindExportButtons(this, {{speedbutton2, wwDBGrid4, QStringLiteral("BewegungenSummen.xls")}});
    bindGridHandlers(wwDBGrid4, {QString(), true, {}});
}

void GroupedBalancesPage::loadSettings(ProgramIni&)
{
    pickdatumvon11->setDate(QDate(1990, 1, 1));
    pickdatumbis11->setDate(QDate(Clock::today().year(), 12, 31));
}

QList<std::pair<DataGrid*, QString>> GroupedBalancesPage::layoutGrids() const
{
    return {{wwDBGrid4, QStringLiteral("BewegungenSummen1e")}};
}

void GroupedBalancesPage::prepare()
{
    DM2->tableSummen->close();
    DM2->recomputeBuchungssaldo();
    Button1Click();
}

void GroupedBalancesPage::Button1Click()
{
    DataSet* balances = DM2->tableSummen;
    balances->close();
    BalanceSql::Filter filter;
    if (!readPeriod(pickdatumvon11, pickdatumbis11, filter.from, filter.to))
        return;
    BerichtsWerte[1] = reportDate(filter.from);
    BerichtsWerte[2] = reportDate(filter.to);
    if (!filterKeysExist(*m_customer, *m_kind))
        return;
    filter.customer = m_customer->key();
    filter.kind = m_kind->key();
    replaceStatement(balances, BalanceSql::groupedBalances(filter, wwCheckBox1->isChecked()));
    balances->open();
}

void GroupedBalancesPage::Details1Click()
{
    // The row itself names customer and kind: the customer and kind lists may be filtered or
    // stand on other rows.
    DataSet* balances = DM2->tableSummen;
    if (!balances->isActive() || balances->isEmpty())
        return;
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
    if (GF)
        GF->hilfeaufruf(QStringLiteral("BewegungenSummen.htm"));
}
