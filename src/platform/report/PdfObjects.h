#pragma once

#include <QByteArray>
#include <QCryptographicHash>
#include <QIODevice>
#include <QList>
#include <QString>

namespace Report::Pdf {

// The numbered objects of one PDF file, each written to the file as soon as its body is known, and
// the cross-reference table at the end. Ids are handed out before the bodies are known, so objects
// can point at each other freely; only the offsets are kept.
class Objects
{
public:
    // Writes the file's header to out at once.
    Objects(bool compressed, QIODevice* out);

    bool compressed() const { return m_compressed; }

    int reserve();
    void set(int id, const QByteArray& body);
    int add(const QByteArray& body);
    // entries: the stream dictionary's entries without /Length and without the brackets.
    // deflate is only honoured when the file is compressed.
    void setStream(int id, QByteArray entries, QByteArray data, bool deflate = true);
    int addStream(const QByteArray& entries, const QByteArray& data, bool deflate = true);

    // The cross-reference table and the trailer; every reserved object must have been set.
    void finish(int catalogId, int infoId);
    // Whether every write went through.
    bool ok() const { return m_ok; }

private:
    static constexpr qsizetype FlushSize = 256 * 1024;

    void put(const QByteArray& bytes);
    void flush();

    bool m_compressed;
    QIODevice* m_out;
    qint64 m_written = 0;
    QByteArray m_pending; // written, not yet handed to the device
    bool m_ok = true;
    QList<qint64> m_offsets; // index id - 1; -1 until written
    QCryptographicHash m_hash{QCryptographicHash::Md5};
};

QByteArray number(double value);
// The same, appended to out.
void appendNumber(QByteArray& out, double value);
QByteArray name(const QByteArray& value);
// A text string for the document information: plain ASCII as it is, anything else as UTF-16BE.
QByteArray textString(const QString& text);
QByteArray literalString(const QByteArray& bytes);
QByteArray deflate(const QByteArray& data);

} // namespace Report::Pdf
