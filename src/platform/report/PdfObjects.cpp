#include "PdfObjects.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <zlib.h>

#include <algorithm>
#include <cmath>

namespace Report::Pdf {

Objects::Objects(bool compressed, QIODevice* out) : m_compressed(compressed), m_out(out)
{
    // The binary comment line tells transfer programs that the file is not text.
    put("%PDF-1.7\n%\xE2\xE3\xCF\xD3\n");
}

void Objects::put(const QByteArray& bytes)
{
    m_written += bytes.size();
    m_hash.addData(QByteArrayView(bytes).first(std::min<qsizetype>(bytes.size(), 64)));
    // Gathered into large writes: a page is many small pieces.
    m_pending += bytes;
    if (m_pending.size() >= FlushSize)
        flush();
}

void Objects::flush()
{
    if (m_ok && !m_pending.isEmpty())
        m_ok = m_out->write(m_pending) == m_pending.size();
    m_pending.resize(0);
}

int Objects::reserve()
{
    m_offsets.append(-1);
    return int(m_offsets.size());
}

void Objects::set(int id, const QByteArray& body)
{
    m_offsets[id - 1] = m_written;
    put(QByteArray::number(id) + " 0 obj\n" + body + "\nendobj\n");
}

int Objects::add(const QByteArray& body)
{
    const int id = reserve();
    set(id, body);
    return id;
}

void Objects::setStream(int id, QByteArray entries, QByteArray data, bool deflate)
{
    if (m_compressed && deflate) {
        // Should zlib ever fail, the stream goes in plain rather than broken.
        const QByteArray packed = Pdf::deflate(data);
        if (!packed.isEmpty()) {
            data = packed;
            entries += " /Filter /FlateDecode";
        }
    }
    m_offsets[id - 1] = m_written;
    put(QByteArray::number(id) + " 0 obj\n<<" + entries + " /Length " + QByteArray::number(data.size()) +
        " >>\nstream\n");
    put(data);
    put("\nendstream\nendobj\n");
}

int Objects::addStream(const QByteArray& entries, const QByteArray& data, bool deflate)
{
    const int id = reserve();
    setStream(id, entries, data, deflate);
    return id;
}

void Objects::finish(int catalogId, int infoId)
{
    const qint64 xref = m_written;
    QByteArray table = "xref\n0 " + QByteArray::number(m_offsets.size() + 1) + "\n0000000000 65535 f \n";
    for (const qint64 offset : std::as_const(m_offsets)) {
        // An object never set would make the file unreadable; say so rather than write it.
        if (offset < 0)
            m_ok = false;
        table += QByteArray::number(std::max<qint64>(offset, 0)).rightJustified(10, '0') + " 00000 n \n";
    }
    put(table);
    m_hash.addData(QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs).toUtf8());
    const QByteArray id = m_hash.result().toHex();
    put("trailer\n<< /Size " + QByteArray::number(m_offsets.size() + 1) + " /Root " + QByteArray::number(catalogId) +
        " 0 R /Info " + QByteArray::number(infoId) + " 0 R /ID [<" + id + "> <" + id + ">] >>\nstartxref\n" +
        QByteArray::number(xref) + "\n%%EOF\n");
    flush();
}

void appendNumber(QByteArray& out, double value)
{
    // Thousandths, written by hand: this runs for every coordinate of every page.
    const double scaled = std::round(value * 1000);
    if (!(std::fabs(scaled) < 9e15)) {
        out += QByteArray::number(value, 'f', 3);
        return;
    }
    auto thousandths = qint64(scaled);
    if (thousandths == 0) {
        out += '0';
        return;
    }
    char buffer[32];
    char* end = buffer + sizeof buffer;
    char* p = end;
    const bool negative = thousandths < 0;
    quint64 rest = negative ? quint64(-thousandths) : quint64(thousandths);
    int fraction = int(rest % 1000);
    rest /= 1000;
    if (fraction) {
        int digits = 3;
        while (fraction % 10 == 0) {
            fraction /= 10;
            --digits;
        }
        for (int i = 0; i < digits; ++i) {
            *--p = char('0' + fraction % 10);
            fraction /= 10;
        }
        *--p = '.';
    }
    do {
        *--p = char('0' + rest % 10);
        rest /= 10;
    } while (rest);
    if (negative)
        *--p = '-';
    out.append(p, end - p);
}

QByteArray number(double value)
{
    QByteArray out;
    appendNumber(out, value);
    return out;
}

QByteArray name(const QByteArray& value)
{
    QByteArray out = "/";
    for (const char c : value) {
        const auto u = uchar(c);
        if (u < 0x21 || u > 0x7E || QByteArrayView("#()<>[]{}/%").contains(c))
            out += '#' + QByteArray::number(u, 16).rightJustified(2, '0');
        else
            out += c;
    }
    return out;
}

QByteArray literalString(const QByteArray& bytes)
{
    QByteArray out = "(";
    for (const char c : bytes) {
        const auto u = uchar(c);
        if (c == '(' || c == ')' || c == '\\') {
            out += '\\';
            out += c;
        } else if (u < 0x20 || u > 0x7E) {
            // Octal keeps line ends and high bytes intact through any text-mode handling.
            out += '\\' + QByteArray::number(u, 8).rightJustified(3, '0');
        } else {
            out += c;
        }
    }
    return out + ')';
}

QByteArray textString(const QString& text)
{
    bool ascii = true;
    for (const QChar c : text)
        ascii = ascii && c.unicode() >= 0x20 && c.unicode() < 0x7F;
    if (ascii)
        return literalString(text.toLatin1());
    QByteArray utf16 = "\xFE\xFF";
    for (const QChar c : text) {
        utf16 += char(c.unicode() >> 8);
        utf16 += char(c.unicode() & 0xFF);
    }
    return '<' + utf16.toHex() + '>';
}

QByteArray deflate(const QByteArray& data)
{
    // The fastest level: a long report's pages are deflated as they are written, and the higher
    // levels saved little more than a tenth of the size for several times the time.
    uLongf size = compressBound(uLong(data.size()));
    QByteArray out(qsizetype(size), Qt::Uninitialized);
    if (compress2(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(data.constData()),
                  uLong(data.size()), Z_BEST_SPEED) != Z_OK)
        return {};
    out.resize(qsizetype(size));
    return out;
}

} // namespace Report::Pdf
