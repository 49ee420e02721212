#include "DataModuleFixture.h"
#include "SqlRows.h"
#include "TestDatabase.h"
#include "TestSupport.h"
#include "data/QuickEntryPass.h"
#include "platform/Clock.h"
#include "platform/Errors.h"
#include "platform/Prompt.h"

#include <QtTest>

// A pass of the quick entry on the data module's entry list, on both engines.
namespace {

const QDate PassDay(2021, 1, 3); // ISO week 53 of 2020

// Customers 1 and 2; kinds 5, 1, 2 booked, 9 never; one zero movement of customer 1 booked last
// year on purpose, and one of customer 2.
void fillBook(DataModuleFixture& m)
{
    m.addCustomer(1, QStringLiteral("O'Brien; \"Süß\""));
    m.addCustomer(2, QStringLiteral("Müller"));
    for (double kind : {5.0, 1.0, 2.0, 9.0})
        m.addKind(kind, QStringLiteral("Art %1").arg(kind));
    const QDateTime day(QDate(2020, 6, 1), QTime(0, 0));
    m.addMovement(2.0, 5.0, day, 4.0, 0.0);
    m.addMovement(2.0, 1.0, day, 1.0, 0.0);
    m.addMovement(1.0, 2.0, day, 0.0, 0.0); // a note, booked on purpose
    m.addMovement(2.0, 2.0, day, 0.0, 0.0);
}

QVariant value(DataSet* dataSet, const char* field)
{
    return dataSet->fieldByName(QString::fromUtf8(field))->value();
}

int count(Connection& c, const QString& where, const QVariantList& params = {})
{
    return rowsOf(c, QStringLiteral("SELECT count(*) FROM LeergutBewegungen WHERE ") + where, params)
        .first()
        .first()
        .toInt();
}

} // namespace

class tst_QuickEntryPass : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { TestSupport::useGermanLocale(); }
    void init()
    {
        Clock::fix(QDateTime(QDate(2026, 3, 4), QTime(9, 30)));
        Prompt::install(&m_prompt);
    }
    void cleanup()
    {
        Prompt::install(nullptr);
        m_prompt = RecordingPrompt();
        Clock::fix(QDateTime());
    }

    void passBooksTheTypedRowsOnly_data() { TestDatabase::addEngineRows(); }
    void passBooksTheTypedRowsOnly()
    {
        QFETCH(Engine, engine);
        TEST_DATABASE(db, engine);
        DataModuleFixture m(db);
        fillBook(m);
        m.dm.tablePalettenarten->open();
        m.dm.tablekunden->open();
        Connection& c = *m.dm.ADOConnection1;
        DataSet* list = m.dm.tablebewegungenNeu;

        QuickEntryPass pass(m.dm);
        pass.open(1.0, PassDay, QStringLiteral("Tour 7; 'früh'"), QStringLiteral("LS-1"));
        QVERIFY(pass.isOpen());
        // One row per booked kind, in key order; the kind never booked gets none.
        QCOMPARE(list->recordCount(), 3);
        QList<double> kinds;
        for (list->first(); !list->eof(); list->next()) {
            kinds << value(list, "Palettenart_Referenz").toDouble();
            QCOMPARE(value(list, "Kundennummer").toDouble(), 1.0);
            QCOMPARE(list->fieldByName(QStringLiteral("Datum"))->asDateTime(), QDateTime(PassDay, QTime(0, 0)));
            QCOMPARE(value(list, "Jahr").toInt(), 2021);
            QCOMPARE(value(list, "Monat").toInt(), 1);
            QCOMPARE(value(list, "KW").toInt(), 53);
            QCOMPARE(value(list, "Bemerkung").toString(), QStringLiteral("Tour 7; 'früh'"));
            QCOMPARE(value(list, "Belegnummer").toString(), QStringLiteral("LS-1"));
            QCOMPARE(value(list, "geliefert").toDouble(), 0.0);
            QCOMPARE(value(list, "zurück").toDouble(), 0.0);
        }
        QCOMPARE(kinds, (QList<double>{1, 2, 5}));
        QCOMPARE(count(c, QStringLiteral("Kundennummer = 1")), 4);

        // Ausgang 5 for kind 2, nothing for the others.
        QVERIFY(list->locate(QStringLiteral("Palettenart_Referenz"), {2.0}));
        list->edit();
        list->fieldByName(QStringLiteral("geliefert"))->setValue(5.0);
        QCOMPARE(pass.end(), 3); // the pass's two left at 0/0, and last year's
        QVERIFY(!pass.isOpen());
        QVERIFY(!list->isActive());
        QCOMPARE(rowsOf(c,
                        QStringLiteral("SELECT Palettenart_Referenz, geliefert, Buchungssaldo FROM "
                                       "LeergutBewegungen WHERE Kundennummer = 1 AND Datum = ?"),
                        {QDateTime(PassDay, QTime(0, 0))})
                     .size(),
                 1);
        // The customer's zero movement booked last year went with the pass's; the other customer's
        // stays.
        QCOMPARE(count(c, QStringLiteral("geliefert = 0 AND zurück = 0")), 1);
        QCOMPARE(count(c, QStringLiteral("Kundennummer = 2 AND geliefert = 0 AND zurück = 0")), 1);
        QCOMPARE(count(c, QStringLiteral("Kundennummer = 1")), 1);
        QVERIFY(m_prompt.messages.isEmpty());
    }

    // A pass cut off (the program killed) left its rows; the end of a later pass for the customer
    // removes every movement of that customer at 0/0, whatever its date and whoever booked it,
    // and keeps every other one.
    void endRemovesEveryZeroMovementOfTheCustomer_data() { TestDatabase::addEngineRows(); }
    void endRemovesEveryZeroMovementOfTheCustomer()
    {
        QFETCH(Engine, engine);
        TEST_DATABASE(db, engine);
        DataModuleFixture m(db);
        fillBook(m);
        m.dm.tablePalettenarten->open();
        Connection& c = *m.dm.ADOConnection1;
        DataSet* list = m.dm.tablebewegungenNeu;
        {
            QuickEntryPass cutOff(m.dm);
            cutOff.open(1.0, PassDay, QString(), QString());
            QVERIFY(list->locate(QStringLiteral("Palettenart_Referenz"), {1.0}));
            list->edit();
            list->fieldByName(QStringLiteral("zurück"))->setValue(7.0);
            list->post();
            list->close();
        }
        const QDateTime otherDay(QDate(2024, 11, 30), QTime(0, 0));
        const struct
        {
            const char* tag;
            QVariant customer, geliefert, zurueck;
            bool stays;
        } rows[] = {
            {"andere Kasse", 1.0, 0.0, 0.0, false},       {"Ausgang leer", 1.0, QVariant(), 0.0, true},
            {"Eingang leer", 1.0, 0.0, QVariant(), true}, {"Eingang 2", 1.0, 0.0, 2.0, true},
            {"Ausgang -1", 1.0, -1.0, 0.0, true},         {"anderer Kunde", 2.0, 0.0, 0.0, true},
        };
        for (const auto& row : rows)
            m.addMovement(row.customer, 1.0, otherDay, row.geliefert, row.zurueck, QString::fromUtf8(row.tag));
        m.exec(QStringLiteral("UPDATE LeergutBewegungen SET ErstelltBenutzer = 'Kasse 2' WHERE Spediteur = ?"),
               {QStringLiteral("andere Kasse")});

        Clock::fix(Clock::now().addSecs(3600));
        QuickEntryPass pass(m.dm);
        pass.open(1.0, PassDay, QString(), QString());
        QCOMPARE(list->recordCount(), 3);
        // The pass's three, the two left by the one cut off, last year's and the other workstation's.
        QCOMPARE(pass.end(), 7);

        QCOMPARE(count(c, QStringLiteral("Kundennummer = 1 AND geliefert = 0 AND zurück = 0")), 0);
        QCOMPARE(count(c,
                       QStringLiteral("Kundennummer = 1 AND Datum = ? AND Palettenart_Referenz = 1 AND zurück = 7 "
                                      "AND Buchungssaldo = -7"),
                       {QDateTime(PassDay, QTime(0, 0))}),
                 1);
        for (const auto& row : rows)
            QVERIFY2(count(c, QStringLiteral("Spediteur = ?"), {QString::fromUtf8(row.tag)}) == int(row.stays),
                     row.tag);
        QCOMPARE(count(c, QStringLiteral("1 = 1")), 3 + 1 + 5);
    }

    // Kinds are told apart by their keys, whatever their names.
    void kindsOfOneNameGetARowEach_data() { TestDatabase::addEngineRows(); }
    void kindsOfOneNameGetARowEach()
    {
        QFETCH(Engine, engine);
        TEST_DATABASE(db, engine);
        DataModuleFixture m(db);
        m.addCustomer(1, QStringLiteral("Meier"));
        m.addKind(1, QStringLiteral("Europalette"));
        m.addKind(2, QStringLiteral("EUROPALETTE"));
        m.addMovement(1.0, 1.0, QDateTime(QDate(2020, 1, 1), QTime(0, 0)), 1.0, 0.0);
        m.addMovement(1.0, 2.0, QDateTime(QDate(2020, 1, 1), QTime(0, 0)), 1.0, 0.0);
        m.dm.tablePalettenarten->open();
        QuickEntryPass pass(m.dm);
        pass.open(1.0, PassDay, QString(), QString());
        QCOMPARE(pass.rowIds().size(), 2);
        QCOMPARE(pass.end(), 2);
    }

    // A row that cannot be appended: the pass does not open, and nothing of it is stored.
    void failedOpenLeavesNothing_data() { TestDatabase::addEngineRows(); }
    void failedOpenLeavesNothing()
    {
        QFETCH(Engine, engine);
        TEST_DATABASE(db, engine);
        DataModuleFixture m(db);
        fillBook(m);
        m.dm.tablePalettenarten->open();
        Connection& c = *m.dm.ADOConnection1;
        if (engine == Engine::Sqlite) {
            m.exec(QStringLiteral("CREATE TRIGGER broken BEFORE INSERT ON LeergutBewegungen "
                                  "WHEN NEW.Palettenart_Referenz = 5 BEGIN SELECT RAISE(ABORT, 'kaputt'); END"));
        } else {
            m.exec(QStringLiteral("CREATE FUNCTION broken() RETURNS trigger AS $$ BEGIN IF "
                                  "NEW.Palettenart_Referenz = 5 THEN RAISE EXCEPTION 'kaputt'; END IF; RETURN NEW; "
                                  "END $$ LANGUAGE plpgsql"));
            m.exec(QStringLiteral("CREATE TRIGGER broken BEFORE INSERT ON LeergutBewegungen "
                                  "FOR EACH ROW EXECUTE FUNCTION broken()"));
        }
        QuickEntryPass pass(m.dm);
        QVERIFY_THROWS_EXCEPTION(DbError, pass.open(1.0, PassDay, QString(), QString()));
        QVERIFY(!pass.isOpen());
        QVERIFY(pass.rowIds().isEmpty());
        QVERIFY(!m.dm.tablebewegungenNeu->isActive());
        QCOMPARE(count(c, QStringLiteral("Kundennummer = 1")), 1);
        QCOMPARE(count(c, QStringLiteral("1 = 1")), 4);
    }

    // Another workstation deletes the customer while the pass is open: its rows go with it, the
    // end deletes nothing else, and a new pass for it is refused with a message that says why.
    void customerDeletedMeanwhile_data() { TestDatabase::addEngineRows(); }
    void customerDeletedMeanwhile()
    {
        QFETCH(Engine, engine);
        TEST_DATABASE(db, engine);
        DataModuleFixture m(db);
        fillBook(m);
        m.dm.tablePalettenarten->open();
        QuickEntryPass pass(m.dm);
        pass.open(1.0, PassDay, QString(), QString());
        {
            Connection other(nullptr, QStringLiteral("other"));
            other.setSettings(db.settings());
            other.open();
            other.execute(QStringLiteral("DELETE FROM Kunden WHERE Kundennummer = 1"));
        }
        QVERIFY(!pass.customerExists());
        QCOMPARE(pass.end(), 0);
        Connection& c = *m.dm.ADOConnection1;
        QCOMPARE(count(c, QStringLiteral("Kundennummer = 2")), 3);
        try {
            pass.open(1.0, PassDay, QString(), QString());
            QFAIL("a pass for a deleted customer opened");
        } catch (const UserError& e) {
            QCOMPARE(e.text(), QStringLiteral("Der Kunde Nr. 1 ist nicht mehr vorhanden; er wurde inzwischen an einem "
                                              "anderen Arbeitsplatz gelöscht."));
        }
        QVERIFY(!pass.isOpen());
        QCOMPARE(count(c, QStringLiteral("1 = 1")), 3);
    }

private:
    RecordingPrompt m_prompt;
};

QTEST_MAIN(tst_QuickEntryPass)
#include "tst_quickentrypass.moc"
