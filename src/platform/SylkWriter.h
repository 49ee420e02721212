#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QVariant>

#include <map>
#include <utility>

// A SYLK spreadsheet file (the symbolic-link format): one sheet of cells, written as text lines.
// Numbers are numbers with a decimal point; dates are numbers with a date format, shown as the
// program shows dates (day.month.year, the time only where it is not midnight); everything else is
// quoted text, with ";" doubled and line breaks as the format's line-feed sequence. The text is
// UTF-8: LibreOffice reads SYLK in the encoding of the reader's locale, which is UTF-8 on every
// current Linux desktop.
class SylkWriter
{
public:
    // Row and column from 0. A QDate or QDateTime becomes a date, a number type a number, anything
    // else its text (a bool: "Wahr" or "Falsch"). A cell never set, or set to null, stays empty.
    void setCell(int row, int column, const QVariant& value);
    QVariant cell(int row, int column) const;
    // Width in characters; columns without one keep the spreadsheet's default.
    void setColumnWidth(int column, int characters);

    int rowCount() const;    // last row used + 1
    int columnCount() const; // last column used + 1

    QByteArray toByteArray() const;
    // Characters the format cannot carry (control characters other than tab and line breaks),
    // written as "?" by toByteArray().
    int replacedCharacters() const;

    // Writes the whole file under a temporary name beside the target and puts it in place only when
    // complete, so a failure leaves an earlier file as it was; false with the reason on failure.
    bool write(const QString& path, QString* error = nullptr) const;

    // The text of a K value: quoted, ";" doubled, line breaks as ESC " :"; `replaced` counts the
    // characters written as "?".
    static QString quotedText(const QString& text, int* replaced = nullptr);
    // A number as the format wants it: a decimal point, no grouping, as few digits as give the
    // value back.
    static QString number(double value);

private:
    std::map<std::pair<int, int>, QVariant> m_cells; // (row, column) in row-major order
    QMap<int, int> m_columnWidths;
    int m_rowCount = 0;
    int m_columnCount = 0;
};
