/*
 * Presents the records of a DataSource's data set as a Qt table model. The constructor wires the
 * source's signals to three handlers: reset for layout changes, a per-row dataChanged, and a
 * refresh of the indicator column. reset rebuilds two parallel lists, the Field pointers and their
 * effective Column settings, from the visible fields or from the list given to setColumns. Reads
 * go through cell, which shifts the column by one when the indicator column is on. Writes go
 * through writeValue, which moves the data set to the row and puts it in edit state before setting
 * the field.
 */
#include "DataSetModel.h"

#include "DataSet.h"
#include "DataSource.h"
#include "Errors.h"
#include "Prompt.h"
#include "VectorState.h"

DataSetModel::DataSetModel(DataSource* source, QObject* parent) : QAbstractTableModel(parent), m_source(source)
{
    connect(source, &DataSource::dataChanged, this, &DataSetModel::reset);
    connect(source, &DataSource::rowChanged, this, [this](int pos) {
        // Positions outside the current row count are dropped, so a stale position cannot produce
        // an invalid index; with no columns there is no range to report.
        if (pos >= 0 && pos < rowCount() && columnCount() > 0)
            emit dataChanged(index(pos, 0), index(pos, columnCount() - 1));
    });
    // The indicator marks the current row and its state.
    auto indicatorChanged = [this] {
        // The whole indicator column is refreshed because the mark must leave the old current row
        // as well as appear on the new one; only DisplayRole changes.
        if (m_indicator && rowCount() > 0)
            emit dataChanged(index(0, 0), index(rowCount() - 1, 0), {Qt::DisplayRole});
    };
    connect(source, &DataSource::stateChanged, this, indicatorChanged);
    connect(source, &DataSource::scrolled, this, indicatorChanged);
    reset();
}

void DataSetModel::reset()
{
    beginResetModel();
    m_columns.clear();
    m_effective.clear();
    if (DataSet* ds = dataSet()) {
        // The field name is always taken from the field as found; a title or format left empty
        // falls back to the field's label or format. Both lists are appended together so they stay
        // parallel.
        auto add = [this](Field* f, Column c) {
            c.field = f->fieldName();
            if (c.title.isEmpty())
                c.title = f->displayLabel();
            if (c.displayFormat.isEmpty())
                c.displayFormat = f->displayFormat();
            m_columns << f;
            m_effective << c;
        };
        // Without settings, only visible fields appear, in the data set's order; with settings,
        // they decide order, and a setting whose field is not found is skipped.
        if (m_settings.isEmpty()) {
            for (Field* f : ds->fields()) {
                if (f->isVisible())
                    add(f, Column{});
            }
        } else {
            for (const Column& c : m_settings) {
                if (Field* f = ds->findField(c.field))
                    add(f, c);
            }
        }
    }
    endResetModel();
}

void DataSetModel::setIndicatorColumn(bool on)
{
    if (on == m_indicator)
        return;
    m_indicator = on;
    // Toggling shifts every field column by one, so views get a full reset rather than a change
    // notice.
    reset();
}

QString DataSetModel::indicatorMark(int state)
{
    switch (DataSet::State(state)) {
    case DataSet::State::Edit:
        return QStringLiteral("\u270E");
    case DataSet::State::Insert:
        return QStringLiteral("*");
    case DataSet::State::Browse:
        return QStringLiteral("\u25B6");
    default:
        return {};
    }
}

void DataSetModel::setColumns(const QList<Column>& columns)
{
    m_settings = columns;
    reset();
}

DataSetModel::Column DataSetModel::columnAt(int column) const
{
    // View columns include the indicator; fieldColumn removes it, so with the indicator on, view
    // column 0 becomes -1 and yields a default Column.
    const int c = fieldColumn(column);
    return c >= 0 && c < m_effective.size() ? m_effective[c] : Column{};
}

DataSet* DataSetModel::dataSet() const
{
    return m_source ? m_source->dataSet() : nullptr;
}

Field* DataSetModel::fieldAt(int column) const
{
    const int c = fieldColumn(column);
    return c >= 0 && c < m_columns.size() ? m_columns[c] : nullptr;
}

int DataSetModel::columnOfField(const QString& fieldName) const
{
    for (int c = 0; c < m_columns.size(); ++c) {
        // Names compare without case, and the result is a view column: with the indicator on, the
        // third field (c = 2) gives 3.
        if (m_columns[c]->fieldName().compare(fieldName, Qt::CaseInsensitive) == 0)
            return m_indicator ? c + 1 : c;
    }
    return -1;
}

int DataSetModel::rowCount(const QModelIndex& parent) const
{
    DataSet* ds = dataSet();
    return parent.isValid() || !ds || !ds->isActive() ? 0 : ds->recordCount();
}

int DataSetModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size()) + (m_indicator ? 1 : 0);
}

QVariant DataSetModel::data(const QModelIndex& index, int role) const
{
    return index.isValid() ? cell(index.row(), index.column(), role) : QVariant();
}

QVariant DataSetModel::cell(int row, int column, int role) const
{
    DataSet* ds = dataSet();
    // Bounds are checked against the data set itself because cell may be called without a model
    // index.
    if (!ds || !ds->isActive() || row < 0 || row >= ds->recordCount())
        return {};
    if (m_indicator && column == 0) {
        // Only the current record's row shows a mark; the other indicator cells have no text but
        // are still centred.
        if (role == Qt::DisplayRole && row == ds->currentPos())
            return indicatorMark(int(ds->state()));
        if (role == Qt::TextAlignmentRole)
            return int(Qt::AlignCenter);
        return {};
    }
    const int c = fieldColumn(column);
    if (c < 0 || c >= m_columns.size())
        return {};
    Field* f = m_columns[c];
    switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole:
        // A grid asks for every cell it draws, and the text functions it goes through leave the
        // vector registers in a state that slows all that follows down by a sixth.
        clearVectorUpperState();
        return ds->displayTextAt(row, f, m_effective[c].displayFormat);
    case Qt::EditRole:
        return ds->valueAt(row, f);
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
    Field* f = fieldAt(index.column());
    if (role != Qt::EditRole || !f || f->isReadOnly() || columnAt(index.column()).readOnly)
        return false;
    return writeValue(index.row(), f, value);
}

bool DataSetModel::writeValue(int row, Field* field, const QVariant& value)
{
    DataSet* ds = dataSet();
    if (!ds || !field)
        return false;
    return showErrors([&] {
        // Model rows start at 0 while setRecNo is given row + 1, so row 4 moves to record 5; the
        // move is skipped when the row is already current.
        if (ds->currentPos() != row)
            ds->setRecNo(row + 1);
        ds->edit();
        field->setValue(value);
    });
}

QVariant DataSetModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Horizontal) {
        if (m_indicator && section == 0)
            return QString();
        return fieldAt(section) ? columnAt(section).title : QVariant();
    }
    return section + 1;
}

Qt::ItemFlags DataSetModel::flags(const QModelIndex& index) const
{
    Qt::ItemFlags flags = QAbstractTableModel::flags(index);
    Field* f = fieldAt(index.column());
    if (!f || columnAt(index.column()).readOnly)
        return flags;
    // A data field is editable unless it is read-only. A lookup field is editable only with lookup
    // editing on and a lookup data set. Any other kind is never editable.
    if ((!f->isReadOnly() && f->kind() == FieldKind::Data) ||
        (m_lookupEditing && f->kind() == FieldKind::Lookup && f->lookupDataSet()))
        flags |= Qt::ItemIsEditable;
    return flags;
}
