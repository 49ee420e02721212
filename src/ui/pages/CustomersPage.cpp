/*
 * Drives the customers page: createDataComponents builds the form on the data module and then
 * wires it, so bindEvents needs the form's members in place. Reports and both spreadsheet exports
 * work on the data module's customer table, and prepare saves pending edits before it refreshes
 * and sorts it.
 */
#include "CustomersPage.h"

#include "PageBindings.h"
#include "data/TDM2.h"
#include "platform/GuardedConnect.h"
#include "platform/gui/FilterDialog.h"
#include "services/TGF.h"

#include <QToolButton>

CustomersPage::CustomersPage(ProgramParts& parts, QWidget* parent)
    : MainPage(QStringLiteral("AdvKunden"), parts, parent)
{
}

void CustomersPage::createDataComponents()
{
    setupUi(this, dm());
    bindEvents();
}

void CustomersPage::bindEvents()
{
    connectGuarded(AdvToolBarButton29, &QToolButton::clicked, this, [this] { AdvToolBarButton29Click(); });

    using Routine = ReportRequest::Routine;
    // Built anew on every call, so each report gets the table as it is at that moment.
    const auto list = [this] { return ReportRequest{QStringLiteral("Kundenliste"), {dm().tablekunden}, {}}; };
    bindReportButtons(parts(), this, list,
                      {{btnberichtsbearbeitung7, Routine::Design},
                       {btnberichtsvorschau7, Routine::Preview},
                       {btnberichtdrucken7, Routine::Print}});
    bindExportButtons(parts(), this,
                      {{speedbutton7, wwDBGrid1, QStringLiteral("Kundenliste.xls")},
                       {AdvToolBarButton3, wwDBGrid1, QStringLiteral("Kundendaten.xls")}});
    // The grid's filter entry opens this page's filter dialog through openFilter.
    bindGridHandlers(wwDBGrid1, {QStringLiteral("Kundennummer"), false, [this] { openFilter(); }});
}

QList<std::pair<DataGrid*, QString>> CustomersPage::layoutGrids() const
{
    // The grid with the name its stored layout is kept under.
    return {{wwDBGrid1, QStringLiteral("kundendaten1d")}};
}

void CustomersPage::prepare()
{
    DataSet* customers = dm().tablekunden;
    // Stops when an edit can't be saved, so the refresh below can't throw it away; the table's
    // edits are committed before the grid's pending ones.
    if (!DataGrid::commitEdits(customers) || !wwDBGrid1->postPending())
        return;
    // An inactive table isn't refreshed, but the sort is set all the same.
    if (customers->isActive())
        customers->refresh();
    customers->setSort(QStringLiteral("Kundenname"));
}

void CustomersPage::AdvToolBarButton29Click()
{
    // Without gf() the help call is skipped.
    if (gf())
        gf()->hilfeaufruf(QStringLiteral("Kunden.htm"));
}

void CustomersPage::openFilter()
{
    if (!DataGrid::commitEdits(dm().tablekunden))
        return;
    // The field list is read anew, after the edits were committed.
    wwFilterDialog2->reloadFields();
    wwFilterDialog2->open();
}
