#include "LocalSettings.h"

#include "TDM2.h"
#include "platform/Errors.h"
#include "platform/SqlDialect.h"
#include "platform/Transaction.h"

#include <QFile>
#include <QFileInfo>
#include <QStringList>

namespace {

struct Column
{
    const char* name;
    ColumnType type;
    int size;
};

// The settings row as the data module declares it; Netzwerk comes with the start-up upgrade.
constexpr Column Columns[] = {
    {"ID", ColumnType::AutoNumber, 0},          {"Datenbankart", ColumnType::Integer, 0},
    {"Datenbankpfad", ColumnType::Text, 150},   {"AccessString", ColumnType::Text, 255},
    {"IPAdresse", ColumnType::Text, 50},        {"SQL-String", ColumnType::Text, 150},
    {"Benutzername", ColumnType::Text, 50},     {"IPAdresseURL", ColumnType::Text, 150},
    {"Internetverbindung", ColumnType::Bit, 0}, {"FTPServer", ColumnType::Text, 100},
    {"FTPBenutzer", ColumnType::Text, 50},      {"FTPPasswort", ColumnType::Text, 50},
    {"SQLDatenbankname", ColumnType::Text, 50}, {"AccessDBPasswort", ColumnType::Text, 25},
    {"DatumbisWV", ColumnType::DateTime, 0},    {"SYNCTermine", ColumnType::DateTime, 0},
    {"KalenderActive", ColumnType::Bit, 0},     {"KalenderTage", ColumnType::Integer, 0},
    {"Personal01", ColumnType::Text, 50},       {"Personal02", ColumnType::Text, 50},
    {"Personal03", ColumnType::Text, 50},       {"Personal04", ColumnType::Bit, 0},
    {"MailperTavro", ColumnType::Bit, 0},       {"PersonalnummerMailversand", ColumnType::Integer, 0},
    {"KalFlash", ColumnType::Bit, 0},           {"KalAlarm", ColumnType::Bit, 0},
    {"DateiAblagePfad", ColumnType::Text, 150}, {"DatenbankGenutzt", ColumnType::Bit, 0},
};

QString createTableSql()
{
    const SqlDialect dialect(Engine::Sqlite);
    QStringList columns;
    for (const Column& c : Columns) {
        const QString name = QString::fromUtf8(c.name);
        columns << dialect.quoteIdent(name) + QLatin1Char(' ') + dialect.columnType(c.type, c.size);
    }
    return QStringLiteral("CREATE TABLE localsysdat (%1)").arg(columns.join(QStringLiteral(", ")));
}

bool writeNewFile(const QString& path, QString* error)
{
    Connection connection;
    ConnectionSettings settings;
    settings.engine = Engine::Sqlite;
    settings.file = path;
    connection.setSettings(settings);
    try {
        connection.open();
        connection.execute(createTableSql());
        const QString database = QString::fromLatin1(LocalSettings::DefaultDatabase);
        connection.execute({{QStringLiteral("INSERT INTO localsysdat (Datenbankart, Datenbankpfad, AccessString, "
                                            "AccessDBPasswort, Internetverbindung) VALUES (?, ?, ?, ?, ?)")},
                            {0, database, LocalSettings::accessString(database), QString(), 0}});
        return true;
    } catch (const DbError& e) {
        if (error)
            *error = e.text();
        return false;
    }
}

// Adds a column to the settings table; false when it is there already. Any other failure (a file
// that is empty, no database, or cannot be written) goes to the caller: the row would lack the
// column later on.
bool addColumn(DataSet& query, const char* column, const QString& type)
{
    query.close();
    query.setSql({QStringLiteral("ALTER TABLE localsysdat ADD %1 %2").arg(QString::fromUtf8(column), type)});
    try {
        query.execSql();
        return true;
    } catch (const DbError& e) {
        if (e.fault() == DbFault::DuplicateColumn)
            return false;
        throw;
    }
}

} // namespace

namespace LocalSettings {

QString accessString(const QString& databaseFile)
{
    return QStringLiteral("Provider=SQLite;Data Source=%1;Persist Security Info=False;Password=").arg(databaseFile);
}

bool createFile(const QString& path, QString* error)
{
    if (QFileInfo::exists(path)) {
        if (error)
            *error = QStringLiteral("%1 exists").arg(path);
        return false;
    }
    // Made beside it and moved in whole, so that a half-written file never stands under the name;
    // the move fails rather than replace a file that appeared meanwhile.
    const QString temporary = path + QStringLiteral(".new");
    QFile::remove(temporary);
    bool ok = writeNewFile(temporary, error);
    ok = ok && QFile::setPermissions(temporary, QFile::ReadOwner | QFile::WriteOwner);
    if (ok && !QFile::rename(temporary, path)) {
        ok = false;
        if (error)
            *error = QStringLiteral("cannot move %1 to %2").arg(temporary, path);
    }
    QFile::remove(temporary);
    return ok;
}

void open(TDM2& dm, const QString& exePath)
{
    Connection& connection = *dm.localconnect;
    connection.close();
    ConnectionSettings settings;
    settings.engine = Engine::Sqlite;
    settings.file = exePath + QString::fromLatin1(FileName);
    settings.createFile = false;
    connection.setSettings(settings);
    connection.setShareMode(Connection::ShareMode::Exclusive);
    try {
        connection.open();
    } catch (const DbError& e) {
        if (e.number() == ErrorNumber::Fail && dm.endRequested())
            throw AbortError();
        throw;
    }
    // The file holds the server password: the owner's alone.
    QFile::setPermissions(settings.file, QFile::ReadOwner | QFile::WriteOwner);
}

void upgradeColumns(TDM2& dm)
{
    DataSet& query = *dm.querylocalsysdat;
    const SqlDialect dialect(Engine::Sqlite);

    DataSet& table = *dm.tablelocalsysdat;
    const bool tableWasOpen = table.isActive();
    try {
        // The column and its first value go in together: a column left without the flag would be
        // taken as upgraded at the next start.
        Transaction transaction(*dm.localconnect);
        if (addColumn(query, "Netzwerk", dialect.columnType(ColumnType::Bit))) {
            try {
                table.open();
                table.edit();
                table.fieldByName(QStringLiteral("Netzwerk"))->setValue(true);
                table.post();
            } catch (const DbError&) {
                // A file older still lacks DateiAblagePfad, and the table cannot open before the
                // next upgrade has added it; the flag is set by statement then.
                if (table.isEditing())
                    table.cancel();
                query.setSql({QStringLiteral("UPDATE localsysdat SET Netzwerk = 1")});
                query.execSql();
            }
        }
        transaction.commit();
    } catch (const DbError&) {
        // Rolled back: rows read inside it may show the column that is gone again.
        if (!tableWasOpen && table.isActive())
            table.close();
        throw;
    }
    addColumn(query, "DateiAblagePfad", dialect.columnType(ColumnType::Text, 150));
    addColumn(query, UsedColumn, dialect.columnType(ColumnType::Bit));
}

bool databaseUsed(TDM2& dm)
{
    DataSet& query = *dm.querylocalsysdat;
    query.close();
    query.setSql({QStringLiteral("SELECT %1 FROM localsysdat").arg(QString::fromUtf8(UsedColumn))});
    query.open();
    const bool used = !query.isEmpty() && query.fieldByName(QString::fromUtf8(UsedColumn))->asBoolean();
    query.close();
    return used;
}

void markDatabaseUsed(TDM2& dm)
{
    dm.localconnect->execute(QStringLiteral("UPDATE localsysdat SET %1 = ?").arg(QString::fromUtf8(UsedColumn)),
                             {true});
}

} // namespace LocalSettings
