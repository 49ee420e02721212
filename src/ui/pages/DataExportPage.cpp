#include "DataExportPage.h"

DataExportPage::DataExportPage(QWidget* parent) : MainPage(QStringLiteral("AdvDatenexport"), parent)
{
    setupUi(this);
}
