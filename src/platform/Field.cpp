#include "Field.h"

#include "DataSet.h"
#include "Errors.h"
#include "SqlDialect.h"

#include <QLocale>
#include <QRegularExpression>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <vector>

namespace {
QString objectNameFor(const DataSet* owner, const QString& fieldName)
{
    QString name = owner ? owner->objectName() : QString();
    for (QChar c : fieldName) {
        const char16_t u = c.unicode();
        if ((u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') || u == '_')
            name += c;
    }
    return name;
}

// Numbers typed by the user, in the German form: a comma before the decimals and dots only between
// groups of three digits ("2.500" is 2500, "1.234,5"), no exponent. "2.5" is neither 2,5 nor 25 for
// sure, so it is no number at all.
bool parseNumber(const QString& text, double* value)
{
    static const QRegularExpression german(
        QStringLiteral("^[+-]?(?=[0-9]|,[0-9])([0-9]+|[0-9]{1,3}(?:\\.[0-9]{3})+)?(?:,[0-9]+)?$"));
    const QString t = text.trimmed();
    if (!german.match(t).hasMatch())
        return false;
    QString plain = t;
    plain.remove(QLatin1Char('.'));
    plain.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    *value = plain.toDouble(&ok);
    return ok;
}

bool toNumber(const QVariant& value, double* number)
{
    if (value.metaType().id() == QMetaType::QString)
        return parseNumber(value.toString(), number);
    bool ok = false;
    *number = value.toDouble(&ok);
    return ok;
}

QDateTime parseDateText(const QString& text)
{
    const QString t = text.trimmed();
    QDateTime dt = SqlDialect::parseDateTimeText(t);
    if (dt.isValid())
        return dt;
    for (const char* f : {"dd.MM.yyyy HH:mm:ss", "dd.MM.yyyy HH:mm", "dd.MM.yyyy", "d.M.yyyy", "dd.MM.yy", "d.M.yy"}) {
        const QString fmt = QString::fromLatin1(f);
        dt = QDateTime::fromString(t, fmt);
        if (dt.isValid()) {
            // Two-digit years count from 1950 on.
            if (fmt.endsWith(QLatin1String("yy")) && !fmt.endsWith(QLatin1String("yyyy"))) {
                int y = dt.date().year() % 100;
                dt.setDate(QDate(y < 50 ? 2000 + y : 1900 + y, dt.date().month(), dt.date().day()));
            }
            return dt;
        }
    }
    return {};
}
// Whole numbers below this (by their amount) show no group separator; without decimals that a
// format requires, they show as written.
constexpr int SmallWholeNumbers = 1000;
// Whole numbers below this (by their amount) that show without a separator: customer numbers and
// years as well as the quantities of a book.
constexpr int ShortWholeNumbers = 10000;

// The text of a whole number below ShortWholeNumbers. The texts are written once into one block
// that is never freed, and a text handed out refers to it without a count of its users: a grid
// shows such numbers in most of its cells, and every copy of a counted text on the way to the
// screen is a locked operation.
QString shortWholeText(int value)
{
    constexpr int Width = 6; // "-9999" and the '\0' that ends every text, as an allocated one does
    constexpr int Count = 2 * ShortWholeNumbers - 1;
    struct Texts
    {
        std::vector<char16_t> chars = std::vector<char16_t>(size_t(Count) * Width);
        std::vector<quint8> sizes = std::vector<quint8>(size_t(Count));
    };
    static const Texts texts = [] {
        Texts made;
        for (int n = 1 - ShortWholeNumbers; n < ShortWholeNumbers; ++n) {
            const QString text = QString::number(n);
            const size_t i = size_t(n + ShortWholeNumbers - 1);
            std::copy(text.utf16(), text.utf16() + text.size(), made.chars.begin() + ptrdiff_t(i * Width));
            made.sizes[i] = quint8(text.size());
        }
        return made;
    }();
    const size_t i = size_t(value + ShortWholeNumbers - 1);
    return QString::fromRawData(reinterpret_cast<const QChar*>(texts.chars.data() + i * Width), texts.sizes[i]);
}

// A whole number with the separator between groups of three digits.
QString groupedByThree(qint64 value, const QString& separator)
{
    char digits[24];
    int count = 0;
    quint64 rest = value < 0 ? 0 - quint64(value) : quint64(value);
    do {
        digits[count++] = char('0' + rest % 10);
        rest /= 10;
    } while (rest);
    QString s;
    s.reserve(count + (count - 1) / 3 * separator.size() + 1);
    if (value < 0)
        s += QLatin1Char('-');
    for (int i = count - 1; i >= 0; --i) {
        s += QLatin1Char(digits[i]);
        if (i > 0 && i % 3 == 0)
            s += separator;
    }
    return s;
}

// A whole number grouped as the locale writes it, without the general number formatting where the
// locale groups by three digits, as German does: grids pay for it in every cell of a column of
// sums.
QString groupedWhole(const QLocale& locale, qint64 value)
{
    struct Grouping
    {
        QLocale locale = QLocale::c();
        QString separator = QLocale::c().groupSeparator();
        bool byThree = true;
    };
    thread_local Grouping grouping;
    if (!(grouping.locale == locale)) {
        grouping.locale = locale;
        grouping.separator = locale.groupSeparator();
        grouping.byThree = true;
        for (qint64 probe : {7LL, 1234LL, -12345LL, 123456789LL})
            grouping.byThree = grouping.byThree && groupedByThree(probe, grouping.separator) == locale.toString(probe);
    }
    return grouping.byThree ? groupedByThree(value, grouping.separator) : locale.toString(value);
}

} // namespace

QStringList splitFieldList(const QString& list)
{
    QStringList result;
    for (const QString& part : list.split(QLatin1Char(';'))) {
        const QString name = part.trimmed();
        if (!name.isEmpty())
            result << name;
    }
    return result;
}

QString numberRangeMessage(const QString& label)
{
    return QStringLiteral("Der Wert für \"%1\" muss zwischen -1.000.000.000 und 1.000.000.000 liegen").arg(label);
}

bool isNumberType(int metaTypeId)
{
    switch (metaTypeId) {
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
        return true;
    default:
        return false;
    }
}

Field::Field(DataSet* owner, const QString& fieldName, FieldType type, int size, FieldKind kind)
    : QObject(owner), m_dataSet(owner), m_fieldName(fieldName), m_type(type), m_size(size), m_kind(kind)
{
    setObjectName(objectNameFor(owner, fieldName));
}

int Field::displayWidth() const
{
    if (m_displayWidth > 0)
        return m_displayWidth;
    switch (m_type) {
    case FieldType::String:
        return m_size > 0 ? qMin(m_size, 64) : 20;
    case FieldType::Memo:
        return 20;
    case FieldType::DateTime:
        return 18;
    case FieldType::Boolean:
        return 5;
    default:
        return 10;
    }
}

void Field::setLookup(const QString& keyFields, DataSet* lookupDataSet, const QString& lookupKeyFields,
                      const QString& resultField)
{
    m_keyFields = splitFieldList(keyFields);
    m_lookupDataSet = lookupDataSet;
    m_lookupKeyFields = splitFieldList(lookupKeyFields);
    m_lookupResultField = resultField;
}

QVariant Field::value() const
{
    return m_dataSet->fieldValue(this);
}

void Field::setValue(const QVariant& value)
{
    m_dataSet->setFieldValue(this, convert(value));
}

QVariant Field::convert(const QVariant& value) const
{
    if (value.isNull())
        return QVariant();
    const bool isText = value.metaType().id() == QMetaType::QString;
    const QString text = isText ? value.toString() : QString();
    if (isText && text.trimmed().isEmpty() && m_type != FieldType::String && m_type != FieldType::Memo)
        return QVariant();

    switch (m_type) {
    case FieldType::String:
    case FieldType::Memo: {
        const QString s = value.metaType().id() == QMetaType::QDateTime
                              ? formatValue(value, FieldType::DateTime, QString())
                              : value.toString();
        if (m_type == FieldType::String && m_size > 0 && s.size() > m_size)
            throw DbError(tr("Der Wert für das Feld \"%1\" ist zu lang: höchstens %2 Zeichen, eingegeben %3.")
                              .arg(displayLabel())
                              .arg(m_size)
                              .arg(s.size()));
        // A cleared text holds what a text never set holds, so that no book keeps '' beside NULL.
        if (s.isEmpty())
            return m_required ? QVariant(QStringLiteral("")) : QVariant();
        return s;
    }
    case FieldType::Float: {
        double d;
        // "nan", "inf" and overflowing numbers read as numbers, but no database keeps them as such
        // and one of them turns every sum it enters into nonsense.
        const bool ok = toNumber(value, &d) && std::isfinite(d);
        if (!ok)
            throw DbError(tr("'%1' ist keine gültige Zahl für das Feld \"%2\".").arg(value.toString(), displayLabel()));
        if (isText && !(std::abs(d) <= MaxTypedNumber))
            throw DbError(numberRangeMessage(displayLabel()));
        return d;
    }
    case FieldType::Integer:
    case FieldType::SmallInt:
    case FieldType::AutoInc: {
        double d;
        const bool ok = toNumber(value, &d);
        const double lo = m_type == FieldType::SmallInt ? -32768.0 : double(std::numeric_limits<int>::min());
        const double hi = m_type == FieldType::SmallInt ? 32767.0 : double(std::numeric_limits<int>::max());
        if (!ok || d != std::floor(d) || d < lo || d > hi)
            throw DbError(tr("'%1' ist keine ganze Zahl für das Feld \"%2\".").arg(value.toString(), displayLabel()));
        return int(d);
    }
    case FieldType::Boolean: {
        if (isText) {
            const QString t = text.trimmed().toLower();
            if (t == QLatin1String("wahr") || t == QLatin1String("true") || t == QLatin1String("1") ||
                t == QLatin1String("ja"))
                return true;
            if (t == QLatin1String("falsch") || t == QLatin1String("false") || t == QLatin1String("0") ||
                t == QLatin1String("nein"))
                return false;
            throw DbError(tr("'%1' ist kein gültiger Wahrheitswert für das Feld \"%2\".").arg(text, displayLabel()));
        }
        return value.toBool();
    }
    case FieldType::DateTime: {
        QDateTime dt;
        if (isText)
            dt = parseDateText(text);
        else if (value.metaType().id() == QMetaType::QDate)
            dt = QDateTime(value.toDate(), QTime(0, 0));
        else
            dt = value.toDateTime();
        if (!dt.isValid())
            throw DbError(
                tr("'%1' ist kein gültiges Datum für das Feld \"%2\".").arg(value.toString(), displayLabel()));
        return QDateTime(dt.date(), dt.time());
    }
    case FieldType::Blob:
        return value.toByteArray();
    }
    return value;
}

double Field::asFloat() const
{
    return value().toDouble();
}

int Field::asInteger() const
{
    const QVariant v = value();
    return v.metaType().id() == QMetaType::Double ? int(std::lround(v.toDouble())) : v.toInt();
}

bool Field::asBoolean() const
{
    return value().toBool();
}

QString Field::asString() const
{
    const QVariant v = value();
    if (v.isNull())
        return {};
    if (m_type == FieldType::DateTime || m_type == FieldType::Float)
        return formatValue(v, m_type, QString());
    return v.toString();
}

QDateTime Field::asDateTime() const
{
    return value().toDateTime();
}

QString Field::displayText() const
{
    return formatValue(value(), m_type, m_displayFormat);
}

QString Field::formatValue(const QVariant& value, FieldType type, const QString& displayFormat)
{
    if (value.isNull())
        return {};
    switch (type) {
    case FieldType::Float:
    case FieldType::Integer:
    case FieldType::SmallInt:
    case FieldType::AutoInc:
        return formatNumber(value.toDouble(), type, displayFormat);
    case FieldType::DateTime: {
        const QDateTime dt = value.toDateTime();
        return formatDateTime(dt.date(), dt.time(), displayFormat);
    }
    case FieldType::Boolean:
        return value.toBool() ? QStringLiteral("Wahr") : QStringLiteral("Falsch");
    case FieldType::Blob:
        return QStringLiteral("(BLOB)");
    default:
        return value.toString();
    }
}

QString Field::formatNumber(double d, FieldType type, const QString& displayFormat)
{
    // A value out of reach of any sum of the book is shown as none rather than as "inf".
    if (!std::isfinite(d))
        return {};
    // Whole numbers, nearly every value of a book, go without the general number formatting,
    // which grids would otherwise pay for in every cell.
    const bool whole = std::abs(d) < 1e15 && d == std::trunc(d);
    if (displayFormat.isEmpty()) {
        if (whole && std::abs(d) < ShortWholeNumbers)
            return shortWholeText(int(d));
        if (type != FieldType::Float)
            return QString::number(qRound64(d)); // as a number of no decimals reads a fraction
        if (whole)
            return QString::number(qint64(d));
        const QLocale locale;
        QString s = locale.toString(d, 'g', 15);
        return s.remove(locale.groupSeparator());
    }
    // "#,##0", "#,##0.00": grouped, with as many decimals as zeros after the point; each "#"
    // after the point is a further decimal shown only when it is not a trailing zero
    // ("#,##0.##": 1.234,5 and 7). What is cut off is rounded half away from zero.
    const qsizetype point = displayFormat.indexOf(QLatin1Char('.'));
    const QStringView fraction = point < 0 ? QStringView() : QStringView(displayFormat).mid(point + 1);
    const int decimals = int(fraction.size());
    const int required = int(fraction.count(QLatin1Char('0')));
    const bool grouped = displayFormat.contains(QLatin1Char(','));
    if (whole && required == 0 && std::abs(d) < (grouped ? SmallWholeNumbers : ShortWholeNumbers))
        return shortWholeText(int(d));
    const QLocale locale;
    if (whole) {
        QString s = grouped ? groupedWhole(locale, qint64(d)) : QString::number(qint64(d));
        if (required > 0)
            s += locale.decimalPoint() + QString(required, QLatin1Char('0'));
        return s;
    }
    QString s = locale.toString(roundHalfAwayFromZero(d, decimals), 'f', decimals);
    if (required < decimals) {
        const qsizetype decimalPoint = s.lastIndexOf(locale.decimalPoint());
        qsizetype end = s.size();
        while (end > decimalPoint + 1 + required && s.at(end - 1) == QLatin1Char('0'))
            --end;
        if (end == decimalPoint + 1)
            end = decimalPoint;
        s.truncate(end);
    }
    if (!grouped)
        s.remove(locale.groupSeparator());
    if (s.startsWith(QLatin1Char('-'))) {
        // No "-0" for a value that rounds to nothing.
        bool zero = true;
        for (const QChar c : QStringView(s).mid(1))
            zero = zero && !(c >= QLatin1Char('1') && c <= QLatin1Char('9'));
        if (zero)
            s.remove(0, 1);
    }
    return s;
}

QString Field::formatDateTime(const QDate& date, const QTime& time, const QString& displayFormat)
{
    if (!displayFormat.isEmpty())
        return QDateTime(date, time).toString(displayFormat);
    // The parts at once: each of day(), month() and year() works the calendar out anew.
    int year = 0, month = 0, day = 0;
    date.getDate(&year, &month, &day);
    if (!date.isValid() || year < 1 || year > 9999)
        return time == QTime(0, 0) ? date.toString(QStringLiteral("dd.MM.yyyy"))
                                   : QDateTime(date, time).toString(QStringLiteral("dd.MM.yyyy HH:mm:ss"));
    // As "dd.MM.yyyy" and "dd.MM.yyyy HH:mm:ss" write them, without reading a format per cell.
    char16_t text[19];
    const auto put = [&text](int at, int number, int digits) {
        for (int i = digits - 1; i >= 0; --i, number /= 10)
            text[at + i] = char16_t(u'0' + number % 10);
    };
    put(0, day, 2);
    text[2] = u'.';
    put(3, month, 2);
    text[5] = u'.';
    put(6, year, 4);
    if (time == QTime(0, 0))
        return QString(reinterpret_cast<const QChar*>(text), 10);
    text[10] = u' ';
    put(11, time.hour(), 2);
    text[13] = u':';
    put(14, time.minute(), 2);
    text[16] = u':';
    put(17, time.second(), 2);
    return QString(reinterpret_cast<const QChar*>(text), 19);
}

double roundHalfAwayFromZero(double value, int decimals)
{
    if (!std::isfinite(value) || decimals < 0 || decimals > 15)
        return value;
    // "d.dddddddddddddde+XX": the 15 significant digits and the exponent of the first.
    char text[32];
    std::snprintf(text, sizeof text, "%.14e", std::fabs(value));
    const int exponent = std::atoi(text + 17);
    const int kept = exponent + 1 + decimals; // digits before the place rounded at
    if (kept >= 15)
        return value;
    if (kept < 0)
        return 0.0;
    qint64 scaled = 0; // the kept digits: the value times 10^decimals, cut off
    for (int i = 0, digit = 0; i < kept; ++i, ++digit) {
        if (digit == 1)
            ++digit; // the point
        scaled = scaled * 10 + (text[digit] - '0');
    }
    const char next = text[kept == 0 ? 0 : kept + 1];
    if (next >= '5')
        ++scaled;
    const double rounded = double(scaled) / std::pow(10.0, decimals);
    return value < 0 ? -rounded : rounded;
}
