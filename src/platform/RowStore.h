#pragma once

#include "Field.h"

#include <QDateTime>
#include <QVariant>
#include <memory>
#include <vector>

// Rows held column by column, each column in its own type, so that a large result costs little
// more than its values.
class RowStore
{
public:
    RowStore();
    ~RowStore();
    RowStore(const RowStore&) = delete;
    RowStore& operator=(const RowStore&) = delete;

    int addColumn(FieldType type);
    int columnCount() const { return int(m_columns.size()); }
    int rowCount() const { return m_rows; }
    void reserve(int rows);

    // Appends an empty row and returns its number.
    void resizeRows(int rows);
    // Gives back the room kept for further rows.
    void squeeze();
    int appendRow();
    QVariant value(int row, int column) const;
    // A value as stored, without an object made for it, for showing many of them: a number, a
    // moment (seconds from 1899-12-30 00:00) or a text held by the store; Other where the column
    // keeps neither (the value is then read).
    struct Stored
    {
        enum Kind
        {
            Null,
            Number,
            Moment,
            Text,
            Other
        };
        Kind kind = Other;
        double number = 0;
        qint64 seconds = 0;
        const QString* text = nullptr; // valid until the row is written
    };
    Stored stored(int row, int column) const;
    // The day and the time of day of a moment.
    static QDate dayOf(qint64 seconds);
    static QTime timeOf(qint64 seconds);
    bool isNull(int row, int column) const;
    // The value must already have the column's type (or be null).
    void setValue(int row, int column, const QVariant& value);
    // The value as the server engine writes it in text (numbers, "t"/"f", dates in the canonical
    // form, UTF-8 text); false, and nothing set, where the column does not read that text.
    bool setText(int row, int column, const char* text, int length);
    void clear();
    // Drops every column too.
    void reset();

    class Column;

private:
    std::vector<std::unique_ptr<Column>> m_columns;
    int m_rows = 0;
    int m_capacity = 0;
};
