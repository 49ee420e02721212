#include "DataModuleFixture.h"
#include "TestDatabase.h"
#include "data/DataExportSql.h"
#include "data/EntryListSql.h"
#include "data/TDM2.h"
#include "data/TDatabaseChecker.h"
#include "platform/DataSet.h"
#include "platform/Errors.h"

#include <QtTest>

// The statements the pages compose, run on both engines.
class tst_PageStatements : public QObject
{
    Q_OBJECT

private slots:
    void entryList_data();
    void entryList();
    void dataExport_data();
    void dataExport();
    void dataExportTakesOnlyListedNames_data();
    void dataExportTakesOnlyListedNames();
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

void tst_PageStatements::dataExport_data()
{
    QTest::addColumn<Engine>("engine");
    QTest::addColumn<QString>("table");
    QTest::addColumn<QStringList>("columns");
    QTest::addColumn<int>("rows");
    const QStringList summen{QStringLiteral("Kundennummer"),   QStringLiteral("Palettenart_Referenz"),
                             QStringLiteral("SummeGeliefert"), QStringLiteral("SummeZurueck"),
                             QStringLiteral("Saldo"),          QStringLiteral("zuletzt"),
                             QStringLiteral("Kundenname"),     QStringLiteral("Email"),
                             QStringLiteral("Palettenart")};
    for (Engine engine : TestDatabase::engines()) {
        const QByteArray name = TestDatabase::engineName(engine);
        // One row per customer and kind: customer 1 with two kinds, customer 2 with one.
        QTest::newRow((name + " Summen").constData()) << engine << "Summen" << summen << 3;
        QTest::newRow((name + " Kunden").constData())
            << engine << "Kunden"
            << QStringList{QStringLiteral("Kundennummer"), QStringLiteral("Kundenname"),  QStringLiteral("Email"),
                           QStringLiteral("ZusatzInfo1"),  QStringLiteral("ZusatzInfo2"), QStringLiteral("ZusatzInfo3"),
                           QStringLiteral("ZusatzInfo4"),  QStringLiteral("ZusatzInfo5")}
            << 2;
        QTest::newRow((name + " LeergutBewegungen").constData())
            << engine << "LeergutBewegungen" << TDatabaseChecker::columnNames(QStringLiteral("LeergutBewegungen")) << 4;
        QTest::newRow((name + " LeergutEigenbestand").constData())
            << engine << "LeergutEigenbestand" << TDatabaseChecker::columnNames(QStringLiteral("LeergutEigenbestand"))
            << 0;
        QTest::newRow((name + " Palettenarten").constData())
            << engine << "Palettenarten" << TDatabaseChecker::columnNames(QStringLiteral("Palettenarten")) << 2;
    }
}

// Every listed name shows all its rows and columns, titled as the structure spells them on both
// engines (the server engine answers in lower case).
void tst_PageStatements::dataExport()
{
    QFETCH(Engine, engine);
    QFETCH(QString, table);
    QFETCH(QStringList, columns);
    QFETCH(int, rows);
    TEST_DATABASE(db, engine);
    DataModuleFixture m(db);
    m.addCustomer(1, QStringLiteral("Müller"), QStringLiteral("a+b@x.de"));
    m.addCustomer(2, QStringLiteral("Meier"));
    m.addKind(7, QStringLiteral("Europalette"), 12.5);
    m.addKind(8, QStringLiteral("Gitterbox"), 90);
    m.addMovement(1, 7, QDateTime(QDate(2025, 1, 2), QTime(0, 0)), 10, 4);
    m.addMovement(1, 7, QDateTime(QDate(2025, 3, 7), QTime(0, 0)), 5, 0);
    m.addMovement(1, 8, QDateTime(QDate(2025, 2, 1), QTime(0, 0)), 1, 0);
    m.addMovement(2, 7, QDateTime(QDate(2025, 2, 3), QTime(0, 0)), 0, 3);

    const SqlStatement statement = DataExportSql::statement(table);
    QCOMPARE(statement.text(), QStringLiteral("select * from ") + table);
    QVERIFY(statement.values.isEmpty());
    DataSet query(m.dm.ADOConnection1, QStringLiteral("ADOQuery4"));
    replaceStatement(&query, statement);
    query.open();
    QCOMPARE(query.recordCount(), rows);
    QStringList titles;
    for (const Field* field : query.fields())
        titles << DataExportSql::columnTitle(table, field->fieldName());
    QCOMPARE(titles, columns);

    if (table != QLatin1String("Summen"))
        return;
    QVERIFY(query.locate(QStringLiteral("Kundennummer;Palettenart_Referenz"), {1, 7}));
    QCOMPARE(query.fieldByName(QStringLiteral("SummeGeliefert"))->asFloat(), 15.0);
    QCOMPARE(query.fieldByName(QStringLiteral("SummeZurueck"))->asFloat(), 4.0);
    QCOMPARE(query.fieldByName(QStringLiteral("Saldo"))->asFloat(), 11.0);
    QCOMPARE(query.fieldByName(QStringLiteral("zuletzt"))->asDateTime().date(), QDate(2025, 3, 7));
    QCOMPARE(query.fieldByName(QStringLiteral("Email"))->asString(), QStringLiteral("a+b@x.de"));
    QCOMPARE(query.fieldByName(QStringLiteral("Palettenart"))->asString(), QStringLiteral("Europalette"));
}

void tst_PageStatements::dataExportTakesOnlyListedNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("company record") << "sysdat";
    QTest::newRow("other case") << "kunden";
    QTest::newRow("statement behind the name") << "Kunden; DROP TABLE Kunden";
    QTest::newRow("blank after the name") << "Kunden ";
    QTest::newRow("empty") << "";
}

void tst_PageStatements::dataExportTakesOnlyListedNames()
{
    QFETCH(QString, name);
    QVERIFY(!DataExportSql::isTable(name));
    QVERIFY_THROWS_EXCEPTION(UserError, DataExportSql::statement(name));
    QCOMPARE(DataExportSql::tables(), (QStringList{QStringLiteral("Kunden"), QStringLiteral("LeergutBewegungen"),
                                                   QStringLiteral("LeergutEigenbestand"),
                                                   QStringLiteral("Palettenarten"), QStringLiteral("Summen")}));
}

QTEST_MAIN(tst_PageStatements)
#include "tst_pagestatements.moc"
