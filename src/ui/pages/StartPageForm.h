#pragma once

class QLabel;
class QProgressBar;
class QWidget;

// The components of the Start page: the picture, the status text above it, the progress bar at
// its foot.
struct StartPageForm
{
    QLabel* Image2 = nullptr;
    QLabel* LabelStart = nullptr;
    QProgressBar* ProgressBar1 = nullptr;

    void setupUi(QWidget* page);
};
