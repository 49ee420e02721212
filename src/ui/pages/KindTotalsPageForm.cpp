#include "KindTotalsPageForm.h"

#include "FormParts.h"

#include <QLabel>
#include <QVBoxLayout>

void KindTotalsPageForm::setupUi(QWidget* page)
{
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(4, 4, 4, 4);
    LabelTitle = FormParts::pageTitle(page, "LabelSummenLeergutart",
                                      "Zusammenfassung nach Leergutarten (unabhängig vom Kunden)");
    layout->addWidget(LabelTitle);
    layout->addStretch();
}
