/*
 * Thin page over the Start form: the constructor builds the widgets, and status and progress
 * updates go straight to its label and bar.
 */
#include "StartPage.h"

#include <QLabel>
#include <QProgressBar>

StartPage::StartPage(ProgramParts& parts, QWidget* parent) : MainPage(QStringLiteral("AdvStart"), parts, parent)
{
    setupUi(this);
}

void StartPage::showStatus(const QString& status, int progress, bool repaintNow)
{
    if (!status.isEmpty())
        LabelStart->setText(status);
    // A negative progress leaves the bar as it is; repaint() paints at once instead of waiting for
    // the event loop, which a blocking step would not reach.
    if (progress >= 0) {
        ProgressBar1->setValue(progress);
        if (repaintNow)
            ProgressBar1->repaint();
    }
}

void StartPage::prepare()
{
    ProgressBar1->setValue(0);
}
