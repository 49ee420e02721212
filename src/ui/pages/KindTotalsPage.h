#pragma once

#include "KindTotalsPageForm.h"
#include "MainPage.h"

// The totals per kind page: out, back and balance per kind over all customers.
class KindTotalsPage : public MainPage, public KindTotalsPageForm
{
    Q_OBJECT
public:
    explicit KindTotalsPage(QWidget* parent);
};
