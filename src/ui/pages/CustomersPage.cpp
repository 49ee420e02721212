#include "CustomersPage.h"

CustomersPage::CustomersPage(QWidget* parent) : MainPage(QStringLiteral("AdvKunden"), parent)
{
    setupUi(this);
}
