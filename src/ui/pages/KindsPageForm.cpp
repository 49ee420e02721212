#include "KindsPageForm.h"

#include "FormParts.h"

#include <QLabel>
#include <QVBoxLayout>

void KindsPageForm::setupUi(QWidget* page)
{
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(4, 4, 4, 4);
    LabelTitle = FormParts::pageTitle(page, "LabelLeergutarten", "Leergutarten");
    layout->addWidget(LabelTitle);
    layout->addStretch();
}
