#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QVariant>

#include <map>
#include <utility>

// An Excel 97–2003 workbook (.xls) with one worksheet. Cells take text, numbers, dates (stored as
// serial numbers with a date format, so that the spreadsheet shows dates), booleans; a cell never
// set, or set to a null value, stays empty.
class XlsWriter
{
public:
    static constexpr int MaxRows = 65536;
    static constexpr int MaxColumns = 256;
    static constexpr int MaxTextLength = 32767;

    explicit XlsWriter(const QString& sheetName = QStringLiteral("Tabelle1"));

    void setSheetName(const QString& name) { m_sheetName = validSheetName(name); }
    QString sheetName() const { return m_sheetName; }
    // At most 31 characters, none of : \ / ? * [ ], not starting or ending with an apostrophe,
    // not empty.
    static QString validSheetName(const QString& name);

    // Row and column from 0. A QDate or QDateTime becomes a date cell, a bool a boolean, any other
    // number type a number, everything else its text. Out-of-range cells are refused by write().
    void setCell(int row, int column, const QVariant& value);
    QVariant cell(int row, int column) const;
    // Width in characters; columns without one keep the spreadsheet's default.
    void setColumnWidth(int column, int characters);

    int rowCount() const;    // last row used + 1
    int columnCount() const; // last column used + 1

    // The "Workbook" stream and the whole file.
    QByteArray workbookStream() const;
    QByteArray toByteArray() const;
    // Writes the file, replacing an existing one; false with the reason on failure.
    bool write(const QString& path, QString* error = nullptr) const;

    // Days since 30.12.1899 with the time as fraction, the way the 1900 date system counts.
    static double serialDate(const QDateTime& dateTime);

private:
    QString m_sheetName;
    std::map<std::pair<int, int>, QVariant> m_cells; // (row, column) in row-major order
    QMap<int, int> m_columnWidths;
    int m_rowCount = 0;
    int m_columnCount = 0;
    bool m_outOfRange = false;
};
