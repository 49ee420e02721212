/*
 * Turns a QSqlError from the SQLite or PostgreSQL driver into a DbError carrying a German message
 * for the user. driverFault first sorts the error into a DbFault, from SQLite's numeric result
 * code or from PostgreSQL's state and text. driverError then finds the table concerned, taking it
 * from the caller, the driver's text or the statement. It picks a message builder by fault and
 * engine. The driver's own text is appended to every built message and stands alone when no
 * builder has one.
 */
#include "DriverError.h"

#include "Connection.h"
#include "FileLocks.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlError>

namespace {

// SQLite's result codes; the driver reports the extended code, whose low byte is the primary one.
constexpr int SqliteError = 1;
constexpr int SqliteBusy = 5;
constexpr int SqliteReadOnly = 8;
constexpr int SqliteCorrupt = 11;
constexpr int SqliteFull = 13;
constexpr int SqliteCannotOpen = 14;
constexpr int SqliteConstraint = 19;
constexpr int SqliteNotADatabase = 26;
// Extended codes put the primary code in the low byte and a subcode in the next; they are compared
// whole, after the switch on the low byte has chosen the primary.
constexpr int SqliteReadOnlyDirectory = 8 | (6 << 8);
constexpr int SqliteForeignKey = 19 | (3 << 8);
constexpr int SqliteNotNull = 19 | (5 << 8);
constexpr int SqlitePrimaryKey = 19 | (6 << 8);
constexpr int SqliteUnique = 19 | (8 << 8);

DbFault sqliteFault(const QSqlError& error)
{
    bool ok = false;
    // A code that is not a number, including an empty one, gives Other without any look at the
    // text.
    const int code = error.nativeErrorCode().toInt(&ok);
    if (!ok)
        return DbFault::Other;
    const QString text = error.databaseText();
    // Only the low byte selects the case, so each extended code falls under its primary: the
    // unique code 19 | (8 << 8) = 2067 has low byte 19 and lands in the constraint case.
    switch (code & 0xff) {
    case SqliteBusy:
        return DbFault::Busy;
    case SqliteNotADatabase:
        return DbFault::NotADatabase;
    case SqliteCorrupt:
        return DbFault::Damaged;
    case SqliteReadOnly:
        return DbFault::ReadOnly;
    case SqliteCannotOpen:
        return DbFault::CannotOpen;
    case SqliteFull:
        return DbFault::DiskFull;
    case SqliteConstraint:
        // Constraint kinds are tried in this order, each by its exact extended code or by the
        // driver's wording; a constraint matching none of them is Other.
        if (code == SqliteForeignKey || text.contains(QLatin1String("FOREIGN KEY")))
            return DbFault::ForeignKey;
        if (code == SqliteNotNull || text.contains(QLatin1String("NOT NULL constraint")))
            return DbFault::MissingValue;
        if (code == SqliteUnique || code == SqlitePrimaryKey || text.contains(QLatin1String("UNIQUE constraint")))
            return DbFault::DuplicateKey;
        return DbFault::Other;
    case SqliteError:
        // The generic error code covers many failures, so only these two text prefixes get a fault
        // of their own.
        if (text.startsWith(QLatin1String("no such table")))
            return DbFault::MissingTable;
        if (text.startsWith(QLatin1String("duplicate column name")))
            return DbFault::DuplicateColumn;
        return DbFault::Other;
    default:
        return DbFault::Other;
    }
}

DbFault postgresFault(const QSqlError& error)
{
    const QString state = error.nativeErrorCode();
    // The text is read even when a state is present because the checks after the state tests
    // depend on it.
    const QString text = driverText(error);
    if (state == QLatin1String("55P03"))
        return DbFault::Busy;
    if (state == QLatin1String("23503"))
        return DbFault::ForeignKey;
    if (state == QLatin1String("23502"))
        return DbFault::MissingValue;
    if (state == QLatin1String("23505"))
        return DbFault::DuplicateKey;
    if (state == QLatin1String("53100"))
        return DbFault::DiskFull;
    if (state == QLatin1String("3D000"))
        return DbFault::UnknownDatabase;
    if (state == QLatin1String("42P01"))
        return DbFault::MissingTable;
    if (state == QLatin1String("42701"))
        return DbFault::DuplicateColumn;
    if (state == QLatin1String("25006"))
        return DbFault::ReadOnly;
    // Any state beginning with 08 and the three listed 57P0 states count as the server not
    // answering.
    if (state.startsWith(QLatin1String("08")) || state == QLatin1String("57P01") || state == QLatin1String("57P02") ||
        state == QLatin1String("57P03"))
        return DbFault::NoAnswer;
    // Any other non-empty state is Other, so the text checks below run only when the driver gave
    // no state.
    if (!state.isEmpty())
        return DbFault::Other;
    // A refused connection attempt carries no state, only the server's text.
    static const QRegularExpression unknownDatabase(QStringLiteral(R"re(database "[^"]*" does not exist)re"));
    // Only a connection error is tested for this wording; the same phrase inside a query error
    // stays Other.
    if (error.type() == QSqlError::ConnectionError && unknownDatabase.match(text).hasMatch())
        return DbFault::UnknownDatabase;
    // Another program answers at the port: its first bytes are no answer that a database server gives.
    static const char* const foreign[] = {"invalid response to SSL negotiation",
                                          "expected authentication request from server", "received invalid response"};
    for (const char* phrase : foreign)
        if (text.contains(QLatin1String(phrase)))
            return DbFault::NotAServer;
    // Without a state the server gave no answer of its own: a failed connection attempt (a refusal
    // by the server itself carries "FATAL") or a connection that broke.
    if (error.type() == QSqlError::ConnectionError && !text.contains(QLatin1String("FATAL")))
        return DbFault::NoAnswer;
    static const char* const lost[] = {
        "server closed the connection",  "no connection to the server", "could not receive data from server",
        "could not send data to server", "connection timed out",        "timeout expired"};
    // These phrases are searched in errors of any type and without case, unlike the phrases above.
    for (const char* phrase : lost)
        if (text.contains(QLatin1String(phrase), Qt::CaseInsensitive))
            return DbFault::NoAnswer;
    return DbFault::Other;
}

// The table a statement of the program writes to or reads from first.
QString tableOfStatement(const QString& sql)
{
    // Leading space and an opening quote are skipped, and the capture runs to the first space,
    // quote, bracket, comma or semicolon. For SELECT, the lazy match with DotMatchesEverything
    // stops at the first FROM, even across lines. For example, 'DELETE FROM "orders" WHERE id = 1'
    // gives orders.
    static const QRegularExpression pattern(
        QStringLiteral(
            R"re(^\s*(?:INSERT\s+INTO|UPDATE|DELETE\s+FROM|SELECT\s.*?\sFROM|ALTER\s+TABLE)\s+"?([^\s"(,;]+))re"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    // No match gives an empty capture, which driverError takes as not found.
    return pattern.match(sql).captured(1);
}

// The text of the first alternative of a pattern that matched.
QString firstCaptured(const QRegularExpressionMatch& match)
{
    // Group 0, the whole match, is skipped. Since only one alternative can match, the first
    // non-empty group holds that alternative's capture.
    for (int i = 1; i <= match.lastCapturedIndex(); ++i)
        if (!match.captured(i).isEmpty())
            return match.captured(i);
    return {};
}

// The table the driver's text names: SQLite "no such table: X" or "constraint failed: X.c",
// PostgreSQL 'relation "x"' or 'on table "x"'.
QString tableOfText(const QString& text)
{
    static const QRegularExpression pattern(QStringLiteral(
        R"re(no such table: (\S+)|relation "([^"]+)"|on table "([^"]+)"|constraint failed: ([^\s.,]+)\.)re"));
    // For example, 'UNIQUE constraint failed: orders.number' gives orders through the last
    // alternative.
    return firstCaptured(pattern.match(text));
}

// The column of a failed NOT NULL or UNIQUE constraint: SQLite "constraint failed: T.c",
// PostgreSQL 'in column "c"' or the detail "Key (c)=(v)".
QString columnOfText(const QString& text)
{
    static const QRegularExpression pattern(
        QStringLiteral(R"re(constraint failed: [^\s.,]+\.([^\s,]+)|in column "([^"]+)"|Key \(([^)]+)\)=)re"));
    // The same text gives number through the first alternative, and 'Key (number)=(7)' gives
    // number through the last.
    return firstCaptured(pattern.match(text));
}

// What became of the change, and what to do, where the disk ran full.
QString diskFullText(const ConnectionSettings& where)
{
    // The message points to where the space is lacking: the server and database for PostgreSQL,
    // the database file's drive otherwise.
    if (where.engine == Engine::Postgres)
        return QStringLiteral("Auf dem Datenbankserver \"%1:%2\" ist kein Platz mehr (Datenbank \"%3\"): die Änderung "
                              "wurde nicht gespeichert. Bitte den Verwalter des Servers verständigen und es danach "
                              "erneut versuchen.")
            .arg(where.host)
            .arg(where.port)
            .arg(where.database);
    return QStringLiteral("Auf dem Datenträger der Datenbankdatei \"%1\" ist kein Platz mehr: die Änderung wurde nicht "
                          "gespeichert. Bitte auf dem Datenträger Platz schaffen und es erneut versuchen.")
        .arg(where.file);
}

QString constraintText(DbFault fault, const QString& table, const QString& column)
{
    // Only MissingValue has its own wording; driverError passes nothing else here but
    // DuplicateKey, which gets the duplicate-value message.
    if (fault == DbFault::MissingValue)
        return QStringLiteral("Der Datensatz der Tabelle \"%1\" kann nicht gespeichert werden: das Feld \"%2\" ist "
                              "leer. Bitte einen Wert eingeben.")
            .arg(table, column);
    return QStringLiteral("Der Datensatz der Tabelle \"%1\" kann nicht gespeichert werden: den Wert im Feld \"%2\" hat "
                          "schon ein anderer Datensatz. Bitte einen anderen Wert eingeben.")
        .arg(table, column);
}

QString lockHolder(const QString& file)
{
    qint64 pid = 0;
    QString name;
    // pid and name are used only when the call reports another program; an empty result makes the
    // Busy message fall back to the general wording.
    if (!FileLocks::heldByOtherProgram(file, &pid, &name))
        return {};
    return QStringLiteral("das Programm \"%1\" (Prozess %2)").arg(name).arg(pid);
}

QString embeddedText(DbFault fault, const QSqlError& error, const QString& file, const QString& table)
{
    switch (fault) {
    case DbFault::Busy: {
        const QString holder = lockHolder(file);
        if (!holder.isEmpty())
            return QStringLiteral("Die Datenbankdatei \"%1\" ist gerade gesperrt: %2 arbeitet mit ihr. Bitte dieses "
                                  "Programm beenden und es erneut versuchen.")
                .arg(file, holder);
        return QStringLiteral("Die Datenbankdatei \"%1\" ist gerade gesperrt: ein anderes Programm oder ein anderer "
                              "Arbeitsplatz arbeitet mit ihr. Bitte es später erneut versuchen.")
            .arg(file);
    }
    case DbFault::NotADatabase:
        return QStringLiteral("Die Datei \"%1\" ist keine Datenbank oder sie ist verschlüsselt.").arg(file);
    case DbFault::Damaged:
        return QStringLiteral("Die Datenbankdatei \"%1\" ist beschädigt. Bitte die Datenbankpflege /-Reparatur "
                              "ausführen oder eine Datensicherung zurückspielen.")
            .arg(file);
    case DbFault::ReadOnly:
        // The extended code separates a read-only folder from a read-only file; any other
        // read-only code gives the file message.
        if (error.nativeErrorCode().toInt() == SqliteReadOnlyDirectory)
            return QStringLiteral("Die Datenbankdatei \"%1\" kann nicht geändert werden: ihr Ordner \"%2\" ist "
                                  "schreibgeschützt.")
                .arg(file, QFileInfo(file).absolutePath());
        return QStringLiteral("Die Datenbankdatei \"%1\" kann nicht geändert werden: sie ist schreibgeschützt.")
            .arg(file);
    case DbFault::CannotOpen:
        return QStringLiteral("Die Datenbankdatei \"%1\" kann nicht geöffnet werden.").arg(file);
    case DbFault::MissingTable:
        // A file of size zero gets a message saying the file is empty before the missing table is
        // named.
        if (QFileInfo(file).size() == 0)
            return QStringLiteral("Die Datenbankdatei \"%1\" ist leer: die Tabelle \"%2\" fehlt.").arg(file, table);
        return QStringLiteral("In der Datenbankdatei \"%1\" fehlt die Tabelle \"%2\".").arg(file, table);
    // Faults without wording here return an empty string, which makes driverError use the driver's
    // text alone.
    default:
        return {};
    }
}

QString serverText(DbFault fault, const ConnectionSettings& where, const QString& table)
{
    // Host and port are joined with a colon, so db1 and 5432 give db1:5432.
    const QString server = QStringLiteral("%1:%2").arg(where.host).arg(where.port);
    switch (fault) {
    case DbFault::Busy:
        return QStringLiteral("Die Datenbank \"%1\" auf dem Server \"%2\" ist gerade gesperrt: ein anderer Benutzer "
                              "arbeitet mit denselben Daten. Bitte es später erneut versuchen.")
            .arg(where.database, server);
    case DbFault::ReadOnly:
        return QStringLiteral("Die Datenbank \"%1\" auf dem Server \"%2\" nimmt nur Lesezugriffe an.")
            .arg(where.database, server);
    case DbFault::MissingTable:
        return QStringLiteral("In der Datenbank \"%1\" auf dem Server \"%2\" fehlt die Tabelle \"%3\".")
            .arg(where.database, server, table);
    case DbFault::NoAnswer:
        return QStringLiteral("Der Datenbankserver \"%1\" antwortet nicht (Datenbank \"%2\"): er ist nicht "
                              "erreichbar, angehalten oder die Netzwerkverbindung ist unterbrochen.")
            .arg(server, where.database);
    case DbFault::UnknownDatabase:
        return QStringLiteral("Die Datenbank \"%1\" gibt es auf dem Server \"%2\" nicht. Bitte den Datenbanknamen "
                              "prüfen--->Administration/Netzwerkeinstellungen bearbeiten")
            .arg(where.database, server);
    case DbFault::NotAServer:
        return QStringLiteral("Unter \"%1\" antwortet kein PostgreSQL-Datenbankserver, sondern ein anderes Programm. "
                              "Bitte Server und Port prüfen (PostgreSQL nutzt meist den Port 5432)--->"
                              "Administration/Netzwerkeinstellungen bearbeiten")
            .arg(server);
    default:
        return {};
    }
}

QString foreignKeyText(const QString& sql, const QString& driver, const QString& table)
{
    // A statement that deletes, or driver text about an update or delete on a table, means other
    // records still point at this one; otherwise the record points at one that is gone.
    const bool removing = sql.trimmed().startsWith(QLatin1String("DELETE"), Qt::CaseInsensitive) ||
                          driver.contains(QLatin1String("update or delete on table"));
    if (removing)
        return QStringLiteral("Der Datensatz der Tabelle \"%1\" kann nicht gelöscht oder geändert werden: andere "
                              "Datensätze verweisen noch auf ihn.")
            .arg(table);
    return QStringLiteral("Der Datensatz der Tabelle \"%1\" kann nicht gespeichert werden: er verweist auf einen "
                          "Datensatz, den es nicht (mehr) gibt.")
        .arg(table);
}

} // namespace

QString driverText(const QSqlError& error)
{
    // The database's own text is preferred; the general error text is used when the driver gave
    // none.
    QString text = error.databaseText().trimmed();
    if (text.isEmpty())
        text = error.text().trimmed();
    return text;
}

DbFault driverFault(const QSqlError& error, Engine engine)
{
    // Any engine other than Postgres is treated as SQLite.
    return engine == Engine::Postgres ? postgresFault(error) : sqliteFault(error);
}

DbError driverError(const QSqlError& error, const ConnectionSettings& where, const QString& sql,
                    const QString& knownTable)
{
    const QString driver = driverText(error);
    const DbFault fault = driverFault(error, where.engine);
    // For a foreign key the statement's table comes first, since its message speaks of the record
    // being written or deleted. Otherwise the table named in the driver's text comes first. Each
    // source is the fallback for the other, and an empty result leaves the table blank in the
    // message.
    QString table = knownTable;
    if (table.isEmpty())
        table = fault == DbFault::ForeignKey ? tableOfStatement(sql) : tableOfText(driver);
    if (table.isEmpty())
        table = fault == DbFault::ForeignKey ? tableOfText(driver) : tableOfStatement(sql);
    // Constraint and disk-full faults get messages built the same way for both engines; every
    // other fault depends on the engine.
    QString text;
    if (fault == DbFault::ForeignKey)
        text = foreignKeyText(sql, driver, table);
    else if (fault == DbFault::MissingValue || fault == DbFault::DuplicateKey)
        text = constraintText(fault, table, columnOfText(driver));
    else if (fault == DbFault::DiskFull)
        text = diskFullText(where);
    else if (where.engine == Engine::Postgres)
        text = serverText(fault, where, table);
    else
        text = embeddedText(fault, error, where.file, table);
    // Without a built message the driver's text is the whole message; otherwise it follows after a
    // blank line and a label, so the user still sees the database's wording.
    if (text.isEmpty())
        return DbError(driver, 0, fault, driver);
    return DbError(text + QStringLiteral("\n\nMeldung der Datenbank: ") + driver, 0, fault, driver);
}
