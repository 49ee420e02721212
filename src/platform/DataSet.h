#pragma once

#include "Field.h"

#include <QObject>
#include <QStringList>
#include <QVariantList>
#include <functional>
#include <memory>
#include <vector>

class Connection;
class DbError;
class RowStore;

// A position in a data set that survives sorting; valid until the data set is closed or
// refreshed.
using Bookmark = qint64;
constexpr Bookmark InvalidBookmark = -1;

// Rows read from the database and held in the client: a table read whole by name, or a query
// whose SQL is a list of lines. Edits are written to the one base table by primary key, and only
// while the row there still holds the values it was read with (optimistic locking).
class DataSet : public QObject
{
    Q_OBJECT
public:
    enum class State
    {
        Inactive,
        Browse,
        Edit,
        Insert,
        CalcFields
    };
    enum LocateOption
    {
        CaseInsensitive = 1,
        PartialKey = 2
    };

    DataSet(Connection* connection, const QString& name, QObject* parent = nullptr);
    ~DataSet() override;

    Connection* connection() const { return m_connection; }

    // Table mode: the rows of one table, read whole.
    void setTableName(const QString& table);
    QString tableName() const { return m_tableName; }
    // Query mode: the SQL as a list of lines (joined by line breaks).
    QStringList& sql() { return m_sql; }
    void setSql(const QStringList& lines) { m_sql = lines; }
    QString sqlText() const;
    // Positional "?" parameters of the SQL.
    void setParams(const QVariantList& params) { m_params = params; }
    QVariantList params() const { return m_params; }
    // The table that edits are written to; taken from the first FROM of the SQL where not set.
    void setUpdateTable(const QString& table) { m_updateTable = table; }
    QString updateTable() const;

    // Persistent fields. A data set without declared data fields takes its fields from the rows
    // that the SQL returns. A lookup or calculated field may come with the rows too, in a column of
    // its name: the rows as read then show the statement's value, where the lookup's data set is
    // closed and while nothing a calculation depends on has changed.
    Field* addField(const QString& name, FieldType type, int size = 0);
    Field* addLookupField(const QString& name, FieldType type, int size, const QString& keyFields,
                          DataSet* lookupDataSet, const QString& lookupKeyFields, const QString& resultField);
    Field* addCalculatedField(const QString& name, FieldType type, int size = 0);
    const QList<Field*>& fields() const { return m_fields; }
    Field* findField(const QString& name) const;   // case-insensitive; nullptr when missing
    Field* fieldByName(const QString& name) const; // throws DbError when missing

    // Opening and closing. Open throws DbError (and stays closed) when the SQL fails or a
    // declared data field is missing from the result.
    void open();
    void close();
    bool isActive() const { return m_state != State::Inactive; }
    // Executes the SQL as a statement that returns no rows; returns the rows affected.
    int execSql();
    // Reads the rows anew; the current row stays current where it still exists.
    void refresh();

    // Navigation.
    void first();
    void last();
    void next();
    void prior();
    bool eof() const { return m_eof; }
    bool bof() const { return m_bof; }
    bool isEmpty() const { return recordCount() == 0; }
    int recordCount() const;
    // The rows held, those that the filter hides included.
    int totalRecordCount() const;
    int recNo() const; // 1-based; 0 when there is no current row
    void setRecNo(int recNo);
    Bookmark bookmark() const;
    bool bookmarkValid(Bookmark bookmark) const;
    void gotoBookmark(Bookmark bookmark);
    // Finds the first row whose fields (";"-separated) equal the values; moves there if found.
    bool locate(const QString& fields, const QVariantList& values, int options = 0);
    // Client-side sort: "Feld", "Feld DESC", "A,B DESC". Keeps the current row. Empty: the order
    // in which the rows were read.
    void setSort(const QString& sort);
    QString sort() const { return m_sort; }
    // Client-side filter: only rows that the function accepts stay in the order (record count,
    // navigation, grids, locate, lookups). It reads the row under test through the fields.
    // Kept over sorting and refresh; the current row stays current where it still passes. The
    // fields that it tests are named for the grids, which mark their columns.
    void setRowFilter(std::function<bool(DataSet&)> accept, const QStringList& fields = {});
    void clearRowFilter();
    bool isFiltered() const { return bool(m_rowFilter); }
    QStringList filterFields() const { return m_filterFields; }

    // Editing.
    State state() const { return m_state; }
    bool isEditing() const { return m_state == State::Edit || m_state == State::Insert; }
    void append();
    void insert();
    void edit(); // on an empty data set this appends
    // A row that another connection changed or deleted since it was read is not written, and
    // DbError says so. A changed row is read anew and stays in edit with what was typed over the
    // new version, which a second post writes over; the error names the values of both. A row
    // deleted meanwhile is dropped with the edit, and the error names what was typed.
    void post();
    void cancel();
    void remove(); // deletes the current row; refused like post() when it was changed meanwhile
    // The text of that refusal; for a post, its first line.
    static QString changedRowText();
    bool isModified() const { return m_modified; }

    // Events. A handler may throw AbortError (silent refusal) or any error.
    std::function<void(DataSet&)> onNewRecord;
    std::function<void(DataSet&)> beforePost;
    std::function<void(DataSet&)> afterPost;
    std::function<void(DataSet&)> beforeClose;
    std::function<void(DataSet&)> afterOpen;
    std::function<void(DataSet&)> beforeDelete;
    std::function<void(DataSet&)> onCalcFields;
    std::function<void(DataSet&)> afterScroll;
    // The question that the user's delete of the current row (a navigator button, a grid key)
    // asks first; empty for the plain "Datensatz löschen?". A question of its own is asked with No
    // as the default answer. When it throws, nothing is deleted.
    std::function<QString(DataSet&)> deleteQuestion;
    // The database refused the row of a post (the row stays in edit, as typed). The handler may
    // throw an error of its own in place of the database's, in words of the record; when it
    // returns, the database's error goes on.
    std::function<void(DataSet&, const DbError&)> onPostError;

    // Reading a row other than the current one, for grids: the value of a field in the row at
    // position pos (0-based, in the current order).
    QVariant valueAt(int pos, const Field* field);
    QString displayTextAt(int pos, const Field* field);
    QString displayTextAt(int pos, const Field* field, const QString& displayFormat);
    int currentPos() const { return m_pos; }
    // Forgets every computed calculated field, so that the next read computes them again.
    void invalidateCalculatedFields();

    // While the controls are off, the grids and fields shown on the data set hear nothing of it;
    // when the last enableControls() turns them on again they are told once that anything may
    // have changed. For many rows written in one go, which would redraw a grid row by row.
    void disableControls() { ++m_controlsOff; }
    void enableControls();
    bool controlsDisabled() const { return m_controlsOff > 0; }
    // Controls off for the life of the object.
    class ControlsOff
    {
    public:
        explicit ControlsOff(DataSet* dataSet) : m_dataSet(dataSet) { m_dataSet->disableControls(); }
        ~ControlsOff() { m_dataSet->enableControls(); }
        ControlsOff(const ControlsOff&) = delete;
        ControlsOff& operator=(const ControlsOff&) = delete;

    private:
        DataSet* m_dataSet;
    };

    // Used by Field.
    QVariant fieldValue(const Field* field) const;
    void setFieldValue(const Field* field, const QVariant& value);
    // Rows of this data set whose key fields equal the values (lookup index).
    int lookupRow(const QStringList& keyFields, const QVariantList& keys) const;
    QVariant storedValue(int row, const Field* field) const;

signals:
    void stateChanged();
    void layoutChanged();     // opened, closed, refreshed, sorted, rows added or removed
    void rowChanged(int pos); // values of one row changed
    void scrolled();          // the current row moved

private:
    friend class Connection;
    struct Private;
    // Closes without the before-close event: the rows go, a pending edit with them.
    void drop();
    // The fields came or went: what was found by name is found again, each knows its position.
    void fieldsChanged();
    // While a transaction is open on the connection, the rows' writes are noted by its level, so
    // that a rollback can take them back from the rows in memory as well.
    void keepWrites(int level) noexcept;
    void undoWrites(int level) noexcept;
    class RowContext;
    void readRows();
    void buildFieldsFromResult(const class QSqlRecord& record);
    void mapResultColumns(const class QSqlRecord& record);
    void applySort();
    void refilter();
    void collectRows();
    bool rowPasses(int row);
    void setPos(int pos);
    void scrolledTo();
    int storageRow(int pos) const;
    int contextRow() const;
    QVariant calculatedValue(const Field* field, int row) const;
    quint64 calculationStamp() const;
    void computeCalcFields(int row) const;
    QVariant lookupValue(const Field* field, bool buffer) const;
    QString writableTable() const;
    std::vector<int> writableFields(const QString& table) const;
    QString keyCondition(const QString& table, int row, QVariantList& params) const;
    QString rowCondition(const QString& table, int row, QVariantList& params) const;
    void writeInsert();
    bool writeUpdate();
    [[noreturn]] void refuseChangedRow(int row);
    [[noreturn]] void refuseChangedEdit(const std::vector<QVariant>& typed);
    static QString namedValue(const Field* field, const QVariant& value);
    void rereadRow(int row);
    bool readRowAgain(int row); // false when the row is gone from the table
    void forgetRow(int row);
    void checkBrowse(const char* operation);
    void beginNewRow(int pos);
    void changed();

    Connection* m_connection;
    QString m_tableName;
    QString m_updateTable;
    QStringList m_sql;
    QVariantList m_params;
    QString m_sort;
    std::function<bool(DataSet&)> m_rowFilter;
    QStringList m_filterFields;
    QList<Field*> m_fields;
    bool m_declared = false; // data fields were declared, not taken from the result
    State m_state = State::Inactive;

    std::unique_ptr<RowStore> m_store;
    std::vector<int> m_order;       // position -> storage row; -1 marks the row being inserted
    std::vector<int> m_fieldColumn; // field index -> store column (-1: not a data field)
    int m_pos = -1;
    bool m_bof = true;
    bool m_eof = true;

    std::vector<QVariant> m_buffer; // values of the row being edited, by field index
    bool m_modified = false;
    int m_controlsOff = 0;
    int m_editRow = -1; // storage row being edited; -1 while inserting

    mutable std::unique_ptr<Private> d;
};
