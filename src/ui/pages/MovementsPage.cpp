#include "MovementsPage.h"

#include "platform/Clock.h"
#include "services/ProgramIni.h"

#include <QDateTimeEdit>

MovementsPage::MovementsPage(QWidget* parent) : MainPage(QStringLiteral("AdvBewegungen"), parent)
{
    setupUi(this);
}

void MovementsPage::loadSettings(ProgramIni& ini)
{
    wwDBDateTimePicker1->setDate(ini.datumVon());
    wwDBDateTimePicker2->setDate(Clock::today());
}

bool MovementsPage::saveSettings(ProgramIni& ini)
{
    return ini.setDatumVon(wwDBDateTimePicker1->date());
}
