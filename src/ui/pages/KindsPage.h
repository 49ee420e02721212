#pragma once

#include "KindsPageForm.h"
#include "MainPage.h"

// The kinds page: the kinds of empties with their value, own stock, lent-out and available quantities.
class KindsPage : public MainPage, public KindsPageForm
{
    Q_OBJECT
public:
    explicit KindsPage(QWidget* parent);
};
