#include "StatisticsPageForm.h"

#include "FormParts.h"

#include <QLabel>
#include <QVBoxLayout>

void StatisticsPageForm::setupUi(QWidget* page)
{
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(4, 4, 4, 4);
    LabelTitle = FormParts::pageTitle(page, "LabelKontenabschluss", "Sonstige Statistik");
    layout->addWidget(LabelTitle);
    layout->addStretch();
}
