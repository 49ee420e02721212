/*
 * Wraps the SQLite C interface. Database owns one connection handle, quoted() escapes names,
 * damaged() classifies result codes, and query() prepares, binds, steps and finalizes a single
 * statement.
 */
#include "SqliteFile.h"

#include <QFile>

#include <sqlite3.h>

namespace SqliteFile {

int Database::open(const QString& path, int flags)
{
    // Reopening first closes any earlier handle.
    close();
    const int rc = sqlite3_open_v2(QFile::encodeName(path).constData(), &m_db, flags, nullptr);
    if (rc != SQLITE_OK)
        m_openError = m_db ? QString::fromUtf8(sqlite3_errmsg(m_db)) : QString::fromUtf8(sqlite3_errstr(rc));
    return rc;
}

void Database::close()
{
    if (m_db)
        sqlite3_close_v2(m_db);
    m_db = nullptr;
}

QString quoted(const QString& name)
{
    QString n = name;
    // Embedded quotes are doubled, so a"b becomes "a""b".
    n.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + n + QLatin1Char('"');
}

bool damaged(int rc)
{
    // Masks to the primary code, so extended codes such as an index corruption still count as
    // damaged.
    return (rc & 0xff) == SQLITE_CORRUPT || (rc & 0xff) == SQLITE_NOTADB;
}

int query(sqlite3* db, const QString& sql, QStringList* rows, QString* error, const QString& bound)
{
    sqlite3_stmt* statement = nullptr;
    int rc = sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &statement, nullptr);
    if (rc == SQLITE_OK && !bound.isNull())
        rc = sqlite3_bind_text(statement, 1, bound.toUtf8().constData(), -1, SQLITE_TRANSIENT);
    if (rc == SQLITE_OK) {
        while ((rc = sqlite3_step(statement)) == SQLITE_ROW) {
            if (rows) {
                const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
                *rows << QString::fromUtf8(text ? text : "");
            }
        }
    }
    // Any result other than SQLITE_DONE, including a failed prepare or bind, fills the error.
    // Finalizing a null statement does nothing.
    if (rc != SQLITE_DONE && error)
        *error = QString::fromUtf8(sqlite3_errmsg(db));
    sqlite3_finalize(statement);
    return rc;
}

} // namespace SqliteFile
