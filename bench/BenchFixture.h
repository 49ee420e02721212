// Set-up shared by the benchmarks that run against a book of their own.

#pragma once

#include "data/Globals.h"
#include "data/TDM2.h"
#include "data/TDatabaseChecker.h"
#include "platform/Clock.h"
#include "platform/Connection.h"

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>
#include <QtGlobal>

// The process as the program prepares it at start; offscreen unless a platform is asked for.
inline void prepareBenchProcess()
{
    pinLocalTimeZone();
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
}

// The count given as the first argument, else the default.
inline int benchCount(int argc, char** argv, int fallback)
{
    return argc > 1 ? QByteArray(argv[1]).toInt() : fallback;
}

// The server of the test environment (VOVOZIDIZADA_PGHOST, VOVOZIDIZADA_PGPORT, VOVOZIDIZADA_PGUSER,
// VOVOZIDIZADA_PGPASSWORD); timeoutMs 0: the program's own.
inline ConnectionSettings serverSettings(const QString& database, int timeoutMs)
{
    ConnectionSettings s;
    s.engine = Engine::Postgres;
    s.host = qEnvironmentVariable("VOVOZIDIZADA_PGHOST");
    bool ok = false;
    const int port = qEnvironmentVariable("VOVOZIDIZADA_PGPORT").toInt(&ok);
    s.port = ok ? port : 5432;
    s.user = qEnvironmentVariable("VOVOZIDIZADA_PGUSER", QStringLiteral("postgres"));
    s.password = qEnvironmentVariable("VOVOZIDIZADA_PGPASSWORD");
    s.database = database;
    if (timeoutMs > 0)
        s.timeoutMs = timeoutMs;
    return s;
}

// The database of the run on the server; the name is ours, so it may stand in the statement.
inline void serverDatabase(const QString& name, bool create)
{
    Connection admin(nullptr, QStringLiteral("benchadmin"));
    admin.setSettings(serverSettings(QStringLiteral("postgres"), 600000));
    admin.open();
    admin.execute(QStringLiteral("SET client_min_messages = warning"));
    admin.execute(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(name));
    if (create)
        admin.execute(QStringLiteral("CREATE DATABASE %1").arg(name));
}

// A new book in a folder of its own and the data module as the program's over it, the book's
// structure made and the connection closed again so the fixture can be written straight through
// SQLite.
struct BenchBook
{
    BenchBook()
    {
        DM2 = &dm;
        ConnectionSettings settings;
        settings.file = file;
        dm.ADOConnection1->setSettings(settings);
        dm.ADOConnection1->open();
        TDatabaseChecker(dm).datenbankcheck();
        dm.ADOConnection1->close();
    }

    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("Leergut.db"));
    TDM2 dm;
};
