#pragma once

#include "MainPage.h"
#include "StartPageForm.h"

// The Start page: shown while the start-up sequence runs and while the main connection is closed.
// It opens no data set.
class StartPage : public MainPage, public StartPageForm
{
    Q_OBJECT
public:
    StartPage(ProgramParts& parts, QWidget* parent);

    // A status text (empty: unchanged) and a progress value (-1: unchanged); `repaintNow` paints
    // the bar at once, for steps that block the window.
    void showStatus(const QString& status, int progress, bool repaintNow = true);

    // Shown again: the progress starts from nothing.
    void prepare() override;
};
