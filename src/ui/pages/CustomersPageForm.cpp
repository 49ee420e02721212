#include "CustomersPageForm.h"

#include "FormParts.h"

#include <QLabel>
#include <QVBoxLayout>

void CustomersPageForm::setupUi(QWidget* page)
{
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(4, 4, 4, 4);
    LabelTitle = FormParts::pageTitle(page, "LabelKunden", "Kunden");
    layout->addWidget(LabelTitle);
    layout->addStretch();
}
