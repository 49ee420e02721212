#pragma once

#include "CustomersPageForm.h"
#include "MainPage.h"

// The customers page: the customers with their numbers, names and mail addresses.
class CustomersPage : public MainPage, public CustomersPageForm
{
    Q_OBJECT
public:
    explicit CustomersPage(QWidget* parent);
};
