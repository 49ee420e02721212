#include "StatisticsPage.h"

StatisticsPage::StatisticsPage(QWidget* parent) : MainPage(QStringLiteral("AdvKontenabschluss"), parent)
{
    setupUi(this);
}
