#pragma once

#include "GroupedBalancesPageForm.h"
#include "MainPage.h"

// The grouped balances page: the balance per customer and kind of a period.
class GroupedBalancesPage : public MainPage, public GroupedBalancesPageForm
{
    Q_OBJECT
public:
    explicit GroupedBalancesPage(QWidget* parent);

    // The period runs from 1990 to the end of the current year.
    void loadSettings(ProgramIni& ini) override;
};
