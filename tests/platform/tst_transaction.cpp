/*
 * Checks Transaction on both engines. Statements on the connection and the posts and deletes of a
 * DataSet on it are committed or rolled back together, and a nested Transaction acts as a save
 * point. A failed commit leaves nothing written and the connection usable, and closing or losing
 * the connection ends the transaction. Each test builds SmallBook on a fresh TEST_DATABASE,
 * starting with three customers and four movements as the expected counts show. The helpers
 * compare what a data set shows with what a newly opened one reads, each row as
 * "ID|Menge|Bemerkung".
 */
#include "SmallBook.h"
#include "TestDatabase.h"
#include "TestSupport.h"

#include "platform/Connection.h"
#include "platform/DataSet.h"
#include "platform/Errors.h"
#include "platform/Transaction.h"

#include <QElapsedTimer>
#include <QSqlQuery>
#include <QtTest>
#include <stdexcept>

namespace {

// Names a column Bewegungen lacks, so executing it raises an error in the tests that use it.
const QString FailingStatement = QStringLiteral("INSERT INTO Bewegungen (Nichtda) VALUES (1)");

// The rows as the data set shows them, in its order.
QStringList shown(DataSet& ds)
{
    QStringList rows;
    const Field* id = ds.fieldByName(QStringLiteral("ID"));
    const Field* menge = ds.fieldByName(QStringLiteral("Menge"));
    const Field* bemerkung = ds.fieldByName(QStringLiteral("Bemerkung"));
    for (int pos = 0; pos < ds.recordCount(); ++pos)
        rows << QStringLiteral("%1|%2|%3")
                    .arg(ds.valueAt(pos, id).toInt())
                    .arg(ds.valueAt(pos, menge).toDouble())
                    .arg(ds.valueAt(pos, bemerkung).toString());
    return rows;
}

// The rows as the database holds them, read anew.
QStringList stored(SmallBook& book)
{
    // A new data set reads the table anew, so rows the first data set only holds in memory cannot
    // show up here.
    auto fresh = book.movements();
    fresh->open();
    return shown(*fresh);
}

void appendMovement(DataSet& ds, const QString& remark)
{
    // Appends and posts at once, with customer 1, quantity 1 and the given remark.
    ds.append();
    ds.fieldByName(QStringLiteral("Kundennummer"))->setValue(1.0);
    ds.fieldByName(QStringLiteral("Menge"))->setValue(1.0);
    ds.fieldByName(QStringLiteral("Bemerkung"))->setValue(remark);
    ds.post();
}

int customers(SmallBook& book)
{
    return book.scalar(QStringLiteral("select count(*) from Kunden")).toInt();
}

void addCustomer(Connection& conn, double number)
{
    // The name follows the number, so customer 4 is called "Neu 4".
    conn.execute(QStringLiteral("INSERT INTO Kunden (Kundennummer, Kundenname) VALUES (?, ?)"),
                 {number, QStringLiteral("Neu %1").arg(number)});
}

} // namespace

class TestTransaction : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { TestSupport::useGermanLocale(); }

    // Statements and the posts and deletes of data sets on the connection are kept or lost as one,
    // in the database and in the data set's rows.
    void scopeEnds_data()
    {
        QTest::addColumn<Engine>("engine");
        QTest::addColumn<QString>("ending");
        for (Engine engine : TestDatabase::engines()) {
            const QByteArray e = TestDatabase::engineName(engine);
            // Only "commit" keeps the changes; the other three endings leave the scope without
            // commit, two of them by an exception.
            for (const char* ending : {"commit", "scope left", "exception", "failing statement"})
                QTest::newRow((e + ' ' + ending).constData()) << engine << QString::fromLatin1(ending);
        }
    }
    void scopeEnds()
    {
        QFETCH(Engine, engine);
        QFETCH(QString, ending);
        TEST_DATABASE(db, engine);
        SmallBook fx(db);
        auto ds = fx.movements();
        ds->open();
        const QStringList before = shown(*ds);

        try {
            Transaction transaction(fx.conn);
            addCustomer(fx.conn, 4);
            appendMovement(*ds, QStringLiteral("neu"));
            // Mixes every kind of change besides the new customer and the appended movement: the
            // first row's Menge is set to 11 and the second row, ID 2, is removed.
            ds->first();
            ds->edit();
            ds->fieldByName(QStringLiteral("Menge"))->setValue(11.0);
            ds->post();
            ds->setRecNo(2);
            ds->remove();
            // The catch below takes both the runtime_error and the failing statement's error, so
            // every ending reaches the checks.
            if (ending == QLatin1String("commit"))
                transaction.commit();
            else if (ending == QLatin1String("exception"))
                throw std::runtime_error("abgebrochen");
            else if (ending == QLatin1String("failing statement"))
                fx.conn.execute(FailingStatement);
        } catch (const std::exception&) {
        }

        QCOMPARE(fx.conn.transactionDepth(), 0);
        // Worked case for commit: rows 1 to 4 become 1 with Menge 11, 3, 4 and the new 5 with
        // Menge 1, ID 2 gone, and customers go from 3 to 4. Every other ending must give back the
        // rows read before.
        const bool kept = ending == QLatin1String("commit");
        QCOMPARE(customers(fx), kept ? 4 : 3);
        QCOMPARE(stored(fx), kept ? (QStringList{QStringLiteral("1|11|b1"), QStringLiteral("3|-3|b3"),
                                                 QStringLiteral("4|4|b4"), QStringLiteral("5|1|neu")})
                                  : before);
        // The data set's own rows must match the database, so a rollback also undoes the append,
        // edit and remove in memory and leaves the set in Browse.
        QCOMPARE(shown(*ds), stored(fx));
        QCOMPARE(ds->state(), DataSet::State::Browse);
    }

    void nestedTransactionIsASavePoint_data()
    {
        QTest::addColumn<Engine>("engine");
        QTest::addColumn<QString>("innerEnding");
        QTest::addColumn<bool>("outerCommits");
        QTest::addColumn<QStringList>("added");
        for (Engine engine : TestDatabase::engines()) {
            const QByteArray e = TestDatabase::engineName(engine);
            const QString outer = QStringLiteral("outer");
            const QString inner = QStringLiteral("inner");
            // added lists the remarks expected after the four original movements; when the outer
            // scope is left without commit nothing stays, even a committed inner part.
            QTest::newRow((e + " both commit").constData())
                << engine << QStringLiteral("commit") << true << QStringList{outer, inner};
            QTest::newRow((e + " inner left").constData())
                << engine << QStringLiteral("scope left") << true << QStringList{outer};
            // The server engine would refuse the outer commit without the save point.
            QTest::newRow((e + " inner failed").constData())
                << engine << QStringLiteral("failing statement") << true << QStringList{outer};
            QTest::newRow((e + " outer left").constData())
                << engine << QStringLiteral("commit") << false << QStringList{};
        }
    }
    void nestedTransactionIsASavePoint()
    {
        QFETCH(Engine, engine);
        QFETCH(QString, innerEnding);
        QFETCH(bool, outerCommits);
        QFETCH(QStringList, added);
        TEST_DATABASE(db, engine);
        SmallBook fx(db);
        auto ds = fx.movements();
        ds->open();

        {
            // The outer transaction appends "outer"; the inner one, opened while the outer is
            // active, raises the depth to 2 and appends "inner".
            Transaction outer(fx.conn);
            appendMovement(*ds, QStringLiteral("outer"));
            try {
                Transaction inner(fx.conn);
                QCOMPARE(fx.conn.transactionDepth(), 2);
                appendMovement(*ds, QStringLiteral("inner"));
                // Only DbError is caught, inside the outer scope, so after a failed inner
                // statement the outer transaction can still commit.
                if (innerEnding == QLatin1String("failing statement"))
                    fx.conn.execute(FailingStatement);
                if (innerEnding == QLatin1String("commit"))
                    inner.commit();
            } catch (const DbError&) {
            }
            QCOMPARE(fx.conn.transactionDepth(), 1);
            // The data set holds four rows plus "outer", plus "inner" only when the inner save
            // point was committed: 6 or 5.
            QCOMPARE(ds->recordCount(), innerEnding == QLatin1String("commit") ? 6 : 5);
            if (outerCommits)
                outer.commit();
        }

        QStringList remarks;
        // mid(4) skips the original movements, and section 2 of "ID|Menge|Bemerkung" is the
        // remark.
        for (const QString& row : stored(fx).mid(4))
            remarks << row.section(QLatin1Char('|'), 2);
        QCOMPARE(remarks, added);
        QCOMPARE(shown(*ds), stored(fx));
    }

    // A commit that fails writes nothing, says why, and leaves the connection ready for the next
    // transaction.
    void failedCommitLeavesNothing_data()
    {
        QTest::addColumn<Engine>("engine");
        QTest::addColumn<bool>("deferredCheck"); // else a statement fails inside and is caught
        for (Engine engine : TestDatabase::engines())
            QTest::newRow((QByteArray(TestDatabase::engineName(engine)) + " deferred check fails").constData())
                << engine << true;
        // The embedded engine keeps the statements before a failed one; the server spoils it all.
        QTest::newRow("postgres statement failed inside") << Engine::Postgres << false;
    }
    void failedCommitLeavesNothing()
    {
        QFETCH(Engine, engine);
        QFETCH(bool, deferredCheck);
        TEST_DATABASE(db, engine);
        SmallBook fx(db);
        // The reference to Kunden is checked only at commit, so inserting customer 99, who does
        // not exist, succeeds at first and makes the commit fail. The column type comes from the
        // dialect, so the same statement serves both engines.
        fx.conn.execute(QStringLiteral("CREATE TABLE Belege (Nr INTEGER PRIMARY KEY, Kunde %1 REFERENCES "
                                       "Kunden (Kundennummer) DEFERRABLE INITIALLY DEFERRED)")
                            .arg(fx.conn.dialect().columnType(ColumnType::Float)));
        auto ds = fx.movements();
        ds->open();
        const QStringList before = shown(*ds);

        Transaction transaction(fx.conn);
        addCustomer(fx.conn, 4);
        appendMovement(*ds, QStringLiteral("neu"));
        // On the server a failed statement spoils the open transaction and the commit afterwards
        // fails; the embedded engine keeps the earlier statements, so that row is server only.
        if (deferredCheck)
            fx.conn.execute(QStringLiteral("INSERT INTO Belege (Nr, Kunde) VALUES (1, 99)"));
        else
            QVERIFY_THROWS_EXCEPTION(DbError, fx.conn.execute(FailingStatement));
        try {
            transaction.commit();
            QFAIL("the commit was reported as done");
        } catch (const DbError& e) {
            // The message starts with the German sentence and a line break; the driver's text
            // follows and must be longer than five characters.
            QVERIFY2(e.text().startsWith(QStringLiteral("Die Änderungen konnten nicht gespeichert werden; es wurde "
                                                        "nichts davon geschrieben:\n")),
                     qPrintable(e.text()));
            QVERIFY2(e.text().section(QLatin1Char('\n'), 1).size() > 5, qPrintable(e.text())); // the driver's text
        }
        // After the failed commit the transaction is ended and the depth is back to 0. Customer 4,
        // the new movement and the Belege row are gone from both the database and the data set.
        QVERIFY(!transaction.isActive());
        QCOMPARE(fx.conn.transactionDepth(), 0);
        QCOMPARE(customers(fx), 3);
        QCOMPARE(fx.scalar(QStringLiteral("select count(*) from Belege")).toInt(), 0);
        QCOMPARE(stored(fx), before);
        QCOMPARE(shown(*ds), before);

        // A new transaction on the same connection must still work: customer 5 brings the count to
        // 4.
        Transaction next(fx.conn);
        addCustomer(fx.conn, 5);
        next.commit();
        QCOMPARE(customers(fx), 4);
    }

    // Taking the write lock at the start, a second workstation waits for it there, as long as its
    // busy timeout, and then gets the driver's text.
    void beginWaitsForTheWriteLock()
    {
        TEST_DATABASE(db, Engine::Sqlite);
        SmallBook fx(db);
        ConnectionSettings settings = db.settings();
        // A 100 ms busy timeout for the second connection; the elapsed check below accepts 90 ms,
        // a little under it.
        settings.busyTimeout = 100;
        Connection other;
        other.setSettings(settings);
        other.open();

        // holding takes the write lock when it begins, and addCustomer gives it an uncommitted
        // change the other connection must not see.
        Transaction holding(fx.conn);
        addCustomer(fx.conn, 4);
        QElapsedTimer waited;
        waited.start();
        try {
            // Merely beginning on the other connection must fail after the timeout with a text
            // containing "locked", leaving its depth at 0.
            Transaction second(other);
            QFAIL("a second writer began");
        } catch (const DbError& e) {
            QVERIFY2(e.text().contains(QStringLiteral("locked")), qPrintable(e.text()));
        }
        QVERIFY(waited.elapsed() >= 90);
        QCOMPARE(other.transactionDepth(), 0);
        // Reading goes on meanwhile, without what is not committed.
        QSqlQuery read(other.database());
        QVERIFY(read.exec(QStringLiteral("select count(*) from Kunden")) && read.next());
        // The other connection still reads 3 customers, not the uncommitted fourth.
        QCOMPARE(read.value(0).toInt(), 3);
        // Assigning an empty query finishes the read on the other connection before it begins its
        // own transaction.
        read = QSqlQuery();

        // Once the lock is released the second connection can begin, and its customer 5 makes the
        // count 5 as seen from the first.
        holding.commit();
        Transaction second(other);
        addCustomer(other, 5);
        second.commit();
        QCOMPARE(customers(fx), 5);
    }

    void closingTheConnectionEndsTheTransaction_data() { TestDatabase::addEngineRows(); }
    void closingTheConnectionEndsTheTransaction()
    {
        QFETCH(Engine, engine);
        TEST_DATABASE(db, engine);
        SmallBook fx(db);
        Transaction transaction(fx.conn);
        addCustomer(fx.conn, 4);
        // Closing with the transaction open ends it without commit. The transaction turns
        // inactive, commit throws, a new Transaction on the closed connection throws, and after
        // reopening customer 4 is not there.
        fx.conn.close();
        QVERIFY(!transaction.isActive());
        QVERIFY_THROWS_EXCEPTION(DbError, transaction.commit());
        QVERIFY_THROWS_EXCEPTION(DbError, Transaction{fx.conn});
        fx.conn.open();
        QCOMPARE(customers(fx), 3);
    }

    // The server went away: the rollback of an explicit call reports it, the one of a scope that
    // ends does not throw.
    void lostServerConnection_data()
    {
        QTest::addColumn<QString>("ending");
        for (const char* ending : {"scope left", "rollback", "commit"})
            QTest::newRow(ending) << QString::fromLatin1(ending);
    }
    void lostServerConnection()
    {
        QFETCH(QString, ending);
        TEST_DATABASE(db, Engine::Postgres);
        SmallBook fx(db);
        // The server process behind fx.conn, which the admin connection terminates while the
        // transaction is open.
        const QVariant pid = fx.scalar(QStringLiteral("select pg_backend_pid()"));
        Connection admin;
        admin.setSettings(TestDatabase::serverSettings());
        admin.open();

        // On scope exit the rollback cannot reach the server. It logs a warning starting
        // "Transaction rollback: " instead of throwing, and ignoreMessage expects exactly that
        // warning.
        if (ending == QLatin1String("scope left"))
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^Transaction rollback: ")));
        bool thrown = false;
        try {
            Transaction transaction(fx.conn);
            addCustomer(fx.conn, 4);
            admin.execute(QStringLiteral("select pg_terminate_backend(?)"), {pid});
            if (ending == QLatin1String("rollback"))
                transaction.rollback();
            else if (ending == QLatin1String("commit"))
                transaction.commit();
        } catch (const DbError&) {
            thrown = true;
        }
        // Explicit rollback and commit throw DbError and scope exit does not; in every case the
        // depth ends at 0.
        QCOMPARE(thrown, ending != QLatin1String("scope left"));
        QCOMPARE(fx.conn.transactionDepth(), 0);
        // Closing and reopening connects to a new server process, where customer 4 was never kept.
        fx.conn.close();
        fx.conn.open();
        QCOMPARE(customers(fx), 3);
    }
};

QTEST_GUILESS_MAIN(TestTransaction)
#include "tst_transaction.moc"
