#include "XlsWriter.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QSaveFile>
#include <QStringList>
#include <QtEndian>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// Record types of the BIFF8 workbook stream.
enum : quint16
{
    RecBof = 0x0809,
    RecEof = 0x000A,
    RecCodePage = 0x0042,
    RecWindow1 = 0x003D,
    RecDateMode = 0x0022,
    RecFont = 0x0031,
    RecFormat = 0x041E,
    RecXf = 0x00E0,
    RecStyle = 0x0293,
    RecBoundSheet = 0x0085,
    RecSst = 0x00FC,
    RecContinue = 0x003C,
    RecExtSst = 0x00FF,
    RecColInfo = 0x007D,
    RecDimensions = 0x0200,
    RecLabelSst = 0x00FD,
    RecNumber = 0x0203,
    RecBoolErr = 0x0205,
    RecWindow2 = 0x023E
};

// Longest record body; longer data goes on in CONTINUE records.
constexpr int MaxRecordData = 8224;

// Cell formats after the 15 style formats that every workbook carries.
constexpr quint16 XfDefault = 15;
constexpr quint16 XfDate = 16;
constexpr quint16 XfDateTime = 17;
constexpr quint16 FormatDate = 164; // first number that is not a built-in format
constexpr quint16 FormatDateTime = 165;

// Below this size a stream would have to go into the mini stream; padding avoids that structure.
constexpr int MinStandardStream = 4096;

class Bytes
{
public:
    QByteArray data;

    void u8(quint8 v) { data.append(char(v)); }
    void u16(quint16 v)
    {
        char b[2];
        qToLittleEndian(v, b);
        data.append(b, 2);
    }
    void u32(quint32 v)
    {
        char b[4];
        qToLittleEndian(v, b);
        data.append(b, 4);
    }
    void f64(double v)
    {
        quint64 bits;
        std::memcpy(&bits, &v, sizeof bits);
        char b[8];
        qToLittleEndian(bits, b);
        data.append(b, 8);
    }
    void zeros(int n) { data.append(n, '\0'); }
    void patch32(qsizetype at, quint32 v) { qToLittleEndian(v, data.data() + at); }
    void patch16(qsizetype at, quint16 v) { qToLittleEndian(v, data.data() + at); }

    void record(quint16 type, const QByteArray& body)
    {
        u16(type);
        u16(quint16(body.size()));
        data.append(body);
    }
};

// 8-bit storage is only lossless when every character is below 256.
bool isCompressible(const QString& text)
{
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 256; });
}

void appendChars(Bytes& out, const QString& text, qsizetype from, qsizetype count, bool compressed)
{
    for (qsizetype i = from; i < from + count; ++i) {
        if (compressed)
            out.u8(quint8(text.at(i).unicode()));
        else
            out.u16(text.at(i).unicode());
    }
}

// Character count in one byte (sheet and font names) or two.
QByteArray unicodeString(const QString& text, bool shortLength)
{
    const bool compressed = isCompressible(text);
    Bytes b;
    if (shortLength)
        b.u8(quint8(text.size()));
    else
        b.u16(quint16(text.size()));
    b.u8(compressed ? 0 : 1);
    appendChars(b, text, 0, text.size(), compressed);
    return b.data;
}

// A record whose body may run on into CONTINUE records.
class ContinuedRecord
{
public:
    ContinuedRecord(Bytes& out, quint16 type) : m_out(out) { begin(type); }
    ~ContinuedRecord() { finish(); }

    int room() const { return MaxRecordData - m_used; }
    qsizetype recordStart() const { return m_start; }
    void add(const QByteArray& bytes)
    {
        m_out.data.append(bytes);
        m_used += int(bytes.size());
    }
    void next()
    {
        finish();
        begin(RecContinue);
    }

    // A string of the shared table. Its header stays in one record; its characters may be split,
    // and each part that starts a CONTINUE repeats the 8-bit/16-bit flag.
    void string(const QString& text)
    {
        const bool compressed = isCompressible(text);
        const int charSize = compressed ? 1 : 2;
        if (room() < 3 + (text.isEmpty() ? 0 : charSize))
            next();
        Bytes head;
        head.u16(quint16(text.size()));
        head.u8(compressed ? 0 : 1);
        add(head.data);
        qsizetype done = 0;
        while (done < text.size()) {
            if (room() < charSize) {
                next();
                add(QByteArray(1, compressed ? '\0' : '\1'));
            }
            const qsizetype n = std::min<qsizetype>(text.size() - done, room() / charSize);
            Bytes chars;
            appendChars(chars, text, done, n, compressed);
            add(chars.data);
            done += n;
        }
    }

private:
    void begin(quint16 type)
    {
        m_start = m_out.data.size();
        m_out.u16(type);
        m_out.u16(0);
        m_used = 0;
    }
    void finish() { m_out.patch16(m_start + 2, quint16(m_used)); }

    Bytes& m_out;
    qsizetype m_start = 0;
    int m_used = 0;
};

QByteArray bof(quint16 substreamType)
{
    Bytes b;
    b.u16(0x0600); // BIFF8
    b.u16(substreamType);
    b.u16(0x0DBB); // build and year of the application that wrote it
    b.u16(0x07CC);
    b.u32(0);
    b.u32(0x00000006); // lowest BIFF version that can read the file
    return b.data;
}

QByteArray font()
{
    Bytes b;
    b.u16(200);    // 10 pt in twips
    b.u16(0);      // not italic, not struck out
    b.u16(0x7FFF); // automatic colour
    b.u16(400);    // normal weight
    b.u16(0);
    b.u8(0); // no underline
    b.u8(0);
    b.u8(0);
    b.u8(0);
    b.data.append(unicodeString(QStringLiteral("Arial"), true));
    return b.data;
}

QByteArray xf(quint16 format, bool style, quint8 usedAttributes)
{
    Bytes b;
    b.u16(0); // font
    b.u16(format);
    b.u16(style ? 0xFFF5 : 0x0001); // locked; a style has no parent, a cell the Normal style
    b.u8(0x20);                     // aligned at the bottom
    b.u8(0);
    b.u8(0);
    b.u8(usedAttributes);
    b.zeros(8);    // no borders
    b.u16(0x20C0); // automatic pattern colours
    return b.data;
}

QByteArray cellHeader(int row, int column, quint16 xfIndex)
{
    Bytes b;
    b.u16(quint16(row));
    b.u16(quint16(column));
    b.u16(xfIndex);
    return b.data;
}

bool isNumber(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
        return true;
    default:
        return false;
    }
}

// The compound file around the workbook stream: 512-byte sectors, the stream first, then the
// directory, the allocation table and, for very large streams, its extension sectors.
QByteArray compoundFile(QByteArray stream)
{
    constexpr int SectorSize = 512;
    constexpr quint32 EndOfChain = 0xFFFFFFFE;
    constexpr quint32 FreeSect = 0xFFFFFFFF;
    constexpr quint32 FatSect = 0xFFFFFFFD;
    constexpr quint32 DifSect = 0xFFFFFFFC;
    constexpr quint32 NoStream = 0xFFFFFFFF;
    constexpr int HeaderDifat = 109;
    constexpr int EntriesPerSector = SectorSize / 4;

    if (stream.size() < MinStandardStream)
        stream.append(MinStandardStream - stream.size(), '\0');
    const quint32 streamSize = quint32(stream.size());
    const int streamSectors = int((stream.size() + SectorSize - 1) / SectorSize);
    stream.append(streamSectors * SectorSize - stream.size(), '\0');

    int fatSectors = 1;
    int difatSectors = 0;
    for (;;) {
        difatSectors =
            fatSectors > HeaderDifat ? (fatSectors - HeaderDifat + EntriesPerSector - 2) / (EntriesPerSector - 1) : 0;
        const int total = streamSectors + 1 + fatSectors + difatSectors;
        const int needed = (total + EntriesPerSector - 1) / EntriesPerSector;
        if (needed <= fatSectors)
            break;
        fatSectors = needed;
    }
    const quint32 dirSector = quint32(streamSectors);
    const quint32 firstFat = dirSector + 1;
    const quint32 firstDifat = firstFat + quint32(fatSectors);

    Bytes out;
    // Header.
    out.data.append("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
    out.zeros(16);   // class id
    out.u16(0x003E); // minor version
    out.u16(0x0003); // version 3: 512-byte sectors
    out.u16(0xFFFE); // little-endian
    out.u16(9);      // sector size 2^9
    out.u16(6);      // mini sector size 2^6
    out.zeros(6);
    out.u32(0); // directory sectors: not counted in version 3
    out.u32(quint32(fatSectors));
    out.u32(dirSector);
    out.u32(0); // transactions: none
    out.u32(MinStandardStream);
    out.u32(EndOfChain); // no mini allocation table
    out.u32(0);
    out.u32(difatSectors ? firstDifat : EndOfChain);
    out.u32(quint32(difatSectors));
    for (int i = 0; i < HeaderDifat; ++i)
        out.u32(i < fatSectors ? firstFat + quint32(i) : FreeSect);

    out.data.append(stream);

    // Directory: the root, the workbook stream, two unused entries.
    auto entry = [&out](const QString& name, quint8 type, quint32 child, quint32 start, quint32 size) {
        const qsizetype at = out.data.size();
        for (QChar c : name)
            out.u16(c.unicode());
        out.zeros(int(64 - (out.data.size() - at)));
        out.u16(name.isEmpty() ? 0 : quint16((name.size() + 1) * 2));
        out.u8(type);
        out.u8(1); // black
        out.u32(NoStream);
        out.u32(NoStream);
        out.u32(child);
        out.zeros(16 + 4 + 8 + 8); // class id, state, times
        out.u32(start);
        out.u32(size);
        out.u32(0);
    };
    entry(QStringLiteral("Root Entry"), 5, 1, EndOfChain, 0);
    entry(QStringLiteral("Workbook"), 2, NoStream, 0, streamSize);
    entry({}, 0, NoStream, 0, 0);
    entry({}, 0, NoStream, 0, 0);

    // Allocation table.
    std::vector<quint32> fat(size_t(fatSectors) * EntriesPerSector, FreeSect);
    for (int i = 0; i < streamSectors; ++i)
        fat[size_t(i)] = i + 1 < streamSectors ? quint32(i + 1) : EndOfChain;
    fat[dirSector] = EndOfChain;
    for (int i = 0; i < fatSectors; ++i)
        fat[firstFat + quint32(i)] = FatSect;
    for (int i = 0; i < difatSectors; ++i)
        fat[firstDifat + quint32(i)] = DifSect;
    for (quint32 v : fat)
        out.u32(v);

    // The table's sectors beyond the 109 that the header lists.
    for (int d = 0; d < difatSectors; ++d) {
        for (int i = 0; i < EntriesPerSector - 1; ++i) {
            const int fatIndex = HeaderDifat + d * (EntriesPerSector - 1) + i;
            out.u32(fatIndex < fatSectors ? firstFat + quint32(fatIndex) : FreeSect);
        }
        out.u32(d + 1 < difatSectors ? firstDifat + quint32(d + 1) : EndOfChain);
    }
    return out.data;
}

} // namespace

XlsWriter::XlsWriter(const QString& sheetName) : m_sheetName(validSheetName(sheetName)) {}

QString XlsWriter::validSheetName(const QString& name)
{
    QString result = name;
    for (QChar& c : result) {
        if (QStringLiteral(":\\/?*[]").contains(c) || c.unicode() < 0x20)
            c = QLatin1Char('_');
    }
    result.truncate(31);
    if (result.startsWith(QLatin1Char('\'')))
        result[0] = QLatin1Char('_');
    if (result.endsWith(QLatin1Char('\'')))
        result[result.size() - 1] = QLatin1Char('_');
    if (result.trimmed().isEmpty())
        result = QStringLiteral("Tabelle1");
    return result;
}

void XlsWriter::setCell(int row, int column, const QVariant& value)
{
    if (row < 0 || column < 0 || row >= MaxRows || column >= MaxColumns) {
        m_outOfRange = true;
        return;
    }
    const auto key = std::make_pair(row, column);
    if (value.isNull()) {
        m_cells.erase(key);
        return;
    }
    m_cells[key] = value;
    m_rowCount = std::max(m_rowCount, row + 1);
    m_columnCount = std::max(m_columnCount, column + 1);
}

QVariant XlsWriter::cell(int row, int column) const
{
    const auto it = m_cells.find(std::make_pair(row, column));
    return it == m_cells.end() ? QVariant() : it->second;
}

void XlsWriter::setColumnWidth(int column, int characters)
{
    if (column >= 0 && column < MaxColumns)
        m_columnWidths[column] = std::clamp(characters, 0, 255);
}

int XlsWriter::rowCount() const
{
    return m_rowCount;
}

int XlsWriter::columnCount() const
{
    return m_columnCount;
}

double XlsWriter::serialDate(const QDateTime& dateTime)
{
    static const QDate epoch(1899, 12, 30);
    return double(epoch.daysTo(dateTime.date())) + dateTime.time().msecsSinceStartOfDay() / 86400000.0;
}

QByteArray XlsWriter::workbookStream() const
{
    // Shared strings in order of first use.
    QStringList strings;
    QHash<QString, quint32> stringIndex;
    quint32 stringCells = 0;
    auto textOf = [](const QVariant& v) { return v.toString().left(MaxTextLength); };
    for (const auto& [pos, value] : m_cells) {
        const int type = value.typeId();
        if (isNumber(value) || type == QMetaType::Bool || type == QMetaType::QDate || type == QMetaType::QDateTime)
            continue;
        const QString text = textOf(value);
        ++stringCells;
        if (!stringIndex.contains(text)) {
            stringIndex.insert(text, quint32(strings.size()));
            strings << text;
        }
    }

    Bytes w;
    // Workbook globals.
    w.record(RecBof, bof(0x0005));
    {
        Bytes b;
        b.u16(1200); // UTF-16
        w.record(RecCodePage, b.data);
    }
    {
        Bytes b;
        b.u16(0);
        b.u16(0);
        b.u16(0x4000);
        b.u16(0x2000);
        b.u16(0x0038); // scroll bars and sheet tabs shown
        b.u16(0);
        b.u16(0);
        b.u16(1);
        b.u16(600); // tab bar width ratio in 1/1000
        w.record(RecWindow1, b.data);
    }
    {
        Bytes b;
        b.u16(0); // 1900 date system
        w.record(RecDateMode, b.data);
    }
    // Readers expect at least four fonts (index 4 is never used, so the fifth would be number 5).
    for (int i = 0; i < 4; ++i)
        w.record(RecFont, font());
    {
        Bytes b;
        b.u16(FormatDate);
        b.data.append(unicodeString(QStringLiteral("DD.MM.YYYY"), false));
        w.record(RecFormat, b.data);
    }
    {
        Bytes b;
        b.u16(FormatDateTime);
        b.data.append(unicodeString(QStringLiteral("DD.MM.YYYY hh:mm"), false));
        w.record(RecFormat, b.data);
    }
    w.record(RecXf, xf(0, true, 0));
    for (int i = 1; i < 15; ++i)
        w.record(RecXf, xf(0, true, 0xF4));
    w.record(RecXf, xf(0, false, 0));
    w.record(RecXf, xf(FormatDate, false, 0x04));
    w.record(RecXf, xf(FormatDateTime, false, 0x04));
    {
        Bytes b;
        b.u16(0x8000); // built-in style on XF 0
        b.u8(0);       // Normal
        b.u8(0xFF);
        w.record(RecStyle, b.data);
    }
    qsizetype sheetOffsetAt = 0;
    {
        Bytes b;
        b.u32(0); // stream position of the sheet, set below
        b.u8(0);  // visible
        b.u8(0);  // worksheet
        b.data.append(unicodeString(m_sheetName, true));
        sheetOffsetAt = w.data.size() + 4;
        w.record(RecBoundSheet, b.data);
    }
    {
        // Every eighth string (or more for large tables) is indexed for quick lookup.
        const int perBucket = std::max(8, int((strings.size() + 127) / 128));
        struct Bucket
        {
            quint32 streamPos;
            quint16 recordOffset;
        };
        std::vector<Bucket> buckets;
        {
            ContinuedRecord sst(w, RecSst);
            Bytes head;
            head.u32(stringCells);
            head.u32(quint32(strings.size()));
            sst.add(head.data);
            for (qsizetype i = 0; i < strings.size(); ++i) {
                if (i % perBucket == 0) {
                    if (sst.room() < 3 + 2)
                        sst.next();
                    buckets.push_back({quint32(w.data.size()), quint16(w.data.size() - sst.recordStart())});
                }
                sst.string(strings.at(i));
            }
        }
        Bytes b;
        b.u16(quint16(perBucket));
        for (const Bucket& bucket : buckets) {
            b.u32(bucket.streamPos);
            b.u16(bucket.recordOffset);
            b.u16(0);
        }
        w.record(RecExtSst, b.data);
    }
    w.record(RecEof, {});

    // The worksheet.
    w.patch32(sheetOffsetAt, quint32(w.data.size()));
    w.record(RecBof, bof(0x0010));
    for (auto it = m_columnWidths.cbegin(); it != m_columnWidths.cend(); ++it) {
        Bytes b;
        b.u16(quint16(it.key()));
        b.u16(quint16(it.key()));
        b.u16(quint16(it.value() * 256));
        b.u16(XfDefault);
        b.u16(0x0002); // width set by the user, so the spreadsheet keeps it
        b.u16(0);
        w.record(RecColInfo, b.data);
    }
    {
        int firstRow = 0;
        int firstColumn = m_columnCount;
        if (!m_cells.empty())
            firstRow = m_cells.begin()->first.first;
        for (const auto& [pos, value] : m_cells)
            firstColumn = std::min(firstColumn, pos.second);
        if (m_cells.empty())
            firstColumn = 0;
        Bytes b;
        b.u32(quint32(firstRow));
        b.u32(quint32(m_rowCount));
        b.u16(quint16(firstColumn));
        b.u16(quint16(m_columnCount));
        b.u16(0);
        w.record(RecDimensions, b.data);
    }
    for (const auto& [pos, value] : m_cells) {
        const auto [row, column] = pos;
        const int type = value.typeId();
        Bytes b;
        if (type == QMetaType::Bool) {
            b.data = cellHeader(row, column, XfDefault);
            b.u8(value.toBool() ? 1 : 0);
            b.u8(0); // a boolean, not an error code
            w.record(RecBoolErr, b.data);
        } else if (type == QMetaType::QDate || type == QMetaType::QDateTime) {
            const QDateTime dt = type == QMetaType::QDate ? value.toDate().startOfDay() : value.toDateTime();
            b.data = cellHeader(row, column, dt.time() == QTime(0, 0) ? XfDate : XfDateTime);
            b.f64(serialDate(dt));
            w.record(RecNumber, b.data);
        } else if (isNumber(value)) {
            b.data = cellHeader(row, column, XfDefault);
            b.f64(value.toDouble());
            w.record(RecNumber, b.data);
        } else {
            b.data = cellHeader(row, column, XfDefault);
            b.u32(stringIndex.value(textOf(value)));
            w.record(RecLabelSst, b.data);
        }
    }
    {
        Bytes b;
        b.u16(0x06B6); // grid lines, headers, zeros shown; sheet selected and active
        b.u16(0);
        b.u16(0);
        b.u16(0x40); // automatic grid line colour
        b.u16(0);
        b.u16(0);
        b.u16(0);
        b.u32(0);
        w.record(RecWindow2, b.data);
    }
    w.record(RecEof, {});
    return w.data;
}

QByteArray XlsWriter::toByteArray() const
{
    return compoundFile(workbookStream());
}

bool XlsWriter::write(const QString& path, QString* error) const
{
    auto fail = [error](const QString& text) {
        if (error)
            *error = text;
        return false;
    };
    if (m_outOfRange)
        return fail(
            QStringLiteral("Die Tabelle ist größer als %1 Zeilen oder %2 Spalten.").arg(MaxRows).arg(MaxColumns));
    // A write that fails half-way leaves the earlier file whole.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return fail(QStringLiteral("%1 kann nicht geschrieben werden: %2").arg(path, file.errorString()));
    file.write(toByteArray());
    if (!file.commit())
        return fail(QStringLiteral("%1 kann nicht geschrieben werden: %2").arg(path, file.errorString()));
    return true;
}
