#include "DataModuleFixture.h"
#include "SqlRows.h"
#include "TestDatabase.h"
#include "data/StockSql.h"
#include "platform/Errors.h"

#include <QThread>
#include <QtTest>

// The stock figures of the kinds, recomputed from the movements and the own stock, on both engines.
namespace {

// Kind 1: out 10 and back 4 to customer 1, out 3 to customer 2; own stock 5 (50.00) and 20 (200.00).
// Kind 2: balanced out, with the figures of an earlier recomputation still stored.
// Kind 3: new. Kind 4: more taken back than handed out.
void fillBook(DataModuleFixture& m)
{
    m.addCustomer(1, QStringLiteral("Meier"));
    m.addCustomer(2, QStringLiteral("Müller"));
    for (int kind = 1; kind <= 4; ++kind)
        m.addKind(kind, QStringLiteral("Art %1").arg(kind));
    const QDateTime day(QDate(2025, 5, 2), QTime(0, 0));
    m.addMovement(1.0, 1.0, day, 10.0, 4.0);
    m.addMovement(2.0, 1.0, day, 3.0, 0.0);
    m.addMovement(1.0, 2.0, day, 5.0, 0.0);
    m.addMovement(2.0, 2.0, day, 0.0, 5.0);
    m.addMovement(1.0, 4.0, day, 1.0, 3.0);
    // Imported without a kind: counts for none.
    m.addMovement(1.0, QVariant(), day, 8.0, 0.0);
    m.exec(QStringLiteral("INSERT INTO LeergutEigenbestand (Palettenart_Referenz, Datum, Menge, Betrag) VALUES "
                          "(1, ?, 5, 50), (1, ?, 20, 200)"),
           {day, day});
    m.exec(QStringLiteral("UPDATE Palettenarten SET verliehen = 7, EigenbestandMenge = 3, EigenbestandBetrag = 30, "
                          "verfuegbar = -4 WHERE Palettenart_Referenz = 2"));
}

// Per kind: EigenbestandMenge, EigenbestandBetrag, verliehen, verfuegbar.
QList<QVariantList> figures(Connection& c)
{
    QList<QVariantList> rows = rowsOf(c, QStringLiteral("SELECT EigenbestandMenge, EigenbestandBetrag, verliehen, "
                                                        "verfuegbar FROM Palettenarten ORDER BY Palettenart_Referenz"));
    for (QVariantList& row : rows)
        for (QVariant& v : row)
            v = v.isNull() ? QVariant() : QVariant(v.toDouble());
    return rows;
}

const QList<QVariantList> Expected = {
    {25.0, 250.0, 9.0, 16.0},
    {0.0, 0.0, 0.0, 0.0},
    {0.0, 0.0, 0.0, 0.0},
    {0.0, 0.0, -2.0, 2.0},
};

} // namespace

class tst_Stock : public QObject
{
    Q_OBJECT

private slots:
    void recomputation_data() { TestDatabase::addEngineRows(); }
    void recomputation()
    {
        QFETCH(Engine, engine);
        TEST_DATABASE(db, engine);
        DataModuleFixture m(db);
        fillBook(m);
        Connection& c = *m.dm.ADOConnection1;

        StockSql::recompute(c);
        QCOMPARE(figures(c), Expected);
        // A second run finds nothing to write.
        QCOMPARE(StockSql::recompute(c), 0);
        QCOMPARE(rowsOf(c, QStringLiteral("SELECT count(*) FROM TempVerliehen")).first().first().toInt(), 3);

        // Every movement of a kind deleted: its figure goes back to 0, not to the last one.
        m.exec(QStringLiteral("DELETE FROM LeergutBewegungen WHERE Palettenart_Referenz = 1"));
        m.exec(QStringLiteral("DELETE FROM LeergutEigenbestand"));
        StockSql::recompute(c);
        QCOMPARE(figures(c).first(), (QVariantList{0.0, 0.0, 0.0, 0.0}));
    }

    // A statement that fails after the figures were written: nothing of the run stays.
    void failureChangesNothing_data() { TestDatabase::addEngineRows(); }
    void failureChangesNothing()
    {
        QFETCH(Engine, engine);
        TEST_DATABASE(db, engine);
        DataModuleFixture m(db);
        fillBook(m);
        Connection& c = *m.dm.ADOConnection1;
        m.exec(QStringLiteral("INSERT INTO TempVerliehen (Palettenart_Referenz, verliehen) VALUES (99, 1)"));
        const QList<QVariantList> before = figures(c);
        if (engine == Engine::Sqlite) {
            m.exec(QStringLiteral("CREATE TRIGGER broken BEFORE UPDATE OF verfuegbar ON Palettenarten "
                                  "BEGIN SELECT RAISE(ABORT, 'kaputt'); END"));
        } else {
            m.exec(QStringLiteral("CREATE FUNCTION broken() RETURNS trigger AS $$ BEGIN RAISE EXCEPTION 'kaputt'; "
                                  "END $$ LANGUAGE plpgsql"));
            m.exec(QStringLiteral("CREATE TRIGGER broken BEFORE UPDATE OF verfuegbar ON Palettenarten "
                                  "FOR EACH ROW EXECUTE FUNCTION broken()"));
        }
        try {
            StockSql::recompute(c);
            QFAIL("the recomputation went through");
        } catch (const DbError& e) {
            QVERIFY2(e.text().contains(QStringLiteral("kaputt")), qPrintable(e.text()));
        }
        QCOMPARE(figures(c), before);
        QCOMPARE(rowsOf(c, QStringLiteral("SELECT Palettenart_Referenz FROM TempVerliehen")),
                 (QList<QVariantList>{{QVariant(99.0)}}));
    }

    // Two workstations recomputing over and over at the same time take turns on the work tables.
    void workstationsAtOnce_data() { TestDatabase::addEngineRows(); }
    void workstationsAtOnce()
    {
        QFETCH(Engine, engine);
        TEST_DATABASE(db, engine);
        DataModuleFixture m(db);
        fillBook(m);
        constexpr int Runs = 25;
        QString errors[2];
        const auto workstation = [&db](QString& error) {
            try {
                Connection c(nullptr, QStringLiteral("workstation"));
                c.setSettings(db.settings());
                c.open();
                for (int i = 0; i < Runs; ++i) {
                    // Another figure each time, so that every run writes.
                    c.execute(QStringLiteral("UPDATE Palettenarten SET verfuegbar = ? WHERE Palettenart_Referenz = 3"),
                              {i + 1});
                    StockSql::recompute(c);
                }
            } catch (const std::exception& e) {
                error = QString::fromUtf8(e.what());
            }
        };
        std::unique_ptr<QThread> first(QThread::create(workstation, std::ref(errors[0])));
        std::unique_ptr<QThread> second(QThread::create(workstation, std::ref(errors[1])));
        first->start();
        second->start();
        QVERIFY(first->wait(120000));
        QVERIFY(second->wait(120000));
        QVERIFY2(errors[0].isEmpty(), qPrintable(errors[0]));
        QVERIFY2(errors[1].isEmpty(), qPrintable(errors[1]));
        QCOMPARE(figures(*m.dm.ADOConnection1), Expected);
        QCOMPARE(
            rowsOf(*m.dm.ADOConnection1, QStringLiteral("SELECT count(*) FROM TempVerliehen")).first().first().toInt(),
            3);
    }
};

QTEST_MAIN(tst_Stock)
#include "tst_stock.moc"
