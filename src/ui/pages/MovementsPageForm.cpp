#include "MovementsPageForm.h"

#include "FormParts.h"

#include <QDateTimeEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

void MovementsPageForm::setupUi(QWidget* page)
{
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(4, 4, 4, 4);
    LabelTitle = FormParts::pageTitle(page, "LabelBewegungen", "Bewegungen");
    layout->addWidget(LabelTitle);
    auto* period = new QHBoxLayout;
    wwDBDateTimePicker1 = FormParts::datePicker(page, "wwDBDateTimePicker1");
    wwDBDateTimePicker2 = FormParts::datePicker(page, "wwDBDateTimePicker2");
    period->addWidget(wwDBDateTimePicker1);
    period->addWidget(wwDBDateTimePicker2);
    period->addStretch();
    layout->addLayout(period);
    layout->addStretch();
}
