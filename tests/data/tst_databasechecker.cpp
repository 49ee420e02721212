/*
 * Checks on SQLite and Postgres that datenbankcheck builds the whole schema on an empty database,
 * repairs one an older release left, keeps a Summen view that already exists, and lets nothing
 * escape on a closed connection, while datenbankpflege does pass its errors on. Each test builds a
 * Fixture from a fresh TestDatabase, a dm whose connection takes that database's settings, and a
 * checker on dm. OPEN_FIXTURE then opens the connection before anything runs. Results are read
 * back through the fixture's query helpers, and asDateTime evens out dates that a driver returns
 * as text.
 */
#include "DataGlobalsScope.h"
#include "SqlRows.h"
#include "TestDatabase.h"
#include "data/Globals.h"
#include "data/TDM2.h"
#include "data/TDatabaseChecker.h"
#include "platform/Errors.h"
#include "platform/SqlDialect.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QtTest>

namespace {

// A data module on a fresh database of one engine, with the checker on it.
struct Fixture
{
    // Members are built in declaration order, so globals, db and dm already exist when checker(dm)
    // is built. Moving checker above dm would hand it an unbuilt object.
    explicit Fixture(Engine engine) : db(engine), checker(dm)
    {
        // The flag is true exactly when server() is, so the global setting and the test's own
        // branching always agree.
        globals.set(IsSqlServer, engine == Engine::Postgres);
        // Only the settings are set here; the connection opens in open(), after the database has
        // proved valid.
        dm.ADOConnection1->setSettings(db.settings());
    }

    bool open()
    {
        // An invalid database returns false without touching the connection; OPEN_FIXTURE then
        // fails with db.errorString().
        if (!db.isValid())
            return false;
        dm.ADOConnection1->open();
        return true;
    }

    Connection& connection() { return *dm.ADOConnection1; }
    // Every branch on server() picks Postgres catalogs when true and SQLite's when false.
    bool server() const { return db.engine() == Engine::Postgres; }

    // Parameters bind to the ? marks in order. A failing statement surfaces as DbError, which the
    // tests catch or expect.
    void exec(const QString& sql, const QVariantList& params = {}) { connection().execute(sql, params); }

    // Every row of a query, each value as the driver returns it.
    QList<QVariantList> rows(const QString& sql, const QVariantList& params = {})
    {
        return rowsOf(connection(), sql, params);
    }

    QVariant value(const QString& sql, const QVariantList& params = {})
    {
        const QList<QVariantList> r = rows(sql, params);
        // With no rows the result is an invalid QVariant, so isNull holds and toInt gives 0.
        return r.isEmpty() ? QVariant() : r.first().value(0);
    }

    QStringList columnNames(const QString& relation)
    {
        QSqlQuery q(connection().database());
        // WHERE 1 = 0 returns no rows, but the record still carries the column names, so this
        // works for the Summen view as well as for tables. A missing relation throws DbError with
        // the driver's text.
        if (!q.exec(QStringLiteral("SELECT * FROM %1 WHERE 1 = 0").arg(relation)))
            throw DbError(q.lastError().text());
        QStringList names;
        for (int i = 0; i < q.record().count(); ++i)
            names << q.record().fieldName(i).toLower();
        return names;
    }

    // Everything the script could change: structure, constraints, indexes, view and all rows.
    QStringList dump()
    {
        // NULL is written as <null>, so a NULL and an empty string give different lines. Cells are
        // joined by '|'.
        QStringList lines;
        auto add = [&](const QString& sql) {
            for (const QVariantList& row : rows(sql)) {
                QStringList cells;
                for (const QVariant& v : row)
                    cells << (v.isNull() ? QStringLiteral("<null>") : v.toString());
                lines << cells.join(QLatin1Char('|'));
            }
        };
        if (server()) {
            // Every catalog query is ordered, so two dumps of an unchanged database compare equal
            // line for line.
            add(QStringLiteral("SELECT table_name, column_name, ordinal_position, data_type, character_maximum_length, "
                               "is_nullable, column_default, is_identity FROM information_schema.columns "
                               "WHERE table_schema = current_schema() ORDER BY table_name, ordinal_position"));
            add(QStringLiteral("SELECT conrelid::regclass::text, conname, pg_get_constraintdef(oid) FROM pg_constraint "
                               "WHERE connamespace = current_schema()::regnamespace ORDER BY 1, 2"));
            add(QStringLiteral("SELECT indexname, indexdef FROM pg_indexes WHERE schemaname = current_schema() "
                               "ORDER BY 1"));
            // The view's definition text, so a view that is dropped and rebuilt differently shows
            // up.
            add(QStringLiteral("SELECT pg_get_viewdef('summen'::regclass)"));
        } else {
            // sqlite_master holds the CREATE text of each table, index and view, so structure,
            // constraints and the view are covered by one query.
            add(QStringLiteral("SELECT type, name, tbl_name, sql FROM sqlite_master ORDER BY type, name"));
        }
        for (const QString& table : connection().tables()) {
            // The table name comes before its rows, so a row that moves to another table changes
            // the dump. ORDER BY 1 keeps the row order stable.
            lines << table;
            add(QStringLiteral("SELECT * FROM %1 ORDER BY 1").arg(table));
        }
        return lines;
    }

    QStringList constraints()
    {
        QStringList names;
        // Only foreign keys (contype 'f') of the current schema, sorted by name; this reads
        // pg_constraint, so it works on Postgres only.
        for (const QVariantList& row :
             rows(QStringLiteral("SELECT conname FROM pg_constraint WHERE contype = 'f' AND connamespace = "
                                 "current_schema()::regnamespace ORDER BY conname")))
            names << row.value(0).toString();
        return names;
    }

    // The order of these four fields is the construction order that the constructor relies on.
    DataGlobalsScope globals;
    TestDatabase db;
    TDM2 dm;
    TDatabaseChecker checker;
};

// SKIP_IF_NO_ENGINE, then a Fixture named var whose database must have opened.
#define OPEN_FIXTURE(var, engine)                                                                                      \
    SKIP_IF_NO_ENGINE(engine);                                                                                         \
    Fixture var(engine);                                                                                               \
    QVERIFY2(var.open(), qPrintable(var.db.errorString()))

QDateTime asDateTime(const QVariant& v)
{
    // A driver that hands back a datetime as text (SQLite, see the check in newDatabase) is parsed
    // by the dialect; any other value converts directly.
    if (v.metaType().id() == QMetaType::QString)
        return SqlDialect::parseDateTimeText(v.toString());
    return v.toDateTime();
}

QDateTime at(int y, int m, int d)
{
    // Midnight on that day, for example at(2015, 5, 11) for the stamp the check writes.
    return QDateTime(QDate(y, m, d), QTime(0, 0));
}

QStringList lower(QStringList names)
{
    // The list is taken by value, so the caller's list keeps its case.
    for (QString& n : names)
        n = n.toLower();
    return names;
}

// The database as an older release left it: tables with only some of their columns, rows that
// predate the others, an old stamp, and a movement whose customer has gone.
void buildOlderDatabase(Fixture& f)
{
    // Column types come from the dialect, so the same older schema is built on both engines.
    const SqlDialect d = f.connection().dialect();
    const QString real = d.columnType(ColumnType::Float);
    const QString date = d.columnType(ColumnType::DateTime);
    f.exec(QStringLiteral("CREATE TABLE DBVERSION (DVersion %1 NOT NULL PRIMARY KEY, DPflege %1)").arg(date));
    // The stamp 2010-01-01 is older than the 2015-05-11 the check writes. DPflege 2012-03-04 must
    // survive the check.
    f.exec(QStringLiteral("INSERT INTO DBVERSION (DVersion, DPflege) VALUES (?, ?)"), {at(2010, 1, 1), at(2012, 3, 4)});
    // sysdat gets only Absenderzeile, with no key. The check must add the other 211 columns, NameK
    // among them, to a table that already holds a row.
    f.exec(QStringLiteral("CREATE TABLE sysdat (Absenderzeile %1)").arg(d.columnType(ColumnType::Memo)));
    f.exec(QStringLiteral("INSERT INTO sysdat (Absenderzeile) VALUES (?)"), {QStringLiteral("Firma")});
    f.exec(QStringLiteral("CREATE TABLE Kunden (Kundennummer %1 NOT NULL PRIMARY KEY, Kundenname %2)")
               .arg(real, d.columnType(ColumnType::Text, 50)));
    f.exec(QStringLiteral("INSERT INTO Kunden (Kundennummer, Kundenname) VALUES (?, ?)"), {1.0, QStringLiteral("A")});
    f.exec(QStringLiteral("CREATE TABLE Palettenarten (Palettenart_Referenz %1 NOT NULL PRIMARY KEY, "
                          "EigenbestandMenge %1)")
               .arg(real));
    // Kind 10 has a NULL stock and kind 11 has 5. After the check, olderDatabase expects 0 and 5.
    f.exec(QStringLiteral("INSERT INTO Palettenarten (Palettenart_Referenz, EigenbestandMenge) VALUES (?, ?), (?, ?)"),
           {10.0, QVariant(), 11.0, 5.0});
    // Four of the movement table's 20 columns. Here ID is a plain integer key, not one the
    // database numbers.
    f.exec(QStringLiteral("CREATE TABLE LeergutBewegungen (ID INTEGER NOT NULL PRIMARY KEY, Kundennummer %1, "
                          "Palettenart_Referenz %1, geliefert %1)")
               .arg(real));
    // Movement 2 names customer 99, but Kunden only holds customer 1. No foreign key exists yet,
    // so this insert succeeds.
    f.exec(QStringLiteral("INSERT INTO LeergutBewegungen (ID, Kundennummer, Palettenart_Referenz, geliefert) "
                          "VALUES (?, ?, ?, ?), (?, ?, ?, ?)"),
           {1, 1.0, 10.0, 3.0, 2, 99.0, 11.0, 4.0});
}

} // namespace

class TestDatabaseChecker : public QObject
{
    Q_OBJECT

private slots:
    // QtTest calls each _data slot before the test of the same name and runs that test once per
    // row it adds.
    void newDatabase_data() { TestDatabase::addEngineRows(); }
    void newDatabase();
    void everyStatementRunsOnNewDatabase_data() { TestDatabase::addEngineRows(); }
    void everyStatementRunsOnNewDatabase();
    void columnTypes_data();
    void columnTypes();
    void cascades_data() { TestDatabase::addEngineRows(); }
    void cascades();
    void summen_data() { TestDatabase::addEngineRows(); }
    void summen();
    void secondRunChangesNothing_data() { TestDatabase::addEngineRows(); }
    void secondRunChangesNothing();
    void olderDatabase_data() { TestDatabase::addEngineRows(); }
    void olderDatabase();
    void orphanMovementKeepsScriptGoing_data() { TestDatabase::addEngineRows(); }
    void orphanMovementKeepsScriptGoing();
    void existingViewKept_data() { TestDatabase::addEngineRows(); }
    void existingViewKept();
    void lostConnectionIsSilent_data() { TestDatabase::addEngineRows(); }
    void lostConnectionIsSilent();
    void emptyTextStaysEmpty_data() { TestDatabase::addEngineRows(); }
    void emptyTextStaysEmpty();
    // No _data slot: this test runs once, on SQLite only.
    void datenbankpflegePassesErrors();
};

void TestDatabaseChecker::newDatabase()
{
    QFETCH(Engine, engine);
    OPEN_FIXTURE(f, engine);

    // Runs on an empty database, so every table, column, index and the view come from the script
    // alone.
    f.checker.datenbankcheck();

    // Lower-cased and sorted, because the engines differ in case and in the order they list
    // tables.
    QStringList tables = lower(f.connection().tables());
    tables.sort();
    QCOMPARE(tables,
             QStringList({QStringLiteral("dbversion"), QStringLiteral("kunden"), QStringLiteral("leergutbewegungen"),
                          QStringLiteral("leerguteigenbestand"), QStringLiteral("palettenarten"),
                          QStringLiteral("sysdat"), QStringLiteral("tempbestand"), QStringLiteral("tempverliehen")}));

    const QList<QPair<QString, QStringList>> expected = {
        {QStringLiteral("DBVERSION"), {QStringLiteral("dversion"), QStringLiteral("dpflege")}},
        {QStringLiteral("Kunden"),
         {QStringLiteral("kundennummer"), QStringLiteral("kundenname"), QStringLiteral("email"),
          QStringLiteral("zusatzinfo1"), QStringLiteral("zusatzinfo2"), QStringLiteral("zusatzinfo3"),
          QStringLiteral("zusatzinfo4"), QStringLiteral("zusatzinfo5")}},
        {QStringLiteral("Palettenarten"),
         {QStringLiteral("palettenart_referenz"), QStringLiteral("palettenart"), QStringLiteral("leergutwert"),
          QStringLiteral("eigenbestandmenge"), QStringLiteral("eigenbestandbetrag"), QStringLiteral("verliehen"),
          QStringLiteral("verfuegbar")}},
        {QStringLiteral("LeergutBewegungen"),
         {QStringLiteral("id"),
          QStringLiteral("kundennummer"),
          QStringLiteral("palettenart_referenz"),
          QStringLiteral("datum"),
          QStringLiteral("geliefert"),
          QStringLiteral("zurück"),
          QStringLiteral("buchungssaldo"),
          QStringLiteral("erstelltam"),
          QStringLiteral("erstelltbenutzer"),
          QStringLiteral("geaendertam"),
          QStringLiteral("geaendertbenutzer"),
          QStringLiteral("bemerkung"),
          QStringLiteral("kennzeichen"),
          QStringLiteral("belegnummer"),
          QStringLiteral("jahr"),
          QStringLiteral("monat"),
          QStringLiteral("kw"),
          QStringLiteral("auftragsnummer"),
          QStringLiteral("spediteur"),
          QStringLiteral("tausch")}},
        {QStringLiteral("LeergutEigenbestand"),
         {QStringLiteral("id"), QStringLiteral("palettenart_referenz"), QStringLiteral("datum"),
          QStringLiteral("menge"), QStringLiteral("betrag"), QStringLiteral("bemerkung"), QStringLiteral("protokoll")}},
        {QStringLiteral("TempVerliehen"), {QStringLiteral("palettenart_referenz"), QStringLiteral("verliehen")}},
        {QStringLiteral("TempBestand"),
         {QStringLiteral("palettenart_referenz"), QStringLiteral("bestand"), QStringLiteral("bestandswert")}},
    };
    for (const auto& [table, columns] : expected)
        QCOMPARE(lower(f.connection().columns(table)), columns);
    for (const auto& table : {"DBVERSION", "Kunden", "Palettenarten", "TempBestand"})
        QCOMPARE(lower(f.connection().primaryKey(QString::fromLatin1(table))).size(), 1);
    QCOMPARE(lower(f.connection().primaryKey(QStringLiteral("LeergutBewegungen"))), QStringList{QStringLiteral("id")});

    // The company record: its key, then 211 columns; spot checks on those the program uses.
    const QStringList sysdat = lower(f.connection().columns(QStringLiteral("sysdat")));
    QCOMPARE(sysdat.size(), 212);
    QCOMPARE(lower(f.connection().primaryKey(QStringLiteral("sysdat"))), QStringList{QStringLiteral("namek")});
    QCOMPARE(sysdat.at(0), QStringLiteral("namek"));
    QCOMPARE(sysdat.at(2), QStringLiteral("kopflinksoben"));
    QCOMPARE(sysdat.at(7), QStringLiteral("absenderzeile"));
    QCOMPARE(sysdat.at(9), QStringLiteral("buchungsjahr"));
    QCOMPARE(sysdat.at(47), QStringLiteral("email"));
    QCOMPARE(sysdat.at(211), QStringLiteral("artikelrtffontsize"));
    // A new database gets the company columns but no company row.
    QCOMPARE(f.value(QStringLiteral("SELECT COUNT(*) FROM sysdat")).toInt(), 0);

    // The summen test reads the view by position, so this order fixes what indexes 0 to 8 mean
    // there.
    QCOMPARE(f.columnNames(QStringLiteral("Summen")),
             QStringList({QStringLiteral("kundennummer"), QStringLiteral("palettenart_referenz"),
                          QStringLiteral("summegeliefert"), QStringLiteral("summezurueck"), QStringLiteral("saldo"),
                          QStringLiteral("zuletzt"), QStringLiteral("kundenname"), QStringLiteral("email"),
                          QStringLiteral("palettenart")}));

    const QList<QVariantList> stamp = f.rows(QStringLiteral("SELECT DVersion, DPflege FROM DBVERSION"));
    QCOMPARE(stamp.size(), 1);
    QCOMPARE(asDateTime(stamp[0][0]), at(2015, 5, 11));
    if (!f.server()) // the canonical text, so that text comparison is date comparison
        QCOMPARE(stamp[0][0].toString(), QStringLiteral("2015-05-11 00:00:00"));
    // After datenbankcheck alone, DPflege stays NULL.
    QVERIFY(stamp[0][1].isNull());

    QStringList indexes;
    // Postgres names primary-key indexes <table>_pkey by default, and SQLite names its implicit
    // key indexes sqlite_autoindex_*. Filtering both leaves only the indexes the script creates by
    // name.
    const QString indexSql = f.server() ? QStringLiteral("SELECT indexname FROM pg_indexes WHERE schemaname = "
                                                         "current_schema() AND indexname NOT LIKE '%pkey'")
                                        : QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'index' AND "
                                                         "name NOT LIKE 'sqlite_autoindex%'");
    for (const QVariantList& row : f.rows(indexSql))
        indexes << row.value(0).toString().toLower();
    indexes.sort();
    QCOMPARE(indexes,
             QStringList({QStringLiteral("leergutbewegungen_art_datum"), QStringLiteral("leergutbewegungen_datum_id"),
                          QStringLiteral("leergutbewegungen_periodensalden"),
                          QStringLiteral("leergutbewegungen_saldo_veraltet"),
                          QStringLiteral("leergutbewegungen_tagessalden"), QStringLiteral("leerguteigenbestand_art")}));
}

// A statement that fails on a new database is lost without a trace; only the key column that
// the new company table already has may fail.
void TestDatabaseChecker::everyStatementRunsOnNewDatabase()
{
    QFETCH(Engine, engine);
    OPEN_FIXTURE(f, engine);

    QStringList failed;
    // Each statement runs through exec outside the checker, so a failure raises DbError here and
    // its text is recorded.
    for (const QString& statement : TDatabaseChecker::scriptStatements(f.server())) {
        try {
            f.exec(statement);
        } catch (const DbError&) {
            failed << statement;
        }
    }
    QCOMPARE(failed.size(), 1);
    // On a mismatch the failing statement's text is printed.
    QVERIFY2(failed.first().startsWith(QLatin1String("ALTER TABLE sysdat ADD NameK ")), qPrintable(failed.first()));
}

void TestDatabaseChecker::columnTypes_data()
{
    QTest::addColumn<Engine>("engine");
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("sqliteType");
    QTest::addColumn<QString>("postgresType");

    const struct
    {
        const char* table;
        const char* column;
        const char* sqliteType;
        const char* postgresType;
    } cases[] = {
        {"LeergutBewegungen", "Kundennummer", "REAL", "double precision"},
        {"LeergutBewegungen", "Datum", "DATETIME", "timestamp without time zone"},
        {"LeergutBewegungen", "Kennzeichen", "TEXT", "character varying(25)"},
        {"LeergutBewegungen", "KW", "INTEGER", "integer"},
        {"LeergutBewegungen", "Tausch", "INTEGER", "boolean"},
        {"LeergutEigenbestand", "Protokoll", "TEXT", "text"},
        {"sysdat", "kopflinksoben", "TEXT", "text"},
        {"sysdat", "grafik", "BLOB", "bytea"},
        {"sysdat", "Email", "TEXT", "character varying(70)"},
        {"DBVERSION", "DPflege", "DATETIME", "timestamp without time zone"},
    };
    // One row per engine and per case, named for example "<engine>
    // LeergutBewegungen.Kundennummer".
    for (Engine engine : TestDatabase::engines())
        for (const auto& c : cases)
            QTest::addRow("%s %s.%s", TestDatabase::engineName(engine), c.table, c.column)
                << engine << QString::fromLatin1(c.table) << QString::fromLatin1(c.column)
                << QString::fromLatin1(c.sqliteType) << QString::fromLatin1(c.postgresType);
}

void TestDatabaseChecker::columnTypes()
{
    QFETCH(Engine, engine);
    QFETCH(QString, table);
    QFETCH(QString, column);
    QFETCH(QString, sqliteType);
    QFETCH(QString, postgresType);
    OPEN_FIXTURE(f, engine);
    f.checker.datenbankcheck();

    if (f.server()) {
        // format_type includes the type modifier, so lengths such as varchar(25) show. Names are
        // lower-cased because Postgres folds unquoted identifiers, and the regclass cast looks up
        // the folded name.
        QCOMPARE(f.value(QStringLiteral("SELECT format_type(atttypid, atttypmod) FROM pg_attribute WHERE attrelid = "
                                        "?::regclass AND attname = ?"),
                         {table.toLower(), column.toLower()})
                     .toString(),
                 postgresType);
        // The key of the movements is numbered by the database.
        QCOMPARE(f.value(QStringLiteral("SELECT is_identity FROM information_schema.columns WHERE table_schema = "
                                        "current_schema() AND table_name = 'leergutbewegungen' AND column_name = 'id'"))
                     .toString(),
                 QStringLiteral("YES"));
    } else {
        // SQLite reports the declared type as written. The = on name compares case-sensitively, so
        // each case spells the column as the script declares it, for example kopflinksoben.
        QCOMPARE(
            f.value(QStringLiteral("SELECT type FROM pragma_table_info(?) WHERE name = ?"), {table, column}).toString(),
            sqliteType);
    }
}

void TestDatabaseChecker::cascades()
{
    QFETCH(Engine, engine);
    OPEN_FIXTURE(f, engine);
    f.checker.datenbankcheck();

    // Two customers, two kinds, one movement for each customer and kind pair, and one own-stock
    // row per kind.
    f.exec(QStringLiteral("INSERT INTO Kunden (Kundennummer) VALUES (?), (?)"), {1.0, 2.0});
    f.exec(QStringLiteral("INSERT INTO Palettenarten (Palettenart_Referenz) VALUES (?), (?)"), {10.0, 11.0});
    // No ID is given, so each movement's key comes from the database.
    f.exec(QStringLiteral("INSERT INTO LeergutBewegungen (Kundennummer, Palettenart_Referenz) VALUES (?, ?), (?, ?), "
                          "(?, ?), (?, ?)"),
           {1.0, 10.0, 1.0, 11.0, 2.0, 10.0, 2.0, 11.0});
    f.exec(QStringLiteral("INSERT INTO LeergutEigenbestand (Palettenart_Referenz) VALUES (?), (?)"), {10.0, 11.0});
    const QString movements = QStringLiteral("SELECT Kundennummer, Palettenart_Referenz FROM LeergutBewegungen "
                                             "ORDER BY Kundennummer, Palettenart_Referenz");
    // Sorted by customer then kind, so the lists compare deterministically.
    auto pairs = [&] {
        QList<QPair<double, double>> r;
        for (const QVariantList& row : f.rows(movements))
            r << qMakePair(row[0].toDouble(), row[1].toDouble());
        return r;
    };
    auto ownStock = [&] {
        QList<double> r;
        for (const QVariantList& row :
             f.rows(QStringLiteral("SELECT Palettenart_Referenz FROM LeergutEigenbestand ORDER BY 1")))
            r << row[0].toDouble();
        return r;
    };

    // A movement needs an existing customer and kind.
    QVERIFY_THROWS_EXCEPTION(DbError, f.exec(QStringLiteral("INSERT INTO LeergutBewegungen (Kundennummer, "
                                                            "Palettenart_Referenz) VALUES (?, ?)"),
                                             {99.0, 10.0}));
    QVERIFY_THROWS_EXCEPTION(DbError, f.exec(QStringLiteral("INSERT INTO LeergutEigenbestand (Palettenart_Referenz) "
                                                            "VALUES (?)"),
                                             {99.0}));

    // Renaming customer 2 to 3 carries its movements along: {2,10},{2,11} become {3,10},{3,11},
    // with nothing lost.
    f.exec(QStringLiteral("UPDATE Kunden SET Kundennummer = ? WHERE Kundennummer = ?"), {3.0, 2.0});
    QCOMPARE(pairs(), (QList<QPair<double, double>>{{1, 10}, {1, 11}, {3, 10}, {3, 11}}));

    // Renaming kind 11 to 12 reaches both the movements and the own-stock rows.
    f.exec(QStringLiteral("UPDATE Palettenarten SET Palettenart_Referenz = ? WHERE Palettenart_Referenz = ?"),
           {12.0, 11.0});
    QCOMPARE(pairs(), (QList<QPair<double, double>>{{1, 10}, {1, 12}, {3, 10}, {3, 12}}));
    QCOMPARE(ownStock(), (QList<double>{10, 12}));

    // Deleting customer 1 removes its two movements. Own stock has no customer, so it is
    // untouched.
    f.exec(QStringLiteral("DELETE FROM Kunden WHERE Kundennummer = ?"), {1.0});
    QCOMPARE(pairs(), (QList<QPair<double, double>>{{3, 10}, {3, 12}}));

    // Deleting kind 10 removes movement {3,10} and own-stock row 10, leaving {3,12} and 12.
    f.exec(QStringLiteral("DELETE FROM Palettenarten WHERE Palettenart_Referenz = ?"), {10.0});
    QCOMPARE(pairs(), (QList<QPair<double, double>>{{3, 12}}));
    QCOMPARE(ownStock(), QList<double>{12});
}

void TestDatabaseChecker::summen()
{
    QFETCH(Engine, engine);
    OPEN_FIXTURE(f, engine);
    f.checker.datenbankcheck();

    // Customer 1 has no email, so the view must pass a NULL through in column 7.
    f.exec(QStringLiteral("INSERT INTO Kunden (Kundennummer, Kundenname, Email) VALUES (?, ?, ?), (?, ?, ?)"),
           {2.0, QStringLiteral("Zwei"), QStringLiteral("z@x.de"), 1.0, QStringLiteral("Eins"), QVariant()});
    f.exec(QStringLiteral("INSERT INTO Palettenarten (Palettenart_Referenz, Palettenart) VALUES (?, ?), (?, ?)"),
           {10.0, QStringLiteral("Euro"), 11.0, QStringLiteral("Gitterbox")});
    // Customer 2, kind 10 has two movements, on 2015-03-01 and 2015-04-01. Customer 1, kind 11 has
    // one, on 2015-01-09.
    f.exec(QStringLiteral("INSERT INTO LeergutBewegungen (Kundennummer, Palettenart_Referenz, Datum, geliefert, "
                          "zurück, Buchungssaldo) VALUES (?, ?, ?, ?, ?, ?), (?, ?, ?, ?, ?, ?), (?, ?, ?, ?, ?, ?)"),
           {2.0, 10.0, at(2015, 3, 1), 5.0, 1.0, 4.0,  //
            2.0, 10.0, at(2015, 4, 1), 2.0, 3.0, -1.0, //
            1.0, 11.0, at(2015, 1, 9), 7.0, 0.0, 7.0});

    // This query has no ORDER BY, so the order comes from the view. Customer 2 was inserted first,
    // yet it must come second.
    const QList<QVariantList> rows = f.rows(QStringLiteral("SELECT * FROM Summen"));
    QCOMPARE(rows.size(), 2);
    // Ordered by customer, then kind.
    QCOMPARE(rows[0][0].toDouble(), 1.0);
    QCOMPARE(rows[0][1].toDouble(), 11.0);
    QCOMPARE(rows[0][4].toDouble(), 7.0);
    QCOMPARE(asDateTime(rows[0][5]), at(2015, 1, 9));
    QCOMPARE(rows[0][6].toString(), QStringLiteral("Eins"));
    QVERIFY(rows[0][7].isNull());
    QCOMPARE(rows[0][8].toString(), QStringLiteral("Gitterbox"));

    QCOMPARE(rows[1][0].toDouble(), 2.0);
    QCOMPARE(rows[1][1].toDouble(), 10.0);
    // Delivered 5 + 2 = 7 and returned 1 + 3 = 4. The balance of 3 is given both by 4 + (-1) and
    // by 7 - 4. The latest date, 2015-04-01, becomes zuletzt.
    QCOMPARE(rows[1][2].toDouble(), 7.0);
    QCOMPARE(rows[1][3].toDouble(), 4.0);
    QCOMPARE(rows[1][4].toDouble(), 3.0);
    QCOMPARE(asDateTime(rows[1][5]), at(2015, 4, 1));
    QCOMPARE(rows[1][6].toString(), QStringLiteral("Zwei"));
    QCOMPARE(rows[1][7].toString(), QStringLiteral("z@x.de"));
    QCOMPARE(rows[1][8].toString(), QStringLiteral("Euro"));
}

void TestDatabaseChecker::secondRunChangesNothing()
{
    QFETCH(Engine, engine);
    OPEN_FIXTURE(f, engine);
    f.checker.datenbankcheck();
    // Every table gets a row. The Palettenarten amounts are non-zero and Tausch is true, so a
    // repair that reset them to 0 would change the dump.
    f.exec(QStringLiteral("INSERT INTO sysdat (NameK, BuchungsJahr) VALUES (?, ?)"), {QStringLiteral("xxx"), 2015});
    f.exec(QStringLiteral("INSERT INTO Kunden (Kundennummer) VALUES (?)"), {1.0});
    f.exec(QStringLiteral("INSERT INTO Palettenarten (Palettenart_Referenz, EigenbestandMenge, EigenbestandBetrag, "
                          "verliehen, verfuegbar) VALUES (?, ?, ?, ?, ?)"),
           {10.0, 3.0, 4.5, 1.0, 2.0});
    f.exec(QStringLiteral("INSERT INTO LeergutBewegungen (Kundennummer, Palettenart_Referenz, Datum, Tausch) "
                          "VALUES (?, ?, ?, ?)"),
           {1.0, 10.0, at(2015, 6, 1), true});
    const QStringList before = f.dump();

    f.checker.datenbankcheck();

    // Equal dumps mean the second run changed no column, constraint, index, view text, stamp or
    // row.
    QCOMPARE(f.dump(), before);
}

void TestDatabaseChecker::olderDatabase()
{
    QFETCH(Engine, engine);
    OPEN_FIXTURE(f, engine);
    buildOlderDatabase(f);

    f.checker.datenbankcheck();

    // Missing columns are there, empty in the old rows, except the five that are repaired to 0.
    QCOMPARE(f.connection().columns(QStringLiteral("Palettenarten")).size(), 7);
    QCOMPARE(f.connection().columns(QStringLiteral("LeergutBewegungen")).size(), 20);
    QCOMPARE(f.connection().columns(QStringLiteral("sysdat")).size(), 212);
    const QList<QVariantList> kinds =
        f.rows(QStringLiteral("SELECT Palettenart_Referenz, EigenbestandMenge, EigenbestandBetrag, verliehen, "
                              "verfuegbar, Palettenart, LeergutWert FROM Palettenarten ORDER BY 1"));
    QCOMPARE(kinds.size(), 2);
    // Kind 10's NULL stock became 0, and kind 11 keeps its 5. The three columns that were added
    // are 0 in both rows.
    QCOMPARE(kinds[0].mid(1, 4), (QVariantList{0.0, 0.0, 0.0, 0.0}));
    QCOMPARE(kinds[1].mid(1, 4), (QVariantList{5.0, 0.0, 0.0, 0.0}));
    for (const QVariantList& kind : kinds) {
        // Palettenart and LeergutWert were added but are not repaired, so they stay NULL.
        QVERIFY(kind[5].isNull());
        QVERIFY(kind[6].isNull());
    }
    const QList<QVariantList> movements = f.rows(
        QStringLiteral("SELECT ID, geliefert, Tausch, Datum, Bemerkung, Jahr FROM LeergutBewegungen ORDER BY ID"));
    QCOMPARE(movements.size(), 2);
    for (const QVariantList& movement : movements) {
        QCOMPARE(movement[2].toInt(), 0);
        // toInt also gives 0 for NULL, so this isNull check is what proves Tausch was filled in.
        QVERIFY(!movement[2].isNull());
        QVERIFY(movement[3].isNull());
        QVERIFY(movement[4].isNull());
        QVERIFY(movement[5].isNull());
    }
    // The delivered amounts 3 and 4 of the old rows are kept.
    QCOMPARE(movements[0][1].toDouble(), 3.0);
    QCOMPARE(movements[1][1].toDouble(), 4.0);

    // The company row gains its key name; its own text stays.
    const QList<QVariantList> company = f.rows(QStringLiteral("SELECT NameK, Absenderzeile, BuchungsJahr FROM sysdat"));
    QCOMPARE(company.size(), 1);
    QCOMPARE(company[0][0].toString(), QStringLiteral("xxx"));
    QCOMPARE(company[0][1].toString(), QStringLiteral("Firma"));
    // BuchungsJahr is a new column, so it stays NULL in the old row.
    QVERIFY(company[0][2].isNull());

    // The stamp row gets the schema date; its other column stays.
    const QList<QVariantList> stamp = f.rows(QStringLiteral("SELECT DVersion, DPflege FROM DBVERSION"));
    QCOMPARE(stamp.size(), 1);
    // DVersion moves from 2010-01-01 to 2015-05-11, while DPflege keeps 2012-03-04.
    QCOMPARE(asDateTime(stamp[0][0]), at(2015, 5, 11));
    QCOMPARE(asDateTime(stamp[0][1]), at(2012, 3, 4));

    // Tables the old database lacked are complete.
    QCOMPARE(f.connection().columns(QStringLiteral("LeergutEigenbestand")).size(), 7);
    QCOMPARE(f.connection().columns(QStringLiteral("TempBestand")).size(), 3);
}

// Movement 2 names customer 99, which does not exist: the server cannot add that key, but every
// later statement and the stamp still run.
void TestDatabaseChecker::orphanMovementKeepsScriptGoing()
{
    QFETCH(Engine, engine);
    OPEN_FIXTURE(f, engine);
    buildOlderDatabase(f);

    f.checker.datenbankcheck();

    // The orphan row is not deleted by the check.
    QCOMPARE(f.value(QStringLiteral("SELECT COUNT(*) FROM LeergutBewegungen WHERE Kundennummer = ?"), {99.0}).toInt(),
             1);
    // The view was still built after the failed statement.
    QCOMPARE(f.columnNames(QStringLiteral("Summen")).size(), 9);
    QCOMPARE(asDateTime(f.value(QStringLiteral("SELECT DVersion FROM DBVERSION"))), at(2015, 5, 11));
    if (f.server()) {
        // The only foreign keys present are the two named for Palettenarten; no constraint exists
        // for the customer key.
        QCOMPARE(f.constraints(), QStringList({QStringLiteral("palettenartenleergutbewegungen"),
                                               QStringLiteral("palettenartenleerguteigenbestand")}));
        // The key that could be added works.
        f.exec(QStringLiteral("DELETE FROM Palettenarten WHERE Palettenart_Referenz = ?"), {11.0});
        // Movement 2 had kind 11 and goes with it, so only movement 1 remains.
        QCOMPARE(f.value(QStringLiteral("SELECT COUNT(*) FROM LeergutBewegungen")).toInt(), 1);
    }
}

void TestDatabaseChecker::existingViewKept()
{
    QFETCH(Engine, engine);
    OPEN_FIXTURE(f, engine);
    // A view of the user's own, with the single column eigene, exists before the check.
    f.exec(QStringLiteral("CREATE VIEW Summen AS SELECT 1 AS eigene"));

    f.checker.datenbankcheck();

    QCOMPARE(f.columnNames(QStringLiteral("Summen")), QStringList{QStringLiteral("eigene")});
    // The rest of the script still ran: the movement table has all 20 columns.
    QCOMPARE(f.connection().columns(QStringLiteral("LeergutBewegungen")).size(), 20);
}

// Nothing escapes a run on a connection that is gone: no error, no partial stamp.
void TestDatabaseChecker::lostConnectionIsSilent()
{
    QFETCH(Engine, engine);
    OPEN_FIXTURE(f, engine);
    f.connection().close();

    // An exception escaping here would end the test as a failure.
    f.checker.datenbankcheck();

    f.connection().open();
    // After reopening, not even DBVERSION exists, so the run created nothing.
    QVERIFY(f.connection().tables().isEmpty());
}

// Every text column of every table stores '' as '', not as NULL; on SQLite after the column
// maintenance, which the connection step runs there.
void TestDatabaseChecker::emptyTextStaysEmpty()
{
    QFETCH(Engine, engine);
    OPEN_FIXTURE(f, engine);
    f.checker.datenbankcheck();
    if (!f.server())
        f.checker.datenbankpflege();

    const SqlDialect d = f.connection().dialect();
    const QString empty = QStringLiteral("");
    int checked = 0;
    for (const QString& table : f.connection().tables()) {
        // Postgres reports text columns as text or character varying (without a length); SQLite's
        // declared TEXT lower-cases to text.
        const QString typeSql =
            f.server() ? QStringLiteral("SELECT column_name, data_type FROM information_schema.columns WHERE "
                                        "table_schema = current_schema() AND table_name = ? ORDER BY ordinal_position")
                       : QStringLiteral("SELECT name, type FROM pragma_table_info(?) ORDER BY cid");
        QStringList textColumns;
        for (const QVariantList& row : f.rows(typeSql, {table})) {
            const QString type = row[1].toString().toLower();
            if (type == QLatin1String("text") || type == QLatin1String("character varying"))
                textColumns << row[0].toString();
        }
        // A table with no text column is skipped and adds nothing to checked.
        if (textColumns.isEmpty())
            continue;

        // The row also needs its key where the key is not text or numbered by the database.
        QStringList columns;
        QVariantList values;
        // For example, Kunden's numeric key Kundennummer gets 1.0. sysdat's key NameK is text, so
        // it gets '' with the other text columns. The movement tables' ID is left to the database.
        // Their foreign-key columns stay NULL, which a foreign key accepts.
        for (const QString& key : f.connection().primaryKey(table)) {
            if (textColumns.contains(key) || key.compare(QLatin1String("ID"), Qt::CaseInsensitive) == 0)
                continue;
            columns << d.quoteIdent(key);
            values << (key.compare(QLatin1String("DVersion"), Qt::CaseInsensitive) == 0 ? QVariant(at(2015, 5, 12))
                                                                                        : QVariant(1.0));
        }
        for (const QString& column : textColumns) {
            columns << d.quoteIdent(column);
            values << empty;
        }
        QStringList marks;
        // One ? mark per column, matching values in order.
        marks.fill(QStringLiteral("?"), columns.size());
        f.exec(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                   .arg(d.quoteIdent(table), columns.join(QLatin1Char(',')), marks.join(QLatin1Char(','))),
               values);

        for (const QString& column : textColumns) {
            // Counts rows where the column holds '' itself; a column that stored NULL instead
            // would count 0.
            const QString where = QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = ? AND %2 IS NOT NULL")
                                      .arg(d.quoteIdent(table), d.quoteIdent(column));
            QVERIFY2(f.value(where, {empty}).toInt() >= 1, qPrintable(table + QLatin1Char('.') + column));
            ++checked;
        }
    }
    // Every nvarchar and memo column of the eight tables: 117 of the company record, 7 of the
    // customers, 1 of the kinds, 7 of the movements, 2 of the own-stock movements.
    QCOMPARE(checked, 134);
}

void TestDatabaseChecker::datenbankpflegePassesErrors()
{
    // Built directly, without OPEN_FIXTURE's skip, so this test expects SQLite to be available.
    Fixture f(Engine::Sqlite);
    QVERIFY(f.open());
    f.checker.datenbankcheck();
    // Closed only after a successful check, so the failure comes from maintenance itself.
    f.connection().close();

    // datenbankcheck stays silent on a closed connection (see lostConnectionIsSilent), but
    // maintenance must throw DbError.
    QVERIFY_THROWS_EXCEPTION(DbError, f.checker.datenbankpflege());
}

// QTEST_GUILESS_MAIN runs every private slot without a GUI. The moc include is needed because the
// Q_OBJECT class is declared in this .cpp file.
QTEST_GUILESS_MAIN(TestDatabaseChecker)
#include "tst_databasechecker.moc"
