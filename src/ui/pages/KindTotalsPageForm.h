#pragma once

class QLabel;
class QWidget;

// The components of the totals per kind page.
struct KindTotalsPageForm
{
    QLabel* LabelTitle = nullptr;
    void setupUi(QWidget* page);
};
