/*
 * Runs Qt Test data-driven checks of the rules the data module applies when movement, own-stock,
 * kind, customer and company rows are saved, closed or read back. Each test builds a fresh
 * database for the engine in its data row. It wraps that database in a Module fixture whose
 * RecordingPrompt collects every message shown. It drives a DataSet through open, append or edit,
 * field assignments and post or close, then reads the stored rows back with plain SQL through
 * Module::rows. Clock::fix and the WindowsUser global are shared process state that tests pin to
 * get predictable stamps; cleanup clears the clock after every test function.
 */
#include "DataModuleFixture.h"
#include "TestDatabase.h"
#include "TestSupport.h"
#include "data/Globals.h"
#include "data/TDM2.h"
#include "platform/Clock.h"
#include "platform/Errors.h"
#include "platform/Prompt.h"
#include "platform/Transaction.h"

#include <QRandomGenerator>
#include <QtTest>
#include <limits>

namespace {

// Expected prompt texts, compared verbatim with what RecordingPrompt captured; a wording change in
// the data module has to be repeated here or the comparisons fail.
const QString KindMessage = QStringLiteral("Sie müssen eine Leergutart festlegen");
const QString CustomerMessage = QStringLiteral("Sie müssen einen Kunden auswählen");
const QString DateMessage = QStringLiteral("Sie müssen ein Datum eingeben");

// Builds the refusal expected for a number outside the inclusive range of minus to plus one
// billion. The label is the caption the message uses, which the data rows pass for each field, for
// example "Ausgang" for geliefert and "Eingang" for zurück.
QString rangeMessage(const char* label)
{
    return QStringLiteral("Der Wert für \"%1\" muss zwischen -1.000.000.000 und 1.000.000.000 liegen")
        .arg(QString::fromUtf8(label));
}

// Builds the refusal for input that is not a usable number; input is the text as the message
// quotes it, so a double minus infinity is expected as "-inf".
QString notANumberMessage(const char* input, const char* label)
{
    return QStringLiteral("'%1' ist keine gültige Zahl für das Feld \"%2\".")
        .arg(QString::fromUtf8(input), QString::fromUtf8(label));
}

// Hour, minute and second default to zero, so at(y, m, d) is the midnight value that the stored
// date-only Datum columns are compared with.
QDateTime at(int y, int m, int d, int h = 0, int min = 0, int s = 0)
{
    return QDateTime(QDate(y, m, d), QTime(h, min, s));
}

// With a prompt that records the messages.
class Module : public DataModuleFixture
{
public:
    // prompt is declared before m_prompt, so it is fully constructed when its address is handed to
    // ScopedPrompt; swapping the two declarations would pass the address of an object not yet
    // built.
    explicit Module(const TestDatabase& db) : DataModuleFixture(db), m_prompt(&prompt) {}

    // Rows as the database holds them, field names in lower case.
    QList<QVariantMap> rows(const QString& sql, const QVariantList& params = {})
    {
        // Reads through the module's own connection, the same one its data sets use. Keys are
        // lowercased so callers can name columns such as "zurück" or "kw" whatever case the engine
        // reports.
        DataSet probe(dm.ADOConnection1, QStringLiteral("probe"));
        probe.setSql({sql});
        probe.setParams(params);
        probe.open();
        QList<QVariantMap> result;
        for (probe.first(); !probe.eof(); probe.next()) {
            QVariantMap row;
            for (const Field* f : probe.fields())
                row.insert(f->fieldName().toLower(), f->value());
            result << row;
        }
        return result;
    }
    // COUNT(*) yields exactly one row even for an empty table, so first() always has a row to
    // read. The table name is pasted into the SQL text, so only fixed names are passed.
    int count(const QString& table)
    {
        return rows(QStringLiteral("SELECT COUNT(*) AS n FROM %1").arg(table))
            .first()
            .value(QStringLiteral("n"))
            .toInt();
    }

    // Public so tests can compare the collected messages, in the order they were shown.
    RecordingPrompt prompt;

private:
    ScopedPrompt m_prompt;
};

// fieldByName's result is used without a check; the tests only pass names the data sets have.
QVariant value(DataSet* dataSet, const char* field)
{
    return dataSet->fieldByName(QString::fromUtf8(field))->value();
}

// The value goes through the field's own setValue, so field-level parsing and refusals run exactly
// as for typed input.
void set(DataSet* dataSet, const char* field, const QVariant& v)
{
    dataSet->fieldByName(QString::fromUtf8(field))->setValue(v);
}

} // namespace

// Most _data functions only add one row per engine through TestDatabase::addEngineRows, which
// supplies the "engine" column the test functions QFETCH. Others add extra columns and still loop
// over TestDatabase::engines().
class tst_PostingRules : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void entryRowNeedsKindThenCustomer_data() { TestDatabase::addEngineRows(); }
    void entryRowNeedsKindThenCustomer();
    void newEntryRowDefaults_data() { TestDatabase::addEngineRows(); }
    void newEntryRowDefaults();
    void emptyQuantitiesBecomeZero_data();
    void emptyQuantitiesBecomeZero();
    void periodStamps_data();
    void periodStamps();
    void impossibleInputIsRefused_data();
    void impossibleInputIsRefused();
    void typedValuesAndKeysStayWithinABillion_data();
    void typedValuesAndKeysStayWithinABillion();
    void auditFields_data() { TestDatabase::addEngineRows(); }
    void auditFields();
    void movementsListKeepsStoredBalance_data() { TestDatabase::addEngineRows(); }
    void movementsListKeepsStoredBalance();
    void runningBalanceForgetsRolledBackWrites_data() { TestDatabase::addEngineRows(); }
    void runningBalanceForgetsRolledBackWrites();
    void newKindStartsWithZeros_data() { TestDatabase::addEngineRows(); }
    void newKindStartsWithZeros();
    void ownStockChangeLog_data() { TestDatabase::addEngineRows(); }
    void ownStockChangeLog();
    void balanceRowValue_data() { TestDatabase::addEngineRows(); }
    void balanceRowValue();
    void closingEntryListPostsPendingRow_data();
    void closingEntryListPostsPendingRow();
    void companyRecordClose_data() { TestDatabase::addEngineRows(); }
    void companyRecordClose();
    void runningBalanceEqualsSumUpToDate_data() { TestDatabase::addEngineRows(); }
    void runningBalanceEqualsSumUpToDate();
    void refusedSaveNamesTheRecord_data();
    void refusedSaveNamesTheRecord();
};

void tst_PostingRules::initTestCase()
{
    // German number and date formats are needed: typed inputs such as "1.250,50" and "2025,5" and
    // the thousands separators in the expected messages rely on this locale.
    TestSupport::useGermanLocale();
}

void tst_PostingRules::cleanup()
{
    // Runs after every test function; an empty QDateTime is passed so a time pinned by one test is
    // not left for the next.
    Clock::fix(QDateTime());
}

// Checks the order of the two required-field rules on the entry list. A post missing the kind
// reports only the kind message; once the kind is set, the customer message follows. Each refusal
// throws AbortError and keeps the row in Insert.
void tst_PostingRules::entryRowNeedsKindThenCustomer()
{
    QFETCH(Engine, engine);
    TEST_DATABASE(db, engine);
    Module m(db);
    m.addCustomer(1, QStringLiteral("Kunde"));
    m.addKind(1, QStringLiteral("Europalette"));
    DataSet* entry = m.dm.tablebewegungenNeu;
    entry->open();
    entry->append();

    // The row has neither kind nor customer, yet only KindMessage is recorded, so the kind is
    // checked first and the customer check does not run.
    QVERIFY_THROWS_EXCEPTION(AbortError, entry->post());
    QCOMPARE(m.prompt.messages, QStringList{KindMessage});
    QCOMPARE(entry->state(), DataSet::State::Insert);

    set(entry, "Palettenart_Referenz", 1);
    QVERIFY_THROWS_EXCEPTION(AbortError, entry->post());
    QCOMPARE(m.prompt.messages, (QStringList{KindMessage, CustomerMessage}));
    QCOMPARE(entry->state(), DataSet::State::Insert);
    QCOMPARE(value(entry, "Palettenart_Referenz").toDouble(), 1.0); // the user's input stays
    // Neither refused post may have reached the table.
    QCOMPARE(m.count(QStringLiteral("LeergutBewegungen")), 0);

    set(entry, "Kundennummer", 1);
    entry->post();
    // A successful post adds no message, so the list still holds only the two earlier ones.
    QCOMPARE(m.prompt.messages.size(), 2);
    QCOMPARE(m.count(QStringLiteral("LeergutBewegungen")), 1);
}

// Verifies the defaults filled into a new entry row that only has customer and kind set. With the
// clock at 2025-02-03 14:07:31, Datum is the date part at midnight, Jahr 2025, Monat 2 and KW 6,
// since that Monday opens ISO week 6.
void tst_PostingRules::newEntryRowDefaults()
{
    QFETCH(Engine, engine);
    TEST_DATABASE(db, engine);
    Module m(db);
    m.addCustomer(1, QStringLiteral("Kunde"));
    m.addKind(1, QStringLiteral("Europalette"));
    // The user name recorded in ErstelltBenutzer comes from this global.
    m.globals.set(WindowsUser, QStringLiteral("erika"));
    const QDateTime started = at(2025, 2, 3, 14, 7, 31);
    Clock::fix(started);

    DataSet* entry = m.dm.tablebewegungenNeu;
    entry->open();
    entry->append();
    set(entry, "Kundennummer", 1);
    set(entry, "Palettenart_Referenz", 1);
    entry->post();

    const QVariantMap row = m.rows(QStringLiteral("SELECT * FROM LeergutBewegungen")).first();
    QCOMPARE(row.value(QStringLiteral("datum")).toDateTime(), at(2025, 2, 3));
    QCOMPARE(row.value(QStringLiteral("jahr")).toInt(), 2025);
    QCOMPARE(row.value(QStringLiteral("monat")).toInt(), 2);
    QCOMPARE(row.value(QStringLiteral("kw")).toInt(), 6);
    // Quantities and the balance must be stored as 0 rather than NULL, so sums over them are not
    // left empty.
    for (const char* zero : {"geliefert", "zurück", "buchungssaldo"}) {
        const QVariant v = row.value(QString::fromUtf8(zero));
        QVERIFY2(!v.isNull() && v.toDouble() == 0, zero);
    }
    QCOMPARE(row.value(QStringLiteral("tausch")).isNull(), false);
    QCOMPARE(row.value(QStringLiteral("tausch")).toBool(), false);
    // ErstelltAm keeps the full time of day, unlike Datum.
    QCOMPARE(row.value(QStringLiteral("erstelltam")).toDateTime(), started);
    QCOMPARE(row.value(QStringLiteral("erstelltbenutzer")).toString(), QStringLiteral("erika"));
}

// Rows give the typed geliefert and zurück, possibly empty, and what must be stored. An empty
// quantity is stored as 0 and Buchungssaldo is geliefert minus zurück; for example 2.5 and 4 give
// -1.5, and empty and 7 give 0 - 7 = -7.
void tst_PostingRules::emptyQuantitiesBecomeZero_data()
{
    QTest::addColumn<Engine>("engine");
    QTest::addColumn<QVariant>("geliefert");
    QTest::addColumn<QVariant>("zurueck");
    QTest::addColumn<double>("storedGeliefert");
    QTest::addColumn<double>("storedZurueck");
    QTest::addColumn<double>("saldo");
    const QVariant empty;
    for (Engine engine : TestDatabase::engines()) {
        const QByteArray e = TestDatabase::engineName(engine);
        // Row names start with the engine name so a failure names the engine it happened on.
        QTest::newRow((e + " 10/empty").constData()) << engine << QVariant(10.0) << empty << 10.0 << 0.0 << 10.0;
        QTest::newRow((e + " empty/7").constData()) << engine << empty << QVariant(7.0) << 0.0 << 7.0 << -7.0;
        QTest::newRow((e + " empty/empty").constData()) << engine << empty << empty << 0.0 << 0.0 << 0.0;
        QTest::newRow((e + " 2.5/4").constData()) << engine << QVariant(2.5) << QVariant(4.0) << 2.5 << 4.0 << -1.5;
    }
}

void tst_PostingRules::emptyQuantitiesBecomeZero()
{
    QFETCH(Engine, engine);
    QFETCH(QVariant, geliefert);
    QFETCH(QVariant, zurueck);
    TEST_DATABASE(db, engine);
    Module m(db);
    m.addCustomer(1, QStringLiteral("Kunde"));
    m.addKind(1, QStringLiteral("Europalette"));

    DataSet* entry = m.dm.tablebewegungenNeu;
    entry->open();
    entry->append();
    set(entry, "Kundennummer", 1);
    set(entry, "Palettenart_Referenz", 1);
    set(entry, "geliefert", geliefert);
    set(entry, "zurück", zurueck);
    entry->post();

    const QVariantMap row = m.rows(QStringLiteral("SELECT * FROM LeergutBewegungen")).first();
    QTEST(row.value(QStringLiteral("geliefert")).toDouble(), "storedGeliefert");
    QTEST(row.value(QStringLiteral("zurück")).toDouble(), "storedZurueck");
    QTEST(row.value(QStringLiteral("buchungssaldo")).toDouble(), "saldo");
    QVERIFY(!row.value(QStringLiteral("geliefert")).isNull());
    QVERIFY(!row.value(QStringLiteral("zurück")).isNull());
}

// Jahr and Monat follow the calendar date while KW is the ISO week, even when the week belongs to
// another year. 2021-01-01, a Friday, is in week 53 of 2020 but keeps Jahr 2021. 2024-12-30, a
// Monday, opens week 1 of 2025 but keeps Jahr 2024. Sunday 2023-01-01 still ends week 52 of 2022.
void tst_PostingRules::periodStamps_data()
{
    QTest::addColumn<bool>("entryList");
    QTest::addColumn<QDate>("datum");
    QTest::addColumn<int>("jahr");
    QTest::addColumn<int>("monat");
    QTest::addColumn<int>("kw");
    for (bool entryList : {true, false}) {
        const QByteArray list = entryList ? "entry list " : "movements list ";
        QTest::newRow((list + "2021-01-01, week 53 of the year before").constData())
            << entryList << QDate(2021, 1, 1) << 2021 << 1 << 53;
        QTest::newRow((list + "2024-12-30, week 1 of the year after").constData())
            << entryList << QDate(2024, 12, 30) << 2024 << 12 << 1;
        QTest::newRow((list + "2023-01-01, a Sunday").constData()) << entryList << QDate(2023, 1, 1) << 2023 << 1 << 52;
        QTest::newRow((list + "2025-06-16").constData()) << entryList << QDate(2025, 6, 16) << 2025 << 6 << 25;
    }
}

// Plain date arithmetic: the embedded engine suffices.
void tst_PostingRules::periodStamps()
{
    QFETCH(bool, entryList);
    QFETCH(QDate, datum);
    // Only SQLite is used here, so these rows carry no engine column.
    TEST_DATABASE(db, Engine::Sqlite);
    Module m(db);
    m.addCustomer(1, QStringLiteral("Kunde"));
    m.addKind(1, QStringLiteral("Europalette"));
    // The single seeded movement is the row both lists are positioned on; editing it changes only
    // Datum, so the stamps read back must come from the new date.
    m.addMovement(1, 1, at(2000, 5, 5), 1.0, 1.0);

    DataSet* list = entryList ? m.dm.tablebewegungenNeu : m.dm.tablebewegungen;
    list->open();
    list->edit();
    set(list, "Datum", QDateTime(datum, QTime(0, 0)));
    list->post();

    const QVariantMap row = m.rows(QStringLiteral("SELECT Jahr, Monat, KW FROM LeergutBewegungen")).first();
    QTEST(row.value(QStringLiteral("jahr")).toInt(), "jahr");
    QTEST(row.value(QStringLiteral("monat")).toInt(), "monat");
    QTEST(row.value(QStringLiteral("kw")).toInt(), "kw");
}

void tst_PostingRules::impossibleInputIsRefused_data()
{
    QTest::addColumn<Engine>("engine");
    // "stock" means the own-stock list queryBestandsBewegungen, which appends a new row;
    // "movements" edits the seeded movement and "entry" appends a complete new entry.
    QTest::addColumn<QString>("list"); // the data set: "entry", "movements" or "stock"
    QTest::addColumn<QString>("field");
    QTest::addColumn<QVariant>("input");
    QTest::addColumn<QString>("refusal"); // empty: saved
    const double infinity = std::numeric_limits<double>::infinity();
    for (Engine engine : TestDatabase::engines()) {
        const QByteArray e = TestDatabase::engineName(engine);
        auto row = [&](const char* name, const char* list, const char* field, const QVariant& input,
                       const QString& refusal) {
            QTest::newRow((e + ' ' + name).constData())
                << engine << QString::fromLatin1(list) << QString::fromUtf8(field) << input << refusal;
        };
        // Text typed into a number field is parsed by the field; "nan" and "inf" are refused as
        // not numbers even if a parser could read them as special doubles.
        row("nan typed", "entry", "geliefert", QStringLiteral("nan"), notANumberMessage("nan", "Ausgang"));
        row("inf typed", "entry", "zurück", QStringLiteral("inf"), notANumberMessage("inf", "Eingang"));
        // A double given directly rather than typed; the refusal quotes it as "-inf".
        row("minus infinity", "movements", "geliefert", -infinity, notANumberMessage("-inf", "Ausgang"));
        // Under the German locale "2025,5" reads as 2025.5, which a whole-number field refuses
        // with its own wording.
        row("year not whole", "entry", "Jahr", QStringLiteral("2025,5"),
            QStringLiteral("'2025,5' ist keine ganze Zahl für das Feld \"Jahr\"."));
        // 1e308 is a finite double, so it gets the range message rather than the not-a-number one.
        row("1e308", "entry", "geliefert", 1e308, rangeMessage("Ausgang"));
        row("twenty digits typed", "entry", "zurück", QStringLiteral("99999999999999999999"), rangeMessage("Eingang"));
        row("below minus a billion", "movements", "zurück", -1000000001.0, rangeMessage("Eingang"));
        row("own stock beyond a billion", "stock", "Menge", QStringLiteral("2000000000"), rangeMessage("Menge"));
        row("entry without date", "entry", "Datum", QVariant(), DateMessage);
        row("movement without date", "movements", "Datum", QVariant(), DateMessage);
        // The bounds are inclusive: exactly plus and minus one billion must be saved, not refused.
        row("a billion", "entry", "geliefert", 1e9, QString());
        row("minus a billion", "movements", "zurück", -1e9, QString());
    }
}

// A value refused by its field or by the rule leaves the row in editing and the database as it was.
void tst_PostingRules::impossibleInputIsRefused()
{
    // A refusal can arrive in two ways, and both are turned into one string for comparison. A
    // DbError carries its text. An AbortError means the rule showed messages through the prompt,
    // joined here with "|". An empty refused string means nothing was thrown.
    QFETCH(Engine, engine);
    QFETCH(QString, list);
    QFETCH(QString, field);
    QFETCH(QVariant, input);
    QFETCH(QString, refusal);
    TEST_DATABASE(db, engine);
    Module m(db);
    m.addCustomer(1, QStringLiteral("Kunde"));
    m.addKind(1, QStringLiteral("Europalette"));
    m.addMovement(1, 1, at(2025, 1, 10), 10.0, 3.0);
    const QString movements = QStringLiteral("SELECT * FROM LeergutBewegungen ORDER BY ID");
    // Own-stock rows live in their own table; a refused stock row must leave it empty.
    const QString stock = QStringLiteral("SELECT * FROM LeergutEigenbestand ORDER BY ID");
    const QList<QVariantMap> movementsBefore = m.rows(movements);

    DataSet* ds = nullptr;
    // The entry row gets customer and kind first so the customer and kind rules pass and only the
    // field under test can cause a refusal.
    if (list == QLatin1String("entry")) {
        ds = m.dm.tablebewegungenNeu;
        ds->open();
        ds->append();
        set(ds, "Kundennummer", 1);
        set(ds, "Palettenart_Referenz", 1);
    } else if (list == QLatin1String("movements")) {
        ds = m.dm.tablebewegungen;
        ds->open();
        ds->edit();
    } else {
        // The kinds table is opened first because a new stock row takes its kind from the current
        // kinds row, as ownStockChangeLog shows.
        m.dm.tablePalettenarten->open();
        ds = m.dm.queryBestandsBewegungen;
        ds->open();
        ds->append();
    }

    QString refused;
    try {
        ds->fieldByName(field)->setValue(input);
        ds->post();
    } catch (const DbError& e) {
        refused = e.text();
    } catch (const AbortError&) {
        refused = m.prompt.messages.join(QLatin1Char('|'));
    }
    QCOMPARE(refused, refusal);
    if (!refusal.isEmpty()) {
        // After a refusal the row stays in editing so the user can correct it, and neither the
        // movements nor the stock table may have changed.
        QVERIFY(ds->isEditing());
        QCOMPARE(m.rows(movements), movementsBefore);
        QCOMPARE(m.rows(stock).size(), 0);
        return;
    }
    // Rows are ordered by ID, so the last one is the appended entry, or for "movements" the edited
    // seeded row, the only row there.
    const QVariantMap saved = m.rows(movements).last();
    QCOMPARE(saved.value(field.toLower()), input);
    if (list == QLatin1String("entry")) // the movements list leaves the balance to the recomputation
        QCOMPARE(saved.value(QStringLiteral("buchungssaldo")).toDouble(),
                 saved.value(QStringLiteral("geliefert")).toDouble() -
                     saved.value(QStringLiteral("zurück")).toDouble());
}

// Unlike the previous test, every input here is typed text run through the field's parsing under
// the German locale. That is why "1e308" is refused as not a number there, while a double 1e308
// gets the range message. "1.250,50" is stored as 1250.5.
void tst_PostingRules::typedValuesAndKeysStayWithinABillion_data()
{
    QTest::addColumn<Engine>("engine");
    QTest::addColumn<QString>("table"); // "Palettenarten", "Kunden" or "LeergutEigenbestand"
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<double>("stored");
    QTest::addColumn<QString>("refusal"); // empty: stored
    for (Engine engine : TestDatabase::engines()) {
        const QByteArray e = TestDatabase::engineName(engine);
        auto row = [&](const char* name, const char* table, const char* field, const char* typed, double stored,
                       const QString& refusal) {
            QTest::newRow((e + ' ' + name).constData())
                << engine << QString::fromLatin1(table) << QString::fromLatin1(field) << QString::fromUtf8(typed)
                << stored << refusal;
        };
        // A balance of the kind would be worth an infinite amount.
        row("value per unit with exponent", "Palettenarten", "LeergutWert", "1e308", 0,
            notANumberMessage("1e308", "LeergutWert"));
        row("value per unit beyond a billion", "Palettenarten", "LeergutWert", "1.000.000.001", 0,
            rangeMessage("LeergutWert"));
        row("value per unit, thousands", "Palettenarten", "LeergutWert", "1.250,50", 1250.5, QString());
        row("kind number beyond a billion", "Palettenarten", "Palettenart_Referenz", "2.000.000.000", 0,
            rangeMessage("Palettenart_Referenz"));
        row("kind number a word", "Palettenarten", "Palettenart_Referenz", "zwei", 0,
            notANumberMessage("zwei", "Palettenart_Referenz"));
        row("customer number below minus a billion", "Kunden", "Kundennummer", "-1.000.000.001", 0,
            rangeMessage("Kundennummer"));
        row("own stock amount beyond a billion", "LeergutEigenbestand", "Betrag", "5.000.000.000,00", 0,
            rangeMessage("Betrag"));
        row("own stock amount, a billion", "LeergutEigenbestand", "Betrag", "1.000.000.000,00", 1e9, QString());
    }
}

// Not only quantities: every number a person types is held to a billion either way.
void tst_PostingRules::typedValuesAndKeysStayWithinABillion()
{
    QFETCH(Engine, engine);
    QFETCH(QString, table);
    QFETCH(QString, field);
    QFETCH(QString, typed);
    QFETCH(double, stored);
    QFETCH(QString, refusal);
    TEST_DATABASE(db, engine);
    Module m(db);
    m.addCustomer(1, QStringLiteral("Kunde"));
    m.addKind(1, QStringLiteral("Europalette"));
    // Opened before the stock list so an appended stock row has a current kind to take.
    m.dm.tablePalettenarten->open();
    DataSet* ds = table == QLatin1String("Kunden")          ? m.dm.tablekunden
                  : table == QLatin1String("Palettenarten") ? m.dm.tablePalettenarten
                                                            : m.dm.queryBestandsBewegungen;
    ds->open();
    // Only the own-stock list gets a new row; the kinds and customers lists edit their first
    // seeded row.
    if (ds == m.dm.queryBestandsBewegungen)
        ds->append();
    else
        ds->edit();
    // A snapshot of just the column under test, taken before the change, is compared after a
    // refusal to show nothing was written.
    const QString select = QStringLiteral("SELECT %1 AS v FROM %2").arg(field, table);
    const QList<QVariantMap> before = m.rows(select);

    // Only DbError is caught here, so a refusal shown through the prompt as AbortError would
    // escape and fail the test.
    try {
        ds->fieldByName(field)->setValue(typed);
        ds->post();
    } catch (const DbError& e) {
        QCOMPARE(e.text(), refusal);
        QVERIFY(ds->isEditing());
        QCOMPARE(m.rows(select), before);
        return;
    }
    // Reaching this line means the save succeeded, which the data row must expect by leaving
    // refusal empty.
    QCOMPARE(QString(), refusal);
    // The SELECT has no ORDER BY; the last row is taken as the new stock row or the single edited
    // kind or customer row.
    QCOMPARE(m.rows(select).last().value(QStringLiteral("v")).toDouble(), stored);
}

// Shows when each stamp is taken. ErstelltAm is taken at append, 09:00:00, not at post.
// GeaendertAm is taken at post, 09:04:12. A later edit by another user moves only the GeaendertAm
// and GeaendertBenutzer pair and leaves the creation stamps alone.
void tst_PostingRules::auditFields()
{
    QFETCH(Engine, engine);
    TEST_DATABASE(db, engine);
    Module m(db);
    m.addCustomer(1, QStringLiteral("Kunde"));
    m.addKind(1, QStringLiteral("Europalette"));
    DataSet* entry = m.dm.tablebewegungenNeu;
    entry->open();

    const QDateTime started = at(2025, 2, 3, 9, 0, 0);
    const QDateTime saved = at(2025, 2, 3, 9, 4, 12);
    const QDateTime changed = at(2025, 3, 1, 17, 30, 0);
    m.globals.set(WindowsUser, QStringLiteral("anna"));
    Clock::fix(started);
    entry->append();
    set(entry, "Kundennummer", 1);
    set(entry, "Palettenart_Referenz", 1);
    // The clock moves between append and post so the two stamps can be told apart.
    Clock::fix(saved);
    entry->post();

    const QString sql = QStringLiteral("SELECT ErstelltAm, ErstelltBenutzer, GeaendertAm, GeaendertBenutzer "
                                       "FROM LeergutBewegungen");
    QVariantMap row = m.rows(sql).first();
    QCOMPARE(row.value(QStringLiteral("erstelltam")).toDateTime(), started);
    QCOMPARE(row.value(QStringLiteral("geaendertam")).toDateTime(), saved);
    QCOMPARE(row.value(QStringLiteral("erstelltbenutzer")).toString(), QStringLiteral("anna"));
    QCOMPARE(row.value(QStringLiteral("geaendertbenutzer")).toString(), QStringLiteral("anna"));

    m.globals.set(WindowsUser, QStringLiteral("bert"));
    Clock::fix(changed);
    entry->edit();
    set(entry, "Bemerkung", QStringLiteral("nachgezählt"));
    entry->post();

    row = m.rows(sql).first();
    QCOMPARE(row.value(QStringLiteral("erstelltam")).toDateTime(), started);
    QCOMPARE(row.value(QStringLiteral("erstelltbenutzer")).toString(), QStringLiteral("anna"));
    QCOMPARE(row.value(QStringLiteral("geaendertam")).toDateTime(), changed);
    QCOMPARE(row.value(QStringLiteral("geaendertbenutzer")).toString(), QStringLiteral("bert"));
}

// The movements list refuses nothing and leaves Buchungssaldo, and with it the running balances,
// as stored until updateBuchungssaldo recomputes them.
void tst_PostingRules::movementsListKeepsStoredBalance()
{
    QFETCH(Engine, engine);
    TEST_DATABASE(db, engine);
    Module m(db);
    m.addKind(1, QStringLiteral("Europalette"));
    m.addCustomer(1, QStringLiteral("Kunde"));
    m.addMovement(1, 1, at(2025, 1, 10), 10.0, 3.0);
    // A movement with no customer, used below to show the movements list saves such a row without
    // a prompt.
    m.addMovement(QVariant(), 1, at(2025, 1, 11), 1.0, 0.0);
    m.globals.set(WindowsUser, QStringLiteral("carl"));
    Clock::fix(at(2025, 2, 1, 8, 0, 0));

    DataSet* list = m.dm.tablebewegungen;
    // Sorted by ID so first() is the seeded movement with 10 delivered and 3 returned, whose
    // running balance is 10 - 3 = 7.
    list->setSort(QStringLiteral("ID"));
    list->open();
    QCOMPARE(value(list, "LaufenderSaldo").toDouble(), 7.0);
    list->edit();
    set(list, "geliefert", 20.0);
    set(list, "zurück", QVariant());
    list->post();
    list->next();
    list->edit(); // no customer: still saved
    set(list, "geliefert", QVariant());
    list->post();
    QVERIFY(m.prompt.messages.isEmpty());

    const QList<QVariantMap> rows = m.rows(QStringLiteral("SELECT * FROM LeergutBewegungen ORDER BY ID"));
    QCOMPARE(rows[0].value(QStringLiteral("geliefert")).toDouble(), 20.0);
    QCOMPARE(rows[0].value(QStringLiteral("zurück")).isNull(), false);
    QCOMPARE(rows[0].value(QStringLiteral("zurück")).toDouble(), 0.0);
    // Still 7 from before the edit, while Jahr, Monat and KW are refreshed: 2025-01-10 falls in
    // ISO week 2.
    QCOMPARE(rows[0].value(QStringLiteral("buchungssaldo")).toDouble(), 7.0);
    QCOMPARE(rows[0].value(QStringLiteral("geaendertbenutzer")).toString(), QStringLiteral("carl"));
    QCOMPARE(rows[0].value(QStringLiteral("kw")).toInt(), 2);
    QCOMPARE(rows[1].value(QStringLiteral("geliefert")).isNull(), false);
    // addMovement fills no creation stamp and an edit does not add one, so ErstelltAm stays NULL.
    QVERIFY(rows[0].value(QStringLiteral("erstelltam")).isNull());

    list->first();
    QCOMPARE(value(list, "LaufenderSaldo").toDouble(), 7.0);
    // Only after this statement recomputes Buchungssaldo and the list is refreshed does the
    // running balance become 20 - 0 = 20.
    m.dm.updateBuchungssaldo->execSql();
    list->refresh();
    list->first();
    QCOMPARE(value(list, "LaufenderSaldo").toDouble(), 20.0);
}

// Seeds 10 - 3 = 7 and 5 - 0 = 5, so the later row's running balance is 12. Inside the block, the
// first row's Buchungssaldo is set to 100 and the list shows 100 + 5 = 105. The block ends without
// a commit, and the checks after it expect both the UPDATE and the posted Bemerkung to be gone and
// the balance back at 12.
void tst_PostingRules::runningBalanceForgetsRolledBackWrites()
{
    QFETCH(Engine, engine);
    TEST_DATABASE(db, engine);
    Module m(db);
    m.addKind(1, QStringLiteral("Europalette"));
    m.addCustomer(1, QStringLiteral("Kunde"));
    m.addMovement(1, 1, at(2025, 1, 10), 10.0, 3.0);
    m.addMovement(1, 1, at(2025, 1, 11), 5.0, 0.0);
    DataSet* list = m.dm.tablebewegungen;
    list->setSort(QStringLiteral("ID"));
    list->open();
    list->last();
    QCOMPARE(value(list, "LaufenderSaldo").toDouble(), 12.0);

    {
        // The UPDATE runs on the same connection as the list, which is why the list sees the
        // uncommitted 100.
        Transaction transaction(*m.dm.ADOConnection1);
        m.exec(QStringLiteral("UPDATE LeergutBewegungen SET Buchungssaldo = 100 WHERE geliefert = 10"));
        list->edit();
        set(list, "Bemerkung", QStringLiteral("vorläufig"));
        list->post();
        QCOMPARE(value(list, "LaufenderSaldo").toDouble(), 105.0);
    }
    QVERIFY(value(list, "Bemerkung").isNull());
    QCOMPARE(value(list, "LaufenderSaldo").toDouble(), 12.0);
}

// A kind entered through the list with only number and name must store its money and count columns
// as 0 rather than NULL.
void tst_PostingRules::newKindStartsWithZeros()
{
    QFETCH(Engine, engine);
    TEST_DATABASE(db, engine);
    Module m(db);
    DataSet* kinds = m.dm.tablePalettenarten;
    kinds->open();
    kinds->append();
    set(kinds, "Palettenart_Referenz", 7);
    set(kinds, "Palettenart", QStringLiteral("Gitterbox"));
    kinds->post();

    const QVariantMap row = m.rows(QStringLiteral("SELECT * FROM Palettenarten")).first();
    for (const char* name : {"leergutwert", "eigenbestandmenge", "eigenbestandbetrag", "verliehen", "verfuegbar"}) {
        const QVariant v = row.value(QString::fromLatin1(name));
        QVERIFY2(!v.isNull() && v.toDouble() == 0, name);
    }
}

// A new own-stock row takes its kind from the current kinds row, 2 after the locate, and its date
// from the clock at midnight. Menge defaults to 1 and Betrag to 0. Protokoll gains a "NEU:" line
// stamped at append and an "AEN:" line stamped at post, each as dd.MM.yyyy hh:mm:ss, the user and
// CRLF.
void tst_PostingRules::ownStockChangeLog()
{
    QFETCH(Engine, engine);
    TEST_DATABASE(db, engine);
    Module m(db);
    m.addKind(1, QStringLiteral("Europalette"));
    m.addKind(2, QStringLiteral("Gitterbox"));
    m.globals.set(WindowsUser, QStringLiteral("dora"));
    m.dm.tablePalettenarten->open();
    QVERIFY(m.dm.tablePalettenarten->locate(QStringLiteral("Palettenart_Referenz"), {2}));

    DataSet* stock = m.dm.queryBestandsBewegungen;
    stock->open();
    Clock::fix(at(2025, 2, 3, 14, 7, 31));
    stock->append();
    QCOMPARE(value(stock, "Palettenart_Referenz").toDouble(), 2.0);
    QCOMPARE(value(stock, "Datum").toDateTime(), at(2025, 2, 3));
    QCOMPARE(value(stock, "Menge").toDouble(), 1.0);
    QCOMPARE(value(stock, "Betrag").toDouble(), 0.0);
    Clock::fix(at(2025, 2, 3, 14, 9, 0));
    stock->post();

    const QString created = QStringLiteral("NEU: 03.02.2025 14:07:31 dora\r\n");
    const QString saved = QStringLiteral("AEN: 03.02.2025 14:09:00 dora\r\n");
    const QString sql = QStringLiteral("SELECT Protokoll FROM LeergutEigenbestand");
    QCOMPARE(m.rows(sql).first().value(QStringLiteral("protokoll")).toString(), created + saved);

    // At exactly midnight the time is left out; a change pending at close is saved with its line.
    Clock::fix(at(2025, 2, 4));
    stock->edit();
    set(stock, "Bemerkung", QStringLiteral("Inventur"));
    // Closing with a pending edit posts it rather than dropping it, and shows no message.
    stock->close();
    QVERIFY(m.prompt.messages.isEmpty());
    QCOMPARE(m.rows(sql).first().value(QStringLiteral("protokoll")).toString(),
             created + saved + QStringLiteral("AEN: 04.02.2025 dora\r\n"));
}

// Betrag is the row's balance times the kind's LeergutWert. For kind 1, (6 - 2) × 2.5 = 10. Kind 2
// has no value, so LeergutWert is NULL and Betrag is 0 rather than NULL.
void tst_PostingRules::balanceRowValue()
{
    QFETCH(Engine, engine);
    TEST_DATABASE(db, engine);
    Module m(db);
    m.addCustomer(1, QStringLiteral("Kunde"));
    m.addKind(1, QStringLiteral("Europalette"), 2.5);
    m.addKind(2, QStringLiteral("ohne Wert"));
    m.addMovement(1, 1, at(2025, 1, 1), 6.0, 2.0);
    m.addMovement(1, 2, at(2025, 1, 1), 3.0, 0.0);

    DataSet* sums = m.dm.tableSummen;
    // Sorted by kind so first() is kind 1 and next() kind 2.
    sums->setSort(QStringLiteral("Palettenart_Referenz"));
    sums->open();
    // The value per unit is looked up in the open kinds table, so it must be open before Betrag is
    // read.
    m.dm.tablePalettenarten->open();
    sums->first();
    QCOMPARE(value(sums, "Betrag").toDouble(), 10.0);
    sums->next();
    QVERIFY(value(sums, "LeergutWert").isNull());
    QCOMPARE(value(sums, "Betrag").isNull(), false);
    QCOMPARE(value(sums, "Betrag").toDouble(), 0.0);

    // Without the kinds there is no value to multiply with.
    m.dm.tablePalettenarten->close();
    sums->first();
    // With the kinds table closed even kind 1, which has a value, gets 0.
    QCOMPARE(value(sums, "Betrag").toDouble(), 0.0);
}

// Closing the entry list with an unsaved new row tries to save it. A complete row is stored. A
// missing customer gives the customer message. An unknown customer 99 is refused by the database,
// whose own text is shown; "*" stands for that text, which is not compared word for word.
void tst_PostingRules::closingEntryListPostsPendingRow_data()
{
    QTest::addColumn<Engine>("engine");
    QTest::addColumn<QVariant>("customer");
    QTest::addColumn<QString>("message"); // "*": the database's own text
    QTest::addColumn<int>("stored");
    for (Engine engine : TestDatabase::engines()) {
        const QByteArray e = TestDatabase::engineName(engine);
        QTest::newRow((e + " complete row is saved").constData()) << engine << QVariant(1.0) << QString() << 1;
        QTest::newRow((e + " no customer").constData()) << engine << QVariant() << CustomerMessage << 0;
        QTest::newRow((e + " unknown customer").constData()) << engine << QVariant(99.0) << QStringLiteral("*") << 0;
    }
}

void tst_PostingRules::closingEntryListPostsPendingRow()
{
    QFETCH(Engine, engine);
    QFETCH(QVariant, customer);
    QFETCH(QString, message);
    TEST_DATABASE(db, engine);
    Module m(db);
    m.addCustomer(1, QStringLiteral("Kunde"));
    m.addKind(1, QStringLiteral("Europalette"));

    DataSet* entry = m.dm.tablebewegungenNeu;
    entry->open();
    entry->append();
    set(entry, "Palettenart_Referenz", 1);
    set(entry, "Kundennummer", customer);
    // Whether or not the save succeeds, the list must end up closed, and a failure is reported
    // only through the prompt, not by throwing.
    entry->close();

    QVERIFY(!entry->isActive());
    QTEST(m.count(QStringLiteral("LeergutBewegungen")), "stored");
    if (message.isEmpty()) {
        QVERIFY(m.prompt.messages.isEmpty());
    } else if (message == QLatin1String("*")) {
        QCOMPARE(m.prompt.messages.size(), 1);
        QVERIFY(!m.prompt.messages.first().isEmpty());
        // The database's text must be neither empty nor one of the module's own rule messages.
        QVERIFY(m.prompt.messages.first() != KindMessage && m.prompt.messages.first() != CustomerMessage);
    } else {
        QCOMPARE(m.prompt.messages, QStringList{message});
    }
}

// Company data follows other close rules than the entry list. A pending edit is saved on close, a
// pending insert is discarded, and a failing save throws DbError and leaves the set open in Edit,
// so cancel() is needed before close() can succeed.
void tst_PostingRules::companyRecordClose()
{
    QFETCH(Engine, engine);
    TEST_DATABASE(db, engine);
    Module m(db);
    // Exactly one company row exists, so first() on the ordered SELECT is that row.
    m.exec(QStringLiteral("INSERT INTO sysdat (NameK, BuchungsJahr) VALUES (?, ?)"), {QStringLiteral("xxx"), 2015});
    DataSet* sysdat = m.dm.tablesysdat;
    const QString sql = QStringLiteral("SELECT NameK, Strasse FROM sysdat ORDER BY NameK");

    // A changed row is saved on close.
    sysdat->open();
    sysdat->edit();
    set(sysdat, "Strasse", QStringLiteral("Hafenstraße 1"));
    sysdat->close();
    QCOMPARE(m.rows(sql).first().value(QStringLiteral("strasse")).toString(), QStringLiteral("Hafenstraße 1"));

    // An inserted one is not.
    sysdat->open();
    sysdat->append();
    set(sysdat, "NameK", QStringLiteral("neu"));
    sysdat->close();
    QCOMPARE(m.rows(sql).size(), 1);

    // A save that fails keeps the record open and in editing.
    sysdat->open();
    sysdat->edit();
    set(sysdat, "NameK", QVariant());
    QVERIFY_THROWS_EXCEPTION(DbError, sysdat->close());
    QVERIFY(sysdat->isActive());
    QCOMPARE(sysdat->state(), DataSet::State::Edit);
    sysdat->cancel();
    sysdat->close();
    QVERIFY(!sysdat->isActive());
}

// The per-row statement that the running balance once ran for every row is the reference.
void tst_PostingRules::runningBalanceEqualsSumUpToDate()
{
    QFETCH(Engine, engine);
    TEST_DATABASE(db, engine);
    Module m(db);
    const QList<double> customers = {10, 20, 30, 40};
    const QList<double> kinds = {1, 2, 3};
    for (double c : customers)
        m.addCustomer(c, QStringLiteral("Kunde %1").arg(c));
    for (double k : kinds)
        m.addKind(k, QStringLiteral("Art %1").arg(k));

    // A fixed seed makes the 300 movements the same on every run, so a failure can be reproduced.
    QRandomGenerator random(20250203);
    // All inserts run in one transaction on the module's connection, committed before the lists
    // are opened.
    QVERIFY(m.dm.ADOConnection1->database().transaction());
    for (int i = 0; i < 300; ++i) {
        // Few dates, so that many movements share one; some rows lack a customer, a date or a quantity.
        const int pick = random.bounded(100);
        // pick below 5 drops the customer and pick from 95 up drops the date, about 5% each. pick
        // divisible by 17 (0, 17, 34, 51, 68, 85) drops geliefert. Dates span 40 days from
        // 2024-01-01, and geliefert runs 0 to 19.5 in steps of 0.5.
        const QVariant customer = pick < 5 ? QVariant() : QVariant(customers[random.bounded(customers.size())]);
        const QVariant datum = pick >= 95 ? QVariant() : QVariant(at(2024, 1, 1).addDays(random.bounded(40)));
        const QVariant geliefert = pick % 17 == 0 ? QVariant() : QVariant(random.bounded(40) / 2.0);
        m.addMovement(customer, kinds[random.bounded(kinds.size())], datum, geliefert, double(random.bounded(30)));
    }
    QVERIFY(m.dm.ADOConnection1->database().commit());

    DataSet* oracle = m.dm.ADOQuery1;
    auto expected = [&](DataSet* list) -> QVariant {
        const QVariant customer = value(list, "Kundennummer");
        const QVariant kind = value(list, "Palettenart_Referenz");
        // Rows lacking customer or kind must show no running balance at all.
        if (customer.isNull() || kind.isNull())
            return QVariant();
        QDateTime datum = value(list, "Datum").toDateTime();
        // A missing date is compared as 1899-12-30. Rows whose stored Datum is NULL never satisfy
        // "datum <= ?" in SQL, so they add to no sum.
        if (!datum.isValid())
            datum = at(1899, 12, 30);
        // The reference query is reused, so it is closed and given fresh SQL and parameters for
        // each row.
        oracle->close();
        oracle->setSql({QStringLiteral("Select Sum(Buchungssaldo) as lfd from Leergutbewegungen "),
                        QStringLiteral("WHERE Kundennummer = ?"), QStringLiteral("AND Palettenart_Referenz = ?"),
                        QStringLiteral("and datum <= ?")});
        oracle->setParams({customer, kind, datum});
        oracle->open();
        return oracle->fieldByName(QStringLiteral("lfd"))->asFloat();
    };
    auto compareAll = [&](DataSet* list) {
        int checked = 0;
        for (list->first(); !list->eof(); list->next(), ++checked) {
            const QVariant have = value(list, "LaufenderSaldo");
            const QVariant want = expected(list);
            // Null must match null and values must be equal; the first mismatching row ends the
            // walk with its ID and both values.
            if (have.isNull() != want.isNull() || have.toDouble() != want.toDouble())
                return QStringLiteral("row ID %1: %2 instead of %3")
                    .arg(value(list, "ID").toInt())
                    .arg(have.toString(), want.toString());
        }
        // An empty list counts as a failure so the check cannot pass without comparing anything.
        return checked > 0 ? QString() : QStringLiteral("no rows");
    };

    DataSet* list = m.dm.tablebewegungen;
    list->open();
    // Every generated movement is listed, including rows without customer, date or quantity.
    QCOMPARE(list->recordCount(), 300);
    QString fault = compareAll(list);
    QVERIFY2(fault.isEmpty(), qPrintable(fault));

    // One customer, as the movements page filters; the sums still run over the whole table.
    list->close();
    list->setSql({QStringLiteral("Select * from LeergutBewegungen"), QStringLiteral("WHERE Kundennummer = ?")});
    // The expected sums are still taken over the whole table, not over the filtered rows.
    list->setParams({20.0});
    list->open();
    fault = compareAll(list);
    QVERIFY2(fault.isEmpty(), qPrintable(fault));

    // A row being edited shows the balance of the stored movements up to its new date, also for a
    // customer the list did not show; once saved, the balances follow every change.
    list->first();
    list->edit();
    set(list, "Kundennummer", 40.0);
    set(list, "Datum", at(2024, 3, 1));
    // The reference still counts this row's stored Buchungssaldo under its old customer; the
    // edited balance must equal the stored rows of customer 40 up to 2024-03-01.
    QCOMPARE(value(list, "LaufenderSaldo"), expected(list));
    list->post();
    list->next();
    list->edit();
    set(list, "Datum", at(2023, 12, 31));
    list->post();
    fault = compareAll(list);
    QVERIFY2(fault.isEmpty(), qPrintable(fault));
}

void tst_PostingRules::refusedSaveNamesTheRecord_data()
{
    QTest::addColumn<Engine>("engine");
    QTest::addColumn<QString>("list");    // kinds, customers, entry
    QTest::addColumn<QVariant>("key");    // typed into the new (or renumbered) record
    QTest::addColumn<bool>("renumber");   // the record exists and gets the key
    QTest::addColumn<bool>("diskFull");   // the database file can grow no more
    QTest::addColumn<QString>("message"); // the text before the database's
    for (Engine engine : TestDatabase::engines()) {
        const QByteArray name = TestDatabase::engineName(engine);
        // Returns the new row so the caller can stream its columns onto it.
        const auto row = [&name](const char* what) -> QTestData& {
            return QTest::newRow((name + " " + what).constData());
        };
        row("kind without number") << engine << "kinds" << QVariant() << false << false
                                   << "Bitte eine Nummer für die Leergutart eingeben.";
        row("kind number taken") << engine << "kinds" << QVariant(3.0) << false << false
                                 << "Die Nummer 3 ist schon an eine andere Leergutart vergeben. Bitte eine andere "
                                    "Nummer eingeben.";
        row("customer without number") << engine << "customers" << QVariant() << false << false
                                       << "Bitte eine Kundennummer eingeben.";
        row("customer number taken") << engine << "customers" << QVariant(1001.0) << false << false
                                     << "Die Kundennummer 1001 ist schon vergeben. Bitte eine andere Nummer eingeben.";
        row("customer renumbered to a taken number")
            << engine << "customers" << QVariant(1001.0) << true << false
            << "Die Kundennummer 1001 ist schon vergeben. Bitte eine andere Nummer eingeben.";
    }
    QTest::newRow("sqlite booking on a full disk")
        << Engine::Sqlite << "entry" << QVariant(1001.0) << false << true
        << "Auf dem Datenträger ist kein Platz mehr: die Buchung wurde nicht gespeichert. Bitte auf dem Datenträger "
           "der Datenbankdatei \"<file>\" Platz schaffen und erneut speichern; die Eingaben bleiben erhalten.";
    QTest::newRow("sqlite kind on a full disk")
        << Engine::Sqlite << "kinds" << QVariant(7.0) << false << true
        << "Auf dem Datenträger ist kein Platz mehr: die Leergutart wurde nicht gespeichert. Bitte auf dem "
           "Datenträger der Datenbankdatei \"<file>\" Platz schaffen und erneut speichern; die Eingaben bleiben "
           "erhalten.";
}

// The database's refusal comes in words of the record with its own text as detail, and what was
// typed stays in edit, to be corrected and saved again.
void tst_PostingRules::refusedSaveNamesTheRecord()
{
    QFETCH(Engine, engine);
    QFETCH(QString, list);
    QFETCH(QVariant, key);
    QFETCH(bool, renumber);
    QFETCH(bool, diskFull);
    QFETCH(QString, message);
    TEST_DATABASE(db, engine);
    Module m(db);
    m.addCustomer(1001, QStringLiteral("Meier"));
    m.addCustomer(1002, QStringLiteral("Schulz"));
    m.addKind(3, QStringLiteral("Gitterbox"));
    message.replace(QStringLiteral("<file>"), db.settings().file);

    const bool kinds = list == QLatin1String("kinds");
    DataSet* dataSet = kinds                                ? m.dm.tablePalettenarten
                       : list == QLatin1String("customers") ? m.dm.tablekunden
                                                            : m.dm.tablebewegungenNeu;
    // On the entry list the key is the customer, and 1001 exists, so that row can only fail
    // through the full disk.
    const char* keyField = kinds ? "Palettenart_Referenz" : "Kundennummer";
    const char* textField = kinds ? "Palettenart" : list == QLatin1String("customers") ? "Kundenname" : "Bemerkung";
    const QString typed = QStringLiteral("getippt");
    dataSet->open();
    if (diskFull) {
        // Rows like the new one until the file, allowed to grow by a few pages only, is full.
        m.exec(QStringLiteral("PRAGMA max_page_count = %1")
                   .arg(m.rows(QStringLiteral("PRAGMA page_count")).first().first().toInt() + 2));
        // Kind numbers in the fill start at 100, clear of the seeded 3 and the key 7 tried later;
        // for movements the counter only varies geliefert.
        const QString fill = kinds ? QStringLiteral("INSERT INTO Palettenarten (Palettenart_Referenz, Palettenart) "
                                                    "VALUES (?, 'getippt')")
                                   : QStringLiteral("INSERT INTO LeergutBewegungen (Kundennummer, "
                                                    "Palettenart_Referenz, Datum, geliefert, zurück, Bemerkung) "
                                                    "VALUES (1001, 3, '2025-01-01 00:00:00', ?, 0, 'getippt')");
        try {
            for (int i = 100; i < 100000; ++i)
                m.exec(fill, {i});
            QFAIL("the file did not run full");
        } catch (const DbError& e) {
            QCOMPARE(e.fault(), DbFault::DiskFull);
            // A plain exec reports the full disk with the general wording, while a refused post is
            // expected to name the booking or the kind.
            QVERIFY2(e.text().startsWith(QStringLiteral("Auf dem Datenträger der Datenbankdatei \"%1\" ist kein Platz "
                                                        "mehr: die Änderung wurde nicht gespeichert.")
                                             .arg(db.settings().file)),
                     qPrintable(e.text()));
        }
    }
    if (renumber) {
        QVERIFY(dataSet->locate(QString::fromUtf8(keyField), {1002.0}));
        dataSet->edit();
    } else {
        dataSet->append();
    }
    set(dataSet, keyField, key);
    set(dataSet, textField, typed);
    // The entry also needs a kind, or the module's own rule would stop the post before the
    // database is asked.
    if (!kinds && list != QLatin1String("customers"))
        set(dataSet, "Palettenart_Referenz", 3.0);
    const QString table = kinds                                ? QStringLiteral("Palettenarten")
                          : list == QLatin1String("customers") ? QStringLiteral("Kunden")
                                                               : QStringLiteral("LeergutBewegungen");
    // The row count before the post; a refused save must leave it unchanged.
    const int stored = m.count(table);

    try {
        dataSet->post();
        QFAIL("stored");
    } catch (const DbError& e) {
        // The text must consist of the record's message, the separator, and a non-empty database
        // detail ending the text.
        QVERIFY2(e.text().startsWith(message + QStringLiteral("\n\nMeldung der Datenbank: ")), qPrintable(e.text()));
        QVERIFY(!e.detail().isEmpty());
        QVERIFY2(e.text().endsWith(e.detail()), qPrintable(e.text()));
    }
    // A refused post keeps the record in Edit or Insert with the typed key and text, ready to be
    // corrected and posted again.
    QCOMPARE(dataSet->state(), renumber ? DataSet::State::Edit : DataSet::State::Insert);
    QCOMPARE(value(dataSet, keyField), key);
    QCOMPARE(value(dataSet, textField).toString(), typed);
    QCOMPARE(m.count(table), stored);
}

// Runs the tests without a GUI application; the moc include is needed because the Q_OBJECT class
// is declared in this file.
QTEST_GUILESS_MAIN(tst_PostingRules)
#include "tst_postingrules.moc"
