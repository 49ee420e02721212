#include "KindTotalsPage.h"

KindTotalsPage::KindTotalsPage(QWidget* parent) : MainPage(QStringLiteral("AdvSummenLeergutart"), parent)
{
    setupUi(this);
}
