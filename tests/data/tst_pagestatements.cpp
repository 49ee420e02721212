#include "DataModuleFixture.h"
#include "TestDatabase.h"
#include "data/EntryListSql.h"
#include "data/TDM2.h"
#include "platform/DataSet.h"

#include <QtTest>

// The statements the pages compose, run on both engines.
class tst_PageStatements : public QObject
{
    Q_OBJECT

private slots:
    void entryList_data();
    void entryList();
};

void tst_PageStatements::entryList_data()
{
    QTest::addColumn<Engine>("engine");
    QTest::addColumn<bool>("all");
    QTest::addColumn<int>("rows");
    for (Engine engine : TestDatabase::engines()) {
        const QByteArray name = TestDatabase::engineName(engine);
        QTest::newRow((name + " latest 25").constData()) << engine << false << 25;
        QTest::newRow((name + " all").constData()) << engine << true << 30;
    }
}

void tst_PageStatements::entryList()
{
    QFETCH(Engine, engine);
    QFETCH(bool, all);
    QFETCH(int, rows);
    TEST_DATABASE(db, engine);
    DataModuleFixture m(db);
    m.exec(QStringLiteral("INSERT INTO Kunden (Kundennummer, Kundenname) VALUES (1, 'Kunde')"));
    m.addKind(1, QStringLiteral("Europalette"));
    // Three movements a day over ten days, booked out of date order.
    for (int i = 0; i < 30; ++i) {
        const QDateTime day(QDate(2026, 1, 1).addDays((i * 7) % 10), QTime(0, 0));
        m.exec(QStringLiteral("INSERT INTO LeergutBewegungen (Kundennummer, Palettenart_Referenz, Datum, geliefert, "
                              "zurück, Buchungssaldo) VALUES (1, 1, ?, ?, 0, ?)"),
               {db.settings().engine == Engine::Sqlite ? QVariant(day.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")))
                                                       : QVariant(day),
                i, i});
    }

    DataSet* list = m.dm.tablebewegungenNeu;
    replaceStatement(list, all ? EntryListSql::all() : EntryListSql::latest(25));
    list->open();
    QCOMPARE(list->recordCount(), rows);
    // Newest date first; within a date the later booking first.
    QDateTime lastDate;
    qint64 lastId = 0;
    for (list->first(); !list->eof(); list->next()) {
        const QDateTime date = list->fieldByName(QStringLiteral("Datum"))->asDateTime();
        const qint64 id = list->fieldByName(QStringLiteral("ID"))->value().toLongLong();
        if (lastDate.isValid()) {
            QVERIFY(date <= lastDate);
            if (date == lastDate)
                QVERIFY(id < lastId);
        }
        lastDate = date;
        lastId = id;
    }
    QCOMPARE(lastDate.date(), all ? QDate(2026, 1, 1) : QDate(2026, 1, 2));
}

QTEST_MAIN(tst_PageStatements)
#include "tst_pagestatements.moc"
