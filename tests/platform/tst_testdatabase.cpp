/*
 * Checks TestDatabase on each engine. A fresh database starts without tables and is gone, file or
 * server database, once its TestDatabase object is destroyed. Two databases in one test get
 * different names. The checks open their own named Qt connections through open() and call
 * QSqlDatabase::removeDatabase only after every handle to that name is gone. serverHasDatabase
 * asks the server's pg_database catalogue through serverSettings.
 */
#include "TestDatabase.h"
#include "TestSupport.h"

#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QtTest>

// Opened with the Qt driver directly, so these tests do not depend on our Connection class.
class tst_TestDatabase : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void freshAndGoneAfterwards_data();
    void freshAndGoneAfterwards();
    void twoDatabasesAreApart_data();
    void twoDatabasesAreApart();

private:
    // Registers a connection under name and tries to open it; the result of open() is not passed
    // on, so callers check isOpen themselves.
    static QSqlDatabase open(const ConnectionSettings& settings, const QString& name);
    static bool serverHasDatabase(const QString& database);
};

QSqlDatabase tst_TestDatabase::open(const ConnectionSettings& settings, const QString& name)
{
    QSqlDatabase db;
    if (settings.engine == Engine::Sqlite) {
        db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(settings.file);
    } else {
        db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
        db.setHostName(settings.host);
        db.setPort(settings.port);
        db.setUserName(settings.user);
        db.setPassword(settings.password);
        db.setDatabaseName(settings.database);
    }
    db.open();
    return db;
}

bool tst_TestDatabase::serverHasDatabase(const QString& database)
{
    bool found = false;
    {
        QSqlDatabase db = open(TestDatabase::serverSettings(), QStringLiteral("server"));
        QSqlQuery query(db);
        query.prepare(QStringLiteral("SELECT 1 FROM pg_database WHERE datname = ?"));
        query.addBindValue(database);
        // A failed catalogue query aborts the whole run rather than reading as "not found".
        if (!query.exec())
            qFatal("%s", qPrintable(query.lastError().text()));
        found = query.next();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("server"));
    return found;
}

void tst_TestDatabase::initTestCase()
{
    TestSupport::useGermanLocale();
}

void tst_TestDatabase::freshAndGoneAfterwards_data()
{
    // Supplies the rows and the engine column fetched by the test below.
    TestDatabase::addEngineRows();
}

// The connection stays open while the database goes: a test that forgets to close must not
// leave its database behind.
void tst_TestDatabase::freshAndGoneAfterwards()
{
    QFETCH(Engine, engine);
    SKIP_IF_NO_ENGINE(engine);

    ConnectionSettings settings;
    {
        // testDb is destroyed at the closing brace while the named connection "test" is still
        // registered and open, because removeDatabase comes only after it.
        TestDatabase testDb(engine);
        QVERIFY2(testDb.isValid(), qPrintable(testDb.errorString()));
        QCOMPARE(testDb.engine(), engine);
        settings = testDb.settings();
        QCOMPARE(settings.engine, engine);

        QSqlDatabase db = open(settings, QStringLiteral("test"));
        QVERIFY2(db.isOpen(), qPrintable(db.lastError().text()));
        QVERIFY(db.tables().isEmpty());

        QSqlQuery query(db);
        QVERIFY2(query.exec(QStringLiteral("CREATE TABLE kunden (nr INTEGER PRIMARY KEY, name VARCHAR(40))")),
                 qPrintable(query.lastError().text()));
        query.prepare(QStringLiteral("INSERT INTO kunden (nr, name) VALUES (?, ?)"));
        query.addBindValue(1);
        query.addBindValue(QStringLiteral("Müller"));
        QVERIFY2(query.exec(), qPrintable(query.lastError().text()));
        QVERIFY(query.exec(QStringLiteral("SELECT name FROM kunden")));
        QVERIFY(query.next());
        QCOMPARE(query.value(0).toString(), QStringLiteral("Müller"));
    }
    QSqlDatabase::removeDatabase(QStringLiteral("test"));

    // For the embedded engine both the file and its folder must be gone; for the server the
    // database name must no longer be listed.
    if (engine == Engine::Sqlite) {
        QVERIFY(!QFileInfo::exists(settings.file));
        QVERIFY(!QFileInfo::exists(QFileInfo(settings.file).path()));
    } else {
        QVERIFY(!serverHasDatabase(settings.database));
    }
}

void tst_TestDatabase::twoDatabasesAreApart_data()
{
    TestDatabase::addEngineRows();
}

void tst_TestDatabase::twoDatabasesAreApart()
{
    QFETCH(Engine, engine);
    TEST_DATABASE(first, engine);
    TEST_DATABASE(second, engine);

    // Separation is judged by the file for the embedded engine and by the database name for the
    // server.
    if (engine == Engine::Sqlite)
        QVERIFY(first.settings().file != second.settings().file);
    else
        QVERIFY(first.settings().database != second.settings().database);
}

QTEST_GUILESS_MAIN(tst_TestDatabase)
#include "tst_testdatabase.moc"
