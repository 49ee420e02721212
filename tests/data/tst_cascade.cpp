#include "DataModuleFixture.h"
#include "SqlRows.h"
#include "TestDatabase.h"
#include "TestSupport.h"
#include "data/CascadeSql.h"
#include "platform/Errors.h"
#include "platform/Transaction.h"

#include <QtTest>

Q_DECLARE_METATYPE(CascadeSql::Master)

// Deleting a customer or a kind deletes its movements with it: what the question before the delete
// names, and that the delete takes no more than that, on both engines.
namespace {

using CascadeSql::Master;

// Customer 1: 2 movements, customer 2: 1, customer 3: none, customer 4: 1 and no name.
// Kind 1: 2 movements and 2 own-stock movements, kind 2: 1 own-stock movement only, kind 1.5: none,
// kind 5: the other movements.
void fillBook(DataModuleFixture& m)
{
    m.addCustomer(1, QStringLiteral("Meier"));
    m.addCustomer(2, QStringLiteral("Müller"));
    m.addCustomer(3, QStringLiteral("Adler"));
    m.addCustomer(4, QString());
    m.addKind(1, QStringLiteral("Europalette"));
    m.addKind(2, QStringLiteral("Gitterbox"));
    m.addKind(1.5, QStringLiteral("Halbpalette"));
    m.addKind(5, QStringLiteral("Kiste"));
    const QDateTime day(QDate(2025, 5, 2), QTime(0, 0));
    m.addMovement(1.0, 1.0, day, 10.0, 4.0);
    m.addMovement(1.0, 1.0, day, 3.0, 0.0);
    m.addMovement(2.0, 5.0, day, 5.0, 5.0);
    m.addMovement(4.0, 5.0, day, 1.0, 0.0);
    m.exec(QStringLiteral("INSERT INTO LeergutEigenbestand (Palettenart_Referenz, Datum, Menge, Betrag) VALUES "
                          "(1, ?, 20, 200), (1, ?, 5, 50), (2, ?, 1, 90)"),
           {day, day, day});
}

DataSet* listOf(TDM2& dm, Master master)
{
    return master == Master::Customer ? dm.tablekunden : dm.tablePalettenarten;
}

// Makes the customer or kind current in its open list.
DataSet* at(TDM2& dm, Master master, double key)
{
    DataSet* ds = listOf(dm, master);
    if (!ds->isActive())
        ds->open();
    const bool found = ds->locate(
        master == Master::Customer ? QStringLiteral("Kundennummer") : QStringLiteral("Palettenart_Referenz"), {key});
    return found ? ds : nullptr;
}

// The delete as a navigator button or grid key runs it once the user said Yes: empty when done,
// else why not.
QString removeAsTheUserDoes(DataSet* ds)
{
    try {
        Transaction transaction(*ds->connection());
        ds->remove();
        transaction.commit();
    } catch (const DbError& e) {
        return e.text();
    }
    return {};
}

int countOf(Connection& c, const QString& sql)
{
    return rowsOf(c, sql).first().first().toInt();
}

// Rows of customers, kinds, movements and own-stock movements in the book.
QList<int> book(Connection& c)
{
    return {countOf(c, QStringLiteral("SELECT count(*) FROM Kunden")),
            countOf(c, QStringLiteral("SELECT count(*) FROM Palettenarten")),
            countOf(c, QStringLiteral("SELECT count(*) FROM LeergutBewegungen")),
            countOf(c, QStringLiteral("SELECT count(*) FROM LeergutEigenbestand"))};
}

} // namespace

class tst_Cascade : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { TestSupport::useGermanLocale(); }

    void question_data()
    {
        QTest::addColumn<Engine>("engine");
        QTest::addColumn<Master>("master");
        QTest::addColumn<double>("key");
        QTest::addColumn<QString>("question");
        const struct
        {
            const char* name;
            Master master;
            double key;
            const char* question; // empty: none of its own
        } cases[] = {
            {"customer", Master::Customer, 1,
             "Der Kunde „Meier“ (Nr. 1) hat 2 Bewegungen. Kunde und alle seine Bewegungen löschen?"},
            {"customer, one movement", Master::Customer, 2,
             "Der Kunde „Müller“ (Nr. 2) hat 1 Bewegung. Kunde und alle seine Bewegungen löschen?"},
            {"customer without a name", Master::Customer, 4,
             "Der Kunde (Nr. 4) hat 1 Bewegung. Kunde und alle seine Bewegungen löschen?"},
            {"customer without movements", Master::Customer, 3, ""},
            {"kind", Master::Kind, 1,
             "Die Leergutart „Europalette“ (Nr. 1) hat 2 Bewegungen und 2 Bestandsbewegungen. Leergutart und alle "
             "ihre Bewegungen löschen?"},
            {"kind with own stock only", Master::Kind, 2,
             "Die Leergutart „Gitterbox“ (Nr. 2) hat 1 Bestandsbewegung. Leergutart und alle ihre Bewegungen "
             "löschen?"},
            {"kind without movements beside one with", Master::Kind, 1.5, ""},
        };
        for (Engine engine : TestDatabase::engines()) {
            for (const auto& c : cases)
                QTest::newRow((TestDatabase::engineName(engine) + QByteArray(" ") + c.name).constData())
                    << engine << c.master << c.key << QString::fromUtf8(c.question);
        }
    }
    void question()
    {
        QFETCH(Engine, engine);
        QFETCH(Master, master);
        QFETCH(double, key);
        QFETCH(QString, question);
        TEST_DATABASE(db, engine);
        DataModuleFixture m(db);
        fillBook(m);
        DataSet* ds = at(m.dm, master, key);
        QVERIFY(ds);
        QVERIFY(ds->deleteQuestion);
        QCOMPARE(ds->deleteQuestion(*ds), question);
        // A new row is only dropped, whatever number it was given.
        ds->insert();
        ds->fieldByName(master == Master::Customer ? QStringLiteral("Kundennummer")
                                                   : QStringLiteral("Palettenart_Referenz"))
            ->setValue(key);
        QCOMPARE(ds->deleteQuestion(*ds), QString());
    }

    // What the book holds at the moment of the delete is checked against what the question named:
    // a movement booked meanwhile keeps the customer and all its movements; fewer do not. A delete
    // nobody was asked about takes no movements with it.
    void deleteTakesNoMoreThanNamed_data() { TestDatabase::addEngineRows(); }
    void deleteTakesNoMoreThanNamed()
    {
        QFETCH(Engine, engine);
        TEST_DATABASE(db, engine);
        DataModuleFixture m(db);
        fillBook(m);
        Connection& c = *m.dm.ADOConnection1;
        const QDateTime day(QDate(2025, 6, 1), QTime(0, 0));

        DataSet* customers = at(m.dm, Master::Customer, 1);
        QVERIFY(!customers->deleteQuestion(*customers).isEmpty());
        m.addMovement(1.0, 5.0, day, 1.0, 0.0); // booked by another workstation
        QCOMPARE(book(c), (QList<int>{4, 4, 5, 3}));
        QCOMPARE(removeAsTheUserDoes(customers),
                 QStringLiteral("Der Kunde „Meier“ (Nr. 1) hat inzwischen 3 Bewegungen. Es wurde nichts gelöscht."));
        QCOMPARE(book(c), (QList<int>{4, 4, 5, 3}));
        QCOMPARE(customers->fieldByName(QStringLiteral("Kundenname"))->asString(), QStringLiteral("Meier"));

        // Asked again, the question names all three, and the delete takes them.
        QCOMPARE(
            customers->deleteQuestion(*customers),
            QStringLiteral("Der Kunde „Meier“ (Nr. 1) hat 3 Bewegungen. Kunde und alle seine Bewegungen löschen?"));
        QCOMPARE(removeAsTheUserDoes(customers), QString());
        QCOMPARE(book(c), (QList<int>{3, 4, 2, 3}));

        // A movement deleted meanwhile: there is less to take than was named.
        QVERIFY(at(m.dm, Master::Customer, 2));
        QVERIFY(!customers->deleteQuestion(*customers).isEmpty());
        m.exec(QStringLiteral("DELETE FROM LeergutBewegungen WHERE Kundennummer = 2"));
        QCOMPARE(removeAsTheUserDoes(customers), QString());
        QCOMPARE(book(c), (QList<int>{2, 4, 1, 3}));

        // Not asked: a kind with own stock stays, one without anything goes.
        DataSet* kinds = at(m.dm, Master::Kind, 2);
        QVERIFY(kinds);
        QCOMPARE(
            removeAsTheUserDoes(kinds),
            QStringLiteral("Die Leergutart „Gitterbox“ (Nr. 2) hat 1 Bestandsbewegung. Es wurde nichts gelöscht."));
        QCOMPARE(book(c), (QList<int>{2, 4, 1, 3}));
        QVERIFY(at(m.dm, Master::Kind, 1.5));
        QCOMPARE(removeAsTheUserDoes(kinds), QString());
        QCOMPARE(book(c), (QList<int>{2, 3, 1, 3}));
    }

    // On the server the count within the delete's transaction holds the customer's row: another
    // workstation's booking to it waits until the delete has ended, and so cannot be taken along
    // unseen. (The embedded engine's transaction holds the whole file.)
    void serverHoldsTheRowWhileCounted()
    {
        TEST_DATABASE(db, Engine::Postgres);
        DataModuleFixture m(db);
        fillBook(m);
        Connection other;
        other.setSettings(db.settings());
        other.open();
        other.execute(QStringLiteral("SET lock_timeout = '300ms'"));
        const QString booking = QStringLiteral("INSERT INTO LeergutBewegungen (Kundennummer, Palettenart_Referenz, "
                                               "geliefert, zurück, Buchungssaldo) VALUES (1, 2, 1, 0, 1)");
        {
            Transaction transaction(*m.dm.ADOConnection1);
            QCOMPARE(CascadeSql::count(*m.dm.ADOConnection1, Master::Customer, 1.0), (CascadeSql::Dependents{2, 0}));
            QVERIFY_THROWS_EXCEPTION(DbError, other.execute(booking));
            // Another customer's bookings go on.
            QCOMPARE(other.execute(QStringLiteral("INSERT INTO LeergutBewegungen (Kundennummer, "
                                                  "Palettenart_Referenz, geliefert, zurück, Buchungssaldo) VALUES "
                                                  "(2, 2, 1, 0, 1)")),
                     1);
        }
        QCOMPARE(other.execute(booking), 1);
    }
};

QTEST_MAIN(tst_Cascade)
#include "tst_cascade.moc"
