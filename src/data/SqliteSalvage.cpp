#include "SqliteSalvage.h"

#include "SqliteFile.h"

#include <QSet>

#include <limits>
#include <sqlite3.h>

namespace {

using namespace SqliteFile;

constexpr qint64 FirstKey = std::numeric_limits<qint64>::min();
constexpr qint64 LastKey = std::numeric_limits<qint64>::max();

class Statement
{
public:
    Statement(sqlite3* db, const QString& sql) : m_db(db)
    {
        m_prepared = sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &m_statement, nullptr) == SQLITE_OK;
    }
    ~Statement() { sqlite3_finalize(m_statement); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    bool prepared() const { return m_prepared; }
    sqlite3_stmt* get() const { return m_statement; }
    // Runs it anew from the start with one key bound.
    int restart(qint64 key)
    {
        sqlite3_reset(m_statement);
        sqlite3_bind_int64(m_statement, 1, key);
        return sqlite3_step(m_statement);
    }
    int step() { return sqlite3_step(m_statement); }
    void bind(int index, const QString& value)
    {
        sqlite3_bind_text(m_statement, index, value.toUtf8().constData(), -1, SQLITE_TRANSIENT);
    }
    QString text(int column) const
    {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(m_statement, column));
        return text ? QString::fromUtf8(text) : QString();
    }
    qint64 integer(int column) const { return sqlite3_column_int64(m_statement, column); }
    QString error() const { return QString::fromUtf8(sqlite3_errmsg(m_db)); }

private:
    sqlite3* m_db;
    sqlite3_stmt* m_statement = nullptr;
    bool m_prepared = false;
};

// Whether one statement ran to its end; the database's message in detail where it did not.
bool done(sqlite3* db, const QString& sql, QString* detail = nullptr)
{
    return exec(db, sql, detail) == SQLITE_DONE;
}

struct Column
{
    QString name;
    QString type;
};

QList<Column> columnsOf(sqlite3* db, const QString& table, bool* ok)
{
    Statement statement(db, QStringLiteral("SELECT name, type FROM pragma_table_info(?)"));
    statement.bind(1, table);
    QList<Column> columns;
    int rc;
    while ((rc = statement.step()) == SQLITE_ROW)
        columns.append({statement.text(0), statement.text(1)});
    *ok = rc == SQLITE_DONE && !columns.isEmpty();
    return columns;
}

// Names of every object of a database, lower case (SQLite compares them so).
QSet<QString> objectNames(sqlite3* db)
{
    QSet<QString> names;
    Statement statement(db, QStringLiteral("SELECT name FROM sqlite_master"));
    while (statement.prepared() && statement.step() == SQLITE_ROW)
        names.insert(statement.text(0).toLower());
    return names;
}

// The rows of the table as one of its full indexes counts them, without reading the table itself;
// -1 when no index can be read to its end.
qint64 countInIndex(sqlite3* db, const QString& table)
{
    QStringList indexes;
    {
        Statement list(db, QStringLiteral("SELECT name FROM pragma_index_list(?) WHERE partial = 0"));
        list.bind(1, table);
        while (list.prepared() && list.step() == SQLITE_ROW)
            indexes << list.text(0);
    }
    for (const QString& index : std::as_const(indexes)) {
        Statement count(db, QStringLiteral("SELECT count(*) FROM %1 INDEXED BY %2").arg(quoted(table), quoted(index)));
        if (count.prepared() && count.step() == SQLITE_ROW)
            return count.integer(0);
    }
    return -1;
}

// Copies one table in the order of its keys, around its unreadable ranges.
class TableCopy
{
public:
    TableCopy(sqlite3* source, sqlite3* target, const QString& table, const QStringList& columns)
        : m_source(source), m_table(table), m_scan(source, selectText(table, columns)),
          m_probe(source, selectText(table, columns) + QStringLiteral(" LIMIT 1")),
          m_insert(target, insertText(table, columns)), m_width(static_cast<int>(columns.size()) + 1)
    {
    }

    bool run(SalvagedTable* result, QString* error)
    {
        if (!m_scan.prepared() || !m_probe.prepared()) {
            *error = QStringLiteral("Die Tabelle \"%1\" kann nicht gelesen werden.").arg(m_table) + DriverDetail +
                     m_scan.error();
            return false;
        }
        if (!m_insert.prepared()) {
            *error =
                QStringLiteral("Die Tabelle \"%1\" kann in der neuen Datenbank nicht gefüllt werden.").arg(m_table) +
                DriverDetail + m_insert.error();
            return false;
        }
        qint64 from = FirstKey;
        bool anyRead = false;
        bool unreadable = false;
        // Keys of the unreadable ranges; -1 once a range has no readable row on one side.
        qint64 skipped = 0;
        for (;;) {
            bool got = false;
            qint64 last = 0;
            int rc = m_scan.restart(from);
            for (; rc == SQLITE_ROW; rc = m_scan.step()) {
                got = true;
                last = m_scan.integer(0);
                if (!insertRow(error))
                    return false;
            }
            if (rc == SQLITE_DONE || (got && last == LastKey))
                break;
            if (!damaged(rc)) {
                *error = QStringLiteral("Die Tabelle \"%1\" kann nicht gelesen werden.").arg(m_table) + DriverDetail +
                         m_scan.error();
                return false;
            }
            unreadable = true;
            anyRead = anyRead || got;
            const qint64 start = got ? last + 1 : from;
            qint64 resume = 0;
            const Search found = firstReadableKey(start, &resume, error);
            if (found == Search::Failed)
                return false;
            if (found == Search::None) {
                skipped = -1;
                break;
            }
            const quint64 keys = quint64(resume) - quint64(start);
            if (!anyRead || skipped < 0 || keys > quint64(LastKey - skipped))
                skipped = -1;
            else
                skipped += qint64(keys);
            from = resume;
        }
        result->recovered = m_recovered;
        if (!unreadable && m_rejected == 0) {
            result->lost = 0;
            return true;
        }
        const qint64 counted = countInIndex(m_source, m_table);
        if (counted >= m_recovered)
            result->lost = counted - m_recovered;
        else
            result->lost = skipped < 0 ? -1 : skipped + m_rejected;
        return true;
    }

private:
    enum class Search
    {
        Found,
        None, // nothing after the start can be read
        Failed
    };

    static QString selectText(const QString& table, const QStringList& columns)
    {
        QString select = QStringLiteral("SELECT rowid");
        for (const QString& column : columns)
            select += QStringLiteral(", ") + quoted(column);
        // NOT INDEXED: the table's own pages, never a damaged index, decide what is read.
        return select + QStringLiteral(" FROM %1 NOT INDEXED WHERE rowid >= ? ORDER BY rowid").arg(quoted(table));
    }

    static QString insertText(const QString& table, const QStringList& columns)
    {
        QString names = QStringLiteral("rowid");
        QString values = QStringLiteral("?");
        for (const QString& column : columns) {
            names += QStringLiteral(", ") + quoted(column);
            values += QStringLiteral(", ?");
        }
        return QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(quoted(table), names, values);
    }

    bool insertRow(QString* error)
    {
        for (int i = 0; i < m_width; ++i)
            sqlite3_bind_value(m_insert.get(), i + 1, sqlite3_column_value(m_scan.get(), i));
        const int rc = m_insert.step();
        sqlite3_reset(m_insert.get());
        if (rc == SQLITE_DONE) {
            ++m_recovered;
            return true;
        }
        // A row that the current structure refuses is left out like an unreadable one.
        if ((rc & 0xff) == SQLITE_CONSTRAINT) {
            ++m_rejected;
            return true;
        }
        *error = QStringLiteral("Die Tabelle \"%1\" kann in der neuen Datenbank nicht gefüllt werden.").arg(m_table) +
                 DriverDetail + m_insert.error();
        return false;
    }

    // Reading from start fails. Finds the smallest key from which it works again: steps that
    // double until a read works, then halving between the last failed and the first working key.
    // A read is decided by the pages that hold the key it starts from, so the keys in between
    // fail up to the end of the damaged range and work beyond it.
    Search firstReadableKey(qint64 start, qint64* resume, QString* error)
    {
        qint64 failed = start;
        qint64 works = 0;
        const quint64 room = quint64(LastKey) - quint64(start);
        for (quint64 step = 1;; step = step > room / 2 ? room : step * 2) {
            const qint64 key = step >= room ? LastKey : qint64(quint64(start) + step);
            const int rc = m_probe.restart(key);
            if (rc == SQLITE_ROW || rc == SQLITE_DONE) {
                works = key;
                break;
            }
            if (!damaged(rc))
                return probeFailed(error);
            if (key == LastKey)
                return Search::None;
            failed = key;
        }
        while (quint64(works) - quint64(failed) > 1) {
            const qint64 middle = qint64(quint64(failed) + (quint64(works) - quint64(failed)) / 2);
            const int rc = m_probe.restart(middle);
            if (rc == SQLITE_ROW || rc == SQLITE_DONE)
                works = middle;
            else if (damaged(rc))
                failed = middle;
            else
                return probeFailed(error);
        }
        *resume = works;
        return Search::Found;
    }

    Search probeFailed(QString* error)
    {
        *error = QStringLiteral("Die Tabelle \"%1\" kann nicht gelesen werden.").arg(m_table) + DriverDetail +
                 m_probe.error();
        return Search::Failed;
    }

    sqlite3* m_source;
    QString m_table;
    Statement m_scan;
    Statement m_probe;
    Statement m_insert;
    int m_width;
    qint64 m_recovered = 0;
    qint64 m_rejected = 0;
};

struct SchemaObject
{
    QString type;
    QString name;
    QString sql;
};

} // namespace

SqliteSalvage::SqliteSalvage(sqlite3* source, const QStringList& structure) : m_source(source), m_structure(structure)
{
}

bool SqliteSalvage::write(const QString& target, QString* error)
{
    m_tables.clear();
    // Stricter checks of every page read, and no write, whatever a statement would do.
    exec(m_source, QStringLiteral("PRAGMA cell_size_check=ON"));
    exec(m_source, QStringLiteral("PRAGMA query_only=ON"));

    QList<SchemaObject> objects;
    {
        Statement schema(m_source, QStringLiteral("SELECT type, name, sql FROM sqlite_master ORDER BY rowid"));
        int rc;
        while ((rc = schema.step()) == SQLITE_ROW)
            objects.append({schema.text(0), schema.text(1), schema.text(2)});
        if (rc != SQLITE_DONE) {
            *error = QStringLiteral("Das Verzeichnis der Tabellen in der beschädigten Datenbank ist nicht lesbar.") +
                     DriverDetail + schema.error();
            return false;
        }
    }

    const QString cannotWrite = QStringLiteral("Die neue Datenbank \"%1\" kann nicht geschrieben werden.").arg(target);
    Database copy;
    QString detail;
    // The file is new and thrown away on any failure: the journal stays in memory, and the caller
    // syncs the file once it is complete.
    if (copy.open(target, SQLITE_OPEN_READWRITE) != SQLITE_OK ||
        !done(copy.handle(), QStringLiteral("PRAGMA journal_mode=MEMORY"), &detail) ||
        !done(copy.handle(), QStringLiteral("PRAGMA synchronous=OFF"), &detail) ||
        !done(copy.handle(), QStringLiteral("PRAGMA foreign_keys=OFF"), &detail) ||
        !done(copy.handle(), QStringLiteral("BEGIN"), &detail)) {
        *error = cannotWrite + DriverDetail + (detail.isEmpty() ? copy.openError() : detail);
        return false;
    }
    sqlite3* db = copy.handle();
    // Each statement may fail: an existing table or column. An index is built once over the rows
    // copied, which is much faster than keeping it up to date row by row.
    QStringList indexes;
    for (const QString& statement : std::as_const(m_structure)) {
        if (statement.startsWith(QLatin1String("CREATE INDEX"), Qt::CaseInsensitive))
            indexes << statement;
        else
            exec(db, statement);
    }

    QSet<QString> present = objectNames(db);
    for (const SchemaObject& object : std::as_const(objects)) {
        if (object.type != QLatin1String("table") || object.name.startsWith(QLatin1String("sqlite_")))
            continue;
        if (!present.contains(object.name.toLower()) && !done(db, object.sql, &detail)) {
            *error = QStringLiteral("Die Tabelle \"%1\" kann in der neuen Datenbank nicht angelegt werden.")
                         .arg(object.name) +
                     DriverDetail + detail;
            return false;
        }
        bool known = false;
        const QList<Column> columns = columnsOf(m_source, object.name, &known);
        bool targetKnown = false;
        const QList<Column> targetColumns = columnsOf(db, object.name, &targetKnown);
        if (!known || !targetKnown) {
            *error = QStringLiteral("Die Tabelle \"%1\" kann nicht gelesen werden.").arg(object.name);
            return false;
        }
        QSet<QString> targetNames;
        for (const Column& column : targetColumns)
            targetNames.insert(column.name.toLower());
        QStringList names;
        for (const Column& column : columns) {
            // A column the current structure no longer has keeps its values all the same.
            if (!targetNames.contains(column.name.toLower()) &&
                !done(db,
                      QStringLiteral("ALTER TABLE %1 ADD COLUMN %2 %3")
                          .arg(quoted(object.name), quoted(column.name), column.type),
                      &detail)) {
                *error = QStringLiteral("Die Tabelle \"%1\" kann in der neuen Datenbank nicht angelegt werden.")
                             .arg(object.name) +
                         DriverDetail + detail;
                return false;
            }
            names << column.name;
        }
        SalvagedTable table;
        table.name = object.name;
        if (!TableCopy(m_source, db, object.name, names).run(&table, error))
            return false;
        m_tables.append(table);
    }

    // The next key of a numbering stays beyond every key handed out, also those of rows lost.
    // A sequence that cannot be read leaves the highest key copied as the base.
    {
        Statement sequence(m_source, QStringLiteral("SELECT name, seq FROM sqlite_sequence"));
        Statement raise(db, QStringLiteral("UPDATE sqlite_sequence SET seq = max(seq, ?2) WHERE name = ?1"));
        Statement add(db, QStringLiteral("INSERT INTO sqlite_sequence (name, seq) SELECT ?1, ?2 WHERE NOT EXISTS "
                                         "(SELECT 1 FROM sqlite_sequence WHERE name = ?1)"));
        while (sequence.prepared() && raise.prepared() && add.prepared() && sequence.step() == SQLITE_ROW) {
            for (Statement* statement : {&raise, &add}) {
                sqlite3_reset(statement->get());
                sqlite3_bind_value(statement->get(), 1, sqlite3_column_value(sequence.get(), 0));
                sqlite3_bind_value(statement->get(), 2, sqlite3_column_value(sequence.get(), 1));
                statement->step();
            }
        }
    }

    for (const QString& statement : std::as_const(indexes))
        exec(db, statement);
    // The file's own indexes after the rows as well, views and triggers last, so that none of them
    // fires on the copy.
    present = objectNames(db);
    for (const char* type : {"index", "view", "trigger"}) {
        for (const SchemaObject& object : std::as_const(objects)) {
            if (object.type != QLatin1String(type) || object.sql.isEmpty() || present.contains(object.name.toLower()))
                continue;
            if (!done(db, object.sql, &detail)) {
                *error = QStringLiteral("\"%1\" kann in der neuen Datenbank nicht angelegt werden.").arg(object.name) +
                         DriverDetail + detail;
                return false;
            }
        }
    }
    if (!done(db, QStringLiteral("COMMIT"), &detail)) {
        *error = cannotWrite + DriverDetail + detail;
        return false;
    }
    return true;
}
