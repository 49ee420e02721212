#include "DataModuleFixture.h"
#include "SqlRows.h"
#include "TestDatabase.h"
#include "data/BalanceSql.h"
#include "data/DataExportSql.h"
#include "data/EntryListSql.h"
#include "data/TDM2.h"
#include "data/TDatabaseChecker.h"
#include "platform/DataSet.h"
#include "platform/Errors.h"
#include "platform/Transaction.h"

#include <QRandomGenerator>
#include <QSqlDriver>
#include <QtTest>
#include <sqlite3.h>

namespace {

QDateTime at(int y, int m, int d, int hour = 0, int minute = 0)
{
    return QDateTime(QDate(y, m, d), QTime(hour, minute));
}

// The values of one field over the rows of an open data set, in its order.
QVariantList column(DataSet* ds, const char* name)
{
    QVariantList values;
    const Field* f = ds->fieldByName(QString::fromLatin1(name));
    for (int pos = 0; pos < ds->recordCount(); ++pos)
        values << ds->valueAt(pos, f);
    return values;
}

QStringList texts(std::initializer_list<const char*> items)
{
    QStringList result;
    for (const char* item : items)
        result << QString::fromUtf8(item);
    return result;
}

QList<double> numbers(const QVariantList& values)
{
    QList<double> result;
    for (const QVariant& v : values)
        result << v.toDouble();
    return result;
}

// The rows of a statement as sorted lines of text, to compare two statements' rows.
QStringList sortedRows(Connection& connection, const QString& sql)
{
    QStringList lines;
    for (const QVariantList& row : rowsOf(connection, sql)) {
        QStringList cells;
        for (const QVariant& v : row)
            cells << (v.isNull() ? QStringLiteral("<null>") : v.toString());
        lines << cells.join(QLatin1Char('|'));
    }
    lines.sort();
    return lines;
}

// Deletes the customer but not his movements, as an older book may hold them.
void removeCustomerKeepingMovements(DataModuleFixture& m, Engine engine, int customer)
{
    const bool server = engine == Engine::Postgres;
    m.exec(server ? QStringLiteral("SET session_replication_role = replica")
                  : QStringLiteral("PRAGMA foreign_keys = OFF"));
    m.exec(QStringLiteral("DELETE FROM Kunden WHERE Kundennummer = ?"), {customer});
    m.exec(server ? QStringLiteral("SET session_replication_role = DEFAULT")
                  : QStringLiteral("PRAGMA foreign_keys = ON"));
}

// A book with what the statistics and totals must cope with: customers and kinds by the dozen
// days around two turns of the year, with and without a time of day, markers empty, missing and
// set, a movement without a customer, the movements of a customer that has gone, and a kind
// without movements. Quantities in halves, so that sums in any order are the same.
void buildMixedBook(DataModuleFixture& m, Engine engine)
{
    for (int c = 1; c <= 4; ++c)
        m.addCustomer(c, QStringLiteral("Kunde %1").arg(c));
    for (int k = 1; k <= 4; ++k)
        m.addKind(k, QStringLiteral("Art %1").arg(k), k * 1.5);
    const QVariant markers[] = {QVariant(), QStringLiteral(""), QStringLiteral("A"), QStringLiteral("B")};
    QRandomGenerator random(20241230);
    Transaction transaction(*m.dm.ADOConnection1);
    for (int i = 0; i < 240; ++i) {
        const QDate day = (i % 2 ? QDate(2020, 12, 24) : QDate(2024, 12, 24)).addDays(random.bounded(16));
        const QDateTime when(day, random.bounded(5) == 0 ? QTime(15, 30) : QTime(0, 0));
        const QVariant customer = i == 7 ? QVariant() : QVariant(random.bounded(1, 5));
        const double out = random.bounded(20) / 2.0;
        const double back = random.bounded(16) / 2.0;
        m.exec(QStringLiteral("INSERT INTO LeergutBewegungen (Kundennummer, Palettenart_Referenz, Datum, geliefert, "
                              "zurück, Buchungssaldo, Jahr, Monat, KW, Kennzeichen) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, "
                              "?)"),
               {customer, random.bounded(1, 4), when, out, back, out - back, day.year(), day.month(), day.weekNumber(),
                markers[random.bounded(4)]});
    }
    transaction.commit();
    removeCustomerKeepingMovements(m, engine, 4);
}

} // namespace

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
    void movementsOfAPeriod_data();
    void movementsOfAPeriod();
    void carriedForwardCoversEveryoneBeforeThePeriod_data() { TestDatabase::addEngineRows(); }
    void carriedForwardCoversEveryoneBeforeThePeriod();
    void runningBalanceEqualsTheSumUpToItsDate_data();
    void runningBalanceEqualsTheSumUpToItsDate();
    void movementsAsTheJoinOverEveryMovement_data();
    void movementsAsTheJoinOverEveryMovement();
    void refreshReadsTheMovementsOnce();
    void movementsSortNoPeriodOnDisk();
    void groupedBalances_data();
    void groupedBalances();
    void statisticsColumns_data();
    void statisticsColumns();
    void statisticsWeeksByTheirOwnYear_data() { TestDatabase::addEngineRows(); }
    void statisticsWeeksByTheirOwnYear();
    void statisticsEmptyMarkersAreOneGroup_data();
    void statisticsEmptyMarkersAreOneGroup();
    void statisticsAsTheJoinOverEveryMovement_data();
    void statisticsAsTheJoinOverEveryMovement();
    void kindTotalsAsTheBalanceView_data() { TestDatabase::addEngineRows(); }
    void kindTotalsAsTheBalanceView();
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

// Movements of two customers and kinds around 2024 (the quantity out names each one); the period
// 2024 lists the first and the last day, the last one's afternoon included.
void tst_PageStatements::movementsOfAPeriod_data()
{
    QTest::addColumn<Engine>("engine");
    QTest::addColumn<QDate>("from");
    QTest::addColumn<QDate>("to");
    QTest::addColumn<QVariant>("customer");
    QTest::addColumn<QVariant>("kind");
    QTest::addColumn<QList<double>>("listed");
    const QVariant all;
    for (Engine engine : TestDatabase::engines()) {
        const QByteArray e = TestDatabase::engineName(engine);
        const QDate first(2024, 1, 1), last(2024, 12, 31);
        QTest::newRow((e + " every customer and kind").constData())
            << engine << first << last << all << all << QList<double>{2, 3, 4, 6, 7};
        QTest::newRow((e + " one customer").constData())
            << engine << first << last << QVariant(7) << all << QList<double>{2, 3, 4};
        QTest::newRow((e + " one kind").constData())
            << engine << first << last << all << QVariant(3) << QList<double>{2, 4, 7};
        QTest::newRow((e + " customer and kind").constData())
            << engine << first << last << QVariant(7) << QVariant(3) << QList<double>{2, 4};
        QTest::newRow((e + " one day").constData()) << engine << last << last << all << all << QList<double>{4, 6};
        QTest::newRow((e + " start after end").constData()) << engine << last << first << all << all << QList<double>{};
    }
}

void tst_PageStatements::movementsOfAPeriod()
{
    QFETCH(Engine, engine);
    QFETCH(QDate, from);
    QFETCH(QDate, to);
    QFETCH(QVariant, customer);
    QFETCH(QVariant, kind);
    QFETCH(QList<double>, listed);
    TEST_DATABASE(db, engine);
    DataModuleFixture m(db);
    m.addCustomer(7, QStringLiteral("Sieben"));
    m.addCustomer(8, QStringLiteral("Acht"));
    m.addKind(3, QStringLiteral("Gitterbox"));
    m.addKind(4, QStringLiteral("Europalette"));
    m.addMovement(7, 3, at(2023, 12, 31, 23, 59), 1.0, 0.0);
    m.addMovement(7, 3, at(2024, 1, 1), 2.0, 0.0);
    m.addMovement(7, 4, at(2024, 6, 1), 3.0, 0.0);
    m.addMovement(7, 3, at(2024, 12, 31, 16, 45), 4.0, 0.0);
    m.addMovement(8, 4, at(2024, 12, 31), 6.0, 0.0);
    m.addMovement(8, 3, at(2024, 3, 3), 7.0, 0.0);
    m.addMovement(8, 3, at(2025, 1, 1), 9.0, 0.0);

    const SqlStatement statement = BalanceSql::movements({from, to, customer, kind}, m.dm.ADOConnection1->dialect());
    // The keys and days are bound, never written into the text.
    QVERIFY(!statement.text().contains(QLatin1String("2024")));
    QVERIFY(!statement.text().contains(QLatin1Char('7')));
    DataSet* list = m.dm.tablebewegungen;
    replaceStatement(list, statement);
    list->open();
    QList<double> out = numbers(column(list, "geliefert"));
    std::sort(out.begin(), out.end());
    QCOMPARE(out, listed);
    // By customer, kind and date.
    const QList<double> customers = numbers(column(list, "Kundennummer"));
    QVERIFY(std::is_sorted(customers.begin(), customers.end()));
}

void tst_PageStatements::carriedForwardCoversEveryoneBeforeThePeriod()
{
    QFETCH(Engine, engine);
    TEST_DATABASE(db, engine);
    DataModuleFixture m(db);
    m.addCustomer(7, QStringLiteral("Sieben"), QStringLiteral("sieben@example.org"));
    m.addCustomer(8, QStringLiteral("Acht"));
    m.addKind(3, QStringLiteral("Gitterbox"));
    // Customer 8 has movements only before the period: no row in it, but his balance is carried.
    m.addMovement(8, 3, at(2023, 5, 1), 10.0, 4.0);
    m.addMovement(8, 3, at(2023, 12, 31, 18, 0), 2.0, 0.0);
    m.addMovement(7, 3, at(2023, 2, 2), 5.0, 1.0);
    m.addMovement(7, 3, at(2024, 1, 1), 50.0, 0.0);

    DataSet* carried = m.dm.querySaldoVortrag;
    replaceStatement(carried, BalanceSql::carriedForward(QDate(2024, 1, 1)));
    carried->open();
    carried->setSort(QStringLiteral("Kundennummer"));
    QCOMPARE(numbers(column(carried, "Kundennummer")), (QList<double>{7, 8}));
    QCOMPARE(numbers(column(carried, "Summegeliefert")), (QList<double>{5, 12}));
    QCOMPARE(numbers(column(carried, "Summezurueck")), (QList<double>{1, 4}));
    QCOMPARE(numbers(column(carried, "Saldovortrag")), (QList<double>{4, 8}));
    QCOMPARE(column(carried, "Kundenname"), (QVariantList{QStringLiteral("Sieben"), QStringLiteral("Acht")}));
    QCOMPARE(column(carried, "Palettenart").first(), QVariant(QStringLiteral("Gitterbox")));
    QCOMPARE(column(carried, "Email").first(), QVariant(QStringLiteral("sieben@example.org")));

    DataSet* list = m.dm.tablebewegungen;
    replaceStatement(list, BalanceSql::movements({QDate(2024, 1, 1), QDate(2024, 12, 31), 8, QVariant()},
                                                 m.dm.ADOConnection1->dialect()));
    list->open();
    QCOMPARE(list->recordCount(), 0);
}

void tst_PageStatements::runningBalanceEqualsTheSumUpToItsDate_data()
{
    QTest::addColumn<Engine>("engine");
    QTest::addColumn<QString>("how");
    for (Engine engine : TestDatabase::engines()) {
        // The page's statement, the sums carried forward open beside it.
        QTest::addRow("%s statement", TestDatabase::engineName(engine)) << engine << "statement";
        // A list that leaves out movements of its period: their balances count all the same.
        QTest::addRow("%s part of the period", TestDatabase::engineName(engine)) << engine << "part";
        // As the page's refresh opens it: the sums carried forward are not read.
        QTest::addRow("%s refresh", TestDatabase::engineName(engine)) << engine << "refresh";
        // Computed on the sums carried forward, which leave out the customer that has gone.
        QTest::addRow("%s computed", TestDatabase::engineName(engine)) << engine << "computed";
        // A movement moved to another day: every balance of its customer and kind follows.
        QTest::addRow("%s row written", TestDatabase::engineName(engine)) << engine << "written";
    }
}

// On a randomised book, the running balance of every listed movement is the sum of every movement
// of its customer and kind dated on or before it, and the balance carried forward that of every
// one before the period, asked for row by row. Customer 4 has gone, his movements stayed behind;
// customer 5 books only in the period.
void tst_PageStatements::runningBalanceEqualsTheSumUpToItsDate()
{
    QFETCH(Engine, engine);
    QFETCH(QString, how);
    TEST_DATABASE(db, engine);
    DataModuleFixture m(db);
    for (int c = 1; c <= 5; ++c)
        m.addCustomer(c, QStringLiteral("Kunde %1").arg(c));
    m.addKind(1, QStringLiteral("Europalette"));
    m.addKind(2, QStringLiteral("Gitterbox"));
    m.dm.tablekunden->open();
    m.dm.tablePalettenarten->open();
    QRandomGenerator random(20240612);
    Transaction transaction(*m.dm.ADOConnection1);
    for (int i = 0; i < 400; ++i) {
        // Whole days and some times of day, several movements on one day.
        const int customer = random.bounded(1, 6);
        const QDateTime day =
            customer == 5 ? at(2024, 1, 1).addDays(random.bounded(90)) : at(2023, 9, 1).addDays(random.bounded(300));
        const QDateTime when = random.bounded(4) == 0 ? day.addSecs(3600 * random.bounded(1, 24)) : day;
        m.addMovement(customer, random.bounded(1, 3), when, double(random.bounded(20)), double(random.bounded(15)));
    }
    transaction.commit();
    // Gone without his movements, as an older book may have it.
    removeCustomerKeepingMovements(m, engine, 4);

    const QDate from(2024, 1, 1), to(2024, 3, 31);
    const BalanceSql::Filter period{from, to, QVariant(), QVariant()};
    DataSet* list = m.dm.tablebewegungen;
    const QString part = how == QLatin1String("part") ? QStringLiteral(" AND geliefert >= 10") : QString();
    if (how == QLatin1String("statement") || how == QLatin1String("part")) {
        replaceStatement(m.dm.querySaldoVortrag, BalanceSql::carriedForward(from));
        m.dm.querySaldoVortrag->open();
        const SqlStatement statement =
            how == QLatin1String("part")
                ? SqlStatement{{QStringLiteral("SELECT * FROM LeergutBewegungen WHERE Datum >= ? AND Datum < ?") + part,
                                QStringLiteral("ORDER BY Kundennummer, Palettenart_Referenz, Datum, ID")},
                               {at(2024, 1, 1), at(2024, 4, 1)}}
                : BalanceSql::movements(period, m.dm.ADOConnection1->dialect());
        replaceStatement(list, statement);
        list->open();
    } else {
        m.dm.openMovements(period);
    }
    if (how == QLatin1String("computed")) {
        m.dm.openCarriedForward();
        QVERIFY(m.dm.querySaldoVortrag->isActive());
        // A filter that keeps every row: what the statement brought is computed anew.
        list->setRowFilter([](DataSet&) { return true; });
    }
    if (how == QLatin1String("written")) {
        QVERIFY(list->locate(QStringLiteral("Kundennummer"), {1}));
        list->edit();
        list->fieldByName(QStringLiteral("Datum"))->setValue(at(2024, 3, 31, 12, 0));
        list->post();
        QVERIFY(m.dm.querySaldoVortrag->isActive());
    }
    const QList<QVariantList> expectedRows =
        rowsOf(*m.dm.ADOConnection1,
               QStringLiteral("SELECT count(*) FROM LeergutBewegungen WHERE Datum >= ? AND Datum < ?") + part,
               {at(2024, 1, 1), at(2024, 4, 1)});
    QCOMPARE(list->recordCount(), expectedRows.first().first().toInt());
    QVERIFY(list->recordCount() > 30);

    const QString upTo = QStringLiteral("SELECT Sum(Buchungssaldo) FROM LeergutBewegungen WHERE Kundennummer = ? AND "
                                        "Palettenart_Referenz = ? AND Datum %1 ?");
    QSet<double> customers;
    for (list->first(); !list->eof(); list->next()) {
        const QVariant customer = list->fieldByName(QStringLiteral("Kundennummer"))->value();
        const QVariant kind = list->fieldByName(QStringLiteral("Palettenart_Referenz"))->value();
        const QDateTime datum = list->fieldByName(QStringLiteral("Datum"))->asDateTime();
        const double running =
            rowsOf(*m.dm.ADOConnection1, upTo.arg(QStringLiteral("<=")), {customer, kind, datum})[0][0].toDouble();
        const double before =
            rowsOf(*m.dm.ADOConnection1, upTo.arg(QStringLiteral("<")), {customer, kind, at(2024, 1, 1)})[0][0]
                .toDouble();
        const QString row = QStringLiteral("%1/%2 %3").arg(customer.toString(), kind.toString(), datum.toString());
        QVERIFY2(list->fieldByName(QStringLiteral("LaufenderSaldo"))->asFloat() == running, qPrintable(row));
        // The sums carried forward are those of the customers there are.
        const double carried = customer.toInt() == 4 ? 0.0 : before;
        QVERIFY2(list->fieldByName(QStringLiteral("Saldovortrag"))->asFloat() == carried, qPrintable(row));
        customers.insert(customer.toDouble());
    }
    QVERIFY(customers.contains(4) && customers.contains(5));
}

void tst_PageStatements::movementsAsTheJoinOverEveryMovement_data()
{
    QTest::addColumn<Engine>("engine");
    QTest::addColumn<QDate>("from");
    QTest::addColumn<QDate>("to");
    QTest::addColumn<QVariant>("customer");
    QTest::addColumn<QVariant>("kind");
    const QVariant all;
    for (Engine engine : TestDatabase::engines()) {
        const char* e = TestDatabase::engineName(engine);
        const QDate lastDays(2024, 12, 28), yearEnd(2024, 12, 31);
        QTest::addRow("%s last days of 2024", e) << engine << lastDays << yearEnd << all << all;
        QTest::addRow("%s 2021 to 2025", e) << engine << QDate(2021, 1, 1) << QDate(2025, 1, 5) << all << all;
        QTest::addRow("%s one day", e) << engine << QDate(2020, 12, 31) << QDate(2020, 12, 31) << all << all;
        QTest::addRow("%s one customer", e) << engine << lastDays << yearEnd << QVariant(1) << all;
        QTest::addRow("%s one kind", e) << engine << lastDays << yearEnd << all << QVariant(2);
        QTest::addRow("%s customer and kind", e) << engine << lastDays << yearEnd << QVariant(1) << QVariant(2);
        QTest::addRow("%s customer gone", e) << engine << lastDays << yearEnd << QVariant(4) << all;
        QTest::addRow("%s start after end", e) << engine << yearEnd << lastDays << all << all;
    }
}

// The movements of a period, each with its running balance and its sums carried forward, are the
// rows of the period with those values asked for row by row, in the same order: the movements of
// one day by booking, one without customer or kind with neither, the sums carried forward empty
// for a customer that has gone and for one without movements before the period.
void tst_PageStatements::movementsAsTheJoinOverEveryMovement()
{
    QFETCH(Engine, engine);
    QFETCH(QDate, from);
    QFETCH(QDate, to);
    QFETCH(QVariant, customer);
    QFETCH(QVariant, kind);
    TEST_DATABASE(db, engine);
    DataModuleFixture m(db);
    buildMixedBook(m, engine);
    // Movements only before every period, one without a kind, and three of one day and kind.
    m.addMovement(3, 3, at(2020, 6, 1), 2.5, 0.0);
    m.addMovement(2, QVariant(), at(2024, 12, 29), 1.0, 0.0);
    m.addMovement(2, QVariant(), at(2020, 12, 29), 1.0, 0.0);
    for (double out : {4.0, 0.5, 3.0})
        m.addMovement(1, 2, at(2024, 12, 30), out, 0.0);

    QString keys;
    QVariantList keyValues;
    if (!customer.isNull()) {
        keys += QStringLiteral(" AND m.Kundennummer = ?");
        keyValues << customer;
    }
    if (!kind.isNull()) {
        keys += QStringLiteral(" AND m.Palettenart_Referenz = ?");
        keyValues << kind;
    }
    const QDateTime start(from, QTime(0, 0));
    const QString pair = QStringLiteral("x.Kundennummer = m.Kundennummer AND x.Palettenart_Referenz = "
                                        "m.Palettenart_Referenz");
    const QString carried =
        QStringLiteral("CASE WHEN EXISTS (SELECT 1 FROM Kunden WHERE Kunden.Kundennummer = m.Kundennummer) AND "
                       "EXISTS (SELECT 1 FROM Palettenarten WHERE Palettenarten.Palettenart_Referenz = "
                       "m.Palettenart_Referenz) THEN (SELECT Sum(x.%1) FROM LeergutBewegungen x WHERE %2 AND "
                       "x.Datum < ?) END");
    QVariantList values;
    QStringList columns;
    for (const char* column : {"geliefert", "zurück", "Buchungssaldo"}) {
        columns << carried.arg(QString::fromUtf8(column), pair);
        values << start;
    }
    columns << QStringLiteral("CASE WHEN m.Kundennummer IS NOT NULL AND m.Palettenart_Referenz IS NOT NULL THEN "
                              "(SELECT COALESCE(Sum(x.Buchungssaldo), 0) FROM LeergutBewegungen x WHERE %1 AND "
                              "x.Datum <= m.Datum) END")
                   .arg(pair);
    const QString joined = QStringLiteral("SELECT m.*, %1 FROM LeergutBewegungen m WHERE m.Datum >= ? AND m.Datum < ?"
                                          "%2 ORDER BY m.Kundennummer, m.Palettenart_Referenz, m.Datum, m.ID")
                               .arg(columns.join(QStringLiteral(", ")), keys);
    values << start << QDateTime(to.addDays(1), QTime(0, 0)) << keyValues;
    const auto lines = [](const QList<QVariantList>& rows) {
        QStringList result;
        for (const QVariantList& row : rows) {
            QStringList cells;
            for (const QVariant& v : row)
                cells << (v.isNull() ? QStringLiteral("<null>") : v.toString());
            result << cells.join(QLatin1Char('|'));
        }
        return result;
    };
    const QStringList expected = lines(rowsOf(*m.dm.ADOConnection1, joined, values));
    if (from <= to)
        QVERIFY(expected.size() > 2);

    const SqlStatement statement = BalanceSql::movements({from, to, customer, kind}, m.dm.ADOConnection1->dialect());
    QCOMPARE(lines(rowsOf(*m.dm.ADOConnection1, statement.text(), statement.values)), expected);
}

// The refresh reads the movements with their running balances and sums carried forward in one
// statement, and showing every value of every row reads nothing more. The embedded engine tells
// each statement it starts.
void tst_PageStatements::refreshReadsTheMovementsOnce()
{
    TEST_DATABASE(db, Engine::Sqlite);
    DataModuleFixture m(db);
    buildMixedBook(m, Engine::Sqlite);
    m.dm.tablekunden->open();
    m.dm.tablePalettenarten->open();
    const QVariant handle = m.dm.ADOConnection1->database().driver()->handle();
    QCOMPARE(handle.typeName(), "sqlite3*");
    sqlite3* connection = *static_cast<sqlite3* const*>(handle.constData());
    int statements = 0;
    sqlite3_trace_v2(
        connection, SQLITE_TRACE_STMT,
        [](unsigned, void* count, void*, void*) {
            ++*static_cast<int*>(count);
            return 0;
        },
        &statements);

    m.dm.openMovements({QDate(2021, 1, 1), QDate(2024, 12, 31), QVariant(), QVariant()});
    DataSet* list = m.dm.tablebewegungen;
    QStringList shown;
    for (int pos = 0; pos < list->recordCount(); ++pos) {
        for (const Field* field : list->fields())
            shown << list->displayTextAt(pos, field);
    }
    sqlite3_trace_v2(connection, 0, nullptr, nullptr);
    QVERIFY(list->recordCount() > 50);
    QCOMPARE(statements, 1);
    QVERIFY(!shown.filter(QStringLiteral("Kunde 2")).isEmpty()); // the names looked up
}

// The server sorts only the few movements of one customer and kind at a time, never the whole
// period: with little memory for sorting nothing goes to disk, where the period's movements in the
// page's order do.
void tst_PageStatements::movementsSortNoPeriodOnDisk()
{
    TEST_DATABASE(db, Engine::Postgres);
    DataModuleFixture m(db);
    for (int c = 1; c <= 20; ++c)
        m.addCustomer(c, QStringLiteral("Kunde %1").arg(c));
    for (int k = 1; k <= 5; ++k)
        m.addKind(k, QStringLiteral("Art %1").arg(k));
    m.exec(
        QStringLiteral("INSERT INTO LeergutBewegungen (Kundennummer, Palettenart_Referenz, Datum, geliefert, zurück, "
                       "Buchungssaldo) SELECT v % 20 + 1, v / 20 % 5 + 1, timestamp '2023-01-01' + (v % 700) * "
                       "interval '1 day', v % 7, v % 3, v % 7 - v % 3 FROM generate_series(1, 6000) AS s(v)"));
    m.exec(QStringLiteral("ANALYZE LeergutBewegungen"));
    // Little memory for sorting, and the period's movements found by their dates rather than in the
    // order of an index, as the server reads them from a large book.
    m.exec(QStringLiteral("SET work_mem = '64kB'"));
    m.exec(QStringLiteral("SET enable_indexscan = off"));
    // The plan of the statement as it runs with its dates, which are its only values here.
    const auto plan = [&m](const SqlStatement& statement) {
        QString text = QStringLiteral("EXPLAIN (ANALYZE, TIMING OFF) ") + statement.text();
        for (const QVariant& value : statement.values)
            text.replace(text.indexOf(QLatin1Char('?')), 1,
                         QStringLiteral("'%1'").arg(SqlDialect::dateTimeText(value.toDateTime())));
        QStringList lines;
        for (const QVariantList& row : m.dm.ADOConnection1->select({{text}, {}}))
            lines << row.value(0).toString();
        return lines.join(QLatin1Char('\n'));
    };
    const QDate from(2024, 1, 1), to(2024, 12, 31);
    const QString sorted = plan({{QStringLiteral("SELECT * FROM LeergutBewegungen WHERE Datum >= ? AND Datum < ? "
                                                 "ORDER BY Kundennummer, Palettenart_Referenz, Datum, ID")},
                                 {at(2024, 1, 1), at(2025, 1, 1)}});
    QVERIFY2(sorted.contains(QLatin1String("Disk")), qPrintable(sorted));
    const QString movements =
        plan(BalanceSql::movements({from, to, QVariant(), QVariant()}, m.dm.ADOConnection1->dialect()));
    QVERIFY2(!movements.contains(QLatin1String("Disk")) && !movements.contains(QLatin1String("external")),
             qPrintable(movements));
}

// Per customer and kind the sums of a period: movements of customer 7 and kind 3 that balance out
// in the period, a customer below 0, and a movement after the period that must not be "zuletzt".
void tst_PageStatements::groupedBalances_data()
{
    QTest::addColumn<Engine>("engine");
    QTest::addColumn<QVariant>("customer");
    QTest::addColumn<QVariant>("kind");
    QTest::addColumn<bool>("onlyNonZero");
    QTest::addColumn<QDate>("to");
    QTest::addColumn<QStringList>("rows"); // "customer/kind saldo zuletzt"
    const QVariant all;
    const QDate end(2024, 12, 31);
    for (Engine engine : TestDatabase::engines()) {
        const QByteArray e = TestDatabase::engineName(engine);
        QTest::newRow((e + " everyone").constData())
            << engine << all << all << false << end
            << texts({"7/3 0 2024-12-31", "7/4 5 2024-03-01", "8/3 -2 2024-02-01"});
        QTest::newRow((e + " only balances not 0").constData())
            << engine << all << all << true << end << texts({"7/4 5 2024-03-01", "8/3 -2 2024-02-01"});
        QTest::newRow((e + " one kind").constData())
            << engine << all << QVariant(3) << false << end << texts({"7/3 0 2024-12-31", "8/3 -2 2024-02-01"});
        QTest::newRow((e + " customer below 0 when chosen").constData())
            << engine << QVariant(-1) << all << false << end << texts({"-1/3 4 2024-05-05"});
        QTest::newRow((e + " chosen customer without movements in the period").constData())
            << engine << QVariant(8) << all << false << QDate(2024, 1, 31) << QStringList();
    }
}

void tst_PageStatements::groupedBalances()
{
    QFETCH(Engine, engine);
    QFETCH(QVariant, customer);
    QFETCH(QVariant, kind);
    QFETCH(bool, onlyNonZero);
    QFETCH(QDate, to);
    QFETCH(QStringList, rows);
    TEST_DATABASE(db, engine);
    DataModuleFixture m(db);
    m.addCustomer(-1, QStringLiteral("Lager"));
    m.addCustomer(7, QStringLiteral("Sieben"), QStringLiteral("sieben@example.org"));
    m.addCustomer(8, QStringLiteral("Acht"));
    m.addKind(3, QStringLiteral("Gitterbox"));
    m.addKind(4, QStringLiteral("Europalette"));
    m.addMovement(7, 3, at(2023, 12, 1), 100.0, 0.0); // before the period: not summed
    m.addMovement(7, 3, at(2024, 1, 10), 10.0, 0.0);
    m.addMovement(7, 3, at(2024, 12, 31, 17, 30), 0.0, 10.0);
    m.addMovement(7, 3, at(2025, 1, 2), 3.0, 0.0); // after it: not "zuletzt"
    m.addMovement(7, 4, at(2024, 3, 1), 5.0, 0.0);
    m.addMovement(8, 3, at(2024, 2, 1), 0.0, 2.0);
    m.addMovement(-1, 3, at(2024, 5, 5), 4.0, 0.0);

    DataSet* balances = m.dm.tableSummen;
    replaceStatement(balances, BalanceSql::groupedBalances({QDate(2024, 1, 1), to, customer, kind}, onlyNonZero));
    balances->open();
    QStringList shown;
    for (balances->first(); !balances->eof(); balances->next()) {
        shown << QStringLiteral("%1/%2 %3 %4")
                     .arg(balances->fieldByName(QStringLiteral("Kundennummer"))->asString(),
                          balances->fieldByName(QStringLiteral("Palettenart_Referenz"))->asString(),
                          balances->fieldByName(QStringLiteral("Saldo"))->asString(),
                          balances->fieldByName(QStringLiteral("zuletzt"))->asDateTime().date().toString(Qt::ISODate));
    }
    QCOMPARE(shown, rows);
}

// Every combination of grouping and period yields its columns in order under the same names on
// both engines, also without a single movement.
void tst_PageStatements::statisticsColumns_data()
{
    QTest::addColumn<Engine>("engine");
    QTest::addColumn<int>("grouping");
    QTest::addColumn<int>("period");
    QTest::addColumn<QStringList>("columns");
    const QStringList leading[] = {
        texts({"Kundennummer", "Kundenname", "Ref_LG", "Leergutart"}),
        texts({"Ref_LG", "Leergutart"}),
        texts({"Ref_LG", "Leergutart", "Kennzeichen"}),
        texts({"Kennzeichen", "Ref_LG", "Leergutart"}),
    };
    const QStringList periods[] = {texts({"Jahr"}), texts({"Jahr", "Monat"}), texts({"Jahr", "KW"}),
                                   texts({"Jahr", "Datum"})};
    for (Engine engine : TestDatabase::engines()) {
        for (int g = 0; g < 4; ++g) {
            for (int p = 0; p < 4; ++p) {
                QTest::addRow("%s %d_%d", TestDatabase::engineName(engine), g, p)
                    << engine << g << p << leading[g] + periods[p] + texts({"SU_Ausgang", "SU_Eingang", "Saldo"});
            }
        }
    }
}

void tst_PageStatements::statisticsColumns()
{
    QFETCH(Engine, engine);
    QFETCH(int, grouping);
    QFETCH(int, period);
    QFETCH(QStringList, columns);
    TEST_DATABASE(db, engine);
    DataModuleFixture m(db);
    DataSet* statistics = m.dm.queryStatistik;
    replaceStatement(statistics, BalanceSql::statistics(grouping, period, m.dm.ADOConnection1->dialect()));
    statistics->open();
    QCOMPARE(statistics->recordCount(), 0);
    QStringList names;
    for (const Field* f : statistics->fields())
        names << f->fieldName();
    QCOMPARE(names, columns);
}

// 30 and 31 December 2024 lie in the first week of 2025, 1 to 3 January 2021 in week 53 of 2020:
// by week they count in the year of their week, never together with the same week of another year.
void tst_PageStatements::statisticsWeeksByTheirOwnYear()
{
    QFETCH(Engine, engine);
    TEST_DATABASE(db, engine);
    DataModuleFixture m(db);
    m.addCustomer(1, QStringLiteral("Kunde"));
    m.addKind(1, QStringLiteral("Europalette"));
    // Stored as the posting rules stamp them: Jahr the calendar year, KW the ISO week.
    const auto book = [&m](const QDateTime& when, double out) {
        m.exec(QStringLiteral("INSERT INTO LeergutBewegungen (Kundennummer, Palettenart_Referenz, Datum, geliefert, "
                              "zurück, Buchungssaldo, Jahr, Monat, KW) VALUES (1, 1, ?, ?, 0, ?, ?, ?, ?)"),
               {when, out, out, when.date().year(), when.date().month(), when.date().weekNumber()});
    };
    book(at(2024, 1, 2), 1.0);
    book(at(2024, 1, 7), 2.0);
    book(at(2024, 12, 30), 10.0);
    book(at(2024, 12, 31, 15, 0), 20.0);
    book(at(2025, 1, 3), 40.0);
    book(at(2021, 1, 3), 100.0);
    book(at(2020, 12, 28), 200.0);

    DataSet* statistics = m.dm.queryStatistik;
    replaceStatement(statistics, BalanceSql::statistics(1, 2, m.dm.ADOConnection1->dialect()));
    statistics->open();
    statistics->setSort(QStringLiteral("Jahr,KW"));
    QStringList weeks;
    for (statistics->first(); !statistics->eof(); statistics->next())
        weeks << QStringLiteral("%1/KW %2: %3")
                     .arg(qRound(statistics->fieldByName(QStringLiteral("Jahr"))->asFloat()))
                     .arg(statistics->fieldByName(QStringLiteral("KW"))->asInteger())
                     .arg(statistics->fieldByName(QStringLiteral("SU_Ausgang"))->asFloat());
    QCOMPARE(weeks, (texts({"2020/KW 53: 300", "2024/KW 1: 3", "2025/KW 1: 70"})));

    // By year the stored calendar year stays.
    statistics->setSort(QString());
    replaceStatement(statistics, BalanceSql::statistics(1, 0, m.dm.ADOConnection1->dialect()));
    statistics->open();
    statistics->setSort(QStringLiteral("Jahr"));
    QCOMPARE(numbers(column(statistics, "SU_Ausgang")), (QList<double>{200, 100, 33, 40}));
}

// A marker never set and one emptied (older books hold both) are the same empty marker, one group.
void tst_PageStatements::statisticsEmptyMarkersAreOneGroup_data()
{
    QTest::addColumn<Engine>("engine");
    QTest::addColumn<int>("grouping");
    for (Engine engine : TestDatabase::engines()) {
        for (int g : {2, 3})
            QTest::addRow("%s grouping %d", TestDatabase::engineName(engine), g) << engine << g;
    }
}

void tst_PageStatements::statisticsEmptyMarkersAreOneGroup()
{
    QFETCH(Engine, engine);
    QFETCH(int, grouping);
    TEST_DATABASE(db, engine);
    DataModuleFixture m(db);
    m.addCustomer(1, QStringLiteral("Kunde"));
    m.addKind(1, QStringLiteral("Europalette"));
    const QDateTime day = at(2025, 3, 4);
    for (const auto& [marker, out] :
         {std::pair{QVariant(), 1.0}, {QVariant(QStringLiteral("")), 2.0}, {QVariant(QStringLiteral("HH-X 1")), 4.0}})
        m.exec(QStringLiteral("INSERT INTO LeergutBewegungen (Kundennummer, Palettenart_Referenz, Datum, geliefert, "
                              "zurück, Buchungssaldo, Jahr, Monat, KW, Kennzeichen) VALUES (1, 1, ?, ?, 0, ?, 2025, 3, "
                              "10, ?)"),
               {day, out, out, marker});

    DataSet* statistics = m.dm.queryStatistik;
    replaceStatement(statistics, BalanceSql::statistics(grouping, 0, m.dm.ADOConnection1->dialect()));
    statistics->open();
    statistics->setSort(QStringLiteral("Kennzeichen"));
    QStringList groups;
    for (statistics->first(); !statistics->eof(); statistics->next())
        groups << QStringLiteral("'%1': %2")
                      .arg(statistics->fieldByName(QStringLiteral("Kennzeichen"))->asString())
                      .arg(statistics->fieldByName(QStringLiteral("SU_Ausgang"))->asFloat());
    QCOMPARE(groups, (texts({"'': 3", "'HH-X 1': 4"})));
}

void tst_PageStatements::statisticsAsTheJoinOverEveryMovement_data()
{
    QTest::addColumn<Engine>("engine");
    QTest::addColumn<int>("grouping");
    QTest::addColumn<int>("period");
    for (Engine engine : TestDatabase::engines()) {
        for (int g = 0; g < 4; ++g) {
            for (int p = 0; p < 4; ++p)
                QTest::addRow("%s %d_%d", TestDatabase::engineName(engine), g, p) << engine << g << p;
        }
    }
}

// Summed first and named afterwards, every combination shows the rows of the join of every
// movement with its kind (and customer), grouped by all it shows.
void tst_PageStatements::statisticsAsTheJoinOverEveryMovement()
{
    QFETCH(Engine, engine);
    QFETCH(int, grouping);
    QFETCH(int, period);
    TEST_DATABASE(db, engine);
    DataModuleFixture m(db);
    buildMixedBook(m, engine);
    const SqlDialect dialect = m.dm.ADOConnection1->dialect();

    static const char* const Shown[] = {
        "m.Kundennummer, Kunden.Kundenname, m.Palettenart_Referenz, Palettenarten.Palettenart",
        "m.Palettenart_Referenz, Palettenarten.Palettenart",
        // An emptied marker and one never set are one group.
        "m.Palettenart_Referenz, Palettenarten.Palettenart, NULLIF(m.Kennzeichen, '')",
        "NULLIF(m.Kennzeichen, ''), m.Palettenart_Referenz, Palettenarten.Palettenart"};
    static const char* const Periods[] = {"", ", m.Monat", ", m.KW", ", m.Datum"};
    const QString keys = QString::fromLatin1(Shown[grouping]) + QStringLiteral(", ") +
                         (period == 2 ? dialect.isoWeekYearOf(QStringLiteral("m.Datum")) : QStringLiteral("m.Jahr")) +
                         QString::fromLatin1(Periods[period]);
    const QString joined =
        QStringLiteral("SELECT %1, Sum(m.geliefert), Sum(m.zurück), Sum(m.Buchungssaldo) FROM LeergutBewegungen m "
                       "INNER JOIN Palettenarten ON Palettenarten.Palettenart_Referenz = m.Palettenart_Referenz %2"
                       "GROUP BY %1")
            .arg(keys, grouping == 0 ? QStringLiteral("INNER JOIN Kunden ON Kunden.Kundennummer = m.Kundennummer ")
                                     : QString());
    const QStringList expected = sortedRows(*m.dm.ADOConnection1, joined);
    QVERIFY(expected.size() > 10);
    QCOMPARE(sortedRows(*m.dm.ADOConnection1, BalanceSql::statistics(grouping, period, dialect).text()), expected);
}

// Summed per customer and kind first, the totals per kind are those of the balance view.
void tst_PageStatements::kindTotalsAsTheBalanceView()
{
    QFETCH(Engine, engine);
    TEST_DATABASE(db, engine);
    DataModuleFixture m(db);
    buildMixedBook(m, engine);
    const QStringList expected = sortedRows(*m.dm.ADOConnection1, m.dm.tableleergut->sqlText());
    QCOMPARE(expected.size(), 3);
    QCOMPARE(sortedRows(*m.dm.ADOConnection1, BalanceSql::kindTotals().text()), expected);
}

QTEST_MAIN(tst_PageStatements)
#include "tst_pagestatements.moc"
