#pragma once

class QLabel;
class QWidget;

// The components of the data export page.
struct DataExportPageForm
{
    QLabel* LabelTitle = nullptr;
    void setupUi(QWidget* page);
};
