#include "KindsPage.h"

#include "PageBindings.h"
#include "data/StockSql.h"
#include "data/TDM2.h"
#include "platform/GuardedConnect.h"
#include "platform/Prompt.h"
#include "services/TGF.h"
#include "ui/dialogs/TBestandsbewegungen.h"

#include <QPushButton>
#include <QScopeGuard>
#include <QToolButton>

KindsPage::KindsPage(ProgramParts& parts, QWidget* parent) : MainPage(QStringLiteral("AdvLeergutarten"), parts, parent)
{
}

void KindsPage::createDataComponents()
{
    setupUi(this, dm());
    bindEvents();
}

void KindsPage::bindEvents()
{
    connectGuarded(Button7, &QPushButton::clicked, this, [this] { Button7Click(); });
    connectGuarded(AdvToolBarButton28, &QToolButton::clicked, this, [this] { AdvToolBarButton28Click(); });
    connectGuarded(wwDBGrid2, &QAbstractItemView::doubleClicked, this, [this] { wwDBGrid2DblClick(); });
    connectGuarded(wwDBGrid2, &DataGrid::linkClicked, this, [this] { wwDBGrid2URLOpen(); });
    bindExportButtons(parts(), this, {{speedbutton9, wwDBGrid2, QStringLiteral("Leergutarten.xls")}});
    bindGridHandlers(wwDBGrid2, {QStringLiteral("Palettenart_Referenz"), false, {}});
}

QList<std::pair<DataGrid*, QString>> KindsPage::layoutGrids() const
{
    return {{wwDBGrid2, QStringLiteral("leergutarten1e")}};
}

bool KindsPage::savePendingKind()
{
    return DataGrid::commitEdits(dm().tablePalettenarten) && wwDBGrid2->postPending();
}

void KindsPage::prepare()
{
    // Bookings of every page and workstation since the last visit show in the figures.
    if (!savePendingKind())
        return;
    Button7Click();
    dm().tablePalettenarten->setSort(QStringLiteral("Palettenart_Referenz"));
}

void KindsPage::Button7Click()
{
    DataSet* kinds = dm().tablePalettenarten;
    // Reading the figures anew must not take a kind being edited with it.
    if (kinds->isEditing() && !savePendingKind())
        return;
    StockSql::recompute(*dm().ADOConnection1);
    if (kinds->isActive())
        kinds->refresh();
}

void KindsPage::wwDBGrid2DblClick()
{
    DataSet* kinds = dm().tablePalettenarten;
    // A new kind has no own stock yet: its movements could not refer to it.
    if (!kinds->isActive() || kinds->isEmpty() || kinds->state() == DataSet::State::Insert || !savePendingKind())
        return;
    const QVariant kind = kinds->fieldByName(QStringLiteral("Palettenart_Referenz"))->value();
    if (kind.isNull())
        return;

    DataSet* stock = dm().queryBestandsBewegungen;
    replaceStatement(stock, StockSql::ownStock(kind));
    stock->open();
    stock->setSort(QStringLiteral("Datum"));
    stock->first();
    {
        // The figures follow what was changed in the dialog, however it ended.
        const auto recompute = qScopeGuard([this, stock] {
            showErrors([this, stock] {
                stock->close(); // posts a pending movement first
                Button7Click();
            });
        });
        TBestandsbewegungen dialog(parts(), window());
        dialog.showModal();
    }
}

void KindsPage::wwDBGrid2URLOpen()
{
    wwDBGrid2DblClick();
}

void KindsPage::AdvToolBarButton28Click()
{
    if (gf())
        gf()->hilfeaufruf(QStringLiteral("Leergutarten.htm"));
}
