#pragma once

#include "MainPage.h"
#include "MovementsPageForm.h"

// The movements page: the single movements of a period with their running and carried-forward balances.
class MovementsPage : public MainPage, public MovementsPageForm
{
    Q_OBJECT
public:
    explicit MovementsPage(QWidget* parent);

    // The period starts at the stored start date and ends today; the start date is kept on close.
    void loadSettings(ProgramIni& ini) override;
    bool saveSettings(ProgramIni& ini) override;
};
