#pragma once

#include <QString>
#include <QStringList>

struct sqlite3;

// The embedded book's file through SQLite's own interface, for the work beside the program's
// connection: copies, checks and the salvage of a damaged file.
namespace SqliteFile {

// What stands between a message of ours and the database's own words.
inline const QString DriverDetail = QStringLiteral("\n\nMeldung der Datenbank: ");

// An open handle, closed when it goes.
class Database
{
public:
    Database() = default;
    ~Database() { close(); }
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    // SQLite's result code; its message in openError() where it failed.
    int open(const QString& path, int flags);
    void close();
    sqlite3* handle() const { return m_db; }
    QString openError() const { return m_openError; }

private:
    sqlite3* m_db = nullptr;
    QString m_openError;
};

// A name in double quotes, as a statement may hold any name.
QString quoted(const QString& name);

// What a damaged page answers; anything else is a failure of its own.
bool damaged(int rc);

// Runs one statement, with one text bound where bound is not null; the first column of each row
// as text into rows. Returns SQLite's result code (SQLITE_DONE on success), with the database's
// message in error.
int query(sqlite3* db, const QString& sql, QStringList* rows, QString* error, const QString& bound = QString());
inline int exec(sqlite3* db, const QString& sql, QString* error = nullptr)
{
    return query(db, sql, nullptr, error);
}

} // namespace SqliteFile
