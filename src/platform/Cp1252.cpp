#include "Cp1252.h"

#include <QList>

namespace {

// Codes 0x80 to 0x9F, where the code page differs from Latin-1; 0 for the five unused ones.
constexpr char16_t High[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
                               0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
                               0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

int code(char32_t c)
{
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
        return int(c);
    for (int i = 0; i < 32; ++i) {
        if (High[i] && High[i] == c)
            return 0x80 + i;
    }
    return -1;
}

} // namespace

namespace Cp1252 {

char encode(char32_t c)
{
    const int byte = code(c);
    return byte < 0 ? '?' : char(byte);
}

QByteArray encode(const QString& text)
{
    QByteArray out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        // A character beyond the 16-bit range is two halves and one '?'.
        if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            ++i;
        out += encode(char32_t(c.unicode()));
    }
    return out;
}

bool canEncode(const QString& text)
{
    for (const QChar c : text) {
        if (c.unicode() >= 0x80 && code(c.unicode()) < 0)
            return false;
    }
    return true;
}

} // namespace Cp1252
