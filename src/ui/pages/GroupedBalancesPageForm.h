#pragma once

class QLabel;
class QDateTimeEdit;
class QWidget;

// The components of the grouped balances page.
struct GroupedBalancesPageForm
{
    QLabel* LabelTitle = nullptr;
    // The period.
    QDateTimeEdit* pickdatumvon11 = nullptr;
    QDateTimeEdit* pickdatumbis11 = nullptr;

    void setupUi(QWidget* page);
};
