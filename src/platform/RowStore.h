#pragma once

#include "Field.h"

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
