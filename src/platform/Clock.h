#pragma once

#include <QDateTime>

// "Now" for the whole program; tests fix it.
class Clock
{
public:
    static QDateTime now();
    static QDate today() { return now().date(); }
    // Fixes now to the given moment; an invalid value lets the real clock run again.
    static void fix(const QDateTime& moment);
};

// Local-time conversions ask the C library, which looks at the zone file again on every call
// unless TZ names the zone. The zone does not change while the program runs, so name it once.
void pinLocalTimeZone();
