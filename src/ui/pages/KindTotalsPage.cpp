#include "KindTotalsPage.h"

#include "PageBindings.h"
#include "data/BalanceSql.h"
#include "data/Globals.h"
#include "data/TDM2.h"
#include "platform/GuardedConnect.h"
#include "services/ServicesGlobals.h"
#include "services/TGF.h"

#include <QToolButton>

KindTotalsPage::KindTotalsPage(QWidget* parent) : MainPage(QStringLiteral("AdvSummenLeergutart"), parent)
{
    setupUi(this);
}

void KindTotalsPage::createDataComponents()
{
    setupDataUi(this);
    connectGuarded(AdvToolBarButton24, &QToolButton::clicked, this, [this] { AdvToolBarButton24Click(); });
    using Routine = ReportRequest::Routine;
    const auto totals = [] {
        return ReportRequest{QStringLiteral("Diverov"), {DM2->tableleergut}, QStringLiteral("Diverov Bestand")};
    };
    bindReportButtons(this, totals,
                      {{btnberichtsbearbeitung5, Routine::Design},
                       {btnberichtsvorschau5, Routine::Preview},
                       {btnberichtdrucken5, Routine::Print},
                       {btnberichtsexport5, Routine::Export},
                       {btnberichtsversand5, Routine::Mail}});
    bindExportButtons(this, {{speedbutton3, wwDBGrid6, QStringLiteral("Uebersicht.xls")}});
    bindGridHandlers(wwDBGrid6, {});
}

QList<std::pair<DataGrid*, QString>> KindTotalsPage::layoutGrids() const
{
    return {{wwDBGrid6, QStringLiteral("Uebersicht1c")}};
}

void KindTotalsPage::prepare()
{
    DataSet* totals = DM2->tableleergut;
    // The rows of the totals over the balance view, summed without it.
    replaceStatement(totals, BalanceSql::kindTotals());
    totals->open();
    totals->setSort(QStringLiteral("Palettenart_Referenz"));
}

void KindTotalsPage::AdvToolBarButton24Click()
{
    if (GF)
        GF->hilfeaufruf(QStringLiteral("summenleergutart.htm"));
}
