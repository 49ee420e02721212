#include "DataSetModel.h"

#include "DataSet.h"
#include "DataSource.h"
#include "Errors.h"
#include "Prompt.h"

DataSetModel::DataSetModel(DataSource* source, QObject* parent) : QAbstractTableModel(parent), m_source(source)
{
    connect(source, &DataSource::dataChanged, this, &DataSetModel::reset);
    connect(source, &DataSource::rowChanged, this, [this](int pos) {
        if (pos >= 0 && pos < rowCount() && !m_columns.isEmpty())
            emit dataChanged(index(pos, 0), index(pos, int(m_columns.size()) - 1));
    });
    reset();
}

void DataSetModel::reset()
{
    beginResetModel();
    m_columns.clear();
    if (DataSet* ds = dataSet()) {
        for (Field* f : ds->fields()) {
            if (f->isVisible())
                m_columns << f;
        }
    }
    endResetModel();
}

DataSet* DataSetModel::dataSet() const
{
    return m_source ? m_source->dataSet() : nullptr;
}

Field* DataSetModel::fieldAt(int column) const
{
    return column >= 0 && column < m_columns.size() ? m_columns[column] : nullptr;
}

int DataSetModel::rowCount(const QModelIndex& parent) const
{
    DataSet* ds = dataSet();
    return parent.isValid() || !ds || !ds->isActive() ? 0 : ds->recordCount();
}

int DataSetModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

QVariant DataSetModel::data(const QModelIndex& index, int role) const
{
    DataSet* ds = dataSet();
    Field* f = fieldAt(index.column());
    if (!ds || !f || !ds->isActive() || index.row() >= ds->recordCount())
        return {};
    switch (role) {
    case Qt::DisplayRole:
        return ds->displayTextAt(index.row(), f);
    case Qt::EditRole:
        return ds->valueAt(index.row(), f);
    case Qt::TextAlignmentRole:
        if (f->type() == FieldType::Float || f->type() == FieldType::Integer || f->type() == FieldType::SmallInt ||
            f->type() == FieldType::AutoInc)
            return int(Qt::AlignRight | Qt::AlignVCenter);
        return int(Qt::AlignLeft | Qt::AlignVCenter);
    default:
        return {};
    }
}

bool DataSetModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    DataSet* ds = dataSet();
    Field* f = fieldAt(index.column());
    if (role != Qt::EditRole || !ds || !f || f->isReadOnly())
        return false;
    try {
        if (ds->currentPos() != index.row())
            ds->setRecNo(index.row() + 1);
        ds->edit();
        f->setValue(value);
        return true;
    } catch (const AbortError&) {
        return false;
    } catch (const DbError& e) {
        Prompt::current().message(e.text());
        return false;
    }
}

QVariant DataSetModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Horizontal) {
        Field* f = fieldAt(section);
        return f ? f->displayLabel() : QVariant();
    }
    return section + 1;
}

Qt::ItemFlags DataSetModel::flags(const QModelIndex& index) const
{
    Qt::ItemFlags flags = QAbstractTableModel::flags(index);
    Field* f = fieldAt(index.column());
    if (f && !f->isReadOnly() && f->kind() == FieldKind::Data)
        flags |= Qt::ItemIsEditable;
    return flags;
}
