/*
 * Supplies the program's current moment, cut to whole seconds unless a fixed moment is set, and
 * sets TZ once when the environment leaves it unset.
 */
#include "Clock.h"

namespace {
QDateTime g_fixed;
}

QDateTime Clock::now()
{
    if (g_fixed.isValid())
        return g_fixed;
    QDateTime t = QDateTime::currentDateTime();
    // Whole seconds: that is what the databases keep.
    return QDateTime(t.date(), QTime(t.time().hour(), t.time().minute(), t.time().second()));
}

void Clock::fix(const QDateTime& moment)
{
    g_fixed = moment;
}

void pinLocalTimeZone()
{
    if (!qEnvironmentVariableIsSet("TZ"))
        qputenv("TZ", ":/etc/localtime");
}
