/*
 * Builds the Start page: a status label and a large bold title centred between two stretches, and
 * a 0–100 progress bar at the foot starting at 0.
 */
#include "StartPageForm.h"

#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

void StartPageForm::setupUi(QWidget* page)
{
    auto* layout = new QVBoxLayout(page);
    // The stretches above and below keep the label and the title in the middle of the page's
    // height.
    layout->addStretch();
    LabelStart = new QLabel(QStringLiteral("..."), page);
    LabelStart->setObjectName(QStringLiteral("LabelStart"));
    LabelStart->setAlignment(Qt::AlignCenter);
    layout->addWidget(LabelStart);
    Image2 = new QLabel(page);
    Image2->setObjectName(QStringLiteral("Image2"));
    Image2->setAlignment(Qt::AlignCenter);
    QFont titleFont = Image2->font();
    // Three times the label's default point size, bold.
    titleFont.setPointSize(titleFont.pointSize() * 3);
    titleFont.setBold(true);
    Image2->setFont(titleFont);
    Image2->setText(QStringLiteral("VovozIdizada"));
    layout->addWidget(Image2);
    layout->addStretch();
    ProgressBar1 = new QProgressBar(page);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setRange(0, 100);
    ProgressBar1->setValue(0);
    layout->addWidget(ProgressBar1);
}
