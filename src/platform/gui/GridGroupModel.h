#pragma once

#include <QAbstractProxyModel>
#include <QPointer>
#include <QSet>
#include <optional>
#include <vector>

class DataSet;
class DataSetModel;
class Field;

// What a data grid shows of its data set model: the rows as they are, or grouped by the value of
// one column. Grouped, the rows are ordered by that value under one header row per value, and
// within a group they keep the data set's order, so that a sort by another column sorts inside the
// groups. A header row shows the value and the number of its rows, and with sums on the sums of
// the quantity and amount columns over its rows; a group can be closed, which leaves out its rows.
// Only the view changes: the data set keeps its order, its current row and its filter.
class GridGroupModel : public QAbstractProxyModel
{
    Q_OBJECT
public:
    // Tells a header row from a row of the data set (bool).
    static constexpr int GroupHeaderRole = Qt::UserRole + 1;

    explicit GridGroupModel(DataSetModel* source, QObject* parent = nullptr);

    // Groups by the field; an empty name ends the grouping. A field that the columns lack ends it
    // too, also when the columns change later.
    void setGroupField(const QString& field);
    QString groupField() const { return m_field; }
    bool isGrouped() const { return !m_field.isEmpty(); }

    // The sums of the header rows: over the number columns shown with thousands grouped (quantities
    // and amounts; keys, years and weeks are shown without).
    void setGroupSums(bool on);
    bool groupSums() const { return m_sums; }
    bool isSumColumn(int column) const;
    // Columns from 1 that the header's text may take before the first sum column.
    int headerTextSpan() const;

    int groupCount() const { return int(m_groups.size()); }
    // The group of a row of this model (header or data row), of a row of the data set; -1: none.
    int groupOfRow(int row) const;
    int groupOfPosition(int pos) const;
    int headerRow(int group) const; // -1 when there is no such group
    bool isHeaderRow(int row) const;
    bool isGroupOpen(int group) const;
    void setGroupOpen(int group, bool open);
    QString groupText(int group) const; // as its header shows it
    int groupRowCount(int group) const;
    std::optional<double> groupSum(int group, int column) const; // nullopt: no sum column

    // The data set position of a row of this model; -1 for a header row. The row of a data set
    // position; -1 while its group is closed.
    int positionOfRow(int row) const;
    int rowOfPosition(int pos) const;

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    QModelIndex sibling(int row, int column, const QModelIndex& index) const override;
    bool hasChildren(const QModelIndex& parent = {}) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QModelIndex mapToSource(const QModelIndex& proxyIndex) const override;
    QModelIndex mapFromSource(const QModelIndex& sourceIndex) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    struct Group
    {
        QString label;  // the value as the column shows it
        QVariant value; // of its first row
        std::vector<int> positions;
        mutable std::optional<std::vector<double>> sums; // by column; computed when first shown
    };
    DataSetModel* dataModel() const;
    DataSet* dataSet() const;
    int groupColumn() const;
    void rebuild();
    void regroup();
    void layOutRows();
    void sourceDataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight, const QList<int>& roles);
    QString valueLabel(int pos) const;
    // Whether the row's value still puts it into the group.
    bool belongsTo(int pos, const Group& group) const;
    void computeSums(const Group& group) const;

    // The source model, without asking the proxy's bound property for it in every cell.
    DataSetModel* m_source;
    QString m_field;
    bool m_sums = false;
    std::vector<Group> m_groups;
    QSet<QString> m_closed;           // labels of the closed groups, kept over regrouping
    std::vector<int> m_rows;          // per row of this model: a data set position, or -1 - group
    std::vector<int> m_rowOfPos;      // per data set position: its row here, -1 while closed
    std::vector<int> m_groupOfPos;    // per data set position: its group
    std::vector<int> m_headerRows;    // per group: its header row
    bool m_regroupWhenPosted = false; // a row being edited changed its group's value
};
