/*
 * Checks and applies the settings that a network-settings form edits, working on the settings row
 * (localsysdat) and the shared globals. copyRowToGlobals moves the row's server values into the
 * globals that testServer then reads, filling in the default provider there if it is still empty.
 * databaseFileProblem decides whether a chosen embedded file may be used, and createEmptyBook
 * makes a zero-byte file that the check then accepts. Every problem comes back as German text for
 * the user; an empty string means none.
 */
#include "NetworkSettings.h"

#include "DatabaseConnector.h"
#include "Globals.h"
#include "LocalSettings.h"
#include "platform/Connection.h"
#include "platform/DataSet.h"
#include "platform/Errors.h"

#include <QFile>
#include <QFileInfo>

#include <sqlite3.h>

namespace {

QString text(DataSet& row, const char* field)
{
    return row.fieldByName(QString::fromUtf8(field))->asString();
}

// The tables that every database of this program has had from its first version on.
constexpr const char* ProgramTables[] = {"Kunden", "Palettenarten", "LeergutBewegungen"};

} // namespace

namespace NetworkSettings {

// The password is read from FTPPasswort and the provider from FTPBenutzer; with
// withDefaultProvider an empty provider becomes DefaultProvider.
void copyRowToGlobals(DataSet& row, bool withDefaultProvider)
{
    IsSqlServer = row.fieldByName(QStringLiteral("Internetverbindung"))->asBoolean();
    SqlServerAdresse = text(row, "IPAdresse");
    SqlDatenbankname = text(row, "SQLDatenbankname");
    SqlBenutzername = text(row, "Benutzername");
    SqlPasswort = text(row, "FTPPasswort");
    SqlProvider = text(row, "FTPBenutzer");
    if (withDefaultProvider && SqlProvider.isEmpty())
        SqlProvider = QString::fromLatin1(DatabaseConnector::DefaultProvider);
}

// Overwrites AccessString with accessString of the row's current Datenbankpfad.
void rebuildAccessString(DataSet& row)
{
    row.fieldByName(QStringLiteral("AccessString"))->setValue(LocalSettings::accessString(text(row, "Datenbankpfad")));
}

// "C:/db" becomes "C:/db/"; "C:/db/" stays as it is.
QString storedFolder(const QString& folder)
{
    return folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
}

// A missing file passes when its folder exists, since it can be made there. An empty file passes
// too. Any other file must open read-only and list every name in ProgramTables among its tables,
// compared case-insensitively.
QString databaseFileProblem(const QString& path)
{
    const QFileInfo info(path);
    if (!info.exists()) {
        if (!QFileInfo(info.absolutePath()).isDir())
            return QStringLiteral("Die Datei \"%1\" kann nicht angelegt werden: der Ordner \"%2\" wurde nicht "
                                  "gefunden.")
                .arg(path, info.absolutePath());
        return {};
    }
    const QString notOurs = QStringLiteral("Die Datei \"%1\" ist keine Datenbank dieses Programms; die Einstellung "
                                           "bleibt, wie sie war.")
                                .arg(path);
    if (!info.isFile())
        return notOurs;
    // An empty file holds no one's data: the connection makes the new book in it.
    if (info.size() == 0)
        return {};
    sqlite3* db = nullptr;
    // Read-only: a chosen file is never changed or made here.
    int rc = sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    QStringList tables;
    QString detail;
    if (rc == SQLITE_OK) {
        sqlite3_busy_timeout(db, 2000);
        sqlite3_stmt* statement = nullptr;
        rc = sqlite3_prepare_v2(db, "SELECT name FROM sqlite_master WHERE type = 'table'", -1, &statement, nullptr);
        // Prepare's SQLITE_OK starts the stepping and each SQLITE_ROW continues it. SQLITE_DONE or
        // any error ends the loop with rc holding that code.
        while (rc == SQLITE_OK || rc == SQLITE_ROW) {
            rc = sqlite3_step(statement);
            if (rc == SQLITE_ROW)
                tables << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)));
        }
        sqlite3_finalize(statement);
    }
    // On failure rc takes the handle's error code, so a busy or locked file is told apart from one
    // that is not a database.
    if (rc != SQLITE_DONE) {
        if (db)
            detail = QString::fromUtf8(sqlite3_errmsg(db));
        rc = db ? sqlite3_errcode(db) : rc;
    }
    sqlite3_close_v2(db);
    if (rc == SQLITE_BUSY || rc == SQLITE_LOCKED)
        return QStringLiteral("Die Datei \"%1\" kann nicht geprüft werden: sie ist gerade gesperrt.").arg(path);
    if (rc != SQLITE_DONE)
        return notOurs + QStringLiteral("\n\nMeldung der Datenbank: ") + detail;
    for (const char* table : ProgramTables) {
        if (!tables.contains(QString::fromLatin1(table), Qt::CaseInsensitive))
            return notOurs;
    }
    return {};
}

QString createEmptyBook(const QString& path)
{
    QFile file(path);
    // NewOnly fails on an existing file, so no file is ever emptied here.
    if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return {};
    return QStringLiteral("Die Datei \"%1\" kann nicht angelegt werden: %2").arg(path, file.errorString());
}

TestOutcome testServer(Connection& connection, QString* error)
{
    // The connection is closed first, and again after a successful open. The provider default and
    // ConnString written here stay in the globals whichever outcome is returned.
    connection.close();
    if (!IsSqlServer)
        return TestOutcome::NotTried;
    if (SqlProvider.isEmpty())
        SqlProvider = QString::fromLatin1(DatabaseConnector::DefaultProvider);
    ConnString = DatabaseConnector::serverConnString(SqlProvider, SqlBenutzername, SqlDatenbankname, SqlServerAdresse);
    try {
        ConnectionSettings settings =
            DatabaseConnector::serverSettings(SqlServerAdresse, SqlDatenbankname, SqlBenutzername, SqlPasswort);
        settings.timeoutMs = TestTimeoutMs;
        connection.setSettings(settings);
        connection.open();
    } catch (const DbError& e) {
        if (error)
            *error = e.text();
        return TestOutcome::Failed;
    }
    connection.close();
    return TestOutcome::Connected;
}

} // namespace NetworkSettings
