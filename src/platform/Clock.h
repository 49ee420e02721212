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
