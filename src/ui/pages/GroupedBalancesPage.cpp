#include "GroupedBalancesPage.h"

#include "platform/Clock.h"

#include <QDateTimeEdit>

GroupedBalancesPage::GroupedBalancesPage(QWidget* parent) : MainPage(QStringLiteral("AdvBewegungSummen"), parent)
{
    setupUi(this);
}

void GroupedBalancesPage::loadSettings(ProgramIni&)
{
    const QDate today = Clock::today();
    pickdatumvon11->setDateTime(QDateTime(QDate(1990, 1, 1), QTime(0, 0)));
    pickdatumbis11->setDateTime(QDateTime(QDate(today.year(), 12, 31), QTime(23, 59, 59, 999)));
}
