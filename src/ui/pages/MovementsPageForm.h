#pragma once

class QLabel;
class QDateTimeEdit;
class QWidget;

// The components of the movements page.
struct MovementsPageForm
{
    QLabel* LabelTitle = nullptr;
    // The period.
    QDateTimeEdit* wwDBDateTimePicker1 = nullptr;
    QDateTimeEdit* wwDBDateTimePicker2 = nullptr;

    void setupUi(QWidget* page);
};
