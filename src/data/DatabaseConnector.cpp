#include "DatabaseConnector.h"

#include "Globals.h"
#include "LocalSettings.h"
#include "TDM2.h"
#include "TDatabaseChecker.h"
#include "platform/Errors.h"
#include "platform/Prompt.h"

#include <QDir>
#include <QFileInfo>
#include <QScopeGuard>
#include <utility>

namespace {

Field* field(DataSet& dataSet, const char* name)
{
    return dataSet.fieldByName(QString::fromUtf8(name));
}

// "host", "host:port", "[v6 address]:port", "/socket-folder" or "/socket-folder:port". A port
// that is given must be one; false when it is not, with the port text as given.
bool splitAddress(const QString& address, QString* host, int* port, QString* portText)
{
    *host = address.trimmed();
    *port = 5432;
    portText->clear();
    if (host->startsWith(QLatin1Char('['))) {
        const qsizetype end = host->indexOf(QLatin1Char(']'));
        if (end < 0)
            return true;
        const bool withPort = host->size() > end + 1 && host->at(end + 1) == QLatin1Char(':');
        *portText = host->mid(end + 2);
        *host = host->mid(1, end - 1);
        if (!withPort)
            return true;
    } else {
        const qsizetype colon = host->lastIndexOf(QLatin1Char(':'));
        // A bare IPv6 address has several colons and no port.
        if (colon < 0 || host->indexOf(QLatin1Char(':')) != colon)
            return true;
        *portText = host->mid(colon + 1);
        host->truncate(colon);
    }
    bool ok = false;
    const int p = portText->trimmed().toInt(&ok);
    if (!ok || p < 1 || p > 65535)
        return false;
    *port = p;
    return true;
}

} // namespace

DatabaseConnector::DatabaseConnector(TDM2& dm, TDatabaseChecker& checker, ConnectionView& view)
    : m_dm(dm), m_checker(checker), m_view(view)
{
}

ConnectionSettings DatabaseConnector::embeddedSettings(const QString& connString, const QString& exePath)
{
    QString source;
    const QStringList parts = connString.split(QLatin1Char(';'));
    for (const QString& part : parts) {
        const qsizetype eq = part.indexOf(QLatin1Char('='));
        if (eq > 0 && part.left(eq).trimmed().compare(QLatin1String("Data Source"), Qt::CaseInsensitive) == 0) {
            source = part.mid(eq + 1).trimmed();
            break;
        }
    }
    ConnectionSettings settings;
    settings.engine = Engine::Sqlite;
    if (source.isEmpty())
        return settings; // the connection refuses an empty file name with its own text
    const QDir program(exePath);
    settings.file = QDir::cleanPath(program.absoluteFilePath(source));
    // A configured file that is missing must not be replaced by an empty database unnoticed.
    settings.createFile =
        settings.file == QDir::cleanPath(program.absoluteFilePath(QString::fromLatin1(LocalSettings::DefaultDatabase)));
    return settings;
}

ConnectionSettings DatabaseConnector::serverSettings(const QString& address, const QString& database,
                                                     const QString& user, const QString& password)
{
    ConnectionSettings settings;
    settings.engine = Engine::Postgres;
    const QString problem = addressProblem(address);
    if (!problem.isEmpty())
        throw DbError(problem + QStringLiteral("--->Administration/Netzwerkeinstellungen bearbeiten"));
    QString portText;
    splitAddress(address, &settings.host, &settings.port, &portText);
    settings.database = database;
    settings.user = user;
    settings.password = password;
    return settings;
}

QString DatabaseConnector::addressProblem(const QString& address)
{
    QString host, portText;
    int port = 0;
    if (splitAddress(address, &host, &port, &portText))
        return {};
    return QStringLiteral("Der Port \"%1\" in der Serveradresse \"%2\" ist ungültig: erlaubt sind die Zahlen 1 bis "
                          "65535 (PostgreSQL nutzt meist den Port 5432).")
        .arg(portText, address.trimmed());
}

QString DatabaseConnector::serverConnString(const QString& provider, const QString& user, const QString& database,
                                            const QString& address)
{
    return QStringLiteral("Provider=%1.1;Persist Security Info=True;User ID=%2;Initial Catalog=%3;Data Source=%4")
        .arg(provider, user, database, address);
}

QString DatabaseConnector::folderPart(const QString& path)
{
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? QString() : path.left(slash + 1);
}

void DatabaseConnector::datenbankverbinden()
{
    m_view.showDatabaseWaitCursor();
    Connection& main = *m_dm.ADOConnection1;
    main.close();
    main.setShareMode(Connection::ShareMode::DenyNone);

    DataSet& row = *m_dm.tablelocalsysdat;
    row.open();
    IsSqlServer = field(row, "Internetverbindung")->asBoolean();
    SqlServerAdresse = field(row, "IPAdresse")->asString();
    SqlDatenbankname = field(row, "SQLDatenbankname")->asString();
    SqlBenutzername = field(row, "Benutzername")->asString();
    SqlProvider = field(row, "FTPBenutzer")->asString();
    if (SqlProvider.isEmpty())
        SqlProvider = QString::fromLatin1(DefaultProvider);
    SqlPasswort = field(row, "FTPPasswort")->asString();

    ConnectionSettings target;
    bool configured = false;
    if (field(row, "Datenbankart")->asInteger() == 0) {
        ConnString = field(row, "AccessString")->asString() + field(row, "AccessDBPasswort")->asString();
        target = embeddedSettings(ConnString, ExePath);
        configured = true;
    }
    if (IsSqlServer) {
        ConnString = serverConnString(SqlProvider, SqlBenutzername, SqlDatenbankname, SqlServerAdresse);
        target = serverSettings(SqlServerAdresse, SqlDatenbankname, SqlBenutzername, SqlPasswort);
        configured = true;
    }
    if (!configured)
        throw DbError(QStringLiteral("Die Datenbankeinstellungen dieses Arbeitsplatzes nennen weder eine lokale "
                                     "Datenbank noch einen Datenbankserver--->Administration/Netzwerkeinstellungen "
                                     "bearbeiten"));
    m_view.setProgress(25, false);

    // Only the database in the program folder may be made anew; whether it was used before is
    // kept in the workstation's settings row.
    const bool defaultDatabase = !IsSqlServer && target.createFile;
    const bool used = defaultDatabase && LocalSettings::databaseUsed(m_dm);
    if (used && isMissingOrEmpty(target.file))
        confirmNewDatabase(target.file);
    main.setSettings(target);
    main.open();
    m_view.setProgress(30, false);

    if (!stampIsCurrent()) {
        main.close();
        main.setShareMode(Connection::ShareMode::DenyNone);
        main.open();
        m_checker.datenbankcheck();
        if (!IsSqlServer)
            m_checker.datenbankpflege();
    } else if (!m_checker.indexesCurrent()) {
        // A book of the current structure made before its latest indexes gets them once, here.
        m_checker.updateIndexes();
    }
    m_view.setProgress(35, true);

    normaliseMovements();
    m_dm.recomputeBuchungssaldo();
    m_view.setProgress(40, true);

    ensureCompanyRecord();
    m_dm.tablekunden->open();
    m_dm.tablePalettenarten->open();
    m_dm.tablebewegungenNeu->open();
    m_view.setProgress(45, true);

    m_view.setEmbeddedAdminActionsVisible(!IsSqlServer);
    prepareFileStorage();
    if (defaultDatabase && !used)
        LocalSettings::markDatabaseUsed(m_dm);
    m_lost = false;
}

void DatabaseConnector::datenbanktrennen()
{
    m_dm.ADOConnection1->close();
}

bool DatabaseConnector::connectionLost() const
{
    return m_lost || m_dm.ADOConnection1->isLost();
}

void DatabaseConnector::reconnect()
{
    m_lost = true;
    keepPendingRows();
    Connection& main = *m_dm.ADOConnection1;
    // The failure is said below as the one it is, not as network settings to correct.
    auto connectComplete = std::exchange(main.onConnectComplete, nullptr);
    const auto restoreHandler = qScopeGuard([&] { main.onConnectComplete = std::move(connectComplete); });
    try {
        datenbankverbinden();
    } catch (const DbError& e) {
        m_lost = true;
        const ConnectionSettings& server = main.settings();
        const QString reason =
            e.fault() == DbFault::NoAnswer ? QStringLiteral(": der Server ist weiterhin nicht erreichbar") : QString();
        throw DbError(QStringLiteral("Die Verbindung zum Datenbankserver \"%1:%2\" (Datenbank \"%3\") war "
                                     "unterbrochen und konnte nicht wiederhergestellt werden%4. Bitte es später "
                                     "erneut versuchen.\n\n%5")
                          .arg(server.host)
                          .arg(server.port)
                          .arg(server.database, reason, e.text()),
                      e.number(), e.fault(), e.detail());
    }
    restorePendingRows();
}

void DatabaseConnector::keepPendingRows()
{
    for (DataSet* dataSet : {m_dm.tablebewegungenNeu, m_dm.tablekunden, m_dm.tablePalettenarten, m_dm.tablesysdat}) {
        if (!dataSet->isActive() || !dataSet->isEditing())
            continue;
        PendingRow row{dataSet, dataSet->state() == DataSet::State::Insert, {}};
        for (Field* f : dataSet->fields()) {
            if (f->kind() == FieldKind::Data)
                row.values.append({f, f->value()});
        }
        m_pendingRows.append(row);
        // Nothing of it can reach the broken connection; closing must not try.
        dataSet->cancel();
    }
}

QStringList DatabaseConnector::keptRows() const
{
    QStringList rows;
    for (const PendingRow& row : m_pendingRows) {
        QStringList values;
        for (const auto& [f, value] : row.values) {
            if (!value.isNull())
                values << f->fieldName() + QLatin1Char('=') + value.toString();
        }
        rows << row.dataSet->tableName() + QStringLiteral(": ") + values.join(QStringLiteral("; "));
    }
    return rows;
}

void DatabaseConnector::dropKeptRows()
{
    m_pendingRows.clear();
}

void DatabaseConnector::restorePendingRows()
{
    const QList<PendingRow> rows = std::exchange(m_pendingRows, {});
    for (const PendingRow& row : rows) {
        DataSet& dataSet = *row.dataSet;
        if (!dataSet.isActive())
            dataSet.open();
        bool found = false;
        if (!row.inserted) {
            QStringList keyFields;
            QVariantList keys;
            for (const QString& key : m_dm.ADOConnection1->primaryKey(dataSet.updateTable())) {
                for (const auto& [f, value] : row.values) {
                    if (f->fieldName().compare(key, Qt::CaseInsensitive) == 0) {
                        keyFields << f->fieldName();
                        keys << value;
                    }
                }
            }
            found = !keyFields.isEmpty() && dataSet.locate(keyFields.join(QLatin1Char(';')), keys);
        }
        // A changed row that is gone meanwhile comes back as a new one: what was entered stays.
        if (found)
            dataSet.edit();
        else
            dataSet.append();
        for (const auto& [f, value] : row.values) {
            if (!f->isReadOnly() && f->value() != value)
                f->setValue(value);
        }
    }
}

bool DatabaseConnector::stampIsCurrent()
{
    DataSet& query = *m_dm.queryDBVersion;
    bool current = false;
    try {
        query.close();
        query.open();
        query.first();
        current = field(query, "DVersion")->asDateTime() == QDateTime(Schemadatum, QTime(0, 0));
    } catch (const DbError& e) {
        query.close();
        // Only a real answer decides: a missing stamp table (or stamp column) means an old or new
        // database, which the script brings up to date. A locked, unreadable or silent database
        // is no answer, and the script would only wait on it statement by statement.
        if (e.fault() != DbFault::None && e.fault() != DbFault::MissingTable)
            throw;
    }
    query.close();
    return current;
}

bool DatabaseConnector::isMissingOrEmpty(const QString& file)
{
    const QFileInfo info(file);
    return !info.exists() || (info.isFile() && info.size() == 0);
}

void DatabaseConnector::confirmNewDatabase(const QString& file)
{
    // Only the first start of a workstation makes its database unasked; later a missing file is a
    // lost book, which an empty one must not quietly replace.
    const QString state = QFileInfo::exists(file) ? QStringLiteral("ist leer") : QStringLiteral("wurde nicht gefunden");
    const QString question =
        QStringLiteral("Die Datenbankdatei \"%1\" %2, obwohl auf diesem Arbeitsplatz schon mit ihr gearbeitet "
                       "wurde. Wurde sie verschoben, umbenannt oder gelöscht, bitte das Programm beenden und die Datei "
                       "zurückholen.\n\nSoll eine neue, leere Datenbank angelegt werden? Mit \"Nein\" wird das "
                       "Programm beendet.")
            .arg(file, state);
    if (Prompt::current().confirm(question))
        return;
    m_dm.requestEnd();
    throw AbortError();
}

void DatabaseConnector::normaliseMovements()
{
    DataSet& query = *m_dm.ADOQuery1;
    const SqlDialect dialect = m_dm.ADOConnection1->dialect();
    auto run = [&query](const QString& sql) {
        query.close();
        query.setSql({sql});
        query.execSql();
    };
    const QString datum = QStringLiteral("Datum");
    // Each statement writes only the rows whose value it changes, so that a start on a book in
    // order writes nothing. Where the date cannot be read the expressions give NULL, and the row
    // is left as it stands.
    if (!IsSqlServer)
        run(QStringLiteral("UPDATE LeergutBewegungen SET Datum = %1 WHERE Datum <> %1").arg(dialect.dateOnly(datum)));
    run(QStringLiteral("UPDATE LeergutBewegungen SET Jahr = %1 WHERE Jahr IS NULL AND %1 IS NOT NULL")
            .arg(dialect.yearOf(datum)));
    run(QStringLiteral("UPDATE LeergutBewegungen SET Monat = %1 WHERE Monat IS NULL AND %1 IS NOT NULL")
            .arg(dialect.monthOf(datum)));
    const QString week = QStringLiteral("UPDATE LeergutBewegungen SET KW = %1 WHERE KW IS NULL AND %1 IS NOT NULL")
                             .arg(dialect.isoWeekOf(datum));
    if (IsSqlServer) {
        try {
            run(week);
        } catch (const DbError&) {
            // a server without the week function leaves KW empty
        }
    } else {
        run(week);
    }
}

void DatabaseConnector::ensureCompanyRecord()
{
    DataSet& sysdat = *m_dm.tablesysdat;
    sysdat.open();
    if (!sysdat.isEmpty())
        return;
    sysdat.append();
    field(sysdat, "NameK")->setValue(QStringLiteral("xxx"));
    field(sysdat, "BuchungsJahr")->setValue(2015);
    sysdat.post();
}

void DatabaseConnector::prepareFileStorage()
{
    DataSet& row = *m_dm.tablelocalsysdat;
    Field* storage = field(row, "DateiAblagePfad");
    if (storage->asString().isEmpty()) {
        const QString folder = folderPart(field(row, "Datenbankpfad")->asString());
        if (!folder.isEmpty()) {
            row.edit();
            storage->setValue(folder);
            row.post();
        }
    }
    ArchiveDir = folderPart(storage->asString()) + QStringLiteral("archive/");
    // Relative like the embedded database's path: to the program folder.
    const QString archive = QDir(ExePath).absoluteFilePath(ArchiveDir);
    if (!QFileInfo(archive).isDir())
        QDir().mkdir(archive); // one level; a missing parent is no error here
}
