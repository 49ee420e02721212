#pragma once

#include "KindTotalsPageForm.h"
#include "MainPage.h"

// The totals per kind page: out, back and balance per kind over all customers and dates.
class KindTotalsPage : public MainPage, public KindTotalsPageForm
{
    Q_OBJECT
public:
    KindTotalsPage(ProgramParts& parts, QWidget* parent);

    QList<std::pair<DataGrid*, QString>> layoutGrids() const override;
    // Shown by its action: the totals read anew, by kind number. The booking balances are not
    // recomputed for them.
    void prepare() override;
    DataGrid* mainGrid() const override { return wwDBGrid6; }
    void AdvToolBarButton24Click();

protected:
    void createDataComponents() override;
};
