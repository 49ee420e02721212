#include "GroupedBalancesPageForm.h"

#include "FormParts.h"

#include <QDateTimeEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

void GroupedBalancesPageForm::setupUi(QWidget* page)
{
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(4, 4, 4, 4);
    LabelTitle = FormParts::pageTitle(page, "LabelBewegungSummen", "Bewegungen gruppiert");
    layout->addWidget(LabelTitle);
    auto* period = new QHBoxLayout;
    pickdatumvon11 = FormParts::datePicker(page, "pickdatumvon11");
    pickdatumbis11 = FormParts::datePicker(page, "pickdatumbis11");
    period->addWidget(pickdatumvon11);
    period->addWidget(pickdatumbis11);
    period->addStretch();
    layout->addLayout(period);
    layout->addStretch();
}
