/*
 * Makes a database for one test and removes it again. Sqlite gets a file in a temporary folder
 * owned by the object. Postgres gets a database named from the pid and a process-wide counter,
 * created and dropped through runOnServer, which opens a short-lived QPSQL connection to the
 * maintenance database. Failures are stored in m_error, and m_valid decides whether the destructor
 * drops anything.
 */
#include "TestDatabase.h"

#include <QAtomicInt>
#include <QCoreApplication>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

namespace {

// Both counters only grow: the first names databases, the second names Qt connections, whose names
// must differ within the process.
QAtomicInt s_databaseCounter;
QAtomicInt s_connectionCounter;

QString env(const char* name)
{
    return qEnvironmentVariable(name);
}

} // namespace

TestDatabase::TestDatabase(Engine engine) : m_engine(engine)
{
    m_settings.engine = engine;
    if (engine == Engine::Sqlite) {
        // The folder, and with it the file, is removed when the object goes.
        m_dir = std::make_unique<QTemporaryDir>();
        if (!m_dir->isValid()) {
            m_error = QStringLiteral("no temporary folder: %1").arg(m_dir->errorString());
            return;
        }
        m_settings.file = m_dir->filePath(QStringLiteral("test.db"));
        m_settings.createFile = true;
        m_valid = true;
        return;
    }

    if (!postgresAvailable()) {
        m_error = QStringLiteral("VOVOZIDIZADA_PGHOST is not set");
        return;
    }
    // serverSettings names the maintenance database; the next statement replaces that name.
    m_settings = serverSettings();
    // The pid keeps parallel test processes apart, the counter the databases of one process.
    m_settings.database =
        QStringLiteral("t_%1_%2").arg(QCoreApplication::applicationPid()).arg(s_databaseCounter.fetchAndAddRelaxed(1));
    // A crashed earlier run of a process with the same pid may have left its database behind.
    m_valid = runOnServer({QStringLiteral("SET client_min_messages = warning"),
                           QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(m_settings.database),
                           QStringLiteral("CREATE DATABASE %1").arg(m_settings.database)});
}

TestDatabase::~TestDatabase()
{
    // Only a server database that was created is dropped.
    if (m_engine == Engine::Postgres && m_valid) {
        // FORCE: a test that still holds a connection must not leave the database behind.
        if (!runOnServer({QStringLiteral("DROP DATABASE %1 WITH (FORCE)").arg(m_settings.database)}))
            qWarning("TestDatabase: %s", qPrintable(m_error));
    }
}

bool TestDatabase::postgresAvailable()
{
    return !env("VOVOZIDIZADA_PGHOST").isEmpty();
}

bool TestDatabase::inCi()
{
    return env("CI") == QLatin1String("true");
}

void TestDatabase::addEngineRows()
{
    QTest::addColumn<Engine>("engine");
    for (Engine engine : engines())
        QTest::newRow(engineName(engine)) << engine;
}

ConnectionSettings TestDatabase::serverSettings(const QString& database)
{
    ConnectionSettings settings;
    settings.engine = Engine::Postgres;
    settings.host = env("VOVOZIDIZADA_PGHOST");
    bool ok = false;
    const int port = env("VOVOZIDIZADA_PGPORT").toInt(&ok);
    // 5432 applies when the port is unset or not a number.
    settings.port = ok ? port : 5432;
    settings.user = env("VOVOZIDIZADA_PGUSER");
    if (settings.user.isEmpty())
        settings.user = QStringLiteral("postgres");
    settings.password = env("VOVOZIDIZADA_PGPASSWORD");
    settings.database = database;
    return settings;
}

// The database name is ours (t_<pid>_<n>), never user text, and CREATE/DROP DATABASE take no
// parameters, so it goes into the statement as it is.
bool TestDatabase::runOnServer(const QStringList& statements)
{
    // A name of its own per call keeps calls from sharing a Qt connection.
    const QString connectionName = QStringLiteral("testdatabase_%1").arg(s_connectionCounter.fetchAndAddRelaxed(1));
    bool ok = false;
    {
        const ConnectionSettings server = serverSettings();
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), connectionName);
        db.setHostName(server.host);
        db.setPort(server.port);
        db.setUserName(server.user);
        db.setPassword(server.password);
        db.setDatabaseName(server.database);
        if (!db.open()) {
            m_error =
                QStringLiteral("cannot reach the PostgreSQL server at %1: %2").arg(server.host, db.lastError().text());
        } else {
            QSqlQuery query(db);
            ok = true;
            for (const QString& sql : statements) {
                // The failing statement and the driver's text go into m_error.
                if (!query.exec(sql)) {
                    m_error = QStringLiteral("%1: %2").arg(sql, query.lastError().text());
                    ok = false;
                    break;
                }
            }
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(connectionName);
    return ok;
}
