#pragma once

#include "GroupedBalancesPageForm.h"
#include "MainPage.h"
#include "PeriodFilterBar.h"

// The grouped balances page: per customer and kind what went out and came back in a period, the
// balance and the last date; optionally of one customer, one kind and only the balances not 0.
class GroupedBalancesPage : public MainPage, public GroupedBalancesPageForm
{
    Q_OBJECT
public:
    GroupedBalancesPage(ProgramParts& parts, QWidget* parent);

    // The period runs from 1990 to the end of the current year.
    void loadSettings(ProgramIni& ini) override;
    QList<std::pair<DataGrid*, QString>> layoutGrids() const override;

    // Shown by its action: the booking balances that drifted are recomputed, then the refresh.
    void prepare() override;
    DataGrid* mainGrid() const override { return wwDBGrid4; }
    // The refresh. A period that cannot be read, a customer or kind that is gone or a failing
    // database leaves the grid empty.
    void Button1Click();
    // "Details...": asks for the movements of the current row's customer and kind.
    void Details1Click();
    void AdvToolBarButton23Click();

signals:
    // The movements of this customer and kind are to be shown.
    void detailsRequested(const BalancePair& pair);

protected:
    void createDataComponents() override;

private:
    void bindEvents();
};
