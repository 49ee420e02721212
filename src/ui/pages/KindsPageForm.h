#pragma once

class QLabel;
class QWidget;

// The components of the kinds page.
struct KindsPageForm
{
    QLabel* LabelTitle = nullptr;
    void setupUi(QWidget* page);
};
