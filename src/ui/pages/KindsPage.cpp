#include "KindsPage.h"

KindsPage::KindsPage(QWidget* parent) : MainPage(QStringLiteral("AdvLeergutarten"), parent)
{
    setupUi(this);
}
