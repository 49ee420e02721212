#pragma once

class QLabel;
class QWidget;

// The components of the statistics page.
struct StatisticsPageForm
{
    QLabel* LabelTitle = nullptr;
    void setupUi(QWidget* page);
};
