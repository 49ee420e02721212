#pragma once

#include "MainPage.h"
#include "StatisticsPageForm.h"

// The statistics page: movements summed by year, month, week or day.
class StatisticsPage : public MainPage, public StatisticsPageForm
{
    Q_OBJECT
public:
    explicit StatisticsPage(QWidget* parent);
};
