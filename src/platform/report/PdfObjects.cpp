#include "PdfObjects.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <zlib.h>

namespace Report::Pdf {

int Objects::reserve()
{
    m_bodies.append(QByteArray());
    return int(m_bodies.size());
}

void Objects::set(int id, const QByteArray& body)
{
    m_bodies[id - 1] = body;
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
    set(id, "<<" + entries + " /Length " + QByteArray::number(data.size()) + " >>\nstream\n" + data + "\nendstream");
}

int Objects::addStream(const QByteArray& entries, const QByteArray& data, bool deflate)
{
    const int id = reserve();
    setStream(id, entries, data, deflate);
    return id;
}

QByteArray Objects::file(int catalogId, int infoId) const
{
    // The binary comment line tells transfer programs that the file is not text.
    QByteArray out = "%PDF-1.7\n%\xE2\xE3\xCF\xD3\n";
    QList<qsizetype> offsets;
    offsets.reserve(m_bodies.size());
    for (qsizetype i = 0; i < m_bodies.size(); ++i) {
        offsets.append(out.size());
        out += QByteArray::number(i + 1) + " 0 obj\n" + m_bodies[i] + "\nendobj\n";
    }
    const qsizetype xref = out.size();
    out += "xref\n0 " + QByteArray::number(m_bodies.size() + 1) + "\n0000000000 65535 f \n";
    for (const qsizetype offset : offsets)
        out += QByteArray::number(offset).rightJustified(10, '0') + " 00000 n \n";

    QCryptographicHash hash(QCryptographicHash::Md5);
    hash.addData(out);
    hash.addData(QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs).toUtf8());
    const QByteArray id = hash.result().toHex();

    out += "trailer\n<< /Size " + QByteArray::number(m_bodies.size() + 1) + " /Root " + QByteArray::number(catalogId) +
           " 0 R /Info " + QByteArray::number(infoId) + " 0 R /ID [<" + id + "> <" + id + ">] >>\nstartxref\n" +
           QByteArray::number(xref) + "\n%%EOF\n";
    return out;
}

QByteArray number(double value)
{
    if (qAbs(value) < 0.0005)
        return "0";
    QByteArray text = QByteArray::number(value, 'f', 3);
    while (text.endsWith('0'))
        text.chop(1);
    if (text.endsWith('.'))
        text.chop(1);
    return text;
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
    uLongf size = compressBound(uLong(data.size()));
    QByteArray out(qsizetype(size), Qt::Uninitialized);
    if (compress2(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(data.constData()),
                  uLong(data.size()), Z_BEST_COMPRESSION) != Z_OK)
        return {};
    out.resize(qsizetype(size));
    return out;
}

} // namespace Report::Pdf
