#pragma once

#include "MainPage.h"
#include "MovementsPageForm.h"
#include "PeriodFilterBar.h"

// The movements page: the single movements of a period, of one customer and kind or of all, with
// their running balances and the balances carried forward from before the period.
class MovementsPage : public MainPage, public MovementsPageForm
{
    Q_OBJECT
public:
    MovementsPage(ProgramParts& parts, QWidget* parent);

    // The report the page's buttons print: the text of its report selector, chosen or typed.
    QString reportName() const;

    // The period starts at the stored start date and ends today; the start date is kept on close.
    void loadSettings(ProgramIni& ini) override;
    bool saveSettings(ProgramIni& ini) override;
    QList<std::pair<DataGrid*, QString>> layoutGrids() const override;

    // Shown by its action: the booking balances that drifted are recomputed, an empty filter
    // shows "[ALLE]", then the refresh.
    void prepare() override;
    DataGrid* mainGrid() const override { return wwDBGrid5; }
    // The refresh: the sums carried forward to the period's start, then the period's movements.
    // A period that cannot be read, a customer or kind that is gone or a failing database leaves
    // the grid empty.
    void Button4Click();
    // Deletes the selected movements after one question, all or none.
    void Button8Click();
    void AdvToolBarButton22Click();

    // The movements of one customer and kind in this page's period, as the grouped balances ask
    // for them.
    void showDetails(const BalancePair& pair);

    // Saves an edit of the list still pending; false when it cannot be saved (the reason said).
    bool savePendingRow();

signals:
    // The insert button: a new movement is booked on the entry page.
    void newMovementRequested();

protected:
    void createDataComponents() override;

private:
    void bindEvents();
    // Closes what the page shows, so that a refresh that fails leaves it empty.
    void clearData();
};
