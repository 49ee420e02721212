/*
 * Runs the connection's statement calls against each test database engine on the SmallBook
 * fixture. Bound values must round-trip, and execute must return the affected row counts. Errors
 * must come back as DbError with the same text, fault and detail whether they are raised by
 * execute, select, scalar, a DataSet opening or a Transaction starting.
 */
#include "SmallBook.h"
#include "TestDatabase.h"
#include "TestSupport.h"

#include "platform/Connection.h"
#include "platform/DataSet.h"
#include "platform/Errors.h"
#include "platform/Transaction.h"

#include <QtTest>
#include <optional>

// The connection's statements: execute, select and scalar, with their values bound and their
// failures told the same way whichever of them runs.
class TestStatements : public QObject
{
    Q_OBJECT
private slots:
    // Runs once before any test. The message texts compared below are German.
    void initTestCase() { TestSupport::useGermanLocale(); }

    // A moment, a flag, a number and an empty value go in bound as the engine stores them, and a
    // day finds the moment at its midnight; each call gives what its name says.
    void valuesAreBound_data() { TestDatabase::addEngineRows(); }
    void valuesAreBound()
    {
        QFETCH(Engine, engine);
        TEST_DATABASE(db, engine);
        SmallBook fx(db);
        // The moment is at midnight, so selecting with day.date() finds the inserted row.
        const QDateTime day(QDate(2025, 3, 4), QTime(0, 0));
        // Values are bound in the order of the question marks. QVariant() goes in as NULL, and one
        // inserted row gives 1.
        QCOMPARE(fx.conn.execute({{QStringLiteral("INSERT INTO Bewegungen (Kundennummer, Art, Datum, Menge, Bemerkung, "
                                                  "Tausch)"),
                                   QStringLiteral("VALUES (?, ?, ?, ?, ?, ?)")},
                                  {2.0, 8.0, day, 2.5, QVariant(), true}}),
                 1);

        // Each row comes back as a list of values in the column order of the SELECT.
        const QList<QVariantList> rows = fx.conn.select(
            {{QStringLiteral("SELECT Kundennummer, Menge, Bemerkung FROM Bewegungen WHERE Datum = ? AND Tausch = ?")},
             {day.date(), true}});
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows.first().size(), 3);
        QCOMPARE(rows.first().at(0).toDouble(), 2.0);
        QCOMPARE(rows.first().at(1).toDouble(), 2.5);
        QVERIFY(rows.first().at(2).isNull());

        // The row inserted above has Art 8, so the three rows counted here are the fixture's own.
        QCOMPARE(fx.conn.scalar({{QStringLiteral("SELECT count(*) FROM Bewegungen WHERE Art = ?")}, {7.0}}).toInt(), 3);
        // No row has Kundennummer 9, so scalar gives a null value rather than failing.
        QVERIFY(
            fx.conn.scalar({{QStringLiteral("SELECT Menge FROM Bewegungen WHERE Kundennummer = ?")}, {9.0}}).isNull());
        // No date lies before 2025, so select gives an empty list.
        QVERIFY(fx.conn.select({{QStringLiteral("SELECT ID FROM Bewegungen WHERE Datum < ?")}, {QDate(2025, 1, 1)}})
                    .isEmpty());
        // The rows affected; none is no failure.
        QCOMPARE(
            fx.conn.execute({{QStringLiteral("UPDATE Bewegungen SET Menge = ? WHERE Kundennummer = ?")}, {0.0, 1.0}}),
            2);
        // No row matches, so execute returns 0 and does not throw.
        QCOMPARE(fx.conn.execute({{QStringLiteral("DELETE FROM Bewegungen WHERE Kundennummer = ?")}, {9.0}}), 0);
    }

    // On a closed connection every way in says so, and none reaches the driver; a statement the
    // database refuses says what is missing, with the driver's text as detail.
    void failuresAreToldAlike_data()
    {
        QTest::addColumn<Engine>("engine");
        QTest::addColumn<QString>("call");
        QTest::addColumn<bool>("closed");
        // Each of the four calls gets one row on a closed connection and one against a missing
        // table. The transaction gets only the closed case.
        for (Engine engine : TestDatabase::engines()) {
            const QByteArray e = TestDatabase::engineName(engine);
            for (const char* call : {"execute", "select", "scalar", "data set"}) {
                QTest::newRow((e + ' ' + call + " closed").constData()) << engine << QString::fromLatin1(call) << true;
                QTest::newRow((e + ' ' + call + " missing table").constData())
                    << engine << QString::fromLatin1(call) << false;
            }
            QTest::newRow((e + " transaction closed").constData()) << engine << QStringLiteral("transaction") << true;
        }
    }
    void failuresAreToldAlike()
    {
        QFETCH(Engine, engine);
        QFETCH(QString, call);
        QFETCH(bool, closed);
        TEST_DATABASE(db, engine);
        SmallBook fx(db);
        // The data set's name, "liste", becomes the prefix of its error text.
        DataSet list(&fx.conn, QStringLiteral("liste"));
        list.sql() << QStringLiteral("SELECT * FROM Nichtda WHERE Art = ?");
        list.setParams({7.0});
        // The data set and the three connection calls all ask for the same missing table, Nichtda.
        const SqlStatement statement{{QStringLiteral("SELECT * FROM Nichtda WHERE Art = ?")}, {7.0}};
        // The connection is closed only after the data set is built on it.
        if (closed)
            fx.conn.close();

        std::optional<DbError> error;
        try {
            if (call == QLatin1String("execute"))
                fx.conn.execute(statement);
            else if (call == QLatin1String("select"))
                fx.conn.select(statement);
            else if (call == QLatin1String("scalar"))
                fx.conn.scalar(statement);
            else if (call == QLatin1String("data set"))
                list.open();
            else
                Transaction transaction(fx.conn);
        } catch (const DbError& e) {
            error = e;
        }
        // Every row must throw.
        QVERIFY(error);
        if (closed) {
            const QString prefix = call == QLatin1String("data set") ? QStringLiteral("liste: ") : QString();
            QCOMPARE(error->text(), prefix + QStringLiteral("Die Verbindung zur Datenbank ist nicht geöffnet."));
            QCOMPARE(error->fault(), DbFault::None);
            QVERIFY(error->detail().isEmpty());
            return;
        }
        // A refused statement carries the driver's text as detail, appended after the marker. The
        // connection stays open afterwards.
        QCOMPARE(error->fault(), DbFault::MissingTable);
        QVERIFY(!error->detail().isEmpty());
        QVERIFY2(error->text().contains(QLatin1String("fehlt die Tabelle")), qPrintable(error->text()));
        QVERIFY2(error->text().endsWith(QStringLiteral("\n\nMeldung der Datenbank: ") + error->detail()),
                 qPrintable(error->text()));
        QVERIFY(fx.conn.isOpen());
    }
};

QTEST_GUILESS_MAIN(TestStatements)
#include "tst_statements.moc"
