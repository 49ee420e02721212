#pragma once

#include <QAbstractTableModel>
#include <QPointer>

class DataSource;
class DataSet;
class Field;

// Table model over a data source, for grids: one row per record in the data set's order, one
// column per visible field. Edits go through the data set (edit, set value); posting is left to
// the grid or the user.
class DataSetModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    // How one column shows its field; empty texts take the field's own settings.
    struct Column
    {
        QString field;
        QString title;
        bool readOnly = false;
        QString displayFormat;

        bool operator==(const Column&) const = default;
    };

    explicit DataSetModel(DataSource* source, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    // The data of a cell without an index made for it, for a proxy that shows every cell.
    QVariant cell(int row, int column, int role) const;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    // Column 0 as the record indicator: the current row's state as a mark.
    void setIndicatorColumn(bool on);
    bool hasIndicatorColumn() const { return m_indicator; }
    static QString indicatorMark(int state); // DataSet::State as int; empty for none

    // The columns in order; an empty list shows the data set's visible fields. Fields that the
    // data set lacks are left out.
    void setColumns(const QList<Column>& columns);
    QList<Column> columns() const { return m_settings; }
    Column columnAt(int column) const; // as in force, the field's own settings filled in

    // Lookup fields with a definition become editable; the editor then writes their key fields.
    void setLookupEditing(bool on) { m_lookupEditing = on; }

    Field* fieldAt(int column) const;
    int columnOfField(const QString& fieldName) const; // -1 when not shown
    DataSet* dataSet() const;

    // Writes a value into a field of a row (moving there and into edit state first). Errors go to
    // the prompt; false when refused.
    bool writeValue(int row, Field* field, const QVariant& value);

private:
    void reset();
    int fieldColumn(int column) const { return m_indicator ? column - 1 : column; }
    QPointer<DataSource> m_source;
    QList<Field*> m_columns;
    QList<Column> m_effective; // parallel to m_columns
    QList<Column> m_settings;
    bool m_indicator = false;
    bool m_lookupEditing = false;
};
