#include "DataModuleFixture.h"
#include "TestDatabase.h"
#include "TestSupport.h"
#include "data/Globals.h"
#include "data/QuickEntryPass.h"
#include "data/TDM2.h"
#include "platform/Errors.h"
#include "platform/Prompt.h"

#include <QMap>
#include <QRandomGenerator>
#include <QThread>
#include <QtTest>
#include <memory>
#include <vector>

// Several workstations on one database, each with a data module and connection of its own, as
// several running programs have them.

namespace {

const QString ChangedMessage = QStringLiteral("Der Datensatz wurde nicht gefunden: er wurde inzwischen von einem "
                                              "anderen Benutzer geändert oder gelöscht.");

using Account = QPair<double, double>; // customer, kind

QVariant value(DataSet* dataSet, const char* field)
{
    return dataSet->fieldByName(QString::fromUtf8(field))->value();
}

void set(DataSet* dataSet, const char* field, const QVariant& v)
{
    dataSet->fieldByName(QString::fromUtf8(field))->setValue(v);
}

// A second workstation: the data module on the database that the first one made.
class Workstation
{
public:
    explicit Workstation(const TestDatabase& db)
    {
        dm.ADOConnection1->setSettings(db.settings());
        dm.ADOConnection1->open();
    }
    TDM2 dm;
};

// The entry list of a workstation, on one movement.
DataSet* openOn(TDM2& dm, int id)
{
    DataSet* entry = dm.tablebewegungenNeu;
    entry->setSql({QStringLiteral("Select * from LeergutBewegungen WHERE ID = ?")});
    entry->setParams({id});
    entry->open();
    return entry;
}

// What one writer booked, and how it ended.
struct Writer
{
    QMap<Account, double> booked; // the sum of geliefert minus zurück per account
    int counted = 0;              // increments of the shared movement that were saved
    int refused = 0;              // and those refused because another writer came first
    QString error;
};

constexpr int Bookings = 1000;
constexpr int CountEvery = 10; // every tenth booking also counts on the shared movement
const QList<double> Customers = {1, 2, 3, 4};
const QList<double> Kinds = {1, 2};

// Books as the entry page does: a new movement per booking. Every so often it also adds one to
// geliefert of the shared movement, which all writers change, until its save goes through.
void book(const ConnectionSettings& settings, int writerNumber, int sharedId, Writer& result)
{
    try {
        TDM2 dm;
        dm.ADOConnection1->setSettings(settings);
        dm.ADOConnection1->open();
        // Durability is not under test, and a disk flush per booking would make the run slow; the
        // file's locks work the same without it.
        if (settings.engine == Engine::Sqlite)
            dm.ADOConnection1->execute(QStringLiteral("PRAGMA synchronous = OFF"));
        DataSet* entry = openOn(dm, sharedId);
        QRandomGenerator random(20250301 + writerNumber);
        for (int i = 0; i < Bookings; ++i) {
            const Account account{Customers[random.bounded(Customers.size())], Kinds[random.bounded(Kinds.size())]};
            const double geliefert = random.bounded(50);
            const double zurueck = random.bounded(50);
            entry->append();
            set(entry, "Kundennummer", account.first);
            set(entry, "Palettenart_Referenz", account.second);
            set(entry, "geliefert", geliefert);
            set(entry, "zurück", zurueck);
            set(entry, "Belegnummer", QStringLiteral("%1-%2").arg(writerNumber).arg(i));
            entry->post();
            result.booked[account] += geliefert - zurueck;

            if (i % CountEvery != 0)
                continue;
            for (;;) {
                if (!entry->locate(QStringLiteral("ID"), {sharedId}))
                    throw DbError(QStringLiteral("the shared movement is gone"));
                entry->edit();
                set(entry, "geliefert", value(entry, "geliefert").toDouble() + 1);
                try {
                    entry->post();
                    ++result.counted;
                    break;
                } catch (const DbError& e) {
                    if (!e.text().startsWith(ChangedMessage))
                        throw;
                    // The refusal read the row anew and kept the increment typed on the old value:
                    // dropped, to count again on the current one.
                    entry->cancel();
                    ++result.refused;
                }
            }
        }
    } catch (const DbError& e) {
        result.error = e.text();
    } catch (const std::exception& e) {
        result.error = QString::fromLocal8Bit(e.what());
    }
}

} // namespace

class tst_Workstations : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { TestSupport::useGermanLocale(); }

    void twoEditorsOfOneMovement_data() { TestDatabase::addEngineRows(); }
    void twoEditorsOfOneMovement();
    void refusedSaveKeepsWhatWasTyped_data();
    void refusedSaveKeepsWhatWasTyped();
    void quickEntryPassEndedElsewhere_data() { TestDatabase::addEngineRows(); }
    void quickEntryPassEndedElsewhere();
    void concurrentBookings_data();
    void concurrentBookings();
};

// A changes geliefert, B, who read the row before, changes zurück: B's save must not store a
// booking balance computed from the geliefert it read.
void tst_Workstations::twoEditorsOfOneMovement()
{
    QFETCH(Engine, engine);
    TEST_DATABASE(db, engine);
    RecordingPrompt prompt;
    ScopedPrompt scope(&prompt);
    DataModuleFixture a(db);
    a.exec(QStringLiteral("INSERT INTO Kunden (Kundennummer, Kundenname) VALUES (1, 'Kunde')"));
    a.addKind(1, QStringLiteral("Europalette"));
    a.exec(QStringLiteral("INSERT INTO LeergutBewegungen (ID, Kundennummer, Palettenart_Referenz, Datum, geliefert, "
                          "zurück, Buchungssaldo) VALUES (1, 1, 1, ?, 10, 0, 10)"),
           {QDateTime(QDate(2026, 2, 2), QTime(0, 0))});
    Workstation b(db);
    DataSet* entryA = openOn(a.dm, 1);
    DataSet* entryB = openOn(b.dm, 1);

    entryA->edit();
    set(entryA, "geliefert", 20.0);
    entryA->post();

    entryB->edit();
    set(entryB, "zurück", 5.0);
    try {
        entryB->post();
        QFAIL("B's save went through");
    } catch (const DbError& e) {
        QVERIFY2(e.text().startsWith(ChangedMessage), qPrintable(e.text()));
    }
    // B sees the row as A left it, with his change still in it.
    QCOMPARE(entryB->state(), DataSet::State::Edit);
    QCOMPARE(value(entryB, "geliefert").toDouble(), 20.0);
    QCOMPARE(value(entryB, "zurück").toDouble(), 5.0);

    const QString row = QStringLiteral("SELECT geliefert, zurück, Buchungssaldo FROM LeergutBewegungen WHERE ID = 1");
    auto stored = [&] {
        DataSet probe(a.dm.ADOConnection1, QStringLiteral("probe"));
        probe.setSql({row});
        probe.open();
        return QList<double>{probe.fields()[0]->asFloat(), probe.fields()[1]->asFloat(), probe.fields()[2]->asFloat()};
    };
    QCOMPARE(stored(), (QList<double>{20, 0, 20}));

    // Saved again, over A's version, B's change goes in with the balance of both.
    entryB->post();
    QCOMPARE(stored(), (QList<double>{20, 5, 15}));
    QVERIFY(prompt.messages.isEmpty());
}

void tst_Workstations::refusedSaveKeepsWhatWasTyped_data()
{
    QTest::addColumn<Engine>("engine");
    QTest::addColumn<bool>("customer"); // a customer's field, else a movement's
    QTest::addColumn<QString>("field");
    QTest::addColumn<QVariant>("theirs"); // saved first by the other workstation
    QTest::addColumn<QVariant>("typed");  // then by this one, whose save is refused
    QTest::addColumn<bool>("deleted");    // the other workstation deleted the row instead
    QTest::addColumn<QString>("theirsNamed");
    QTest::addColumn<QString>("typedNamed");
    for (Engine engine : TestDatabase::engines()) {
        const QByteArray e = TestDatabase::engineName(engine);
        QTest::newRow((e + " movement quantity").constData())
            << engine << false << "geliefert" << QVariant(7.0) << QVariant(5.0) << false << "Ausgang = 7"
            << "Ausgang = 5";
        QTest::newRow((e + " customer e-mail").constData())
            << engine << true << "Email" << QVariant(QStringLiteral("andere@example.de"))
            << QVariant(QStringLiteral("meine@example.de")) << false << "Email = andere@example.de"
            << "Email = meine@example.de";
        QTest::newRow((e + " movement deleted").constData())
            << engine << false << "geliefert" << QVariant() << QVariant(5.0) << true << QString() << "Ausgang = 5";
    }
}

// Both workstations change the same field of a row; the second save is refused. What was typed
// stays in the row, over the other workstation's version, and the message names both values; a
// second save stores it without undoing the other's change to a field not typed here. A row
// deleted meanwhile is gone, and the message names what was not saved.
void tst_Workstations::refusedSaveKeepsWhatWasTyped()
{
    QFETCH(Engine, engine);
    QFETCH(bool, customer);
    QFETCH(QString, field);
    QFETCH(QVariant, theirs);
    QFETCH(QVariant, typed);
    QFETCH(bool, deleted);
    QFETCH(QString, theirsNamed);
    QFETCH(QString, typedNamed);
    TEST_DATABASE(db, engine);
    RecordingPrompt prompt;
    ScopedPrompt scope(&prompt);
    DataModuleFixture a(db);
    a.addCustomer(1, QStringLiteral("Kunde"), QStringLiteral("alt@example.de"));
    a.addKind(1, QStringLiteral("Europalette"));
    a.exec(QStringLiteral("INSERT INTO LeergutBewegungen (ID, Kundennummer, Palettenart_Referenz, Datum, geliefert, "
                          "zurück, Buchungssaldo) VALUES (1, 1, 1, ?, 1, 0, 1)"),
           {QDateTime(QDate(2026, 2, 2), QTime(0, 0))});
    Workstation b(db);
    const auto open = [customer](TDM2& dm) {
        if (!customer)
            return openOn(dm, 1);
        dm.tablekunden->open();
        return dm.tablekunden;
    };
    DataSet* rowsA = open(a.dm);
    DataSet* rowsB = open(b.dm);
    // A field that only the other workstation changes.
    const QString other = customer ? QStringLiteral("Kundenname") : QStringLiteral("Bemerkung");
    const QString table =
        customer ? QStringLiteral("Kunden WHERE Kundennummer = 1") : QStringLiteral("LeergutBewegungen WHERE ID = 1");
    const auto stored = [&](const QString& column) {
        DataSet probe(a.dm.ADOConnection1, QStringLiteral("probe"));
        probe.setSql({QStringLiteral("SELECT %1 FROM %2").arg(column, table)});
        probe.open();
        return probe.isEmpty() ? QVariant() : probe.fields()[0]->value();
    };

    if (deleted) {
        rowsA->remove();
    } else {
        rowsA->edit();
        rowsA->fieldByName(field)->setValue(theirs);
        rowsA->fieldByName(other)->setValue(QStringLiteral("von A"));
        rowsA->post();
    }

    rowsB->edit();
    rowsB->fieldByName(field)->setValue(typed);
    try {
        rowsB->post();
        QFAIL("B's save went through");
    } catch (const DbError& e) {
        QVERIFY2(e.text().startsWith(ChangedMessage), qPrintable(e.text()));
        QVERIFY2(e.text().contains(typedNamed), qPrintable(e.text()));
        if (!deleted)
            QVERIFY2(e.text().contains(theirsNamed), qPrintable(e.text()));
    }
    if (deleted) {
        QCOMPARE(rowsB->state(), DataSet::State::Browse);
        QVERIFY(rowsB->isEmpty());
        QVERIFY(stored(QStringLiteral("ID")).isNull());
        return;
    }
    QCOMPARE(rowsB->state(), DataSet::State::Edit);
    QCOMPARE(rowsB->fieldByName(field)->value(), typed);
    QCOMPARE(rowsB->fieldByName(other)->asString(), QStringLiteral("von A"));
    QCOMPARE(stored(field), theirs);

    rowsB->post();
    QCOMPARE(rowsB->state(), DataSet::State::Browse);
    QCOMPARE(stored(field), typed);
    QCOMPARE(stored(other).toString(), QStringLiteral("von A"));
    if (!customer)
        QCOMPARE(stored(QStringLiteral("Buchungssaldo")).toDouble(), 5.0);
    QVERIFY(prompt.messages.isEmpty());
}

// B ends a quick entry pass for the customer for whom A has one open: B's end removes A's rows
// still at 0/0 too. A's save of one of them is refused, saying so, and stores nothing; what A
// typed stays in edit, and A's pass ends only once A has let it go.
void tst_Workstations::quickEntryPassEndedElsewhere()
{
    QFETCH(Engine, engine);
    TEST_DATABASE(db, engine);
    RecordingPrompt prompt;
    ScopedPrompt scope(&prompt);
    DataModuleFixture a(db);
    a.addCustomer(1, QStringLiteral("Kunde"));
    for (double kind : {1.0, 2.0}) {
        a.addKind(kind, QStringLiteral("Art %1").arg(kind));
        a.addMovement(1.0, kind, QDateTime(QDate(2026, 1, 5), QTime(0, 0)), 3.0, 0.0);
    }
    Workstation b(db);
    QuickEntryPass passA(a.dm);
    passA.open(1.0, QDate(2026, 2, 2), QString(), QString());
    QuickEntryPass passB(b.dm);
    passB.open(1.0, QDate(2026, 2, 3), QString(), QString());
    QCOMPARE(passB.end(), 4);

    DataSet* entryA = a.dm.tablebewegungenNeu;
    QCOMPARE(entryA->recordCount(), 2);
    entryA->first();
    entryA->edit();
    set(entryA, "zurück", 7.0);
    try {
        entryA->post();
        QFAIL("A's save went through");
    } catch (const DbError& e) {
        QCOMPARE(e.text(), ChangedMessage);
    }
    QCOMPARE(entryA->state(), DataSet::State::Edit);
    QCOMPARE(entryA->recordCount(), 2);
    QCOMPARE(value(entryA, "zurück").toDouble(), 7.0);
    QVERIFY_THROWS_EXCEPTION(DbError, passA.end());
    QVERIFY(passA.isOpen());
    QCOMPARE(value(entryA, "zurück").toDouble(), 7.0);
    entryA->cancel();
    QCOMPARE(passA.end(), 0);
    DataSet probe(a.dm.ADOConnection1, QStringLiteral("probe"));
    probe.setSql(
        {QStringLiteral("SELECT count(*) AS n, sum(zurück) AS z, sum(geliefert) AS g FROM LeergutBewegungen")});
    probe.open();
    QCOMPARE(probe.fields()[0]->asInteger(), 2);
    QCOMPARE(probe.fields()[1]->asFloat(), 0.0);
    QCOMPARE(probe.fields()[2]->asFloat(), 6.0);
    QVERIFY(prompt.messages.isEmpty());
}

void tst_Workstations::concurrentBookings_data()
{
    QTest::addColumn<Engine>("engine");
    QTest::addColumn<int>("writers");
    QTest::newRow("sqlite, two writers") << Engine::Sqlite << 2;
    QTest::newRow("postgres, three writers") << Engine::Postgres << 3;
}

// Writers in threads of their own, each with its own connection, book at the same time: no
// booking is lost or doubled, every balance is the sum of its movements, and no increment of the
// movement they all change is lost.
void tst_Workstations::concurrentBookings()
{
    QFETCH(Engine, engine);
    QFETCH(int, writers);
    TEST_DATABASE(db, engine);
    DataModuleFixture m(db);
    for (double c : Customers)
        m.exec(QStringLiteral("INSERT INTO Kunden (Kundennummer, Kundenname) VALUES (?, ?)"),
               {c, QStringLiteral("Kunde %1").arg(c)});
    for (double k : Kinds)
        m.addKind(k, QStringLiteral("Art %1").arg(k));
    const int sharedId = 1;
    m.exec(QStringLiteral("INSERT INTO LeergutBewegungen (ID, Kundennummer, Palettenart_Referenz, Datum, geliefert, "
                          "zurück, Buchungssaldo, Belegnummer) VALUES (?, 1, 1, ?, 0, 0, 0, 'gemeinsam')"),
           {sharedId, QDateTime(QDate(2026, 1, 1), QTime(0, 0))});
    if (engine == Engine::Postgres) // the row above was given its key by hand
        m.exec(QStringLiteral("SELECT setval(pg_get_serial_sequence('leergutbewegungen', 'id'), 1)"));

    std::vector<Writer> results(writers);
    std::vector<std::unique_ptr<QThread>> threads;
    for (int w = 0; w < writers; ++w)
        threads.emplace_back(QThread::create(book, db.settings(), w, sharedId, std::ref(results[w])));
    for (auto& thread : threads)
        thread->start();
    for (auto& thread : threads)
        QVERIFY2(thread->wait(QDeadlineTimer(120000)), "a writer did not finish");

    QMap<Account, double> expected;
    int counted = 0, refused = 0;
    for (const Writer& r : results) {
        QVERIFY2(r.error.isEmpty(), qPrintable(r.error));
        for (auto it = r.booked.cbegin(); it != r.booked.cend(); ++it)
            expected[it.key()] += it.value();
        counted += r.counted;
        refused += r.refused;
    }
    QCOMPARE(counted, writers * (Bookings / CountEvery));
    expected[{1.0, 1.0}] += counted;
    qInfo("%d increments of the shared movement refused and done again", refused);

    DataSet check(m.dm.ADOConnection1, QStringLiteral("check"));
    auto scalar = [&](const QString& sql) {
        check.close();
        check.setSql({sql});
        check.open();
        return check.fields().first()->value();
    };
    QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM LeergutBewegungen")).toInt(), writers * Bookings + 1);
    QCOMPARE(scalar(QStringLiteral("SELECT COUNT(DISTINCT Belegnummer) FROM LeergutBewegungen")).toInt(),
             writers * Bookings + 1);
    QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM LeergutBewegungen WHERE Buchungssaldo <> geliefert - zurück "
                                   "OR Buchungssaldo IS NULL"))
                 .toInt(),
             0);
    QCOMPARE(scalar(QStringLiteral("SELECT geliefert FROM LeergutBewegungen WHERE ID = 1")).toDouble(),
             double(counted));

    // The balances as the pages show them, from the view over every movement.
    check.close();
    check.setSql({QStringLiteral("SELECT Kundennummer, Palettenart_Referenz, Saldo FROM Summen")});
    check.open();
    QMap<Account, double> balances;
    for (check.first(); !check.eof(); check.next())
        balances[{check.fields()[0]->asFloat(), check.fields()[1]->asFloat()}] = check.fields()[2]->asFloat();
    QCOMPARE(balances, expected);
}

QTEST_GUILESS_MAIN(tst_Workstations)
#include "tst_workstations.moc"
