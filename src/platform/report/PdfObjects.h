#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

namespace Report::Pdf {

// The numbered objects of one PDF file, written out with their cross-reference table at the end.
// Ids are handed out before the bodies are known, so objects can point at each other freely.
class Objects
{
public:
    explicit Objects(bool compressed) : m_compressed(compressed) {}

    bool compressed() const { return m_compressed; }

    int reserve();
    void set(int id, const QByteArray& body);
    int add(const QByteArray& body);
    // entries: the stream dictionary's entries without /Length and without the brackets.
    // deflate is only honoured when the file is compressed.
    void setStream(int id, QByteArray entries, QByteArray data, bool deflate = true);
    int addStream(const QByteArray& entries, const QByteArray& data, bool deflate = true);

    QByteArray file(int catalogId, int infoId) const;

private:
    bool m_compressed;
    QList<QByteArray> m_bodies; // index id - 1
};

QByteArray number(double value);
QByteArray name(const QByteArray& value);
// A text string for the document information: plain ASCII as it is, anything else as UTF-16BE.
QByteArray textString(const QString& text);
QByteArray literalString(const QByteArray& bytes);
QByteArray deflate(const QByteArray& data);

} // namespace Report::Pdf
