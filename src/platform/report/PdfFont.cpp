/*
 * Supplies the two kinds of PDF font a report can use: the standard Helvetica faces, measured with
 * a built-in width table and written as a WinAnsi Type1 reference, and TrueType files, which are
 * parsed, embedded as subsets and addressed by glyph id. A TrueTypeFont is built by load or
 * fromData, which fail when parse rejects the data. During drawing, width measures text and encode
 * turns it into hex glyph ids while noting each glyph used in m_used. After all pages are drawn,
 * write emits the subset font file, descriptor, CID font, ToUnicode map and Type0 font, all built
 * from m_used, so encode calls made after write leave no trace in the file.
 */
#include "PdfFont.h"

#include "platform/Cp1252.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QtEndian>
#include <array>

namespace Report::Pdf {

namespace {

// Advance widths of the standard Helvetica family for Windows-1252 codes 32 to 255, taken from a
// metric-compatible font, so that text placed with them lines up in any viewer's Helvetica.
// The oblique faces share the widths of their upright ones. Order: regular, bold.
constexpr short HelveticaWidths[2][224] = {
    // Regular
    {
        278,  278, 355, 556,  556, 889, 667, 191, 333, 333, 389, 584,  278, 333, 278,  278, 556,  556,  556, 556,  556,
        556,  556, 556, 556,  556, 278, 278, 584, 584, 584, 556, 1015, 667, 667, 722,  722, 667,  611,  778, 722,  278,
        500,  667, 556, 833,  722, 778, 667, 778, 722, 667, 611, 722,  667, 944, 667,  667, 611,  278,  278, 278,  469,
        556,  333, 556, 556,  500, 556, 556, 278, 556, 556, 222, 222,  500, 222, 833,  556, 556,  556,  556, 333,  500,
        278,  556, 500, 722,  500, 500, 500, 334, 260, 334, 584, 0,    556, 0,   222,  556, 333,  1000, 556, 556,  333,
        1000, 667, 333, 1000, 0,   611, 0,   0,   222, 222, 333, 333,  350, 556, 1000, 333, 1000, 500,  333, 944,  0,
        500,  667, 278, 333,  556, 556, 556, 556, 260, 556, 333, 737,  370, 556, 584,  333, 737,  333,  400, 584,  333,
        333,  333, 556, 537,  278, 333, 333, 365, 556, 834, 834, 834,  611, 667, 667,  667, 667,  667,  667, 1000, 722,
        667,  667, 667, 667,  278, 278, 278, 278, 722, 722, 778, 778,  778, 778, 778,  584, 778,  722,  722, 722,  722,
        667,  667, 611, 556,  556, 556, 556, 556, 556, 889, 500, 556,  556, 556, 556,  278, 278,  278,  278, 556,  556,
        556,  556, 556, 556,  556, 584, 611, 556, 556, 556, 556, 500,  556, 500,
    },
    // Bold
    {
        278,  333, 474, 556,  556, 889, 722, 238, 333, 333, 389, 584, 278, 333, 278,  278, 556,  556,  556, 556,  556,
        556,  556, 556, 556,  556, 333, 333, 584, 584, 584, 611, 975, 722, 722, 722,  722, 667,  611,  778, 722,  278,
        556,  722, 611, 833,  722, 778, 667, 778, 722, 667, 611, 722, 667, 944, 667,  667, 611,  333,  278, 333,  584,
        556,  333, 556, 611,  556, 611, 556, 333, 611, 611, 278, 278, 556, 278, 889,  611, 611,  611,  611, 389,  556,
        333,  611, 556, 778,  556, 556, 500, 389, 280, 389, 584, 0,   556, 0,   278,  556, 500,  1000, 556, 556,  333,
        1000, 667, 333, 1000, 0,   611, 0,   0,   278, 278, 500, 500, 350, 556, 1000, 333, 1000, 556,  333, 944,  0,
        500,  667, 278, 333,  556, 556, 556, 556, 280, 556, 333, 737, 370, 556, 584,  333, 737,  333,  400, 584,  333,
        333,  333, 611, 556,  278, 333, 333, 365, 556, 834, 834, 834, 611, 722, 722,  722, 722,  722,  722, 1000, 722,
        667,  667, 667, 667,  278, 278, 278, 278, 722, 722, 778, 778, 778, 778, 778,  584, 778,  722,  722, 722,  722,
        667,  667, 611, 556,  556, 556, 556, 556, 556, 889, 556, 556, 556, 556, 556,  278, 278,  278,  278, 611,  611,
        611,  611, 611, 611,  611, 584, 611, 611, 611, 611, 611, 556, 611, 556,
    },
};

uchar cp1252(char32_t c)
{
    return uchar(Cp1252::encode(c));
}

class StandardFont : public Font
{
public:
    explicit StandardFont(int style) : m_style(style) {}

    double width(const QString& text) const override
    {
        double w = 0;
        for (qsizetype i = 0; i < text.size(); ++i) {
            const QChar c = text[i];
            if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
                ++i;
            // A tab is measured as a space, the same as toCp1252 prints it. Codes below 32 add no
            // width because the table starts at 32 and covers the 224 codes up to 255.
            const auto u = c == QLatin1Char('\t') ? uchar(' ') : cp1252(char32_t(c.unicode()));
            if (u >= 32)
                w += HelveticaWidths[m_style % 2][u - 32];
        }
        return w;
    }
    QByteArray encode(const QString& text) override { return literalString(toCp1252(text)); }
    // Line spacing as Qt lays out Arial, the face the preview shows for Helvetica.
    double ascent() const override { return 905; }
    double descent() const override { return 212; }

    void write(Objects& objects, int id) const override
    {
        // Indexed by m_style, which Font::standard limits to 0–3 in the same style order.
        static const char* const names[4] = {"Helvetica", "Helvetica-Bold", "Helvetica-Oblique",
                                             "Helvetica-BoldOblique"};
        objects.set(id, QByteArray("<< /Type /Font /Subtype /Type1 /BaseFont /") + names[m_style] +
                            " /Encoding /WinAnsiEncoding >>");
    }

private:
    int m_style;
};

// Big-endian reads that return 0 past the end of the data, so a short or missing table reads as
// zeros.
quint16 u16(const QByteArray& data, qsizetype at)
{
    return at + 2 <= data.size() ? qFromBigEndian<quint16>(data.constData() + at) : 0;
}

qint16 i16(const QByteArray& data, qsizetype at)
{
    return qint16(u16(data, at));
}

quint32 u32(const QByteArray& data, qsizetype at)
{
    return at + 4 <= data.size() ? qFromBigEndian<quint32>(data.constData() + at) : 0;
}

void putU16(QByteArray& data, qsizetype at, quint16 value)
{
    qToBigEndian(value, data.data() + at);
}

void putU32(QByteArray& data, qsizetype at, quint32 value)
{
    qToBigEndian(value, data.data() + at);
}

QByteArray be16(quint16 value)
{
    QByteArray out(2, Qt::Uninitialized);
    putU16(out, 0, value);
    return out;
}

QByteArray be32(quint32 value)
{
    QByteArray out(4, Qt::Uninitialized);
    putU32(out, 0, value);
    return out;
}

// Sums big-endian 32-bit words with wraparound, as TrueType table checksums require. The caller
// pads the data to a multiple of four bytes, because a trailing partial word is skipped.
quint32 checksum(const QByteArray& padded)
{
    quint32 sum = 0;
    for (qsizetype i = 0; i + 4 <= padded.size(); i += 4)
        sum += u32(padded, i);
    return sum;
}

// Four uppercase hex digits, zero-padded, e.g. glyph 36 gives "0024"; larger values keep their
// extra digits.
QByteArray hex16(quint32 value)
{
    return QByteArray::number(value, 16).toUpper().rightJustified(4, '0');
}

// A character beyond the BMP becomes a surrogate pair, e.g. U+1F600 gives "D83DDE00".
QByteArray utf16Hex(char32_t c)
{
    const QString s = QString::fromUcs4(&c, 1);
    QByteArray out;
    for (const QChar q : s)
        out += hex16(q.unicode());
    return out;
}

} // namespace

QByteArray toCp1252(const QString& text)
{
    QByteArray out = Cp1252::encode(text);
    out.replace('\t', ' ');
    return out;
}

std::unique_ptr<Font> Font::standard(int style)
{
    // style & 3 keeps any int in 0–3, which is the range of StandardFont's name index.
    return std::make_unique<StandardFont>(style & 3);
}

std::unique_ptr<Font> Font::embedded(int style)
{
    static const char* const files[4] = {"DejaVuSans", "DejaVuSans-Bold", "DejaVuSans-Oblique",
                                         "DejaVuSans-BoldOblique"};
    return TrueTypeFont::load(
        QStringLiteral("/usr/share/fonts/truetype/dejavu/%1.ttf").arg(QLatin1String(files[style & 3])));
}

std::unique_ptr<TrueTypeFont> TrueTypeFont::load(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return nullptr;
    // The PostScript name is the file's base name, e.g. "DejaVuSans-Bold".
    return fromData(file.readAll(), QFileInfo(path).completeBaseName().toLatin1());
}

std::unique_ptr<TrueTypeFont> TrueTypeFont::fromData(const QByteArray& data, const QByteArray& postScriptName)
{
    std::unique_ptr<TrueTypeFont> font(new TrueTypeFont);
    font->m_data = data;
    font->m_postScriptName = postScriptName;
    if (!font->parse())
        return nullptr;
    return font;
}

bool TrueTypeFont::parse()
{
    // Only the TrueType-outline version is accepted. The table directory follows at offset 12: 16
    // bytes per table, holding the tag, checksum, offset and length, and any table that runs past
    // the data fails the parse.
    if (u32(m_data, 0) != 0x00010000)
        return false;
    const int count = u16(m_data, 4);
    for (int i = 0; i < count; ++i) {
        const qsizetype entry = 12 + 16 * i;
        const quint32 offset = u32(m_data, entry + 8), length = u32(m_data, entry + 12);
        if (qsizetype(offset) + qsizetype(length) > m_data.size())
            return false;
        m_tables.insert(m_data.mid(entry, 4), m_data.mid(offset, length));
    }
    for (const char* tag : {"head", "hhea", "maxp", "hmtx", "loca", "glyf"}) {
        if (!m_tables.contains(tag))
            return false;
    }
    const QByteArray head = table("head"), hhea = table("hhea");
    m_unitsPerEm = u16(head, 18);
    if (m_unitsPerEm <= 0)
        return false;
    // Metrics are kept in thousandths of the em, e.g. with 2048 units per em an ascender of 1536
    // becomes 750.
    const double scale = 1000.0 / m_unitsPerEm;
    for (int i = 0; i < 4; ++i)
        m_bbox[i] = qRound(i16(head, 36 + 2 * i) * scale);
    m_ascent = i16(hhea, 4) * scale;
    m_descent = -i16(hhea, 6) * scale;
    const QByteArray os2 = table("OS/2");
    // Only OS/2 version 2 and later has a cap height at offset 88; otherwise the ascent stands in
    // for it.
    m_capHeight = u16(os2, 0) >= 2 ? i16(os2, 88) * scale : m_ascent;
    // italicAngle is a signed 16.16 fixed-point value.
    m_italicAngle = qint32(u32(table("post"), 4)) / 65536.0;

    const int metrics = u16(hhea, 34), glyphs = u16(table("maxp"), 4);
    const QByteArray hmtx = table("hmtx");
    m_advances.reserve(glyphs);
    for (int g = 0; g < glyphs; ++g)
        m_advances.append(u16(hmtx, 4 * qMin(g, metrics - 1)));

    // The character map is read here rather than through Qt's font engine, which needs a GUI application.
    const QByteArray cmap = table("cmap");
    QByteArray best;
    int bestRank = 0;
    for (int i = 0, n = u16(cmap, 2); i < n; ++i) {
        const qsizetype record = 4 + 8 * i;
        const int platform = u16(cmap, record), encoding = u16(cmap, record + 2);
        const quint32 offset = u32(cmap, record + 4);
        const int format = u16(cmap, offset);
        const bool unicode = platform == 0 || (platform == 3 && (encoding == 1 || encoding == 10));
        // Only Unicode subtables count: platform 0, or Windows with encoding 1 or 10. Format 12
        // outranks format 4, and a later subtable must rank strictly higher to replace one, so the
        // first of two equal ranks is kept. A font with neither format fails the parse.
        const int rank = !unicode ? 0 : format == 12 ? 2 : format == 4 ? 1 : 0;
        if (rank > bestRank && qsizetype(offset) < cmap.size()) {
            bestRank = rank;
            best = cmap.mid(offset);
        }
    }
    m_cmap = best;
    return !m_cmap.isEmpty();
}

quint16 TrueTypeFont::lookUp(char32_t c) const
{
    // Format 12: groups of 12 bytes start at 16, each giving the first and last character and the
    // first glyph, searched linearly. A character in no group is glyph 0.
    if (u16(m_cmap, 0) == 12) {
        const quint32 groups = u32(m_cmap, 12);
        for (quint32 i = 0; i < groups; ++i) {
            const qsizetype group = 16 + 12 * qsizetype(i);
            const quint32 first = u32(m_cmap, group), last = u32(m_cmap, group + 4);
            if (c >= first && c <= last)
                return quint16(u32(m_cmap, group + 8) + (c - first));
        }
        return 0;
    }
    if (c > 0xFFFF)
        return 0;
    // Format 4 holds four parallel arrays of segment values: ends, a 2-byte pad, starts, deltas
    // and range offsets.
    const int segments = u16(m_cmap, 6) / 2;
    const qsizetype ends = 14, starts = ends + 2 * segments + 2, deltas = starts + 2 * segments,
                    ranges = deltas + 2 * segments;
    for (int i = 0; i < segments; ++i) {
        // Segments are sorted by end code, so the first one ending at or after c is the only
        // candidate; if c lies below its start, c is unmapped.
        if (c > u16(m_cmap, ends + 2 * i))
            continue;
        const quint16 first = u16(m_cmap, starts + 2 * i);
        if (c < first)
            return 0;
        const quint16 delta = u16(m_cmap, deltas + 2 * i), range = u16(m_cmap, ranges + 2 * i);
        // The delta is added modulo 65536 through the quint16 cast.
        if (range == 0)
            return quint16(c + delta);
        // A nonzero range offset counts from its own position in the array, so the glyph array
        // entry lies range bytes past it plus two bytes per character after the segment start.
        const quint16 g = u16(m_cmap, ranges + 2 * i + range + 2 * (c - first));
        return g ? quint16(g + delta) : 0;
    }
    return 0;
}

QByteArray TrueTypeFont::table(const char* tag) const
{
    return m_tables.value(QByteArray(tag));
}

quint16 TrueTypeFont::glyph(char32_t c) const
{
    // A tab takes the space's glyph, so it measures and prints as a space.
    if (c == '\t')
        c = ' ';
    const auto found = m_glyphs.constFind(c);
    if (found != m_glyphs.cend())
        return *found;
    quint16 g = lookUp(c);
    // Ids beyond the glyph count from maxp fall back to glyph 0, so advance and subset never index
    // past their lists. The result is cached in the mutable m_glyphs, which is why a const method
    // can store it.
    if (g >= m_advances.size())
        g = 0;
    m_glyphs.insert(c, g);
    return g;
}

double TrueTypeFont::advance(quint16 glyph) const
{
    // Font units scaled to thousandths of the font size, e.g. an advance of 1229 at 2048 units per
    // em gives 600.1.
    return glyph < m_advances.size() ? m_advances[glyph] * 1000.0 / m_unitsPerEm : 0;
}

double TrueTypeFont::width(const QString& text) const
{
    double w = 0;
    for (const char32_t c : text.toUcs4())
        w += advance(glyph(c));
    return w;
}

QByteArray TrueTypeFont::encode(const QString& text)
{
    // Two bytes per glyph as hex, matching Identity-H, e.g. glyphs 36 and 3 give "<00240003>".
    QByteArray out = "<";
    for (const char32_t c : text.toUcs4()) {
        const quint16 g = glyph(c);
        // Glyph 0 is never recorded. For other glyphs the first character that reached them is
        // kept for the ToUnicode map.
        if (g && !m_used.contains(g))
            m_used.insert(g, c == '\t' ? U' ' : c);
        out += hex16(g);
    }
    return out + '>';
}

QByteArray TrueTypeFont::subset() const
{
    const QByteArray head = table("head"), loca = table("loca"), glyf = table("glyf");
    // indexToLocFormat: 1 means 32-bit loca entries, and 0 means 16-bit entries that store half
    // the offset.
    const bool longOffsets = i16(head, 50) == 1;
    const int glyphs = int(m_advances.size());
    // An empty glyph, one with equal loca entries, yields no data.
    auto location = [&](int g) -> quint32 { return longOffsets ? u32(loca, 4 * g) : 2u * u16(loca, 2 * g); };
    auto glyphData = [&](int g) {
        const quint32 from = location(g), to = location(g + 1);
        return to > from && qsizetype(to) <= glyf.size() ? glyf.mid(from, to - from) : QByteArray();
    };

    // Composite glyphs draw from other glyphs, which have to come along.
    QList<bool> keep(glyphs, false);
    // Glyph 0 is always kept, since viewers show it for missing characters.
    QList<int> pending{0};
    for (auto it = m_used.cbegin(); it != m_used.cend(); ++it)
        pending.append(it.key());
    while (!pending.isEmpty()) {
        const int g = pending.takeLast();
        if (g >= glyphs || keep[g])
            continue;
        keep[g] = true;
        const QByteArray data = glyphData(g);
        // Only composite glyphs, those with a negative contour count, have components to follow.
        // Their records start after the 10-byte glyph header.
        if (data.size() < 10 || i16(data, 0) >= 0)
            continue;
        qsizetype at = 10;
        for (;;) {
            const quint16 flags = u16(data, at);
            pending.append(u16(data, at + 2));
            // Each component holds flags and a glyph id, then two arguments as words (flag 0x1) or
            // bytes. A scale follows: one value (0x8), separate x and y (0x40) or a 2×2 matrix
            // (0x80). Flag 0x20 means more components follow.
            at += 4 + ((flags & 0x1) ? 4 : 2);
            if (flags & 0x8)
                at += 2;
            else if (flags & 0x40)
                at += 4;
            else if (flags & 0x80)
                at += 8;
            if (!(flags & 0x20) || at >= data.size())
                break;
        }
    }

    QByteArray newGlyf, newLoca;
    // Every glyph id keeps its slot, and dropped ones get empty entries, so ids stay unchanged and
    // /CIDToGIDMap /Identity remains valid.
    for (int g = 0; g < glyphs; ++g) {
        newLoca += be32(quint32(newGlyf.size()));
        if (keep[g]) {
            newGlyf += glyphData(g);
            // Padding keeps each glyph at a four-byte offset.
            while (newGlyf.size() % 4)
                newGlyf += '\0';
        }
    }
    newLoca += be32(quint32(newGlyf.size()));

    QMap<QByteArray, QByteArray> tables;
    // The cmap, name, post and OS/2 tables are left out. The PDF addresses glyphs by id and takes
    // its metrics from the descriptor.
    for (const char* tag : {"cvt ", "fpgm", "prep", "hhea", "hmtx", "maxp"}) {
        if (m_tables.contains(tag))
            tables.insert(tag, table(tag));
    }
    QByteArray newHead = head;
    // The checksum adjustment is zeroed before the checksums are taken and set at the end. Offset
    // 50 is set to 1 because the new loca is always written with 32-bit entries.
    putU32(newHead, 8, 0);
    putU16(newHead, 50, 1);
    tables.insert("head", newHead);
    tables.insert("glyf", newGlyf);
    tables.insert("loca", newLoca);

    const auto count = quint16(tables.size());
    int power = 1, selector = 0;
    // Directory search fields: power is the largest power of two not above the count. E.g. 9
    // tables give power 8, selector 3, search range 128 and range shift 16.
    while (power * 2 <= count) {
        power *= 2;
        ++selector;
    }
    QByteArray out = be32(0x00010000) + be16(count) + be16(quint16(16 * power)) + be16(quint16(selector)) +
                     be16(quint16(16 * (count - power)));
    QByteArray body;
    qsizetype offset = 12 + 16 * count;
    qsizetype headOffset = 0;
    // QMap iterates tags in byte order, which gives the sorted directory the format expects. Each
    // table is padded, checksummed over its padded bytes and listed with its unpadded length.
    for (auto it = tables.cbegin(); it != tables.cend(); ++it) {
        QByteArray padded = it.value();
        while (padded.size() % 4)
            padded += '\0';
        if (it.key() == "head")
            headOffset = offset;
        out += it.key() + be32(checksum(padded)) + be32(quint32(offset)) + be32(quint32(it.value().size()));
        body += padded;
        offset += padded.size();
    }
    out += body;
    // The whole-file checksum, taken while the head adjustment is still zero, sets the adjustment
    // as TrueType defines it.
    putU32(out, headOffset + 8, 0xB1B0AFBA - checksum(out));
    return out;
}

void TrueTypeFont::write(Objects& objects, int id) const
{
    // The subset tag only has to differ between different subsets of the same font.
    QByteArray key;
    for (auto it = m_used.cbegin(); it != m_used.cend(); ++it)
        key += be16(it.key());
    const QByteArray hash = QCryptographicHash::hash(m_postScriptName + key, QCryptographicHash::Sha1);
    QByteArray tag;
    // Six uppercase letters from the SHA-1 of the name and used glyph ids form the subset prefix,
    // as in "ABCDEF+DejaVuSans".
    for (int i = 0; i < 6; ++i)
        tag += char('A' + uchar(hash[i]) % 26);
    const QByteArray baseName = name(tag + '+' + m_postScriptName);

    const QByteArray fontFile = subset();
    // /Length1 gives the font file's length before any stream filter.
    const int fileId = objects.addStream(" /Length1 " + QByteArray::number(fontFile.size()), fontFile);

    // PDF descriptor flags: 32 nonsymbolic, plus 64 italic when the post table gives a slant.
    int flags = 32; // nonsymbolic
    if (m_italicAngle != 0)
        flags |= 64;
    // m_descent is stored positive, so it is negated for /Descent.
    const int descriptorId = objects.add(
        "<< /Type /FontDescriptor /FontName " + baseName + " /Flags " + QByteArray::number(flags) + " /FontBBox [" +
        QByteArray::number(m_bbox[0]) + ' ' + QByteArray::number(m_bbox[1]) + ' ' + QByteArray::number(m_bbox[2]) +
        ' ' + QByteArray::number(m_bbox[3]) + "] /ItalicAngle " + number(m_italicAngle) + " /Ascent " +
        number(m_ascent) + " /Descent " + number(-m_descent) + " /CapHeight " + number(m_capHeight) +
        " /StemV 80 /FontFile2 " + QByteArray::number(fileId) + " 0 R >>");

    QByteArray widths = "[";
    // Each used glyph gets its own width entry, and glyphs not listed fall back to /DW 1000.
    for (auto it = m_used.cbegin(); it != m_used.cend(); ++it)
        widths += QByteArray::number(it.key()) + " [" + number(advance(it.key())) + "] ";
    widths += ']';
    const int cidId =
        objects.add("<< /Type /Font /Subtype /CIDFontType2 /BaseFont " + baseName +
                    " /CIDSystemInfo << /Registry (Adobe) /Ordering (Identity) /Supplement 0 >>"
                    " /FontDescriptor " +
                    QByteArray::number(descriptorId) + " 0 R /DW 1000 /W " + widths + " /CIDToGIDMap /Identity >>");

    // Lets viewers copy and search the text: each glyph back to its character.
    QByteArray cmap = "/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n"
                      "/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def\n"
                      "/CMapName /Adobe-Identity-UCS def\n/CMapType 2 def\n"
                      "1 begincodespacerange\n<0000> <FFFF>\nendcodespacerange\n";
    const QList<quint16> used = m_used.keys();
    // The map is written in blocks of at most 100 entries, the most one beginbfchar block may
    // hold.
    for (qsizetype from = 0; from < used.size(); from += 100) {
        const qsizetype n = qMin<qsizetype>(100, used.size() - from);
        cmap += QByteArray::number(n) + " beginbfchar\n";
        for (qsizetype i = from; i < from + n; ++i)
            cmap += '<' + hex16(used[i]) + "> <" + utf16Hex(m_used.value(used[i])) + ">\n";
        cmap += "endbfchar\n";
    }
    cmap += "endcmap\nCMapName currentdict /CMap defineresource pop\nend\nend\n";
    const int cmapId = objects.addStream({}, cmap);

    // The Type0 font goes into the object id the caller reserved, and the descendant, descriptor,
    // file and map objects are added as new objects.
    objects.set(id, "<< /Type /Font /Subtype /Type0 /BaseFont " + baseName +
                        " /Encoding /Identity-H /DescendantFonts [" + QByteArray::number(cidId) + " 0 R] /ToUnicode " +
                        QByteArray::number(cmapId) + " 0 R >>");
}

} // namespace Report::Pdf
