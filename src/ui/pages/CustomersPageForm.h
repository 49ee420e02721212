#pragma once

class QLabel;
class QWidget;

// The components of the customers page.
struct CustomersPageForm
{
    QLabel* LabelTitle = nullptr;
    void setupUi(QWidget* page);
};
