#pragma once

#include "CustomersPageForm.h"
#include "MainPage.h"

// The customers page: the customers with their numbers, names and mail addresses.
class CustomersPage : public MainPage, public CustomersPageForm
{
    Q_OBJECT
public:
    CustomersPage(ProgramParts& parts, QWidget* parent);

    // Shown by its action: a pending customer is saved, the customers are read anew (those of
    // other workstations too) and listed by name.
    void prepare() override;
    DataGrid* mainGrid() const override { return wwDBGrid1; }
    QList<std::pair<DataGrid*, QString>> layoutGrids() const override;

    void AdvToolBarButton29Click();
    // The title menu's filter.
    void openFilter();

protected:
    void createDataComponents() override;

private:
    void bindEvents();
};
