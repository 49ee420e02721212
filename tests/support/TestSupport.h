#pragma once

#include <QColor>
#include <QLocale>
#include <QTest>

#include <algorithm>
#include <cmath>

namespace TestSupport {

// The program's users work in German: number and date texts in tests are German ones, whatever
// the machine's locale. Call it in initTestCase().
inline void useGermanLocale()
{
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
}

// The contrast ratio of two colours by their relative luminance: 1 for equal ones, 21 for black on
// white; text wants 4.5, large glyphs 3.
inline double contrast(const QColor& a, const QColor& b)
{
    const auto luminance = [](const QColor& c) {
        const auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
        return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
    };
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The rows of a test over the appearances the program is used in: the columns "fontSize" (8, 10
// and 12 points) and "scale" (magnification 100 and 125 %).
inline void addAppearanceRows()
{
    QTest::addColumn<int>("fontSize");
    QTest::addColumn<int>("scale");
    for (int scale : {100, 125}) {
        for (int size : {8, 10, 12})
            QTest::addRow("%d pt at %d %%", size, scale) << size << scale;
    }
}

} // namespace TestSupport
