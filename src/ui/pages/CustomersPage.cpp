#include "CustomersPage.h"

#include "PageBindings.h"
#include "data/Globals.h"
#include "data/TDM2.h"
#include "platform/GuardedConnect.h"
#include "platform/gui/FilterDialog.h"
#include "services/ServicesGlobals.h"
#include "services/TGF.h"

#include <QToolButton>

CustomersPage::CustomersPage(QWidget* parent) : MainPage(QStringLiteral("AdvKunden"), parent) {}

void CustomersPage::createDataComponents()
{
    setupUi(this);
    bindEvents();
}

void CustomersPage::bindEvents()
{
    connectGuarded(AdvToolBarButton29, &QToolButton::clicked, this, [this] { AdvToolBarButton29Click(); });

    using Routine = ReportRequest::Routine;
    const auto list = [] { return ReportRequest{QStringLiteral("Kundenliste"), {DM2->tablekunden}, {}}; };
    bindReportButtons(this, list,
                      {{btnberichtsbearbeitung7, Routine::Design},
                       {btnberichtsvorschau7, Routine::Preview},
                       {btnberichtdrucken7, Routine::Print}});
    bindExportButtons(this, {{speedbutton7, wwDBGrid1, QStringLiteral("Kundenliste.xls")},
                             {AdvToolBarButton3, wwDBGrid1, QStringLiteral("Kundendaten.xls")}});
    bindGridHandlers(wwDBGrid1, {QStringLiteral("Kundennummer"), false, [this] { openFilter(); }});
}

QList<std::pair<DataGrid*, QString>> CustomersPage::layoutGrids() const
{
    return {{wwDBGrid1, QStringLiteral("kundendaten1d")}};
}

void CustomersPage::prepare()
{
    DataSet* customers = DM2->tablekunden;
    if (!DataGrid::commitEdits(customers) || !wwDBGrid1->postPending())
        return;
    if (customers->isActive())
        customers->refresh();
    customers->setSort(QStringLiteral("Kundenname"));
}

void CustomersPage::AdvToolBarButton29Click()
{
    if (GF)
        GF->hilfeaufruf(QStringLiteral("Kunden.htm"));
}

void CustomersPage::openFilter()
{
    if (!DataGrid::commitEdits(DM2->tablekunden))
        return;
    wwFilterDialog2->reloadFields();
    wwFilterDialog2->open();
}
