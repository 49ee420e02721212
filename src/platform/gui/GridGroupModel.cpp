/*
 * Presents a data set model's rows grouped by the value of one field, each group led by a header
 * row that shows the group's text, its row count and, optionally, column sums. rebuild sorts the
 * row positions stably by a comparable form of the grouped value and cuts them into groups;
 * layOutRows then turns the groups into the proxy's rows, leaving out the rows of closed groups.
 * m_rows, m_groupOfPos, m_rowOfPos and m_headerRows map in both directions between proxy rows and
 * data set positions, and every change to them happens inside a model reset or an insert/remove
 * pair. Closed groups are remembered by label, so they stay closed across a rebuild. Source
 * changes either refresh the affected rows and headers or regroup.
 */
#include "GridGroupModel.h"

#include "platform/DataSet.h"
#include "platform/DataSetModel.h"
#include "platform/Field.h"

#include <QCollator>
#include <algorithm>
#include <numeric>

namespace {
// The field types whose columns may carry group sums.
bool isNumber(FieldType type)
{
    return type == FieldType::Float || type == FieldType::Integer || type == FieldType::SmallInt;
}

// One value of the grouped column, made ready for comparing: the rows of a whole book are sorted
// by it, so a text is compared by its collation key rather than collated anew each time.
struct SortValue
{
    // The order of the kinds is part of the sort: compare ranks by kind first, so an empty value
    // comes before a number, a number before a moment and a moment before a text, whatever the
    // values are.
    enum Kind
    {
        Empty,
        Number,
        Moment,
        Text
    } kind = Empty;
    double number = 0;
    QDateTime moment;
    // Set only for the Text kind; compare dereferences it only when both sides are Text.
    std::optional<QCollatorSortKey> text;
};

// Numbers and booleans compare as doubles (true as 1), date-times as moments, and any other
// non-null value by the collator's key for its text.
SortValue sortValue(const QVariant& v, const QCollator& collator)
{
    SortValue s;
    if (v.isNull())
        return s;
    const int type = v.metaType().id();
    if (isNumberType(type) || type == QMetaType::Bool) {
        s.kind = SortValue::Number;
        s.number = v.toDouble();
    } else if (type == QMetaType::QDateTime) {
        s.kind = SortValue::Moment;
        s.moment = v.toDateTime();
    } else {
        s.kind = SortValue::Text;
        s.text = collator.sortKey(v.toString());
    }
    return s;
}

// As the data set's sort orders values: empty first.
int compare(const SortValue& a, const SortValue& b)
{
    // Example: a null (Empty) sorts before 0 (Number), and 0 before any text.
    if (a.kind != b.kind)
        return a.kind < b.kind ? -1 : 1;
    switch (a.kind) {
    case SortValue::Number:
        return a.number < b.number ? -1 : (a.number > b.number ? 1 : 0);
    case SortValue::Moment:
        return a.moment < b.moment ? -1 : (a.moment > b.moment ? 1 : 0);
    case SortValue::Text:
        return a.text->compare(*b.text);
    // Two empty values are equal.
    case SortValue::Empty:
        break;
    }
    return 0;
}

// Whether the data set's sort begins with the field, descending.
bool sortedDescendingBy(const QString& sort, const QString& field)
{
    // Only the first comma-separated term counts, with its whitespace collapsed: "Name  desc, Id"
    // gives ["Name", "desc"] and is true for the field Name; "Name" alone has one word and is
    // false.
    const QStringList words = sort.section(QLatin1Char(','), 0, 0).simplified().split(QLatin1Char(' '));
    return words.size() == 2 && words[0].compare(field, Qt::CaseInsensitive) == 0 &&
           words[1].compare(QLatin1String("DESC"), Qt::CaseInsensitive) == 0;
}
} // namespace

// The source's resets are forwarded around rebuild so that views never see the grouping arrays out
// of step with the data; once the source is destroyed, rowCount and columnCount answer 0.
GridGroupModel::GridGroupModel(DataSetModel* source, QObject* parent) : QAbstractProxyModel(parent), m_source(source)
{
    setSourceModel(source);
    connect(source, &QObject::destroyed, this, [this] { m_source = nullptr; });
    connect(source, &QAbstractItemModel::modelAboutToBeReset, this, [this] { beginResetModel(); });
    connect(source, &QAbstractItemModel::modelReset, this, [this] {
        rebuild();
        endResetModel();
    });
    // Column titles need no mapping, since the columns are the source's own.
    connect(source, &QAbstractItemModel::dataChanged, this, &GridGroupModel::sourceDataChanged);
    connect(source, &QAbstractItemModel::headerDataChanged, this, &QAbstractItemModel::headerDataChanged);
}

DataSetModel* GridGroupModel::dataModel() const
{
    return m_source;
}

DataSet* GridGroupModel::dataSet() const
{
    return dataModel() ? dataModel()->dataSet() : nullptr;
}

// -1 when nothing is grouped, there is no model, or the field is not among the columns.
int GridGroupModel::groupColumn() const
{
    return m_field.isEmpty() || !dataModel() ? -1 : dataModel()->columnOfField(m_field);
}

// Always resets; the closed labels belong to the previous field and are dropped.
void GridGroupModel::setGroupField(const QString& field)
{
    beginResetModel();
    m_field = field;
    m_closed.clear();
    rebuild();
    endResetModel();
}

void GridGroupModel::setGroupSums(bool on)
{
    if (on == m_sums)
        return;
    beginResetModel();
    m_sums = on;
    rebuild();
    endResetModel();
}

void GridGroupModel::regroup()
{
    beginResetModel();
    rebuild();
    endResetModel();
}

// Precondition: a grouped column exists. The text is the value as the column displays it, so it
// follows the column's display format.
QString GridGroupModel::valueLabel(int pos) const
{
    const int column = groupColumn();
    Field* field = dataModel()->fieldAt(column);
    return Field::formatValue(dataSet()->valueAt(pos, field), field->type(),
                              dataModel()->columnAt(column).displayFormat);
}

// The cheap label comparison decides most cases; otherwise a case-insensitive equal sort value
// also keeps the row, e.g. "berlin" in the group "Berlin".
bool GridGroupModel::belongsTo(int pos, const Group& group) const
{
    if (valueLabel(pos) == group.label)
        return true;
    // Set up as in rebuild, so that equality here matches the grouping.
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    const int column = groupColumn();
    return compare(sortValue(dataSet()->valueAt(pos, dataModel()->fieldAt(column)), collator),
                   sortValue(group.value, collator)) == 0;
}

void GridGroupModel::rebuild()
{
    // m_closed is kept, so a rebuild leaves the same groups closed.
    m_groups.clear();
    m_rows.clear();
    m_rowOfPos.clear();
    m_groupOfPos.clear();
    m_headerRows.clear();
    m_regroupWhenPosted = false;
    DataSet* ds = dataSet();
    if (m_field.isEmpty() || !ds || !ds->isActive())
        return;
    const int column = groupColumn();
    // With the field cleared the model behaves as ungrouped.
    if (column < 0) {
        // The column went with a new column list or another statement.
        m_field.clear();
        m_closed.clear();
        return;
    }
    Field* field = dataModel()->fieldAt(column);
    const int count = dataModel()->rowCount();
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::vector<SortValue> values;
    values.reserve(size_t(count));
    for (int pos = 0; pos < count; ++pos)
        values.push_back(sortValue(ds->valueAt(pos, field), collator));
    // Holds positions; the stable sort keeps the data set's own order among equal values.
    std::vector<int> order(static_cast<size_t>(count));
    std::iota(order.begin(), order.end(), 0);
    // A title click on the grouped column turns the groups round.
    const bool descending = sortedDescendingBy(ds->sort(), field->fieldName());
    // Descending only flips the comparison, so empty values then come last.
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        const int c = compare(values[size_t(a)], values[size_t(b)]);
        return descending ? c > 0 : c < 0;
    });
    // Values that sort as one (a name in other case) or show alike (a number and its rounding)
    // form one group, under the text of its first row.
    m_groupOfPos.assign(size_t(count), -1);
    // Points into values, which is not resized after this, so the pointer stays valid.
    const SortValue* previous = nullptr;
    for (const int pos : order) {
        const SortValue& value = values[size_t(pos)];
        // The text is made only where the value changes: one per group, not one per row.
        if (m_groups.empty() || compare(*previous, value) != 0) {
            QString label = valueLabel(pos);
            if (m_groups.empty() || m_groups.back().label != label)
                m_groups.push_back(Group{std::move(label), ds->valueAt(pos, field), {}, {}});
        }
        previous = &value;
        m_groups.back().positions.push_back(pos);
        m_groupOfPos[size_t(pos)] = int(m_groups.size()) - 1;
    }
    layOutRows();
}

// Example: group 0 with positions 2 and 0, open, and group 1 with position 1, closed, give m_rows
// [-1, 2, 0, -2], m_headerRows [0, 3] and m_rowOfPos [2, -1, 1].
void GridGroupModel::layOutRows()
{
    m_rows.clear();
    m_headerRows.clear();
    m_rowOfPos.assign(m_groupOfPos.size(), -1);
    for (size_t g = 0; g < m_groups.size(); ++g) {
        m_headerRows.push_back(int(m_rows.size()));
        // A header is stored as -1 - g, so group 0 is -1 and no header collides with a position;
        // groupOfRow decodes it as -1 - r.
        m_rows.push_back(-1 - int(g));
        if (m_closed.contains(m_groups[g].label))
            continue;
        for (const int pos : m_groups[g].positions) {
            m_rowOfPos[size_t(pos)] = int(m_rows.size());
            m_rows.push_back(pos);
        }
    }
}

void GridGroupModel::sourceDataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                                       const QList<int>& roles)
{
    // Ungrouped, proxy rows are the source rows and the change is passed on unchanged.
    if (!isGrouped() || m_rows.empty()) {
        if (!isGrouped() && topLeft.isValid())
            emit dataChanged(index(topLeft.row(), topLeft.column()), index(bottomRight.row(), bottomRight.column()),
                             roles);
        return;
    }
    DataSet* ds = dataSet();
    // A row is being edited when the data set is editing and that row is its current one.
    const auto beingEdited = [ds](int pos) { return ds->isEditing() && ds->currentPos() == pos; };
    // Checked before anything else, so the deferred regroup happens on the first change after the
    // edit ends.
    if (m_regroupWhenPosted && !beingEdited(ds->currentPos())) {
        // The row that changed its group while it was edited has been posted or taken back.
        regroup();
        return;
    }
    // The indicator's row may sit anywhere among the groups, so column 0 of every row is
    // refreshed.
    if (topLeft.column() == 0 && bottomRight.column() == 0) {
        // The record indicator moved or changed its mark.
        emit dataChanged(index(0, 0), index(rowCount() - 1, 0), roles);
        return;
    }
    for (int pos = topLeft.row(); pos <= bottomRight.row(); ++pos) {
        // A position beyond the mapping belongs to a row the grouping has not seen yet; only a
        // rebuild places it.
        if (pos < 0 || size_t(pos) >= m_groupOfPos.size()) {
            regroup();
            return;
        }
        const int group = m_groupOfPos[size_t(pos)];
        if (!belongsTo(pos, m_groups[size_t(group)])) {
            // The row moves to its new group once it is stored: an open editor stays where it is.
            if (!beingEdited(pos)) {
                regroup();
                return;
            }
            // Until the edit ends the row stays in its old group, and its header is refreshed as
            // usual below.
            m_regroupWhenPosted = true;
        }
        // Dropping the cached sums makes the header compute them again; its whole row is refreshed
        // since sums may stand in any column.
        m_groups[size_t(group)].sums.reset();
        const int header = m_headerRows[size_t(group)];
        emit dataChanged(index(header, 0), index(header, columnCount() - 1), roles);
        // Only a row in an open group has a proxy row to refresh.
        if (const int row = m_rowOfPos[size_t(pos)]; row >= 0)
            emit dataChanged(index(row, topLeft.column()), index(row, bottomRight.column()), roles);
    }
}

int GridGroupModel::groupOfRow(int row) const
{
    if (!isGrouped() || row < 0 || size_t(row) >= m_rows.size())
        return -1;
    const int r = m_rows[size_t(row)];
    // A data row's group comes from its position, a header's from its code.
    return r >= 0 ? m_groupOfPos[size_t(r)] : -1 - r;
}

int GridGroupModel::groupOfPosition(int pos) const
{
    return isGrouped() && pos >= 0 && size_t(pos) < m_groupOfPos.size() ? m_groupOfPos[size_t(pos)] : -1;
}

int GridGroupModel::headerRow(int group) const
{
    return group >= 0 && size_t(group) < m_headerRows.size() ? m_headerRows[size_t(group)] : -1;
}

bool GridGroupModel::isHeaderRow(int row) const
{
    return isGrouped() && row >= 0 && size_t(row) < m_rows.size() && m_rows[size_t(row)] < 0;
}

bool GridGroupModel::isGroupOpen(int group) const
{
    return group >= 0 && size_t(group) < m_groups.size() && !m_closed.contains(m_groups[size_t(group)].label);
}

// Closing a group removes exactly the rows after its header: a header at row 3 over 4 rows removes
// rows 4 to 7. The begin call precedes layOutRows so views are told before the rows change.
void GridGroupModel::setGroupOpen(int group, bool open)
{
    if (group < 0 || size_t(group) >= m_groups.size() || isGroupOpen(group) == open)
        return;
    const Group& g = m_groups[size_t(group)];
    const int first = m_headerRows[size_t(group)] + 1;
    const int last = first + int(g.positions.size()) - 1;
    if (open) {
        beginInsertRows({}, first, last);
        m_closed.remove(g.label);
        layOutRows();
        endInsertRows();
    } else {
        beginRemoveRows({}, first, last);
        m_closed.insert(g.label);
        layOutRows();
        endRemoveRows();
    }
    // Refreshes the open/closed mark in column 0.
    const int header = m_headerRows[size_t(group)];
    emit dataChanged(index(header, 0), index(header, 0));
}

QString GridGroupModel::groupText(int group) const
{
    if (group < 0 || size_t(group) >= m_groups.size())
        return {};
    const Group& g = m_groups[size_t(group)];
    // An empty label shows a placeholder text.
    const QString value = g.label.isEmpty() ? tr("(leer)") : g.label;
    const int n = int(g.positions.size());
    const QString rows = n == 1 ? tr("1 Datensatz") : tr("%1 Datensätze").arg(n);
    return QStringLiteral("%1: %2 (%3)").arg(dataModel()->columnAt(groupColumn()).title, value, rows);
}

int GridGroupModel::groupRowCount(int group) const
{
    return group >= 0 && size_t(group) < m_groups.size() ? int(m_groups[size_t(group)].positions.size()) : 0;
}

// Column 0 never sums; a column sums only with sums on, a numeric field and a display format
// beginning with "#,##0".
bool GridGroupModel::isSumColumn(int column) const
{
    Field* field = m_sums && column > 0 && dataModel() ? dataModel()->fieldAt(column) : nullptr;
    return field && isNumber(field->type()) &&
           dataModel()->columnAt(column).displayFormat.startsWith(QLatin1String("#,##0"));
}

// The number of columns from 1 that the group text may cover before the first sum column: with a
// sum in column 4 of six, the span is 3, columns 1 to 3.
int GridGroupModel::headerTextSpan() const
{
    int span = 1;
    while (span + 1 < columnCount() && !isSumColumn(span + 1))
        ++span;
    return span;
}

// Indexed by column, with 0 for columns that do not sum; a null value adds 0. Writes the group's
// cache from a const method.
void GridGroupModel::computeSums(const Group& group) const
{
    std::vector<double> sums(size_t(columnCount()), 0.0);
    DataSet* ds = dataSet();
    for (int column = 1; column < columnCount(); ++column) {
        if (!isSumColumn(column))
            continue;
        Field* field = dataModel()->fieldAt(column);
        for (const int pos : group.positions)
            sums[size_t(column)] += ds->valueAt(pos, field).toDouble();
    }
    group.sums = std::move(sums);
}

std::optional<double> GridGroupModel::groupSum(int group, int column) const
{
    if (group < 0 || size_t(group) >= m_groups.size() || !isSumColumn(column))
        return std::nullopt;
    const Group& g = m_groups[size_t(group)];
    // Recomputed when never computed or when the column count has changed since.
    if (!g.sums || g.sums->size() != size_t(columnCount()))
        computeSums(g);
    return (*g.sums)[size_t(column)];
}

int GridGroupModel::positionOfRow(int row) const
{
    if (!isGrouped())
        return row >= 0 && row < rowCount() ? row : -1;
    // A header row holds a negative code, which comes out as -1: it has no position.
    return row >= 0 && size_t(row) < m_rows.size() ? qMax(m_rows[size_t(row)], -1) : -1;
}

int GridGroupModel::rowOfPosition(int pos) const
{
    if (!isGrouped())
        return pos >= 0 && pos < rowCount() ? pos : -1;
    return pos >= 0 && size_t(pos) < m_rowOfPos.size() ? m_rowOfPos[size_t(pos)] : -1;
}

// A flat table: only top-level indexes within the current counts are valid.
QModelIndex GridGroupModel::index(int row, int column, const QModelIndex& parent) const
{
    if (parent.isValid() || row < 0 || row >= rowCount() || column < 0 || column >= columnCount())
        return {};
    return createIndex(row, column);
}

QModelIndex GridGroupModel::parent(const QModelIndex&) const
{
    return {};
}

QModelIndex GridGroupModel::sibling(int row, int column, const QModelIndex&) const
{
    return index(row, column);
}

bool GridGroupModel::hasChildren(const QModelIndex& parent) const
{
    return !parent.isValid() && rowCount() > 0;
}

int GridGroupModel::rowCount(const QModelIndex& parent) const
{
    if (parent.isValid() || !m_source)
        return 0;
    return isGrouped() ? int(m_rows.size()) : m_source->rowCount();
}

int GridGroupModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() || !m_source ? 0 : m_source->columnCount();
}

QModelIndex GridGroupModel::mapToSource(const QModelIndex& proxyIndex) const
{
    if (!proxyIndex.isValid() || !m_source)
        return {};
    const int pos = positionOfRow(proxyIndex.row());
    return pos < 0 ? QModelIndex() : m_source->index(pos, proxyIndex.column());
}

QModelIndex GridGroupModel::mapFromSource(const QModelIndex& sourceIndex) const
{
    if (!sourceIndex.isValid())
        return {};
    const int row = rowOfPosition(sourceIndex.row());
    return row < 0 ? QModelIndex() : index(row, sourceIndex.column());
}

QVariant GridGroupModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return {};
    // GroupHeaderRole answers for every cell; data rows are read from the data set model by
    // position.
    const int group = isHeaderRow(index.row()) ? groupOfRow(index.row()) : -1;
    if (role == GroupHeaderRole)
        return group >= 0;
    if (group < 0) {
        const int pos = positionOfRow(index.row());
        return pos < 0 || !dataModel() ? QVariant() : dataModel()->cell(pos, index.column(), role);
    }
    const int column = index.column();
    switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole:
        if (column == 0)
            return isGroupOpen(group) ? QStringLiteral("\u25BE") : QStringLiteral("\u25B8");
        if (column == 1)
            return groupText(group);
        if (const auto sum = groupSum(group, column))
            return Field::formatValue(*sum, FieldType::Float, dataModel()->columnAt(column).displayFormat);
        return {};
    case Qt::TextAlignmentRole:
        if (column == 0)
            return int(Qt::AlignCenter);
        // Column 1 holds the group's text, so it stays left-aligned even when it sums.
        return int((isSumColumn(column) && column > 1 ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
    default:
        return {};
    }
}

QVariant GridGroupModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // The titles are the columns' whatever the rows: the base would look for them in row 0.
    return sourceModel() ? sourceModel()->headerData(section, orientation, role) : QVariant();
}

bool GridGroupModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    // A header row maps to no source index, so it refuses every value.
    const QModelIndex source = mapToSource(index);
    return source.isValid() && sourceModel()->setData(source, value, role);
}

Qt::ItemFlags GridGroupModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    // A header row takes the current cell, so that the keyboard opens and closes it, and nothing
    // else: it is never selected with the rows nor edited.
    if (isHeaderRow(index.row()))
        return Qt::ItemIsEnabled;
    return QAbstractProxyModel::flags(index);
}
