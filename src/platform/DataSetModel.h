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
    explicit DataSetModel(DataSource* source, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    Field* fieldAt(int column) const;
    DataSet* dataSet() const;

private:
    void reset();
    QPointer<DataSource> m_source;
    QList<Field*> m_columns;
};
