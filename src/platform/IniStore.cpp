/*
 * Keeps an INI file as sections of raw lines, so a write changes only the lines it concerns and
 * writes every other line back as read. Each public call runs load(), which decodes the whole file
 * into a preamble and sections, then queries or edits that Document. Writes pass checkNames first
 * and end in save(). Lookups take the first case-insensitive match, which is why a duplicate's
 * first occurrence counts. Only the last error outlives a call.
 */
#include "IniStore.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>

#include <limits>

namespace {

// The exact text is what gets saved; key and value serve lookup only, so a changed line is rebuilt
// whole by makeLine.
struct Line
{
    QString text; // as it stands in the file
    QString key;  // trimmed; empty for comments, blank lines and lines without "="
    // Everything after the first '=', untrimmed and still quoted; valueOf gives what a caller
    // sees.
    QString value;
};

struct Section
{
    // name is trimmed and used for matching; header is the line as read, written back unchanged.
    QString name;
    QString header;
    QList<Line> lines;
};

// 0x80..0x9F of Windows-1252; the rest of its upper half is Latin-1.
constexpr char16_t Cp1252High[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                     0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                     0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                     0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

QChar fromAnsi(uchar c)
{
    // Every byte outside 0x80..0x9F maps to the code point of the same value.
    return c >= 0x80 && c < 0xA0 ? QChar(Cp1252High[c - 0x80]) : QChar(char16_t(c));
}

// UTF-8 where the bytes are valid UTF-8, the ANSI code page byte by byte where they are not, so a
// file that was partly edited with an ANSI editor still reads as its writer meant it.
QString decodeMixed(const QByteArray& bytes)
{
    // A clean strict decode is returned at once; only a file with an error takes the byte-by-byte
    // pass.
    QStringDecoder strict(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = strict.decode(bytes);
    if (!strict.hasError())
        return text;

    text.clear();
    text.reserve(bytes.size());
    const auto* b = reinterpret_cast<const uchar*>(bytes.constData());
    const qsizetype n = bytes.size();
    qsizetype i = 0;
    while (i < n) {
        const uchar c = b[i];
        if (c < 0x80) {
            text += QChar(char16_t(c));
            ++i;
            continue;
        }
        // A byte that starts no sequence, such as a stray continuation byte, keeps length 0 and is
        // taken as ANSI.
        int length = 0;
        char32_t code = 0;
        char32_t smallest = 0;
        if ((c & 0xE0) == 0xC0) {
            length = 2, code = c & 0x1F, smallest = 0x80;
        } else if ((c & 0xF0) == 0xE0) {
            length = 3, code = c & 0x0F, smallest = 0x800;
        } else if ((c & 0xF8) == 0xF0) {
            length = 4, code = c & 0x07, smallest = 0x10000;
        }
        // A sequence cut off by the end is invalid: only its lead byte becomes ANSI, and the bytes
        // after it are examined again on their own.
        bool valid = length > 0 && i + length <= n;
        for (int k = 1; valid && k < length; ++k) {
            const uchar d = b[i + k];
            valid = (d & 0xC0) == 0x80;
            code = (code << 6) | (d & 0x3F);
        }
        // Overlong forms, values past 0x10FFFF and surrogate halves are refused: C0 80 decodes to
        // 0, below the 0x80 a two-byte form needs, so both bytes become ANSI characters.
        valid = valid && code >= smallest && code <= 0x10FFFF && (code < 0xD800 || code > 0xDFFF);
        if (!valid) {
            // Example: an ANSI 'ä' is the single byte E4; followed by an ASCII letter it fails the
            // continuation test and becomes U+00E4, while a UTF-8 'ä' (C3 A4) elsewhere still
            // decodes as UTF-8.
            text += fromAnsi(c);
            ++i;
        } else {
            if (QChar::requiresSurrogates(code)) {
                text += QChar(QChar::highSurrogate(code));
                text += QChar(QChar::lowSurrogate(code));
            } else {
                text += QChar(static_cast<char16_t>(code));
            }
            i += length;
        }
    }
    return text;
}

QString decodeFile(QByteArray bytes)
{
    // The mark is dropped so it does not become a character in front of the first line.
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return decodeMixed(bytes.mid(3));
    // Windows writes its "Unicode" INI files as UTF-16 LE with a byte order mark.
    if (bytes.startsWith("\xFF\xFE"))
        return QStringDecoder(QStringDecoder::Utf16LE).decode(bytes.mid(2));
    return decodeMixed(bytes);
}

QStringList splitLines(const QString& text)
{
    QStringList lines;
    qsizetype start = 0;
    // CR LF, lone CR and lone LF each end a line: "a\r\nb\n\nc" gives a, b, an empty line and c,
    // and a final break adds no empty line.
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c != u'\r' && c != u'\n')
            continue;
        lines << text.mid(start, i - start);
        if (c == u'\r' && i + 1 < text.size() && text.at(i + 1) == u'\n')
            ++i;
        start = i + 1;
    }
    if (start < text.size())
        lines << text.mid(start);
    return lines;
}

bool sameName(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

Line parseLine(const QString& text)
{
    Line line{text, {}, {}};
    const QString trimmed = text.trimmed();
    // Tested on the trimmed text, so an indented ';' line is a comment even when it holds '='.
    if (trimmed.startsWith(u';'))
        return line;
    // Only the first '=' splits, so later '=' and ';' stay in the value; a line starting with '='
    // gets an empty key and matches no lookup.
    const qsizetype equals = text.indexOf(u'=');
    if (equals < 0)
        return line;
    line.key = text.left(equals).trimmed();
    line.value = text.mid(equals + 1);
    return line;
}

QString valueOf(const Line& line)
{
    QString value = line.value.trimmed();
    // Quotes go only when the trimmed value has at least two characters and begins and ends with
    // the same quote; a lone quote stays.
    if (value.size() >= 2 && (value.front() == u'"' || value.front() == u'\'') && value.back() == value.front())
        return value.mid(1, value.size() - 2);
    return value;
}

Line makeLine(const QString& key, QString value)
{
    // The pair goes first so CR LF becomes one blank, not two; a kept break would read back as a
    // second line.
    value.replace(QLatin1String("\r\n"), QLatin1String(" "));
    value.replace(u'\r', u' ');
    value.replace(u'\n', u' ');
    // Written with no spaces around '='; the value keeps its own, as valueOf trims on reading.
    return Line{key + u'=' + value, key, value};
}

bool isBlank(const Line& line)
{
    return line.text.trimmed().isEmpty();
}

bool parseInteger(const QString& text, int* result)
{
    // An optional sign, then "$" or "0x", then digits only: blanks, a second sign or trailing text
    // make it fail.
    QStringView digits(text);
    bool negative = false;
    if (digits.startsWith(u'-') || digits.startsWith(u'+')) {
        negative = digits.front() == u'-';
        digits = digits.mid(1);
    }
    int base = 10;
    if (digits.startsWith(u'$')) {
        base = 16;
        digits = digits.mid(1);
    } else if (digits.startsWith(QLatin1String("0x"), Qt::CaseInsensitive)) {
        base = 16;
        digits = digits.mid(2);
    }
    if (digits.isEmpty())
        return false;
    for (QChar c : digits) {
        const char16_t u = c.unicode();
        const bool digit =
            (u >= u'0' && u <= u'9') || (base == 16 && ((u >= u'a' && u <= u'f') || (u >= u'A' && u <= u'F')));
        if (!digit)
            return false;
    }
    bool ok = false;
    const qulonglong magnitude = digits.toULongLong(&ok, base);
    if (!ok)
        return false;
    qlonglong value = 0;
    if (base == 16) {
        // Hexadecimal is a bit pattern: $FFFFFFFF is -1, as colours are stored.
        if (magnitude > std::numeric_limits<quint32>::max())
            return false;
        // Example: $FFFFFFFF is 4294967295, which as 32 bits is -1; $100000000 exceeds 32 bits and
        // fails.
        value = static_cast<qint32>(static_cast<quint32>(magnitude));
    } else {
        // One past the int maximum passes here so that -2147483648 parses; +2147483648 is caught
        // by the range check below.
        if (magnitude > quint64(std::numeric_limits<int>::max()) + 1)
            return false;
        value = static_cast<qlonglong>(magnitude);
    }
    // For hexadecimal the sign applies to the pattern's value: -$FFFFFFFF gives 1.
    if (negative)
        value = -value;
    if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max())
        return false;
    *result = static_cast<int>(value);
    return true;
}

} // namespace

struct IniStore::Document
{
    QList<Line> preamble; // lines before the first section
    QList<Section> sections;

    // Trimmed and compared without case; the first match returns, so a later duplicate is never
    // read or written.
    Section* section(const QString& name)
    {
        const QString wanted = name.trimmed();
        for (Section& s : sections)
            if (sameName(s.name, wanted))
                return &s;
        return nullptr;
    }
    const Section* section(const QString& name) const { return const_cast<Document*>(this)->section(name); }

    Section& addSection(const QString& name)
    {
        const QString trimmed = name.trimmed();
        // A blank line before a new section keeps the file readable for whoever edits it by hand.
        QList<Line>& last = sections.isEmpty() ? preamble : sections.last().lines;
        // Example: an empty document gets no blank line; a section ending in "a=1" gets one
        // appended, and one already ending blank gets none.
        if (!(sections.isEmpty() && preamble.isEmpty()) && (last.isEmpty() || !isBlank(last.last())))
            last << Line{};
        // The header comes from the trimmed name: " Foo " becomes "[Foo]".
        sections << Section{trimmed, u'[' + trimmed + u']', {}};
        return sections.last();
    }

    // Where a write goes: the section, added at the end when there is none.
    Section& sectionToWrite(const QString& name)
    {
        Section* found = section(name);
        return found ? *found : addSection(name);
    }
};

namespace {

Line* findKey(Section* section, const QString& key)
{
    if (!section)
        return nullptr;
    // Keyless lines never match, so comments and blank lines are skipped; the first match is
    // returned.
    const QString wanted = key.trimmed();
    for (Line& line : section->lines)
        if (!line.key.isEmpty() && sameName(line.key, wanted))
            return &line;
    return nullptr;
}

// New lines go after the last non-blank line, so the blank line before the next section stays
// where it is.
qsizetype insertPosition(const Section& section)
{
    qsizetype position = section.lines.size();
    // Example: lines a=1, b=2, blank, blank give 2, so a new key lands after b=2.
    while (position > 0 && isBlank(section.lines.at(position - 1)))
        --position;
    return position;
}

} // namespace

IniStore::IniStore(const QString& fileName) : m_fileName(fileName) {}

IniStore::Document IniStore::load() const
{
    Document document;
    QFile file(m_fileName);
    // A missing or unreadable file gives an empty document, so reads give defaults and a write
    // creates the file.
    if (!file.open(QIODevice::ReadOnly))
        return document;
    for (const QString& text : splitLines(decodeFile(file.readAll()))) {
        const QString trimmed = text.trimmed();
        // A header without ']' takes the rest of the line as its name; the header's text is kept
        // as read.
        if (trimmed.startsWith(u'[')) {
            qsizetype end = trimmed.indexOf(u']');
            if (end < 0)
                end = trimmed.size();
            document.sections << Section{trimmed.mid(1, end - 1).trimmed(), text, {}};
            continue;
        }
        (document.sections.isEmpty() ? document.preamble : document.sections.last().lines) << parseLine(text);
    }
    return document;
}

bool IniStore::save(const Document& document)
{
    QString text;
    // Every line, the last included, ends in CR LF; toUtf8 adds no byte order mark, so a file read
    // as UTF-16 is written back as UTF-8.
    const auto add = [&text](const QString& line) {
        text += line;
        text += QLatin1String("\r\n");
    };
    for (const Line& line : document.preamble)
        add(line.text);
    for (const Section& section : document.sections) {
        add(section.header);
        for (const Line& line : section.lines)
            add(line.text);
    }

    // Replacing the file by rename would get past a write-protected file; Windows would not.
    const QFileInfo info(m_fileName);
    if (info.exists() && !info.isWritable()) {
        m_lastError = QStringLiteral("%1: the file is write-protected").arg(m_fileName);
        return false;
    }
    QSaveFile file(m_fileName);
    // With the fallback, QSaveFile writes in place when it cannot make its temporary file in the
    // folder; otherwise commit() replaces the file only after a complete write.
    file.setDirectWriteFallback(true);
    if (!file.open(QIODevice::WriteOnly) || file.write(text.toUtf8()) < 0 || !file.commit()) {
        m_lastError = QStringLiteral("%1: %2").arg(m_fileName, file.errorString());
        return false;
    }
    m_lastError.clear();
    return true;
}

bool IniStore::checkNames(const QString& section, const QString& key)
{
    const QString s = section.trimmed();
    const QString k = key.trimmed();
    const auto hasBreak = [](const QString& text) { return text.contains(u'\r') || text.contains(u'\n'); };
    if (s.isEmpty() || s.contains(u']') || hasBreak(s)) {
        m_lastError = QStringLiteral("Invalid section name \"%1\"").arg(section);
        return false;
    }
    // A null key checks the section alone, as writeSection does first; an empty but non-null key
    // is refused. Names are checked trimmed, as they will be written.
    if (!key.isNull() && (k.isEmpty() || k.contains(u'=') || k.startsWith(u'[') || k.startsWith(u';') || hasBreak(k))) {
        m_lastError = QStringLiteral("Invalid key name \"%1\"").arg(key);
        return false;
    }
    return true;
}

QString IniStore::readString(const QString& section, const QString& key, const QString& defaultValue) const
{
    // Each read loads the file anew, so a hand edit or another object's write is seen at once.
    Document document = load();
    const Line* line = findKey(document.section(section), key);
    return line ? valueOf(*line) : defaultValue;
}

int IniStore::readInteger(const QString& section, const QString& key, int defaultValue) const
{
    int value = 0;
    return parseInteger(readString(section, key), &value) ? value : defaultValue;
}

bool IniStore::readBool(const QString& section, const QString& key, bool defaultValue) const
{
    // "-1" is true, "0" false, and a word such as "true" gives the default.
    return readInteger(section, key, defaultValue ? 1 : 0) != 0;
}

QDate IniStore::readDate(const QString& section, const QString& key, const QDate& defaultValue) const
{
    // An empty or malformed value is an invalid date and gives the default, which is how an empty
    // date reads back.
    const QDate date = QDate::fromString(readString(section, key), QStringLiteral("d.M.yyyy"));
    return date.isValid() ? date : defaultValue;
}

bool IniStore::writeString(const QString& section, const QString& key, const QString& value)
{
    if (!checkNames(section, key))
        return false;
    Document document = load();
    Section* target = &document.sectionToWrite(section);
    // An existing key keeps its spelling from the file; only the first of duplicates is replaced.
    if (Line* line = findKey(target, key))
        *line = makeLine(line->key, value);
    else
        target->lines.insert(insertPosition(*target), makeLine(key.trimmed(), value));
    return save(document);
}

bool IniStore::writeInteger(const QString& section, const QString& key, int value)
{
    return writeString(section, key, QString::number(value));
}

bool IniStore::writeBool(const QString& section, const QString& key, bool value)
{
    return writeString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

bool IniStore::writeDate(const QString& section, const QString& key, const QDate& value)
{
    // No date is written as an empty value, which reads back as the caller's default.
    return writeString(section, key, value.isValid() ? value.toString(dateFormat()) : QString());
}

bool IniStore::writeSection(const QString& section, const KeyValues& values)
{
    if (!checkNames(section, QString()))
        return false;
    // Every key is checked before loading, so one bad key leaves the file untouched.
    for (const auto& [key, value] : values)
        if (!checkNames(section, key))
            return false;
    Document document = load();
    Section* target = &document.sectionToWrite(section);
    // Only the trailing blank lines survive; comments and all other lines give way to the given
    // keys, in order, duplicates included.
    QList<Line> trailing = target->lines.mid(insertPosition(*target));
    target->lines.clear();
    for (const auto& [key, value] : values)
        target->lines << makeLine(key.trimmed(), value);
    target->lines << trailing;
    return save(document);
}

bool IniStore::eraseSection(const QString& section)
{
    Document document = load();
    const QString wanted = section.trimmed();
    // Every section of that name goes, so no later duplicate takes its place.
    const qsizetype removed =
        document.sections.removeIf([&wanted](const Section& s) { return sameName(s.name, wanted); });
    // Nothing to remove: success without rewriting the file.
    if (removed == 0) {
        m_lastError.clear();
        return true;
    }
    return save(document);
}

bool IniStore::deleteKey(const QString& section, const QString& key)
{
    Document document = load();
    Section* target = document.section(section);
    const Line* line = findKey(target, key);
    if (!line) {
        m_lastError.clear();
        return true;
    }
    // line points into target->lines, so its distance from the start is its index; only the first
    // match is removed.
    target->lines.removeAt(line - target->lines.constData());
    return save(document);
}

bool IniStore::sectionExists(const QString& section) const
{
    return load().section(section) != nullptr;
}

bool IniStore::valueExists(const QString& section, const QString& key) const
{
    Document document = load();
    return findKey(document.section(section), key) != nullptr;
}

QStringList IniStore::readSections() const
{
    QStringList names;
    // Duplicates, in any case, appear once, with the spelling of their first occurrence.
    for (const Section& section : load().sections)
        if (!names.contains(section.name, Qt::CaseInsensitive))
            names << section.name;
    return names;
}

QStringList IniStore::readSection(const QString& section) const
{
    QStringList keys;
    for (const auto& entry : readSectionValues(section))
        keys << entry.first;
    return keys;
}

IniStore::KeyValues IniStore::readSectionValues(const QString& section) const
{
    KeyValues values;
    Document document = load();
    const Section* source = document.section(section);
    if (!source)
        return values;
    QStringList seen;
    for (const Line& line : source->lines) {
        // The first line of each key counts, as in readString; later ones in any case are skipped.
        if (line.key.isEmpty() || seen.contains(line.key, Qt::CaseInsensitive))
            continue;
        seen << line.key;
        values << qMakePair(line.key, valueOf(line));
    }
    return values;
}
