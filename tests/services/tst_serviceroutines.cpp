/*
 * Checks the TGF service routines: static text helpers for URI encoding, URL parameter escaping, a
 * reversible character coder and checks of mail addresses and VAT rates, then the customer and
 * supplier price methods on each database engine, file compaction, and reading of the local
 * settings database. init installs a fresh RecordingPrompt before every test, so any message a
 * routine shows lands in m_prompt and can be compared; cleanup removes it and passes a null time
 * to Clock::fix. Each data-driven test pairs a _data slot that adds QTest rows with a slot that
 * fetches them. Tests that change globals do so through a GlobalsScope held for the test's length.
 */
#include "DataModuleFixture.h"
#include "FileContents.h"
#include "GlobalsScope.h"
#include "SqlRows.h"
#include "TestDatabase.h"

#include "data/Globals.h"
#include "data/LocalSettings.h"
#include "data/TDM2.h"
#include "platform/Clock.h"
#include "platform/Errors.h"
#include "platform/FileLocks.h"
#include "platform/Prompt.h"
#include "services/ServiceRoutines.h"
#include "services/ServicesGlobals.h"
#include "services/TGF.h"

#include <QDir>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Expected text of the single message databasesettings shows when the settings file is missing or
// is not a database.
const QString BrokenSettings =
    QStringLiteral("Defekte Grunddatenbank - setzen Sie sich bitte mit dem Tavro-Support-Team in Verbindung.");

// Runs statements on a database file through a connection of its own.
bool execOn(const QString& file, const QStringList& statements)
{
    bool ok = true;
    {
        // The connection name is fixed and removed at the end, so the next call can add it again;
        // calls must not overlap.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("direct"));
        db.setDatabaseName(file);
        // If open fails, ok is false and the && short-circuit skips every statement; a failing
        // statement likewise skips all later ones.
        ok = db.open();
        QSqlQuery q(db);
        for (const QString& sql : statements)
            ok = ok && q.exec(sql);
        // The query and database handles are released and the scope left before removeDatabase,
        // since Qt warns and keeps the connection while handles to it still exist.
        q = QSqlQuery();
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("direct"));
    return ok;
}

// Date time cells come back as QDateTime from some drivers and as text from others; text goes
// through SqlDialect::parseDateTimeText so both compare as QDateTime.
QDateTime dateTimeOf(const QVariant& value)
{
    return value.typeId() == QMetaType::QDateTime ? value.toDateTime()
                                                  : SqlDialect::parseDateTimeText(value.toString());
}

} // namespace

class TestServiceRoutines : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        // A new RecordingPrompt per test, so messages of an earlier test never reach a later
        // comparison.
        m_prompt = RecordingPrompt();
        Prompt::install(&m_prompt);
    }
    void cleanup()
    {
        Prompt::install(nullptr);
        // Runs after every test, so the times fixed in priceRoutines are replaced by a null
        // QDateTime before the next test.
        Clock::fix(QDateTime());
    }

    // Rows state the rules: unreserved and the listed reserved characters stay, blanks, controls
    // and the listed unsafe characters become %XX, and non-ASCII text is written as its UTF-8
    // bytes.
    void makeuri_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("encoded");
        QTest::newRow("empty") << QString() << QString();
        QTest::newRow("kept as they are") << "abcXYZ019-_.~!$&'()+,;=:/?@"
                                          << "abcXYZ019-_.~!$&'()+,;=:/?@";
        QTest::newRow("blank") << "a b"
                               << "a%20b";
        QTest::newRow("the listed characters") << "*<>#%{}|\\^[]\"`"
                                               << "%2A%3C%3E%23%25%7B%7D%7C%5C%5E%5B%5D%22%60";
        // Complete escapes pass unchanged in either hex case, rather than having their percent
        // turned into %25.
        QTest::newRow("escapes kept") << "%2F%e4"
                                      << "%2F%e4";
        // Trace: '%' followed by a blank, '%2g' and '%a' lack two hex digits, so each percent
        // becomes %25 and each blank %20, giving 100%25%20%252g%20%25a.
        QTest::newRow("percent without two hex digits") << "100% %2g %a"
                                                        << "100%25%20%252g%20%25a";
        QTest::newRow("control characters") << "a\tb\nc\x7f"
                                            << "a%09b%0Ac%7F";
        QTest::newRow("umlauts as UTF-8") << "Grüße"
                                          << "Gr%C3%BC%C3%9Fe";
        // The euro sign is three UTF-8 bytes and the emoji, a surrogate pair in QString, four;
        // each byte is escaped.
        QTest::newRow("beyond Latin-1") << "€ 😀"
                                        << "%E2%82%AC%20%F0%9F%98%80";
    }
    void makeuri()
    {
        QFETCH(QString, text);
        QFETCH(QString, encoded);
        QCOMPARE(TGF::makeuri(text), encoded);
    }

    // Only & # ' " + % are escaped; unlike makeuri a percent is escaped even before two hex
    // digits, so a%26b becomes a%2526b.
    void makeurlparam_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("escaped");
        QTest::newRow("an escape already there") << "a%26b"
                                                 << "a%2526b";
        QTest::newRow("the six characters") << "&#'\"+%"
                                            << "%26%23%27%22%2B%25";
        QTest::newRow("others stay") << "a b,ä/?="
                                     << "a b,ä/?=";
        QTest::newRow("empty") << QString() << QString();
    }
    void makeurlparam()
    {
        QFETCH(QString, text);
        QFETCH(QString, escaped);
        QCOMPARE(TGF::makeurlparam(text), escaped);
    }

    void myCoder_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("key");
        // Keys cover positive, negative, zero and the largest int value.
        QTest::newRow("ASCII") << "Leergut 2025, Kunde #17!" << 4711;
        QTest::newRow("umlauts") << "Grüße aus Köln: Äpfel, Öl, Übermaß" << -1;
        QTest::newRow("beyond Latin-1") << "Zoë – €100 → ✓ 😀" << 0;
        QTest::newRow("controls") << "a\tb\r\nc" << 123456789;
        QTest::newRow("one letter many times") << QString(200, QLatin1Char('e')) << 2147483647;
        QTest::newRow("empty") << QString() << 5;
    }
    void myCoder()
    {
        QFETCH(QString, text);
        QFETCH(int, key);
        // false codes and true decodes; the round trip and equal length mean each QChar maps to
        // exactly one QChar.
        const QString encoded = TGF::myCoder(text, key, false);
        QCOMPARE(encoded.size(), text.size());
        QCOMPARE(TGF::myCoder(encoded, key, true), text);
        if (text.isEmpty())
            return;
        QVERIFY(encoded != text);
        // key ^ 1 flips the key's lowest bit, so a key differing only in that bit must not decode
        // the text.
        QVERIFY(TGF::myCoder(encoded, key ^ 1, true) != text);
        // Each character stays of its kind: printable text stays printable, controls and the
        // halves of a surrogate pair stay as they are.
        for (qsizetype i = 0; i < text.size(); ++i) {
            const char16_t plain = text.at(i).unicode();
            const char16_t coded = encoded.at(i).unicode();
            // Characters 0x7F to 0x9F skip the first three branches like everything above 0xFF, so
            // they must code to a non-surrogate from 0x100 up to 0xFFFD.
            if (plain < 0x20 || text.at(i).isSurrogate())
                QCOMPARE(coded, plain);
            else if (plain <= 0x7E)
                QVERIFY(coded >= 0x20 && coded <= 0x7E);
            else if (plain >= 0xA0 && plain <= 0xFF)
                QVERIFY(coded >= 0xA0 && coded <= 0xFF);
            else
                QVERIFY(coded >= 0x100 && !encoded.at(i).isSurrogate() && coded < 0xFFFE);
        }
        // Equal characters are not coded alike.
        if (text.startsWith(QLatin1String("eee")))
            QVERIFY(encoded.count(encoded.at(0)) < 20);
    }

    void MailTest_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("accepted");
        // Surrounding blanks and controls are ignored and case does not matter; blanks inside, a
        // missing or second @, or no dot after the @ are refused.
        QTest::newRow("mixed case, blanks around") << "  Max.Mustermann@Example.DE  " << true;
        QTest::newRow("control characters around") << "\tinfo@firma.de\r\n" << true;
        QTest::newRow("blank inside") << "max mustermann@firma.de" << false;
        QTest::newRow("no @") << "max.firma.de" << false;
        QTest::newRow("two @") << "max@mail@firma.de" << false;
        QTest::newRow("no dot after the @") << "max.mustermann@firma" << false;
        QTest::newRow("empty") << "" << false;
    }
    void MailTest()
    {
        QFETCH(QString, address);
        QFETCH(bool, accepted);
        QCOMPARE(TGF::MailTest(address), accepted);
        // An accepted address shows no message; a refused one exactly one.
        QCOMPARE(m_prompt.messages, accepted ? QStringList() : QStringList{QStringLiteral("Fehlerhafte Emailadresse")});
    }

    void pruefungmwst_data()
    {
        QTest::addColumn<double>("m1");
        QTest::addColumn<double>("m2");
        QTest::addColumn<double>("m3");
        QTest::addColumn<bool>("rejected");
        // The routine returns true when it refuses: first and second rate equal, or either of them
        // zero.
        QTest::newRow("two different rates") << 19.0 << 7.0 << 0.0 << false;
        QTest::newRow("equal rates") << 7.0 << 7.0 << 19.0 << true;
        QTest::newRow("first rate 0") << 0.0 << 7.0 << 19.0 << true;
        QTest::newRow("second rate 0") << 19.0 << 0.0 << 7.0 << true;
        // m3 equals m1 here and is still accepted, so the third rate is never compared.
        QTest::newRow("third rate plays no part") << 19.0 << 7.0 << 19.0 << false;
    }
    void pruefungmwst()
    {
        QFETCH(double, m1);
        QFETCH(double, m2);
        QFETCH(double, m3);
        QFETCH(bool, rejected);
        QCOMPARE(TGF::pruefungmwst(m1, m2, m3), rejected);
        // A refusal shows exactly this message, spelling included.
        QCOMPARE(m_prompt.messages,
                 rejected ? QStringList{QStringLiteral(
                                "Bitte korregieren Sie die Mehrwersteuersätze, diese müssen unterschiedlich sein!")}
                          : QStringList());
    }

    // TestDatabase::addEngineRows supplies the engine column fetched below, so the test runs once
    // per engine.
    void priceRoutines_data() { TestDatabase::addEngineRows(); }
    void priceRoutines()
    {
        QFETCH(Engine, engine);
        TEST_DATABASE(db, engine);
        DataModuleFixture f(db);
        GlobalsScope globals;
        // DM2 points at the fixture's data module before gf is created; results are read back
        // through f.dm.ADOConnection1.
        globals.set(DM2, &f.dm);
        TGF gf;
        // Tables of another program on the same database: this program's schema has neither.
        const SqlDialect d(engine);
        // On server engines PRIMARY KEY is appended to the autonumber type; on others the type
        // stands alone.
        const QString id =
            d.columnType(ColumnType::AutoNumber) + (d.isServer() ? QStringLiteral(" PRIMARY KEY") : QString());
        const QString text13 = d.columnType(ColumnType::Text, 13);
        const QString text25 = d.columnType(ColumnType::Text, 25);
        const QString text40 = d.columnType(ColumnType::Text, 40);
        const QString number = d.columnType(ColumnType::Float);
        // %4 appears twice, for price and discount, so five arguments fill six places.
        f.exec(QStringLiteral("CREATE TABLE ArtikelKundenpreise (ID %1, Kundennummer %2, Artikelnummer %3, "
                              "Verkaufspreis %4, Nachname %5, Rabattsatz %4)")
                   .arg(id, text13, text25, number, text40));
        f.exec(QStringLiteral("CREATE TABLE ArtikelLieferantenpreise (ID %1, Kundennummer %2, Artikelnummer %3, "
                              "Einkaufspreis %4, Nachname %5, DatumGeaendert %6)")
                   .arg(id, text13, text25, number, text40, d.columnType(ColumnType::DateTime)));
        // A row for another article whose customer number is lower case; it must stay untouched by
        // calls for a different article.
        f.exec(QStringLiteral("INSERT INTO ArtikelKundenpreise (Kundennummer, Artikelnummer, Verkaufspreis, Nachname, "
                              "Rabattsatz) VALUES ('kd-100', 'ANDERES', 5, 'Müller', 1)"));

        // A quote in the article number is a value like any other.
        const QString article = QStringLiteral("O'Neil 7\" x");
        gf.kundenpreisuebernehmen(QStringLiteral("kd-100"), QStringLiteral("Müller"), article, 12.5, 3);
        // KD-100 matches the stored kd-100 regardless of case: that row is updated to 13.75 and
        // 4.5 while its customer number keeps its original spelling, so the table ends with three
        // rows, not four.
        gf.kundenpreisuebernehmen(QStringLiteral("KD-100"), QStringLiteral("Müller"), article, 13.75, 4.5);
        gf.kundenpreisuebernehmen(QStringLiteral("KD-200"), QStringLiteral("Schmidt"), article, 9, 0);
        // Sorted by article, then customer number; the expected order puts ANDERES first and
        // KD-200 before kd-100.
        const QList<QVariantList> customers =
            rowsOf(*f.dm.ADOConnection1, QStringLiteral("SELECT Kundennummer, Artikelnummer, Verkaufspreis, Nachname, "
                                                        "Rabattsatz FROM ArtikelKundenpreise ORDER BY Artikelnummer, "
                                                        "Kundennummer"));
        QCOMPARE(customers.size(), 3);
        // Joins a row's cells with '|' through QVariant::toString, so an int 5 reads as 5 and 12.5
        // as 12.5.
        const auto line = [](const QVariantList& row) {
            QStringList cells;
            for (const QVariant& v : row)
                cells << v.toString();
            return cells.join(QLatin1Char('|'));
        };
        QCOMPARE(line(customers[0]), QStringLiteral("kd-100|ANDERES|5|Müller|1"));
        QCOMPARE(line(customers[1]), QStringLiteral("KD-200|%1|9|Schmidt|0").arg(article));
        QCOMPARE(line(customers[2]), QStringLiteral("kd-100|%1|13.75|Müller|4.5").arg(article));

        // Two fixed times show that the second supplier call rewrote the one existing row: it
        // keeps L-9 but takes 8.5 and the second time.
        const QDateTime first(QDate(2025, 3, 4), QTime(10, 11, 12));
        const QDateTime second(QDate(2025, 3, 5), QTime(8, 0));
        Clock::fix(first);
        gf.lieferantenpreisuebernehmen(QStringLiteral("L-9"), QStringLiteral("Lieferant"), article, 7.25);
        Clock::fix(second);
        gf.lieferantenpreisuebernehmen(QStringLiteral("l-9"), QStringLiteral("Lieferant"), article, 8.5);
        const QList<QVariantList> suppliers =
            rowsOf(*f.dm.ADOConnection1, QStringLiteral("SELECT Kundennummer, Artikelnummer, Einkaufspreis, Nachname, "
                                                        "DatumGeaendert FROM ArtikelLieferantenpreise"));
        QCOMPARE(suppliers.size(), 1);
        QCOMPARE(line(suppliers[0].mid(0, 4)), QStringLiteral("L-9|%1|8.5|Lieferant").arg(article));
        QCOMPARE(dateTimeOf(suppliers[0][4]), second);

        // A value beyond its column is refused whole, with nothing written.
        try {
            // 26 characters for a column of 25; the DbError text names the field, the limit and
            // the given length.
            gf.kundenpreisuebernehmen(QStringLiteral("KD-300"), QStringLiteral("Zu lang"),
                                      QString(26, QLatin1Char('A')), 1, 0);
            QFAIL("stored");
        } catch (const DbError& e) {
            QCOMPARE(e.text(), QStringLiteral("Der Wert für das Feld \"Artikelnummer\" ist zu lang: höchstens 25 "
                                              "Zeichen, eingegeben 26."));
        }
        // Still three rows, the price query inactive and no message shown, so the refusal left
        // nothing behind.
        QCOMPARE(rowsOf(*f.dm.ADOConnection1, QStringLiteral("SELECT COUNT(*) FROM ArtikelKundenpreise")),
                 (QList<QVariantList>{{3}}));
        QVERIFY(!gf.routines().queryKundenpreis->isActive());
        QVERIFY(m_prompt.messages.isEmpty());
        // Without the table the data layer's error reaches the caller.
        f.exec(QStringLiteral("DROP TABLE ArtikelLieferantenpreise"));
        QVERIFY_THROWS_EXCEPTION(DbError, gf.lieferantenpreisuebernehmen(QStringLiteral("L-9"), QString(), article, 1));
        // After the thrown error no transaction remains open on the connection.
        QCOMPARE(f.dm.ADOConnection1->transactionDepth(), 0);
    }

    void CompactAndRepair_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("compacted");
        // Only an existing file that nobody else has open and whose copy can be written is
        // expected to compact.
        QTest::newRow("a file with free room") << "sound" << true;
        QTest::newRow("open elsewhere") << "open" << false;
        QTest::newRow("copy cannot be written") << "copy" << false;
        QTest::newRow("missing") << "missing" << false;
    }
    void CompactAndRepair()
    {
        QFETCH(QString, kind);
        QFETCH(bool, compacted);
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("Daten.mdb"));
        if (kind != QLatin1String("missing")) {
            // 2000 rows of 1000 zero bytes, then deleting the even ids leaves 1000 rows and about
            // half the pages free, so a compacted file must be smaller.
            QVERIFY(
                execOn(file, {QStringLiteral("CREATE TABLE t (id INTEGER PRIMARY KEY, b BLOB)"),
                              QStringLiteral("INSERT INTO t (b) WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i "
                                             "+ 1 FROM n WHERE i < 2000) SELECT zeroblob(1000) FROM n"),
                              QStringLiteral("DELETE FROM t WHERE id % 2 = 0")}));
        }
        QSqlDatabase other;
        if (kind == QLatin1String("open")) {
            // A second connection that has read from the file keeps it open during the call.
            other = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("other"));
            other.setDatabaseName(file);
            QVERIFY(other.open());
            QSqlQuery(other).exec(QStringLiteral("SELECT count(*) FROM t"));
        } else if (kind == QLatin1String("copy")) {
            // A directory at the file name plus 'x' occupies that path, which stands for a copy
            // that cannot be written.
            QVERIFY(QDir().mkdir(file + QStringLiteral("x")));
        }
        // Bytes before the call, to prove that a failed compaction leaves the file untouched.
        const QByteArray bytes = readFile(file);

        QCOMPARE(TGF::CompactAndRepair(file, QStringLiteral("geheim")), compacted);
        // The other connection is closed only after the call, so the file was open throughout it.
        if (other.isValid()) {
            other.close();
            other = QSqlDatabase();
            QSqlDatabase::removeDatabase(QStringLiteral("other"));
        }
        if (kind == QLatin1String("missing")) {
            // A missing file must not be created, nor anything at the copy path.
            QVERIFY(!QFileInfo::exists(file));
            QVERIFY(!QFileInfo::exists(file + QStringLiteral("x")));
            return;
        }
        // The copy path exists afterwards only as the blocking directory of the copy row.
        QCOMPARE(QFileInfo(file + QStringLiteral("x")).isDir(), kind == QLatin1String("copy"));
        if (!compacted) {
            QCOMPARE(readFile(file), bytes);
            return;
        }
        QVERIFY(QFileInfo(file).size() < bytes.size());
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("check"));
        db.setDatabaseName(file);
        QVERIFY(db.open());
        // The odd ids 1, 3, ..., 1999 remain: 1000 rows whose sum is 1000 × 1000 = 1000000, so no
        // row was lost.
        QCOMPARE(rowsOf(db, QStringLiteral("SELECT count(*), sum(id) FROM t")), (QList<QVariantList>{{1000, 1000000}}));
        QCOMPARE(rowsOf(db, QStringLiteral("PRAGMA integrity_check")), (QList<QVariantList>{{QStringLiteral("ok")}}));
        db.close();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("check"));
    }

    void databasesettings_data()
    {
        QTest::addColumn<QString>("kind");
        // Four settings files: read by the routine alone, already opened by the running program,
        // not a database, or missing.
        QTest::newRow("read on its own") << "own";
        QTest::newRow("held by the running program") << "held";
        QTest::newRow("no database") << "broken";
        QTest::newRow("missing") << "missing";
    }
    void databasesettings()
    {
        QFETCH(QString, kind);
        QTemporaryDir dir;
        GlobalsScope globals;
        // ExePath ends in a slash because the settings path is built by plain concatenation.
        globals.set(ExePath, dir.path() + QLatin1Char('/'));
        const QString file = ExePath + QStringLiteral("grunddat.mdb");
        if (kind == QLatin1String("broken"))
            QVERIFY(writeFile(file, QByteArray("no database\n").repeated(50)));
        else if (kind != QLatin1String("missing"))
            QVERIFY(LocalSettings::createFile(file));
        // Only the two kinds with a real settings file get values written; for the others the ||
        // short-circuit skips execOn.
        QVERIFY(
            kind == QLatin1String("broken") || kind == QLatin1String("missing") ||
            execOn(file, {QStringLiteral("UPDATE localsysdat SET Datenbankpfad = '/daten/Leergut.db', "
                                         "AccessString = 'Provider=SQLite;Data Source=/daten/Leergut.db;Password=', "
                                         "AccessDBPasswort = 'pw;1'")}));
        TDM2 dm;
        // In the held case the settings are opened through this data module and it is registered
        // as DM2, so the routine finds a connection already open.
        if (kind == QLatin1String("held")) {
            LocalSettings::open(dm, ExePath);
            LocalSettings::upgradeColumns(dm);
            globals.set(DM2, &dm);
        }
        // Recorded before the call, to check that the routine leaves the table as it found it.
        const bool tableOpen = dm.tablelocalsysdat->isActive();
        const QString earlier = QStringLiteral("vorher");
        // Placeholder values that must survive when the settings cannot be read.
        globals.set(AccessDatenbankpfad, earlier).set(AccessPasswort, earlier).set(AccessConnString, earlier);
        TGF gf;
        gf.databasesettings();

        if (kind == QLatin1String("broken") || kind == QLatin1String("missing")) {
            // A bad or missing file gives one message and a requested end, keeps the globals, and
            // creates no file for the missing case.
            QCOMPARE(m_prompt.messages, QStringList{BrokenSettings});
            QVERIFY(gf.routines().endRequested());
            QCOMPARE(AccessConnString, QStringLiteral("vorher"));
            QVERIFY(!QFileInfo::exists(file) || kind == QLatin1String("broken"));
            return;
        }
        QVERIFY2(m_prompt.messages.isEmpty(), qPrintable(m_prompt.messages.join(QLatin1Char('|'))));
        QVERIFY(!gf.routines().endRequested());
        QCOMPARE(AccessDatenbankpfad, QStringLiteral("/daten/Leergut.db"));
        QCOMPARE(AccessPasswort, QStringLiteral("pw;1"));
        // The stored connection string ends in 'Password=', and the password pw;1 is appended to
        // it.
        QCOMPARE(AccessConnString, QStringLiteral("Provider=SQLite;Data Source=/daten/Leergut.db;Password=pw;1"));
        // The module's own connection is closed again; the running program's stays as it was.
        QVERIFY(!gf.routines().localconnect->isOpen());
        QCOMPARE(dm.localconnect->isOpen(), kind == QLatin1String("held"));
        QCOMPARE(dm.tablelocalsysdat->isActive(), tableOpen);
        // For the own case no opener still holds the file after the routine.
        if (kind == QLatin1String("own"))
            QVERIFY(FileLocks::openers(file).isEmpty());
    }

private:
    // Collects the messages routines show; init replaces it before every test.
    RecordingPrompt m_prompt;
};

QTEST_MAIN(TestServiceRoutines)
#include "tst_serviceroutines.moc"
