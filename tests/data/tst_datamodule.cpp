/*
 * Qt Test cases for the TDM2 data module. One test checks the data sets and data sources as they
 * are defined, and another checks field display formatting with no database at all. The rest run
 * once per engine listed by TestDatabase::addEngineRows. Each builds a fresh book through
 * TEST_DATABASE and DataModuleFixture, inserts a few rows, and compares what queries, lookup
 * fields, balance updates and field validation return. No test shares state with another, because
 * each makes its own module and database. initTestCase calls TestSupport::useGermanLocale once
 * before all of them, and the expected texts use German number notation: decimal comma and dot
 * grouping.
 */
#include "DataModuleFixture.h"
#include "SqlRows.h"
#include "TestDatabase.h"
#include "TestSupport.h"
#include "data/Globals.h"
#include "data/LocalSettings.h"
#include "data/TDM2.h"
#include "platform/Errors.h"

#include <QTemporaryDir>
#include <QtTest>

namespace {

// Midnight on the given day. Datum values read back are compared against this exact value, so the
// time part has to stay 00:00.
QDateTime day(int y, int m, int d)
{
    return QDateTime(QDate(y, m, d), QTime(0, 0));
}

// Value of the named field at the data set's current row. The callers place the cursor first with
// open(), first(), next() or locate().
QVariant value(DataSet* dataSet, const char* field)
{
    return dataSet->fieldByName(QString::fromUtf8(field))->value();
}

} // namespace

// Each private slot is one test case. A slot ending in _data supplies its rows, and most only add
// the engine column through TestDatabase::addEngineRows, so the paired test runs once per engine.
class tst_DataModule : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void sourcesShowTheModulesDataSets();
    void everyDataSetWorksOnANewBook_data() { TestDatabase::addEngineRows(); }
    void everyDataSetWorksOnANewBook();
    void queriesOnNewDatabase_data() { TestDatabase::addEngineRows(); }
    void queriesOnNewDatabase();
    void balancesWriteOnlyWhatDiffers_data() { TestDatabase::addEngineRows(); }
    void balancesWriteOnlyWhatDiffers();
    void entryListShowsLatest20_data() { TestDatabase::addEngineRows(); }
    void entryListShowsLatest20();
    void lookupsFollowTheirSources_data() { TestDatabase::addEngineRows(); }
    void lookupsFollowTheirSources();
    void declaredFieldsMustBeInResult_data() { TestDatabase::addEngineRows(); }
    void declaredFieldsMustBeInResult();
    void companyRecordOffersOnlyItsFields_data() { TestDatabase::addEngineRows(); }
    void companyRecordOffersOnlyItsFields();
    void badInputKeepsTheRow_data();
    void badInputKeepsTheRow();
    void numbersShowAsBooked_data();
    void numbersShowAsBooked();
};

// Runs once before any test, so every formatted or parsed number below follows the same locale.
void tst_DataModule::initTestCase()
{
    TestSupport::useGermanLocale();
}

// Every data source shows a data set of the module, each its own; nothing is open yet.
void tst_DataModule::sourcesShowTheModulesDataSets()
{
    // A bare module with no database: only the defined objects are inspected, and none of them may
    // be open yet.
    TDM2 dm;
    // Only direct children count as the module's data sets; the sources are searched recursively
    // at the findChildren call below.
    const QList<DataSet*> dataSets = dm.findChildren<DataSet*>(QString(), Qt::FindDirectChildrenOnly);
    QVERIFY(!dataSets.isEmpty());
    for (const DataSet* ds : dataSets)
        QVERIFY2(!ds->isActive(), qPrintable(ds->objectName()));

    const QList<DataSource*> sources = dm.findChildren<DataSource*>();
    QVERIFY(!sources.isEmpty());
    // Collects the data sets already shown, so that two sources sharing one data set fail on the
    // second of them.
    QSet<const DataSet*> shown;
    for (const DataSource* source : sources) {
        const DataSet* ds = source->dataSet();
        QVERIFY2(ds && dataSets.contains(ds), qPrintable(source->objectName()));
        QVERIFY2(!shown.contains(ds), qPrintable(source->objectName()));
        shown.insert(ds);
    }
}

// Every data set of the module opens (or, holding a statement, executes) on the connection it is
// bound to, over a book the structure script has just made, and its lookup and calculated fields
// have their values.
void tst_DataModule::everyDataSetWorksOnANewBook()
{
    QFETCH(Engine, engine);
    TEST_DATABASE(db, engine);
    DataModuleFixture m(db);
    // As defined: the start-up steps below leave statements of their own in some.
    const QList<DataSet*> dataSets = m.dm.findChildren<DataSet*>(QString(), Qt::FindDirectChildrenOnly);
    // Takes each statement-based set's SQL text before the LocalSettings steps change some of
    // them. Table-bound sets get an empty entry, so an empty text together with an empty table
    // name later marks a set whose statement is only given at run time.
    QHash<const DataSet*, QString> definitions;
    for (const DataSet* ds : dataSets)
        definitions.insert(ds, ds->tableName().isEmpty() ? ds->sqlText().trimmed() : QString());
    // The settings file lives in a temporary directory that is removed when the test ends; open
    // receives that path with a trailing slash.
    QTemporaryDir programDir;
    QVERIFY(LocalSettings::createFile(programDir.filePath(QString::fromLatin1(LocalSettings::FileName))));
    LocalSettings::open(m.dm, programDir.path() + QLatin1Char('/'));
    LocalSettings::upgradeColumns(m.dm);

    // One row in every table, so that every data set has one to show.
    m.exec(QStringLiteral("INSERT INTO sysdat (NameK, BuchungsJahr) VALUES (?, ?)"), {QStringLiteral("xxx"), 2015});
    m.addCustomer(1, QStringLiteral("Alpha"), QStringLiteral("alpha@example.org"));
    // Kunden holds only the one customer just added, so the UPDATE without WHERE fills exactly
    // that row.
    m.exec(QStringLiteral("UPDATE Kunden SET ZusatzInfo1 = ?, ZusatzInfo2 = ?, ZusatzInfo3 = ?, ZusatzInfo4 = ?, "
                          "ZusatzInfo5 = ?"),
           {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4"), QStringLiteral("5")});
    m.addKind(1, QStringLiteral("Europalette"), 12.5);
    m.addMovement(1, 1, day(2025, 1, 2), 10.0, 4.0, QStringLiteral("Bahn"));
    m.exec(QStringLiteral("INSERT INTO LeergutEigenbestand (Palettenart_Referenz, Datum, Menge) VALUES (?, ?, ?)"),
           {1, day(2025, 1, 2), 5.0});

    // A text that does not start with "select" (case ignored) is executed, and it must touch at
    // least one row; that is why every table got a row above. Any other set is opened and must
    // show a row.
    for (DataSet* ds : dataSets) {
        const QString text = definitions.value(ds);
        try {
            if (ds->tableName().isEmpty() && text.isEmpty())
                continue; // its statements are given at run time
            if (!text.isEmpty() && !text.startsWith(QLatin1String("select"), Qt::CaseInsensitive)) {
                QVERIFY2(ds->execSql() > 0, qPrintable(ds->objectName()));
                continue;
            }
            ds->open();
        } catch (const DbError& e) {
            QFAIL(qPrintable(ds->objectName() + QLatin1String(": ") + e.text()));
        }
        QVERIFY2(ds->recordCount() > 0, qPrintable(ds->objectName()));
    }
    // Only sets left open are checked, which excludes the executed statements and the skipped
    // ones. Every field that is not plain data must have a value on the first row.
    for (DataSet* ds : dataSets) {
        if (!ds->isActive())
            continue;
        ds->first();
        for (const Field* f : ds->fields()) {
            if (f->kind() != FieldKind::Data)
                QVERIFY2(!f->value().isNull(), qPrintable(ds->objectName() + QLatin1Char('.') + f->fieldName()));
        }
    }
}

// Every query's text runs on both engines and returns the columns its fields expect.
void tst_DataModule::queriesOnNewDatabase()
{
    QFETCH(Engine, engine);
    TEST_DATABASE(db, engine);
    DataModuleFixture m(db);
    m.addCustomer(1, QStringLiteral("Alpha"), QStringLiteral("alpha@example.org"));
    m.addCustomer(2, QStringLiteral("Beta"));
    m.addKind(1, QStringLiteral("Europalette"), 12.5);
    m.addKind(2, QStringLiteral("Gitterbox"));
    m.addMovement(1, 1, day(2025, 1, 2), 10.0, 4.0, QStringLiteral("Spedition Kühne"));
    m.addMovement(1, 1, day(2025, 1, 9), 5.0, 0.0, QStringLiteral("Bahn"));
    m.addMovement(2, 1, day(2025, 1, 2), 3.0, 3.0, QStringLiteral("Bahn"));
    m.addMovement(1, 2, day(2025, 1, 5), 7.0, 2.0);
    // The second movement of kind 2 has an empty geliefert, so its balance must stay empty.
    m.addMovement(2, 2, day(2025, 1, 9), QVariant(), 1.0);

    // Every movement's balance from its quantities; an empty quantity gives an empty balance.
    QCOMPARE(m.dm.updateBuchungssaldo->execSql(), 5);

    // Four customer/kind pairs. Worked example for (1,1): delivered 10 + 5 = 15, returned 4 + 0 =
    // 4, balance 11, latest date 9 January. For (2,2) the empty delivery leaves Saldo empty.
    DataSet* sums = m.dm.tableSummen;
    sums->open();
    QCOMPARE(sums->recordCount(), 4);
    QVERIFY(sums->locate(QStringLiteral("Kundennummer;Palettenart_Referenz"), {1, 1}));
    QCOMPARE(value(sums, "SummeGeliefert").toDouble(), 15.0);
    QCOMPARE(value(sums, "SummeZurueck").toDouble(), 4.0);
    QCOMPARE(value(sums, "Saldo").toDouble(), 11.0);
    QCOMPARE(value(sums, "zuletzt").toDateTime(), day(2025, 1, 9));
    QCOMPARE(value(sums, "Email").toString(), QStringLiteral("alpha@example.org"));
    QVERIFY(sums->locate(QStringLiteral("Kundennummer;Palettenart_Referenz"), {2, 2}));
    QVERIFY(value(sums, "Saldo").isNull());

    // Grouped by kind only. Kind 1 adds the three movements: 10 + 5 + 3 = 18 out, 4 + 0 + 3 = 7
    // back, balance 11.
    DataSet* perKind = m.dm.tableleergut;
    perKind->open();
    QCOMPARE(perKind->recordCount(), 2);
    QVERIFY(perKind->locate(QStringLiteral("Palettenart_Referenz"), {1}));
    QCOMPARE(value(perKind, "Palettenart").toString(), QStringLiteral("Europalette"));
    QCOMPARE(value(perKind, "Geliefert").toDouble(), 18.0);
    QCOMPARE(value(perKind, "Zurueck").toDouble(), 7.0);
    QCOMPARE(value(perKind, "Saldo").toDouble(), 11.0);

    // One row per customer/kind pair. Worked example for (1,2): 7 out, 2 back, carried balance 5,
    // with the customer and kind names filled in.
    DataSet* carried = m.dm.querySaldoVortrag;
    carried->open();
    QCOMPARE(carried->recordCount(), 4);
    QVERIFY(carried->locate(QStringLiteral("Kundennummer;Palettenart_Referenz"), {1, 2}));
    QCOMPARE(value(carried, "Summegeliefert").toDouble(), 7.0);
    QCOMPARE(value(carried, "Summezurueck").toDouble(), 2.0);
    QCOMPARE(value(carried, "Saldovortrag").toDouble(), 5.0);
    QCOMPARE(value(carried, "Kundenname").toString(), QStringLiteral("Alpha"));
    QCOMPARE(value(carried, "Palettenart").toString(), QStringLiteral("Gitterbox"));

    // Rows with an empty carrier are skipped. Bahn appears once although two movements name it,
    // and it comes before Spedition Kühne.
    DataSet* carriers = m.dm.querySpediteur;
    carriers->open();
    QStringList names;
    for (carriers->first(); !carriers->eof(); carriers->next()) {
        if (!value(carriers, "Spediteur").isNull())
            names << value(carriers, "Spediteur").toString();
    }
    QCOMPARE(names, (QStringList{QStringLiteral("Bahn"), QStringLiteral("Spedition Kühne")}));

    m.dm.queryStatistik->open();
    QVERIFY(m.dm.queryStatistik->findField(QStringLiteral("Saldo")));
    // The expected 16 equals the stored balances 6 + 5 + 0 + 5 added up; the empty balance adds
    // nothing.
    m.dm.ADOQuery1->open();
    QCOMPARE(value(m.dm.ADOQuery1, "lfd").toDouble(), 16.0);
}

// Each movement's balance is geliefert - zurück, empty when a quantity is; only the rows whose
// stored balance differs are written, so the pages can run it on every switch.
void tst_DataModule::balancesWriteOnlyWhatDiffers()
{
    QFETCH(Engine, engine);
    TEST_DATABASE(db, engine);
    DataModuleFixture m(db);
    m.addCustomer(1, QStringLiteral("Alpha"));
    m.addKind(1, QStringLiteral("Europalette"));
    // A null QVariant, written as SQL NULL and standing for an empty quantity or balance.
    const QVariant none;
    struct Movement
    {
        QVariant geliefert, zurueck, stored, expected;
    };
    // Columns: geliefert, zurück, the balance already stored, and the balance expected after
    // recomputing.
    const QList<Movement> movements{
        {5.0, 2.0, none, 3.0},   // never computed
        {5.0, 2.0, 3.0, 3.0},    // in order
        {5.0, 2.0, 7.0, 3.0},    // quantities changed behind the program's back
        {none, 2.0, none, none}, // in order: nothing to compute
        {none, 2.0, 4.0, none},  // a quantity emptied
        {0.0, 0.0, 0.0, 0.0},    // in order
        {1.5, 4.0, -2.5, -2.5},  // in order
    };
    for (const Movement& row : movements)
        m.exec(QStringLiteral("INSERT INTO LeergutBewegungen (Kundennummer, Palettenart_Referenz, Datum, geliefert, "
                              "zurück, Buchungssaldo) VALUES (1, 1, ?, ?, ?, ?)"),
               {day(2025, 1, 2), row.geliefert, row.zurueck, row.stored});

    // Three rows differ from their computed balance: the never-computed one (empty to 3), the
    // stale one (7 to 3) and the emptied one (4 to empty).
    QCOMPARE(m.dm.recomputeBuchungssaldo(), 3);

    const QList<QVariantList> rows =
        rowsOf(*m.dm.ADOConnection1, QStringLiteral("SELECT Buchungssaldo FROM LeergutBewegungen ORDER BY ID"));
    QCOMPARE(rows.size(), movements.size());
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const QVariant balance = rows[i].value(0);
        // Emptiness is compared first and numbers only when set, so a balance an engine returns as
        // an integer or as a double compares the same.
        QCOMPARE(balance.isNull(), movements[i].expected.isNull());
        if (!balance.isNull())
            QCOMPARE(balance.toDouble(), movements[i].expected.toDouble());
    }
    // A second run finds nothing that differs and writes nothing.
    QCOMPARE(m.dm.recomputeBuchungssaldo(), 0);
}

void tst_DataModule::entryListShowsLatest20()
{
    QFETCH(Engine, engine);
    TEST_DATABASE(db, engine);
    DataModuleFixture m(db);
    m.addCustomer(1, QStringLiteral("Alpha"));
    m.addKind(1, QStringLiteral("Europalette"));
    // 25 movements on 8 dates, not written in date order; IDs follow the order of writing.
    struct Written
    {
        int id;
        QDateTime datum;
    };
    QList<Written> written;
    for (int i = 0; i < 25; ++i) {
        // (i * 5) % 8 visits all eight day offsets every eight writes in a scattered order (0, 5,
        // 2, 7, 4, 1, 6, 3). Over 25 writes offset 0 gets four movements and each other offset
        // three.
        const QDateTime datum = day(2025, 3, 1).addDays((i * 5) % 8);
        m.addMovement(1, 1, datum, 1.0, 0.0);
        written.append({i + 1, datum});
    }
    // Newest date first, higher ID first within a date. Worked example: the top three are 8 March
    // with IDs 20, 12 and 4, written at i = 19, 11 and 3.
    std::sort(written.begin(), written.end(),
              [](const Written& a, const Written& b) { return a.datum != b.datum ? a.datum > b.datum : a.id > b.id; });

    DataSet* entry = m.dm.tablebewegungenNeu;
    entry->open();
    // Only 20 of the 25 movements are shown; the five oldest by this order are left out.
    QCOMPARE(entry->recordCount(), 20);
    int pos = 0;
    for (entry->first(); !entry->eof(); entry->next(), ++pos) {
        QCOMPARE(value(entry, "ID").toInt(), written[pos].id);
        QCOMPARE(value(entry, "Datum").toDateTime(), written[pos].datum);
    }
}

void tst_DataModule::lookupsFollowTheirSources()
{
    QFETCH(Engine, engine);
    TEST_DATABASE(db, engine);
    DataModuleFixture m(db);
    m.addCustomer(1, QStringLiteral("Alpha"));
    m.exec(QStringLiteral("UPDATE Kunden SET ZusatzInfo1 = ?"), {QStringLiteral("Info Alpha")});
    m.addKind(1, QStringLiteral("Europalette"), 12.5);
    m.addKind(2, QStringLiteral("Gitterbox"));
    m.addMovement(1, 1, day(2025, 1, 2), 10.0, 4.0);
    // Computes the first movement's balance: 10 - 4 = 6.
    m.dm.updateBuchungssaldo->execSql();

    DataSet* entry = m.dm.tablebewegungenNeu;
    DataSet* list = m.dm.tablebewegungen;
    DataSet* sums = m.dm.tableSummen;
    // Opened while only the (1,1) movement exists, so the pair (1,2) added next is absent from the
    // carried-forward sums.
    m.dm.querySaldoVortrag->open();
    // A customer and kind that the carried-forward sums do not hold.
    m.addMovement(1, 2, day(2025, 1, 3), 1.0, 0.0);
    // Sorting by ID puts movement 1 first and movement 2, of kind 2, second.
    entry->setSort(QStringLiteral("ID"));
    list->setSort(QStringLiteral("ID"));
    for (DataSet* ds : {entry, list, sums})
        ds->open();

    // The lookups stay empty while their source tables Kunden and Palettenarten are closed.
    QVERIFY(value(entry, "Kundenname").isNull());
    QVERIFY(value(entry, "Palettenart").isNull());
    QVERIFY(value(list, "KundenName").isNull());
    QVERIFY(value(sums, "LeergutWert").isNull());
    QVERIFY(value(sums, "ZusatzInfo1").isNull());

    // Opening the sources fills the lookups of the sets that are already open, without reopening
    // those sets.
    m.dm.tablekunden->open();
    m.dm.tablePalettenarten->open();
    QCOMPARE(value(entry, "Kundenname").toString(), QStringLiteral("Alpha"));
    QCOMPARE(value(entry, "Palettenart").toString(), QStringLiteral("Europalette"));
    QCOMPARE(value(list, "KundenName").toString(), QStringLiteral("Alpha"));
    QCOMPARE(value(list, "Palettenart").toString(), QStringLiteral("Europalette"));
    QCOMPARE(value(sums, "LeergutWert").toDouble(), 12.5);
    QCOMPARE(value(sums, "ZusatzInfo1").toString(), QStringLiteral("Info Alpha"));

    // The carried values of pair (1,1): balance 6, 10 out, 4 back.
    QCOMPARE(value(list, "Saldovortrag").toDouble(), 6.0);
    QCOMPARE(value(list, "Summegeliefert").toDouble(), 10.0);
    QCOMPARE(value(list, "Summezurueck").toDouble(), 4.0);
    // The kind-2 movement has no row in the carried-forward sums, so its three carried fields stay
    // empty while its kind name still resolves.
    list->next();
    QCOMPARE(value(list, "Palettenart").toString(), QStringLiteral("Gitterbox"));
    QVERIFY(value(list, "Saldovortrag").isNull());
    QVERIFY(value(list, "Summegeliefert").isNull());
    QVERIFY(value(list, "Summezurueck").isNull());
}

void tst_DataModule::declaredFieldsMustBeInResult()
{
    QFETCH(Engine, engine);
    TEST_DATABASE(db, engine);
    DataModuleFixture m(db);
    m.exec(QStringLiteral("INSERT INTO sysdat (NameK) VALUES (?)"), {QStringLiteral("xxx")});

    // The scratch query opens only on a sum returned as lfd, but executes anything.
    DataSet* scratch = m.dm.ADOQuery1;
    // A count returned under another name gives no lfd field, so open throws and leaves the query
    // closed.
    scratch->setSql({QStringLiteral("select count(*) as anzahl from leergutbewegungen")});
    QVERIFY_THROWS_EXCEPTION(DbError, scratch->open());
    QVERIFY(!scratch->isActive());
    // The UPDATE touches the single sysdat row inserted above, hence 1.
    scratch->setSql({QStringLiteral("UPDATE sysdat SET Ort = ?")});
    scratch->setParams({QStringLiteral("Bremen")});
    QCOMPARE(scratch->execSql(), 1);

    // A column of the company record that no routine reads is still required.
    DataSet* sysdat = m.dm.tablesysdat;
    // First shows that the full table opens; it is closed again before the column is dropped.
    sysdat->open();
    sysdat->close();
    // After Waehrung is dropped, open must throw DbError instead of opening without the field.
    m.exec(QStringLiteral("ALTER TABLE sysdat DROP COLUMN Waehrung"));
    QVERIFY_THROWS_EXCEPTION(DbError, sysdat->open());
    QVERIFY(!sysdat->isActive());
}

void tst_DataModule::companyRecordOffersOnlyItsFields()
{
    QFETCH(Engine, engine);
    TEST_DATABASE(db, engine);
    DataModuleFixture m(db);
    m.exec(QStringLiteral("INSERT INTO sysdat (NameK, BuchungsJahr, Email) VALUES (?, ?, ?)"),
           {QStringLiteral("xxx"), 2015, QStringLiteral("firma@example.org")});
    DataSet* sysdat = m.dm.tablesysdat;
    sysdat->open();

    QCOMPARE(value(sysdat, "BuchungsJahr").toInt(), 2015);
    QCOMPARE(value(sysdat, "Email").toString(), QStringLiteral("firma@example.org"));
    // These sysdat columns must not be offered as fields.
    for (const char* hidden : {"grafik", "kopflinksoben", "Anfangssaldo", "Passwort", "MSN1"})
        QVERIFY2(!sysdat->findField(QString::fromLatin1(hidden)), hidden);

    // The table's real columns, which each field name must match case-insensitively.
    const QStringList columns = m.dm.ADOConnection1->columns(QStringLiteral("sysdat"));
    QSet<QString> seen;
    // Field names must also be unique ignoring case, so two spellings of one column fail.
    for (const Field* f : sysdat->fields()) {
        const QString name = f->fieldName().toLower();
        QVERIFY2(!seen.contains(name), qPrintable(name));
        seen.insert(name);
        QVERIFY2(columns.contains(f->fieldName(), Qt::CaseInsensitive), qPrintable(f->fieldName()));
    }
    // Strictly fewer fields than columns, since the hidden columns above are left out.
    QVERIFY(sysdat->fields().size() < columns.size());
}

void tst_DataModule::badInputKeepsTheRow_data()
{
    QTest::addColumn<Engine>("engine");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QVariant>("input");
    QTest::addColumn<QString>("inMessage");
    // Each error case is added once per engine. inMessage is a piece of text the error must
    // contain.
    for (Engine engine : TestDatabase::engines()) {
        const QByteArray e = TestDatabase::engineName(engine);
        // 51 characters against the 50 the message must name.
        QTest::newRow((e + " Bemerkung too long").constData())
            << engine << QStringLiteral("Bemerkung") << QVariant(QString(51, QLatin1Char('x'))) << QStringLiteral("50");
        // The plate text is 26 characters against the 25 the message must name.
        QTest::newRow((e + " Kennzeichen too long").constData())
            << engine << QStringLiteral("Kennzeichen") << QVariant(QStringLiteral("HB-XY 1234 / Anhänger 5678"))
            << QStringLiteral("25");
        QTest::newRow((e + " text in Ausgang").constData())
            << engine << QStringLiteral("geliefert") << QVariant(QStringLiteral("zehn")) << QStringLiteral("Ausgang");
        // KW must reject "1,5", a fraction in German notation.
        QTest::newRow((e + " fraction in KW").constData())
            << engine << QStringLiteral("KW") << QVariant(QStringLiteral("1,5")) << QStringLiteral("KW");
        // 31 February does not exist, so the date must be refused although its format is valid.
        QTest::newRow((e + " no such date").constData())
            << engine << QStringLiteral("Datum") << QVariant(QStringLiteral("31.02.2025")) << QStringLiteral("Datum");
    }
}

void tst_DataModule::badInputKeepsTheRow()
{
    QFETCH(Engine, engine);
    QFETCH(QString, field);
    QFETCH(QVariant, input);
    QFETCH(QString, inMessage);
    TEST_DATABASE(db, engine);
    DataModuleFixture m(db);
    m.addCustomer(1, QStringLiteral("Alpha"));
    m.addKind(1, QStringLiteral("Europalette"));

    DataSet* entry = m.dm.tablebewegungenNeu;
    entry->open();
    entry->append();
    entry->fieldByName(QStringLiteral("Kundennummer"))->setValue(1);
    entry->fieldByName(QStringLiteral("Palettenart_Referenz"))->setValue(1);
    // The quantity is given as text with a decimal comma; after posting it reads back as 12.5.
    entry->fieldByName(QStringLiteral("geliefert"))->setValue(QStringLiteral("12,5"));
    entry->fieldByName(QStringLiteral("Bemerkung"))->setValue(QStringLiteral("vorher"));
    // Taken after the valid values are set, so a rejected input must leave the earlier value in
    // place, or an empty value for fields not set yet.
    const QVariant before = entry->fieldByName(field)->value();

    try {
        entry->fieldByName(field)->setValue(input);
        // Reached only if setValue accepted the bad input.
        QFAIL("the value was taken");
    } catch (const DbError& e) {
        QVERIFY2(e.text().contains(inMessage), qPrintable(e.text()));
    }
    // The rejected value must neither change the field nor cancel the insert.
    QCOMPARE(entry->fieldByName(field)->value(), before);
    QCOMPARE(entry->state(), DataSet::State::Insert);

    // Posting and reopening shows that the row was saved once, holding the values set before the
    // bad input.
    entry->post();
    entry->close();
    entry->open();
    QCOMPARE(entry->recordCount(), 1);
    QCOMPARE(value(entry, "geliefert").toDouble(), 12.5);
    QCOMPARE(value(entry, "Bemerkung").toString(), QStringLiteral("vorher"));
}

// Generates main() for this test class without a GUI application; the definitions below are still
// members of the class.
QTEST_GUILESS_MAIN(tst_DataModule)
void tst_DataModule::numbersShowAsBooked_data()
{
    QTest::addColumn<QString>("dataSet");
    QTest::addColumn<QString>("field");
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("expected");
    // Quantities and balances: whole numbers without decimals, fractions with up to two, so that
    // the figures shown add up.
    QTest::newRow("kind totals out") << "tableleergut"
                                     << "Geliefert" << 30.5 << "30,5";
    // Fractions keep only the decimals they need: 15.5 shows as "15,5".
    QTest::newRow("kind totals in") << "tableleergut"
                                    << "Zurueck" << 15.5 << "15,5";
    // A whole balance shows without decimals: 15.0 gives "15".
    QTest::newRow("kind totals balance") << "tableleergut"
                                         << "Saldo" << 15.0 << "15";
    QTest::newRow("grouped balance") << "tableSummen"
                                     << "Saldo" << 2.25 << "2,25";
    QTest::newRow("grouped out") << "tableSummen"
                                 << "SummeGeliefert" << 10.5 << "10,5";
    QTest::newRow("own stock") << "tablePalettenarten"
                               << "EigenbestandMenge" << 1234.5 << "1.234,5";
    QTest::newRow("lent") << "tablePalettenarten"
                          << "verliehen" << 12.5 << "12,5";
    QTest::newRow("available") << "tablePalettenarten"
                               << "verfuegbar" << 87.5 << "87,5";
    QTest::newRow("own-stock movement") << "queryBestandsBewegungen"
                                        << "Menge" << -2.5 << "-2,5";
    QTest::newRow("entry") << "tablebewegungenNeu"
                           << "geliefert" << 1234.5 << "1.234,5";
    QTest::newRow("entry balance") << "tablebewegungenNeu"
                                   << "Buchungssaldo" << -0.75 << "-0,75";
    QTest::newRow("movement") << "tablebewegungen"
                              << "zurück" << 2.25 << "2,25";
    // Sums of fractions are not exact: what should be nothing shows as nothing.
    QTest::newRow("running balance") << "tablebewegungen"
                                     << "LaufenderSaldo" << 0.1 + 0.2 - 0.3 << "0";
    // 1/3 is cut to two decimals: "0,33".
    QTest::newRow("carried forward") << "tablebewegungen"
                                     << "Saldovortrag" << 1.0 / 3.0 << "0,33";
    // Amounts: two decimals.
    QTest::newRow("value per unit") << "tablePalettenarten"
                                    << "LeergutWert" << 18.75 << "18,75";
    // Amounts always have two decimals; 0.125 shows as "0,13".
    QTest::newRow("amount") << "tableSummen"
                            << "Betrag" << 0.125 << "0,13";
    // 1250.0 shows as "1.250,00": grouped, with both decimals.
    QTest::newRow("whole amount") << "tablePalettenarten"
                                  << "EigenbestandBetrag" << 1250.0 << "1.250,00";
    // Key numbers are never grouped.
    QTest::newRow("customer") << "tableSummen"
                              << "Kundennummer" << 1001.0 << "1001";
    // Key numbers have no grouping: 10001 shows as "10001", not "10.001".
    QTest::newRow("kind") << "tableleergut"
                          << "Palettenart_Referenz" << 10001.0 << "10001";
}

void tst_DataModule::numbersShowAsBooked()
{
    QFETCH(QString, dataSet);
    QFETCH(QString, field);
    QFETCH(double, value);
    QFETCH(QString, expected);
    // No database is needed: only each field's type and display format are read, and the value is
    // formatted by the static Field::formatValue.
    TDM2 dm;
    const auto* ds = dm.findChild<DataSet*>(dataSet, Qt::FindDirectChildrenOnly);
    QVERIFY(ds);
    const Field* f = ds->fieldByName(field);
    QVERIFY(f);
    QCOMPARE(Field::formatValue(value, f->type(), f->displayFormat()), expected);
}

#include "tst_datamodule.moc"
