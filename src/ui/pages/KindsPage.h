#pragma once

#include "KindsPageForm.h"
#include "MainPage.h"

// The kinds page: the kinds of empties with their value, own stock, lent-out and available quantities.
class KindsPage : public MainPage, public KindsPageForm
{
    Q_OBJECT
public:
    KindsPage(ProgramParts& parts, QWidget* parent);

    // Shown by its action: a pending kind is saved, the stock figures are recomputed and the kinds
    // listed by number.
    void prepare() override;
    DataGrid* mainGrid() const override { return wwDBGrid2; }
    QList<std::pair<DataGrid*, QString>> layoutGrids() const override;

    // The stock recomputation; the grid shows the new figures at once.
    void Button7Click();
    // Opens the own-stock dialog of the current kind, then recomputes. Nothing while there is no
    // saved kind to open.
    void wwDBGrid2DblClick();
    // A click on an own-stock figure: as a double click, and no link is opened.
    void wwDBGrid2URLOpen();
    void AdvToolBarButton28Click();

protected:
    void createDataComponents() override;

private:
    void bindEvents();
    // Saves a pending kind; false when it cannot be saved (the reason has been said).
    bool savePendingKind();
};
