#pragma once

#include "platform/Connection.h"

#include <QList>
#include <QMetaType>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QtTest/QTest>
#include <memory>

Q_DECLARE_METATYPE(Engine)

// A fresh, empty database for one test on one engine, removed again when the object goes.
// Embedded: a file in a temporary folder. Server: a database of its own on the cluster named by
// VOVOZIDIZADA_PGHOST (socket folder or host), VOVOZIDIZADA_PGPORT and VOVOZIDIZADA_PGUSER.
class TestDatabase
{
public:
    explicit TestDatabase(Engine engine);
    ~TestDatabase();
    TestDatabase(const TestDatabase&) = delete;
    TestDatabase& operator=(const TestDatabase&) = delete;

    Engine engine() const { return m_engine; }
    ConnectionSettings settings() const { return m_settings; }
    // False when the database could not be made; errorString() says why.
    bool isValid() const { return m_valid; }
    QString errorString() const { return m_error; }

    static bool postgresAvailable();
    static bool available(Engine engine) { return engine == Engine::Sqlite || postgresAvailable(); }
    // PostgreSQL tests are never skipped there.
    static bool inCi();

    static QList<Engine> engines() { return {Engine::Sqlite, Engine::Postgres}; }
    static const char* engineName(Engine engine) { return engine == Engine::Sqlite ? "sqlite" : "postgres"; }
    // In a _data() function: the column "engine" and one row per engine. Tables with more
    // columns build their rows from engines() and engineName() instead.
    static void addEngineRows();

    // The cluster's maintenance database, for tests that look at the server from outside.
    static ConnectionSettings serverSettings(const QString& database = QStringLiteral("postgres"));

private:
    bool runOnServer(const QStringList& statements);

    Engine m_engine;
    ConnectionSettings m_settings;
    std::unique_ptr<QTemporaryDir> m_dir;
    bool m_valid = false;
    QString m_error;
};

// Skips the current row when its engine is not reachable; fails it instead in CI.
#define SKIP_IF_NO_ENGINE(engine)                                                                                      \
    do {                                                                                                               \
        if (!TestDatabase::available(engine)) {                                                                        \
            if (TestDatabase::inCi())                                                                                  \
                QFAIL("VOVOZIDIZADA_PGHOST is not set: PostgreSQL tests must run in CI");                              \
            QSKIP("PostgreSQL not reachable: set VOVOZIDIZADA_PGHOST (test.sh does)");                                 \
        }                                                                                                              \
    } while (false)

// SKIP_IF_NO_ENGINE, then a TestDatabase named var that must have been made.
#define TEST_DATABASE(var, engine)                                                                                     \
    SKIP_IF_NO_ENGINE(engine);                                                                                         \
    TestDatabase var(engine);                                                                                          \
    QVERIFY2(var.isValid(), qPrintable(var.errorString()))
