/*
 * Builds the totals-per-kind page. The title is laid out at construction; once the data module
 * exists, the toolbar and grid are added over dm().tableleergut and their buttons are bound.
 * prepare() replaces that data set's statement with the kind totals, opens it and sorts it by kind
 * reference. All five report buttons share one request, and the export button writes the grid.
 */
#include "KindTotalsPage.h"

#include "PageBindings.h"
#include "data/BalanceSql.h"
#include "data/TDM2.h"
#include "platform/GuardedConnect.h"
#include "services/TGF.h"

#include <QToolButton>

KindTotalsPage::KindTotalsPage(ProgramParts& parts, QWidget* parent)
    : MainPage(QStringLiteral("AdvSummenLeergutart"), parts, parent)
{
    // Runs before any data exists, so the page shows its title while the data module is still
    // missing.
    setupUi(this);
}

void KindTotalsPage::createDataComponents()
{
    setupDataUi(this, dm());
    connectGuarded(AdvToolBarButton24, &QToolButton::clicked, this, [this] { AdvToolBarButton24Click(); });
    using Routine = ReportRequest::Routine;
    const auto totals = [this] {
        return ReportRequest{QStringLiteral("Diverov"), {dm().tableleergut}, QStringLiteral("Diverov Bestand")};
    };
    bindReportButtons(parts(), this, totals,
                      {{btnberichtsbearbeitung5, Routine::Design},
                       {btnberichtsvorschau5, Routine::Preview},
                       {btnberichtdrucken5, Routine::Print},
                       {btnberichtsexport5, Routine::Export},
                       {btnberichtsversand5, Routine::Mail}});
    bindExportButtons(parts(), this, {{speedbutton3, wwDBGrid6, QStringLiteral("Uebersicht.xls")}});
    bindGridHandlers(wwDBGrid6, {});
}

QList<std::pair<DataGrid*, QString>> KindTotalsPage::layoutGrids() const
{
    return {{wwDBGrid6, QStringLiteral("Uebersicht1c")}};
}

void KindTotalsPage::prepare()
{
    DataSet* totals = dm().tableleergut;
    // The rows of the totals over the balance view, summed without it.
    replaceStatement(totals, BalanceSql::kindTotals());
    // The sort is set once the data set is open, on the rows just read.
    totals->open();
    totals->setSort(QStringLiteral("Palettenart_Referenz"));
}

void KindTotalsPage::AdvToolBarButton24Click()
{
    // gf() is null in a window built without the services module, and then the click does nothing.
    if (gf())
        gf()->hilfeaufruf(QStringLiteral("summenleergutart.htm"));
}
