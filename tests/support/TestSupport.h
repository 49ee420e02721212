#pragma once

#include <QLocale>

namespace TestSupport {

// The program's users work in German: number and date texts in tests are German ones, whatever
// the machine's locale. Call it in initTestCase().
inline void useGermanLocale()
{
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
}

} // namespace TestSupport
