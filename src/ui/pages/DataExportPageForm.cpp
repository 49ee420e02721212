#include "DataExportPageForm.h"

#include "FormParts.h"

#include <QLabel>
#include <QVBoxLayout>

void DataExportPageForm::setupUi(QWidget* page)
{
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(4, 4, 4, 4);
    LabelTitle = FormParts::pageTitle(page, "LabelDatenexport", "Daten-Export");
    layout->addWidget(LabelTitle);
    layout->addStretch();
}
