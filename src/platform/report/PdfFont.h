#pragma once

#include "PdfObjects.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QMap>
#include <QString>
#include <memory>

namespace Report::Pdf {

// One font of the file: measures text in thousandths of the font size, encodes it for the
// content stream and, once all pages are drawn, writes its objects.
class Font
{
public:
    virtual ~Font() = default;

    virtual double width(const QString& text) const = 0;
    virtual QByteArray encode(const QString& text) = 0; // a string operand for Tj; notes the glyphs used
    virtual double ascent() const = 0;
    virtual double descent() const = 0; // positive, below the baseline
    virtual void write(Objects& objects, int id) const = 0;

    // Style: 0 regular, 1 bold, 2 italic, 3 bold italic.
    static std::unique_ptr<Font> standard(int style);
    // nullptr when the font file cannot be read.
    static std::unique_ptr<Font> embedded(int style);
};

// A TrueType font that goes into the file as a subset, addressed by glyph ids (Identity-H).
class TrueTypeFont : public Font
{
public:
    static std::unique_ptr<TrueTypeFont> load(const QString& path);
    static std::unique_ptr<TrueTypeFont> fromData(const QByteArray& data, const QByteArray& postScriptName);

    quint16 glyph(char32_t c) const; // 0 where the font has none

    double width(const QString& text) const override;
    QByteArray encode(const QString& text) override;
    double ascent() const override { return m_ascent; }
    double descent() const override { return m_descent; }
    void write(Objects& objects, int id) const override;

    QByteArray subset() const; // the font file with only the glyphs used

private:
    TrueTypeFont() = default;
    bool parse();
    QByteArray table(const char* tag) const;
    quint16 lookUp(char32_t c) const;
    double advance(quint16 glyph) const;

    QByteArray m_data;
    QByteArray m_cmap; // the subtable used, format 4 or 12
    QByteArray m_postScriptName;
    QMap<QByteArray, QByteArray> m_tables;
    int m_unitsPerEm = 1000;
    int m_bbox[4] = {0, 0, 0, 0};
    double m_ascent = 0, m_descent = 0, m_capHeight = 0, m_italicAngle = 0;
    QList<quint16> m_advances; // by glyph id, font units
    mutable QHash<char32_t, quint16> m_glyphs;
    QMap<quint16, char32_t> m_used; // glyph id to the character it shows
};

// Unicode to Windows-1252; '?' for what the code page lacks.
QByteArray toCp1252(const QString& text);

} // namespace Report::Pdf
