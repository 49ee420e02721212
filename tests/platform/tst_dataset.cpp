/*
 * Checks the data set layer against the test databases of both engines. Opening a statement maps
 * its columns onto declared or generated fields; rows are then appended, edited and deleted by the
 * values they were read with, and a write is refused when another connection changed the row.
 * Navigation, bookmarks, sorting, row filters, lookups and calculated fields are checked on the
 * buffered rows, and conversion and display texts through Field::convert and Field::formatValue
 * under the German locale. Each database test builds its own database and SmallBook fixture, so
 * tests share nothing but the process-wide default locale.
 */
#include "SmallBook.h"
#include "TestDatabase.h"
#include "TestSupport.h"

#include "platform/Connection.h"
#include "platform/DataSet.h"
#include "platform/DataSetModel.h"
#include "platform/DataSource.h"
#include "platform/Errors.h"

#include <QSignalSpy>
#include <QSqlQuery>
#include <QtTest>
#include <cmath>
#include <limits>

// Each slot with a _data partner runs once per row of its data table; the rows from
// TestDatabase::addEngineRows fill the engine column that the test reads back with QFETCH(Engine,
// engine).
class TestDataSet : public QObject
{
    Q_OBJECT
private slots:
    // Every expected text below is German: "1.234,50", "03.02.2025", "Wahr", refusals such as "ist
    // keine gültige Zahl". Without this locale the conversion and display cases would not match.
    void initTestCase() { TestSupport::useGermanLocale(); }

    void openMapsDeclaredAndResultFields_data() { TestDatabase::addEngineRows(); }
    // Opens the fixture's movements and checks how result columns meet declared fields: found by
    // name without regard to case, typed as declared, and refused as a whole when a declared
    // column is absent.
    void openMapsDeclaredAndResultFields()
    {
        QFETCH(Engine, engine);
        TEST_DATABASE(db, engine);
        SmallBook fx(db);

        // The fixture's own statement; the test expects four rows, with customer 1 and the date
        // 2025-01-01 in the first.
        auto ds = fx.movements();
        ds->open();
        QCOMPARE(ds->recordCount(), 4);
        QCOMPARE(ds->fieldByName(QStringLiteral("kundennummer"))->asFloat(), 1.0); // names without case
        QCOMPARE(ds->fieldByName(QStringLiteral("Datum"))->asDateTime(), QDateTime(QDate(2025, 1, 1), QTime(0, 0)));
        // Tausch is a declared boolean field, so the stored value is expected to compare equal to
        // a boolean false.
        QCOMPARE(ds->fieldByName(QStringLiteral("Tausch"))->value(), QVariant(false));
        // Each field is a child QObject named from the data set's name and the field's name, as
        // fieldObjectNames shows, so a form can find it by that name.
        QVERIFY(ds->findChild<Field*>(QStringLiteral("querybewBemerkung")));

        // A declared data field that the result lacks makes the open fail.
        auto missing = fx.movements(QStringLiteral("Select ID, Kundennummer from Bewegungen"));
        QVERIFY_THROWS_EXCEPTION(DbError, missing->open());
        QVERIFY(!missing->isActive());

        // Without declared fields the result's columns are the fields, dates recognised.
        DataSet free(&fx.conn, QStringLiteral("free"));
        free.sql() << QStringLiteral("select Kundennummer, max(Datum) as zuletzt, sum(Menge) as summe")
                   << QStringLiteral("from Bewegungen group by Kundennummer order by Kundennummer");
        free.open();
        QCOMPARE(free.fields().size(), 3);
        // The aggregate max(Datum) carries no declared type of its own, yet the field is expected
        // to be DateTime; the upper-case name also finds it.
        QCOMPARE(free.fieldByName(QStringLiteral("ZULETZT"))->type(), FieldType::DateTime);
        QCOMPARE(free.fieldByName(QStringLiteral("zuletzt"))->asDateTime().date(), QDate(2025, 1, 3));
        // Ordered by Kundennummer, the first group is customer 1, whose quantities the fixture
        // sums to 7.
        QCOMPARE(free.fieldByName(QStringLiteral("summe"))->asFloat(), 7.0);
    }

    // Object names come from the data set name plus the field name with every character dropped
    // that is not an ASCII letter or digit: "zurück" gives "zurck", "SQL-String" gives
    // "SQLString". No database is opened here.
    void fieldObjectNames()
    {
        Connection conn;
        DataSet ds(&conn, QStringLiteral("tablebewegungenNeu"));
        QCOMPARE(ds.addField(QStringLiteral("zurück"), FieldType::Float)->objectName(),
                 QStringLiteral("tablebewegungenNeuzurck"));
        QCOMPARE(ds.addField(QStringLiteral("SQL-String"), FieldType::String, 150)->objectName(),
                 QStringLiteral("tablebewegungenNeuSQLString"));
    }

    void appendEditDeleteWriteByKey_data() { TestDatabase::addEngineRows(); }
    // Append, edit and delete on both engines: the key of a new row comes from the database,
    // writes of a changed key find the row by its old key, and a delete removes the row from
    // buffer and table alike.
    void appendEditDeleteWriteByKey()
    {
        QFETCH(Engine, engine);
        TEST_DATABASE(db, engine);
        SmallBook fx(db);

        auto ds = fx.movements();
        ds->open();
        ds->first();
        // Appended rows get their key from the database and stay at the end of the buffer.
        ds->append();
        QCOMPARE(ds->state(), DataSet::State::Insert);
        ds->fieldByName(QStringLiteral("Kundennummer"))->setValue(2.0);
        ds->fieldByName(QStringLiteral("Datum"))->setValue(QDateTime(QDate(2024, 12, 30), QTime(14, 5, 9)));
        // Quote, semicolon and comment marker round-trip unchanged, which only holds if the value
        // is bound rather than spliced into the statement text.
        ds->fieldByName(QStringLiteral("Bemerkung"))->setValue(QStringLiteral("O'Neil; --"));
        ds->post();
        // first() made row 1 current, yet the appended row lands as record 5 after the four read
        // ones, and its key is read back after the insert.
        QCOMPARE(ds->recNo(), 5);
        const int id = ds->fieldByName(QStringLiteral("ID"))->asInteger();
        QCOMPARE(id, 5);
        QCOMPARE(fx.scalar(QStringLiteral("select Bemerkung from Bewegungen where ID = ?"), {id}).toString(),
                 QStringLiteral("O'Neil; --"));
        // SQLite keeps dates as text, so the stored form is checked directly: "yyyy-MM-dd
        // hh:mm:ss", seconds included.
        if (engine == Engine::Sqlite) // the canonical date text
            QCOMPARE(fx.scalar(QStringLiteral("select Datum from Bewegungen where ID = ?"), {id}).toString(),
                     QStringLiteral("2024-12-30 14:05:09"));

        // A key changed in the row is written by the key the row was read with.
        DataSet kunden(&fx.conn, QStringLiteral("tablekunden"));
        // Given a table name instead of a statement, the data set reads that table's rows and
        // writes back to it.
        kunden.setTableName(QStringLiteral("Kunden"));
        kunden.open();
        QVERIFY(kunden.locate(QStringLiteral("Kundennummer"), {3}));
        kunden.edit();
        kunden.fieldByName(QStringLiteral("Kundennummer"))->setValue(30.0);
        // The UPDATE must address the row by Kundennummer 3 as read; addressing it by the new 30
        // would match nothing. Afterwards 30 exists once and 3 is gone.
        kunden.post();
        QCOMPARE(fx.scalar(QStringLiteral("select count(*) from Kunden where Kundennummer = 30")).toInt(), 1);
        QCOMPARE(fx.scalar(QStringLiteral("select count(*) from Kunden where Kundennummer = 3")).toInt(), 0);

        QVERIFY(kunden.locate(QStringLiteral("Kundennummer"), {1}));
        kunden.remove();
        // Three customers before the delete, two after, in the buffer and in the table.
        QCOMPARE(kunden.recordCount(), 2);
        QCOMPARE(fx.scalar(QStringLiteral("select count(*) from Kunden")).toInt(), 2);
    }

    // A key left empty or taken is refused in words of the table and field, with the driver's text
    // as detail; the row stays in edit as typed.
    void constraintRefusalNamesTableAndField_data()
    {
        // Each engine gets two rows: an empty key, which a NOT NULL key refuses, and the key 3,
        // which another customer already holds. The %1 in each message is the column name, filled
        // in per engine by the test.
        QTest::addColumn<Engine>("engine");
        QTest::addColumn<QVariant>("key");
        QTest::addColumn<QString>("message");
        for (Engine engine : TestDatabase::engines()) {
            const QByteArray name = TestDatabase::engineName(engine);
            QTest::newRow((name + " empty key").constData())
                << engine << QVariant()
                << QStringLiteral("Der Datensatz der Tabelle \"Kunden\" kann nicht gespeichert werden: das Feld "
                                  "\"%1\" ist leer. Bitte einen Wert eingeben.");
            QTest::newRow((name + " key taken").constData())
                << engine << QVariant(3.0)
                << QStringLiteral("Der Datensatz der Tabelle \"Kunden\" kann nicht gespeichert werden: den Wert im "
                                  "Feld \"%1\" hat schon ein anderer Datensatz. Bitte einen anderen Wert eingeben.");
        }
    }
    // The refusal text is checked for the table, the field and the advice, followed by the
    // driver's own text, and the fault code tells the two causes apart.
    void constraintRefusalNamesTableAndField()
    {
        QFETCH(Engine, engine);
        QFETCH(QVariant, key);
        QFETCH(QString, message);
        TEST_DATABASE(db, engine);
        SmallBook fx(db);
        DataSet kunden(&fx.conn, QStringLiteral("tablekunden"));
        kunden.setTableName(QStringLiteral("Kunden"));
        kunden.open();
        kunden.append();
        kunden.fieldByName(QStringLiteral("Kundennummer"))->setValue(key);
        kunden.fieldByName(QStringLiteral("Kundenname"))->setValue(QStringLiteral("Neu"));
        // The server spells the column as it folds it.
        const QString column =
            engine == Engine::Postgres ? QStringLiteral("kundennummer") : QStringLiteral("Kundennummer");
        try {
            kunden.post();
            QFAIL("stored");
        } catch (const DbError& e) {
            // The message is followed by a blank line and "Meldung der Datenbank: ", after which
            // the driver's text follows; startsWith leaves that driver text free per engine.
            QVERIFY2(e.text().startsWith(message.arg(column) + QStringLiteral("\n\nMeldung der Datenbank: ")),
                     qPrintable(e.text()));
            // DbFault lets callers react to the cause without parsing the message: a null key
            // gives MissingValue, a taken key DuplicateKey.
            QVERIFY(e.fault() == (key.isNull() ? DbFault::MissingValue : DbFault::DuplicateKey));
        }
        // Still in Insert with the typed name kept, so the user can correct the key and post again
        // without retyping.
        QCOMPARE(kunden.state(), DataSet::State::Insert);
        QCOMPARE(kunden.fieldByName(QStringLiteral("Kundenname"))->asString(), QStringLiteral("Neu"));
    }

    // Two workstations: this data set read the rows, another connection writes them meanwhile.
    void writesRefuseRowsChangedSinceRead_data()
    {
        // Five cases per engine: a row changed or deleted by the other workstation, then updated
        // or deleted here, all refused, and one where the other wrote Bemerkung again as 'b1',
        // which is not refused. menge holds the Menge expected afterwards, null for a deleted row.
        QTest::addColumn<Engine>("engine");
        QTest::addColumn<QString>("otherWrite"); // by the other workstation, to the row with ID 1
        QTest::addColumn<bool>("deleting");      // this data set deletes the row, else changes it
        QTest::addColumn<bool>("refused");
        QTest::addColumn<QVariant>("menge"); // the row's Menge afterwards; empty: the row is gone
        for (Engine engine : TestDatabase::engines()) {
            const QByteArray e = TestDatabase::engineName(engine);
            const QString changed = QStringLiteral("UPDATE Bewegungen SET Menge = 12 WHERE ID = 1");
            const QString deleted = QStringLiteral("DELETE FROM Bewegungen WHERE ID = 1");
            const QString touched = QStringLiteral("UPDATE Bewegungen SET Bemerkung = 'b1' WHERE ID = 1");
            QTest::newRow((e + " update of a changed row").constData())
                << engine << changed << false << true << QVariant(12.0);
            QTest::newRow((e + " update of a deleted row").constData())
                << engine << deleted << false << true << QVariant();
            QTest::newRow((e + " delete of a changed row").constData())
                << engine << changed << true << true << QVariant(12.0);
            QTest::newRow((e + " delete of a deleted row").constData())
                << engine << deleted << true << true << QVariant();
            // Only the values matter, not whether someone wrote: with Menge still 10 and Bemerkung
            // rewritten as 'b1', the row still matches the values read, so the write here goes
            // through.
            QTest::newRow((e + " the same values written again").constData())
                << engine << touched << false << false << QVariant(10.0);
        }
    }
    // A second connection stands for the other workstation; it writes after this data set has
    // buffered its rows, so every buffered value of row 1 is stale.
    void writesRefuseRowsChangedSinceRead()
    {
        QFETCH(Engine, engine);
        QFETCH(QString, otherWrite);
        QFETCH(bool, deleting);
        QFETCH(bool, refused);
        QFETCH(QVariant, menge);
        TEST_DATABASE(db, engine);
        SmallBook fx(db);
        Connection other;
        other.setSettings(db.settings());
        other.open();

        auto ds = fx.movements();
        ds->open();
        // Run after open and before edit or remove, so the change falls between this data set's
        // read and its write.
        other.execute(otherWrite);
        try {
            if (deleting) {
                ds->remove();
            } else {
                ds->edit();
                ds->fieldByName(QStringLiteral("Bemerkung"))->setValue(QStringLiteral("hier"));
                ds->post();
            }
            QVERIFY2(!refused, "the write was not refused");
        } catch (const DbError& e) {
            QVERIFY2(refused, qPrintable(e.text()));
            QVERIFY2(e.text().contains(QStringLiteral("geändert oder gelöscht")), qPrintable(e.text()));
        }
        // An update of a row changed meanwhile stays in edit with what was typed.
        const bool typingKept = refused && !deleting && !menge.isNull();
        QCOMPARE(ds->state(), typingKept ? DataSet::State::Edit : DataSet::State::Browse);
        if (!refused) {
            QCOMPARE(fx.scalar(QStringLiteral("select Bemerkung from Bewegungen where ID = 1")).toString(),
                     QStringLiteral("hier"));
            return;
        }

        // Nothing of this workstation's change was written; the row shows what the other left.
        QCOMPARE(fx.scalar(QStringLiteral("select count(*) from Bewegungen where Bemerkung = 'hier'")).toInt(), 0);
        // A deleted row is dropped from the buffer: four rows become three. A changed row is read
        // anew and stays.
        QCOMPARE(ds->recordCount(), menge.isNull() ? 3 : 4);
        // Outside the kept edit the current row may have moved, so first() returns to the top: ID
        // 2 when row 1 is gone, else ID 1.
        if (!typingKept)
            ds->first();
        QCOMPARE(ds->fieldByName(QStringLiteral("ID"))->asInteger(), menge.isNull() ? 2 : 1);
        if (menge.isNull())
            return;
        // The buffered row now shows the other workstation's Menge of 12, not the 10 first read.
        QCOMPARE(ds->fieldByName(QStringLiteral("Menge"))->value(), menge);
        QCOMPARE(fx.scalar(QStringLiteral("select count(*) from Bewegungen where ID = 1")).toInt(), 1);
        // Read anew, the row can be written again.
        if (typingKept) {
            QCOMPARE(ds->fieldByName(QStringLiteral("Bemerkung"))->asString(), QStringLiteral("hier"));
        } else {
            ds->edit();
            ds->fieldByName(QStringLiteral("Bemerkung"))->setValue(QStringLiteral("hier"));
        }
        ds->post();
        QCOMPARE(fx.scalar(QStringLiteral("select Bemerkung from Bewegungen where ID = 1")).toString(),
                 QStringLiteral("hier"));
        // The second post writes Bemerkung only against the re-read values, so the other's Menge
        // of 12 survives.
        QCOMPARE(fx.scalar(QStringLiteral("select Menge from Bewegungen where ID = 1")).toDouble(), menge.toDouble());
    }

    // The values a row was read with find it again, whatever their type: no write is refused for
    // a row that nobody else has touched.
    void writesFindRowsOfEveryKindOfValue_data()
    {
        // Each case writes Menge, Datum and Bemerkung into row 1 before the data set reads it; the
        // data set must then find that row by these values when it writes.
        QTest::addColumn<Engine>("engine");
        QTest::addColumn<QVariant>("menge");
        QTest::addColumn<QVariant>("datum");
        QTest::addColumn<QVariant>("bemerkung");
        const QDateTime withTime(QDate(2024, 12, 30), QTime(14, 5, 9));
        for (Engine engine : TestDatabase::engines()) {
            const QByteArray e = TestDatabase::engineName(engine);
            // 0.1 + 0.2 is 0.30000000000000004 in a double, not 0.3, so the stored value must be
            // matched exactly, not through a shortened text.
            QTest::newRow((e + " fractions and a time of day").constData())
                << engine << QVariant(0.1 + 0.2) << QVariant(withTime) << QVariant(QStringLiteral("b"));
            // A large negative fraction, an early date, and a text holding a backslash, both quote
            // marks and the LIKE wildcards % and _.
            QTest::newRow((e + " extremes").constData())
                << engine << QVariant(-1.0 / 3 * 1e15) << QVariant(QDateTime(QDate(1899, 12, 30), QTime(0, 0)))
                << QVariant(QStringLiteral("ä\\'\"%_"));
            // All three values NULL: in SQL an equality test never matches NULL, so these rows
            // check that a row read with NULLs is still found.
            QTest::newRow((e + " empty values").constData()) << engine << QVariant() << QVariant() << QVariant();
            // An empty text read from the table is a value distinct from NULL, and must find the
            // row as such.
            QTest::newRow((e + " empty text").constData())
                << engine << QVariant(0.0) << QVariant(withTime) << QVariant(QStringLiteral(""));
        }
    }
    void writesFindRowsOfEveryKindOfValue()
    {
        QFETCH(Engine, engine);
        QFETCH(QVariant, menge);
        QFETCH(QVariant, datum);
        QFETCH(QVariant, bemerkung);
        TEST_DATABASE(db, engine);
        SmallBook fx(db);
        // Set straight through the connection, not through the data set, so the data set only sees
        // the values as it reads them.
        fx.conn.execute(QStringLiteral("UPDATE Bewegungen SET Menge = ?, Datum = ?, Bemerkung = ?, Tausch = ? "
                                       "WHERE ID = 1"),
                        {menge, datum, bemerkung, true});

        auto ds = fx.movements();
        ds->open();
        // The second edit is matched against the values the first post wrote, not those first
        // read; a data set keeping its old read values would be refused here.
        for (const char* art : {"7", "8"}) { // twice: the values written count as read
            ds->edit();
            ds->fieldByName(QStringLiteral("Art"))->setValue(QString::fromLatin1(art));
            ds->post();
        }
        // Row 1 is still current after the edits, so this deletes it; the count of 0 shows the
        // delete matched.
        ds->remove();
        QCOMPARE(fx.scalar(QStringLiteral("select count(*) from Bewegungen where ID = 1")).toInt(), 0);

        // And so do the values this data set wrote itself.
        ds->append();
        ds->fieldByName(QStringLiteral("Menge"))->setValue(menge);
        ds->fieldByName(QStringLiteral("Datum"))->setValue(datum);
        ds->fieldByName(QStringLiteral("Bemerkung"))->setValue(bemerkung);
        ds->post();
        ds->edit();
        ds->fieldByName(QStringLiteral("Art"))->setValue(9);
        ds->post();
        ds->remove();
        QCOMPARE(fx.scalar(QStringLiteral("select count(*) from Bewegungen")).toInt(), 3);
    }

    void eventsAndSilentAbort_data() { TestDatabase::addEngineRows(); }
    // Event order and a silent abort: onNewRecord fills a default, beforePost refuses a row
    // without a customer by throwing AbortError, and beforeClose posts a pending row when the
    // connection closes.
    void eventsAndSilentAbort()
    {
        QFETCH(Engine, engine);
        TEST_DATABASE(db, engine);
        SmallBook fx(db);

        auto ds = fx.movements();
        QStringList log;
        ds->onNewRecord = [&](DataSet& s) {
            log << QStringLiteral("new");
            s.fieldByName(QStringLiteral("Menge"))->setValue(0.0);
        };
        ds->beforePost = [&](DataSet& s) {
            log << QStringLiteral("beforePost");
            if (s.fieldByName(QStringLiteral("Kundennummer"))->isNull())
                throw AbortError();
        };
        ds->afterPost = [&](DataSet&) { log << QStringLiteral("afterPost"); };
        ds->beforeClose = [&](DataSet& s) {
            log << QStringLiteral("beforeClose");
            if (s.isEditing())
                s.post();
        };
        ds->open();
        ds->append();
        // The Menge set in onNewRecord does not mark the row modified; only values set after it
        // do.
        QVERIFY(!ds->isModified()); // defaults are not the user's changes
        QCOMPARE(ds->fieldByName(QStringLiteral("Menge"))->asFloat(), 0.0);
        ds->fieldByName(QStringLiteral("Bemerkung"))->setValue(QStringLiteral("x"));
        // AbortError leaves the row in Insert with 'x' kept, and the table still holds its four
        // rows.
        QVERIFY_THROWS_EXCEPTION(AbortError, ds->post());
        QCOMPARE(ds->state(), DataSet::State::Insert);
        QCOMPARE(ds->fieldByName(QStringLiteral("Bemerkung"))->asString(), QStringLiteral("x"));
        QCOMPARE(fx.scalar(QStringLiteral("select count(*) from Bewegungen")).toInt(), 4);

        ds->fieldByName(QStringLiteral("Kundennummer"))->setValue(1.0);
        // Closing the connection closes its data sets; their before-close events still post.
        fx.conn.close();
        QVERIFY(!ds->isActive());
        QCOMPARE(log, (QStringList{QStringLiteral("new"), QStringLiteral("beforePost"), QStringLiteral("beforeClose"),
                                   QStringLiteral("beforePost"), QStringLiteral("afterPost")}));
        fx.conn.open();
        // Reopened, the table holds five rows: the row posted from beforeClose was written before
        // the close finished.
        QCOMPARE(fx.scalar(QStringLiteral("select count(*) from Bewegungen")).toInt(), 5);

        // Edit on an empty data set appends.
        auto empty = fx.movements(QStringLiteral("select * from Bewegungen where ID < 0"));
        empty->open();
        // Edit on a data set without rows starts an insert instead of failing.
        empty->edit();
        QCOMPARE(empty->state(), DataSet::State::Insert);
    }

    void navigationBookmarksSortLocate_data() { TestDatabase::addEngineRows(); }
    // A freshly opened data set stands on its first row with bof set; walking with next() visits
    // four rows and ends at eof with the fourth still current.
    void navigationBookmarksSortLocate()
    {
        QFETCH(Engine, engine);
        TEST_DATABASE(db, engine);
        SmallBook fx(db);

        auto ds = fx.movements();
        int scrolls = 0;
        ds->afterScroll = [&](DataSet&) { ++scrolls; };
        ds->open();
        QVERIFY(ds->bof());
        QVERIFY(!ds->eof());
        int walked = 0;
        for (ds->first(); !ds->eof(); ds->next())
            ++walked;
        QCOMPARE(walked, 4);
        QCOMPARE(ds->recNo(), 4);
        ds->prior();
        QCOMPARE(ds->recNo(), 3);
        // afterScroll fires at least once per move; the exact count is left open.
        QVERIFY(scrolls >= 4);

        // Sorting keeps the current row; bookmarks survive it.
        QVERIFY(ds->locate(QStringLiteral("Bemerkung"), {QStringLiteral("b2")}));
        const Bookmark b2 = ds->bookmark();
        // Sort text in ORDER BY form. The expected order b3, b1, b2, b4 is Art descending,
        // Kundennummer ascending within equal Art. The current row stays b2 through the sort.
        ds->setSort(QStringLiteral("Art DESC, Kundennummer"));
        QCOMPARE(ds->fieldByName(QStringLiteral("Bemerkung"))->asString(), QStringLiteral("b2"));
        QStringList order;
        for (ds->first(); !ds->eof(); ds->next())
            order << ds->fieldByName(QStringLiteral("Bemerkung"))->asString();
        QCOMPARE(order,
                 (QStringList{QStringLiteral("b3"), QStringLiteral("b1"), QStringLiteral("b2"), QStringLiteral("b4")}));
        QVERIFY(ds->bookmarkValid(b2));
        ds->gotoBookmark(b2);
        QCOMPARE(ds->fieldByName(QStringLiteral("Bemerkung"))->asString(), QStringLiteral("b2"));

        // Posting or deleting other rows keeps bookmarks; the deleted row's own goes.
        QVERIFY(ds->locate(QStringLiteral("Bemerkung"), {QStringLiteral("b1")}));
        const Bookmark b1 = ds->bookmark();
        ds->edit();
        ds->fieldByName(QStringLiteral("Menge"))->setValue(11.0);
        ds->post();
        // b1 is edited and posted before it is removed; its bookmark goes with it, while b2's
        // bookmark still leads to b2.
        ds->remove();
        QVERIFY(!ds->bookmarkValid(b1));
        QVERIFY(ds->bookmarkValid(b2));
        ds->gotoBookmark(b2);
        QCOMPARE(ds->fieldByName(QStringLiteral("Bemerkung"))->asString(), QStringLiteral("b2"));

        // Locate on several fields, with and without case.
        QVERIFY(ds->locate(QStringLiteral("Kundennummer;Art"), {1, 8}));
        QCOMPARE(ds->fieldByName(QStringLiteral("Bemerkung"))->asString(), QStringLiteral("b3"));
        // Matching is case-sensitive by default: "B4" misses b4 until CaseInsensitive is passed.
        QVERIFY(!ds->locate(QStringLiteral("Bemerkung"), {QStringLiteral("B4")}));
        QVERIFY(ds->locate(QStringLiteral("Bemerkung"), {QStringLiteral("B4")}, DataSet::CaseInsensitive));

        // Refresh reads changes of others and keeps the current row by its key.
        fx.conn.execute(QStringLiteral("UPDATE Bewegungen SET Menge = 99 WHERE Bemerkung = 'b4'"));
        // Refresh reads every row again: b4 stays current, found by its key, and shows the 99
        // written by the other statement. Bookmarks taken before the refresh are invalid after it.
        ds->refresh();
        QCOMPARE(ds->fieldByName(QStringLiteral("Bemerkung"))->asString(), QStringLiteral("b4"));
        QCOMPARE(ds->fieldByName(QStringLiteral("Menge"))->asFloat(), 99.0);
        QVERIFY(!ds->bookmarkValid(b2));
    }

    // The customer's name looked up in the customers, and twice the quantity computed (each
    // computation counted in calcs).
    static std::pair<Field*, Field*> addNameAndDouble(DataSet& ds, DataSet& kunden, int& calcs)
    {
        // Arguments: the field's name, type and size, this data set's key fields, the data set to
        // search, its matching key fields and the field whose value is shown.
        Field* name =
            ds.addLookupField(QStringLiteral("Kundenname"), FieldType::String, 50, QStringLiteral("Kundennummer"),
                              &kunden, QStringLiteral("Kundennummer"), QStringLiteral("Kundenname"));
        Field* doppelt = ds.addCalculatedField(QStringLiteral("Doppelt"), FieldType::Float);
        // The lambda holds calcs by reference, so the caller's int must outlive every computation
        // of the data set it is given to.
        ds.onCalcFields = [&calcs](DataSet& s) {
            ++calcs;
            s.fieldByName(QStringLiteral("Doppelt"))->setValue(2 * s.fieldByName(QStringLiteral("Menge"))->asFloat());
        };
        return {name, doppelt};
    }

    void lookupAndCalculatedFields_data() { TestDatabase::addEngineRows(); }
    // Lookup and calculated fields on the fixture's movements: a lookup reads nothing while its
    // data set is closed, and a computed value is kept per row until the row changes.
    void lookupAndCalculatedFields()
    {
        QFETCH(Engine, engine);
        TEST_DATABASE(db, engine);
        SmallBook fx(db);

        DataSet kunden(&fx.conn, QStringLiteral("tablekunden"));
        kunden.setTableName(QStringLiteral("Kunden"));
        auto ds = fx.movements();
        int calcs = 0;
        const auto [name, doppelt] = addNameAndDouble(*ds, kunden, calcs);
        // Two keys, written with a blank after the ";".
        Field* self =
            ds->addLookupField(QStringLiteral("Selbst"), FieldType::String, 10, QStringLiteral("Kundennummer; Art"),
                               ds.get(), QStringLiteral("Kundennummer;Art"), QStringLiteral("Bemerkung"));
        ds->open();
        QVERIFY(name->isNull()); // the lookup source is closed
        kunden.open();
        // Opening the customers is enough; the movements need not be read again for the name to
        // appear.
        QCOMPARE(name->asString(), QStringLiteral("Meier"));
        QVERIFY(ds->locate(QStringLiteral("Kundennummer;Art"), {1, 8}));
        QCOMPARE(self->asString(), QStringLiteral("b3"));
        // b3's Menge of -3 gives -6; row 1, the second row, has Menge 5 and gives 10.
        QCOMPARE(doppelt->asFloat(), -6.0);
        QCOMPARE(ds->valueAt(1, doppelt).toDouble(), 10.0);
        const int before = calcs;
        QCOMPARE(doppelt->asFloat(), -6.0);
        // Reading the same field again must not call onCalcFields; calcs counts each call.
        QCOMPARE(calcs, before); // kept, not computed again

        ds->edit();
        // A text is converted the German way: "1,5" becomes 1.5, and the row being edited computes
        // 3 before any post.
        ds->fieldByName(QStringLiteral("Menge"))->setValue(QStringLiteral("1,5"));
        QCOMPARE(doppelt->asFloat(), 3.0); // the row being edited
        ds->post();
        QCOMPARE(doppelt->asFloat(), 3.0);

        // Sorting by a lookup field.
        ds->setSort(QStringLiteral("Kundenname DESC"));
        ds->first();
        QCOMPARE(name->asString(), QStringLiteral("Zorn"));
    }

    // A statement may bring a lookup's and a calculation's values along: the rows as read show them,
    // the lookup while its data set is closed, the calculation until something it depends on has
    // changed; from then on, and for a row written since, they are looked up and computed again.
    void lookupAndCalculatedValuesFromTheStatement_data() { TestDatabase::addEngineRows(); }
    // The statement itself returns columns named Kundenname and Doppelt; Doppelt is Menge times
    // ten, so values read from the statement differ from the onCalcFields rule of Menge times two.
    void lookupAndCalculatedValuesFromTheStatement()
    {
        QFETCH(Engine, engine);
        TEST_DATABASE(db, engine);
        SmallBook fx(db);

        DataSet kunden(&fx.conn, QStringLiteral("tablekunden"));
        kunden.setTableName(QStringLiteral("Kunden"));
        auto ds =
            fx.movements(QStringLiteral("Select b.*, 'Name ' || CAST(b.Kundennummer AS integer) AS Kundenname, "
                                        "b.Menge * 10 AS Doppelt from Bewegungen b WHERE b.Menge > ? order by b.ID"));
        // With -100 every movement passes the WHERE, so all four rows are read.
        ds->setParams({-100.0});
        int calcs = 0;
        const auto [name, doppelt] = addNameAndDouble(*ds, kunden, calcs);
        ds->open();
        QCOMPARE(name->asString(), QStringLiteral("Name 1"));
        QCOMPARE(ds->valueAt(3, doppelt).toDouble(), 40.0);
        QCOMPARE(doppelt->asFloat(), 100.0);
        QCOMPARE(ds->displayTextAt(1, doppelt), QStringLiteral("50"));
        // Reading the statement's values never called onCalcFields: row 3 shows 40 (Menge 4 times
        // ten), the current row 100, row 1 "50".
        QCOMPARE(calcs, 0);

        // Written: its own values are looked up and computed; the others' calculation depends on
        // every row, and is computed anew too.
        ds->edit();
        ds->fieldByName(QStringLiteral("Menge"))->setValue(1.5);
        QCOMPARE(doppelt->asFloat(), 3.0);
        // After the post the written row computes 2 × 1.5 = 3. Row 1's name stays the statement's
        // "Name 2" while the customers are closed, but its Doppelt is now 2 × 5 = 10 from the
        // rule.
        ds->post();
        QCOMPARE(doppelt->asFloat(), 3.0);
        QVERIFY(name->isNull()); // its lookup's data set is closed
        QCOMPARE(ds->valueAt(1, name).toString(), QStringLiteral("Name 2"));
        QCOMPARE(ds->valueAt(1, doppelt).toDouble(), 10.0);
        QVERIFY(calcs > 0);

        kunden.open();
        QCOMPARE(name->asString(), QStringLiteral("Meier"));
        // With the customers open the lookup reads them for every row, row 1 included, instead of
        // the statement's names.
        QCOMPARE(ds->valueAt(1, name).toString(), QStringLiteral("müller"));

        // Read anew: the statement's values again, while the lookup's data set is open its own.
        ds->refresh();
        calcs = 0;
        QCOMPARE(ds->valueAt(3, doppelt).toDouble(), 40.0);
        QCOMPARE(ds->valueAt(3, name).toString(), QStringLiteral("Zorn"));
        QCOMPARE(calcs, 0);
    }

    void rowFilterHidesRows_data() { TestDatabase::addEngineRows(); }
    // A row filter evaluated in C++ on each buffered row. Doppelt is twice Menge, so positive
    // hides rows with a negative Menge.
    void rowFilterHidesRows()
    {
        QFETCH(Engine, engine);
        TEST_DATABASE(db, engine);
        SmallBook fx(db);

        DataSet kunden(&fx.conn, QStringLiteral("tablekunden"));
        kunden.setTableName(QStringLiteral("Kunden"));
        kunden.open();
        auto ds = fx.movements();
        ds->addLookupField(QStringLiteral("Kundenname"), FieldType::String, 50, QStringLiteral("Kundennummer"), &kunden,
                           QStringLiteral("Kundennummer"), QStringLiteral("Kundenname"));
        ds->addCalculatedField(QStringLiteral("Doppelt"), FieldType::Float);
        ds->onCalcFields = [](DataSet& s) {
            s.fieldByName(QStringLiteral("Doppelt"))->setValue(2 * s.fieldByName(QStringLiteral("Menge"))->asFloat());
        };
        Field* id = ds->fieldByName(QStringLiteral("ID"));
        auto ids = [&] {
            QList<int> result;
            for (int pos = 0; pos < ds->recordCount(); ++pos)
                result << ds->valueAt(pos, id).toInt();
            return result;
        };
        const auto positive = [](DataSet& s) { return s.fieldByName(QStringLiteral("Doppelt"))->asFloat() > 0; };

        // Set before opening: applied as the rows are read.
        ds->setRowFilter(positive);
        // Applied while reading: row 3, with a negative Menge, is left out, leaving IDs 1, 2 and
        // 4.
        ds->open();
        QVERIFY(ds->isFiltered());
        QCOMPARE(ids(), (QList<int>{1, 2, 4}));

        // Each row is tested as the current one: lookups and calculated fields read that row.
        ds->setRowFilter([](DataSet& s) {
            return s.fieldByName(QStringLiteral("Kundenname"))->asString() == QLatin1String("Meier");
        });
        // Filtering by a lookup value: each row is made current for the test so the lookup reads
        // its customer; rows 1 and 3 belong to Meier.
        QCOMPARE(ids(), (QList<int>{1, 3}));
        QCOMPARE(ds->recordCount(), 2);
        QVERIFY(!ds->locate(QStringLiteral("ID"), {2})); // hidden rows are not found

        // The current row stays where it passes, otherwise the first row becomes current.
        ds->last();
        QCOMPARE(id->asInteger(), 3);
        QSignalSpy layout(ds.get(), &DataSet::layoutChanged);
        QSignalSpy scrolled(ds.get(), &DataSet::scrolled);
        // Row 3 passes the new filter and stays current but moves from second to first place: one
        // layoutChanged and one scrolled.
        ds->setRowFilter([](DataSet& s) { return s.fieldByName(QStringLiteral("Art"))->asFloat() == 8; });
        QCOMPARE(ids(), (QList<int>{3}));
        QCOMPARE(id->asInteger(), 3);
        QCOMPARE(layout.size(), 1);
        QCOMPARE(scrolled.size(), 1); // same row, new position
        // Row 3 fails positive, so the first visible row, ID 1, becomes current with bof set.
        ds->setRowFilter(positive);
        QCOMPARE(id->asInteger(), 1);
        QVERIFY(ds->bof());
        QCOMPARE(ds->recNo(), 1);

        // Navigation sees the visible rows only.
        ds->next();
        QCOMPARE(id->asInteger(), 2);
        ds->last();
        QCOMPARE(id->asInteger(), 4);
        ds->next();
        QVERIFY(ds->eof());

        // Sorting and refresh keep the filter.
        ds->setSort(QStringLiteral("Menge"));
        QCOMPARE(ids(), (QList<int>{4, 2, 1}));
        fx.conn.execute(QStringLiteral("UPDATE Bewegungen SET Menge = 7 WHERE ID = 3"));
        ds->refresh();
        QCOMPARE(ids(), (QList<int>{4, 2, 3, 1}));
        QCOMPARE(id->asInteger(), 4); // still the current row, found by its key
        // An empty sort text goes back to the statement's order, which the ID lists below assume.
        ds->setSort(QString());

        // A posted row that fails the filter stays until the rows are filtered again.
        QVERIFY(ds->locate(QStringLiteral("ID"), {2}));
        ds->edit();
        ds->fieldByName(QStringLiteral("Menge"))->setValue(-1);
        // Row 2 now has a negative Menge but stays visible after its post; only the next
        // setRowFilter hides it.
        ds->post();
        QCOMPARE(ids(), (QList<int>{1, 2, 3, 4}));
        QCOMPARE(id->asInteger(), 2);
        ds->setRowFilter(positive);
        QCOMPARE(ids(), (QList<int>{1, 3, 4}));

        // Setting a filter posts the row being edited first.
        ds->first();
        ds->edit();
        ds->fieldByName(QStringLiteral("Bemerkung"))->setValue(QStringLiteral("neu"));
        // Setting a filter posts the pending edit first, so 'neu' reaches the table and the state
        // returns to Browse.
        ds->setRowFilter(positive);
        QCOMPARE(ds->state(), DataSet::State::Browse);
        QCOMPARE(fx.scalar(QStringLiteral("select Bemerkung from Bewegungen where ID = 1")).toString(),
                 QStringLiteral("neu"));

        // A deleted row does not come back when the filter is cleared.
        QVERIFY(ds->locate(QStringLiteral("ID"), {4}));
        ds->remove();
        // Clearing the filter shows every buffered row again, but the deleted row 4 is no longer
        // among them.
        ds->clearRowFilter();
        QVERIFY(!ds->isFiltered());
        QCOMPARE(ids(), (QList<int>{1, 2, 3}));

        // A filter that fails is dropped; every row is shown again.
        ds->setRowFilter(positive);
        // The second filter names a field that does not exist, so its first call throws; the data
        // set drops the filter altogether, not just the failing one, and shows all three rows.
        QVERIFY_THROWS_EXCEPTION(DbError, ds->setRowFilter([](DataSet& s) {
            return s.fieldByName(QStringLiteral("Gibtsnicht"))->isNull();
        }));
        QVERIFY(!ds->isFiltered());
        QCOMPARE(ds->recordCount(), 3);

        // An empty result leaves no current row; closing keeps the filter for the next open.
        ds->setRowFilter([](DataSet&) { return false; });
        QVERIFY(ds->isEmpty());
        QVERIFY(ds->eof() && ds->bof());
        QCOMPARE(ds->recNo(), 0);
        ds->close();
        ds->open();
        QVERIFY(ds->isEmpty());
    }

    // A text the user clears is stored as one never set holds it, NULL, so that sums and groups
    // never tell an emptied text from a missing one. A field whose column requires a value keeps
    // the empty text, which the column takes.
    void clearedTextIsStoredAsNull_data()
    {
        QTest::addColumn<Engine>("engine");
        QTest::addColumn<bool>("newRow");
        for (Engine engine : TestDatabase::engines()) {
            QTest::addRow("%s, new row", TestDatabase::engineName(engine)) << engine << true;
            QTest::addRow("%s, stored row", TestDatabase::engineName(engine)) << engine << false;
        }
    }
    // Uses a connection and table of its own, so the fixture's tables play no part. NameK is
    // required, Ort a short text and Notiz a memo; each case either appends a row or edits the
    // stored row "A".
    void clearedTextIsStoredAsNull()
    {
        QFETCH(Engine, engine);
        QFETCH(bool, newRow);
        TEST_DATABASE(db, engine);
        Connection conn(nullptr, QStringLiteral("cleared"));
        conn.setSettings(db.settings());
        conn.open();
        const SqlDialect d = conn.dialect();
        // The dialect gives each engine's spelling of the text and memo column types.
        conn.execute(QStringLiteral("CREATE TABLE Firma (NameK %1 NOT NULL PRIMARY KEY, Ort %1, Notiz %2)")
                         .arg(d.columnType(ColumnType::Text, 20), d.columnType(ColumnType::Memo)));
        conn.execute(QStringLiteral("INSERT INTO Firma (NameK, Ort, Notiz) VALUES (?, ?, ?)"),
                     {QStringLiteral("A"), QStringLiteral("Bonn"), QStringLiteral("alt")});
        DataSet ds(&conn, QStringLiteral("tablefirma"));
        ds.sql() << QStringLiteral("Select * from Firma");
        ds.addField(QStringLiteral("NameK"), FieldType::String, 20)->setRequired(true);
        ds.addField(QStringLiteral("Ort"), FieldType::String, 20);
        ds.addField(QStringLiteral("Notiz"), FieldType::Memo);
        ds.open();
        if (newRow)
            ds.append();
        else
            ds.edit();
        // Each field gets a text and then an empty one, as a user clears a field: Ort and Notiz
        // become NULL, while required NameK keeps the empty text.
        for (Field* f : ds.fields()) {
            f->setValue(QStringLiteral("getippt"));
            f->setValue(QStringLiteral(""));
        }
        QVERIFY(ds.fieldByName(QStringLiteral("Ort"))->isNull());
        QCOMPARE(ds.fieldByName(QStringLiteral("NameK"))->value(), QVariant(QStringLiteral("")));
        ds.post();

        // Read back through QSqlQuery, past the data set's conversion, to see what the table
        // really holds.
        QSqlQuery q(conn.database());
        QVERIFY(q.exec(QStringLiteral("SELECT NameK, Ort, Notiz FROM Firma ORDER BY NameK")));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).isNull(), false);
        QCOMPARE(q.value(0).toString(), QString());
        QVERIFY(q.value(1).isNull());
        QVERIFY(q.value(2).isNull());
        // Ordered by NameK the empty text sorts before "A". Appending leaves "A" as a second row;
        // editing changed "A" itself, so there is no second row.
        QCOMPARE(q.next(), newRow); // the row "A" as it was
        ds.refresh();
        QVERIFY(ds.fieldByName(QStringLiteral("Ort"))->isNull());
    }

    // Each row names a field of the movements and an input it must refuse: text in a number, a
    // fraction in the integer ID, an over-long text, an impossible date, and non-finite or
    // overflowing numbers as text or as doubles.
    void badInputKeepsTheRow_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QVariant>("input");
        QTest::newRow("text in number") << "Menge" << QVariant(QStringLiteral("zehn"));
        QTest::newRow("fraction in integer") << "ID" << QVariant(1.5);
        QTest::newRow("too long") << "Bemerkung" << QVariant(QStringLiteral("elf Zeichen"));
        QTest::newRow("no date") << "Datum" << QVariant(QStringLiteral("31.02.2025"));
        QTest::newRow("nan text") << "Menge" << QVariant(QStringLiteral("nan"));
        QTest::newRow("inf text") << "Menge" << QVariant(QStringLiteral("inf"));
        QTest::newRow("minus inf text") << "Menge" << QVariant(QStringLiteral("-inf"));
        // 1e400 is beyond the range of a double, so it would read as infinity.
        QTest::newRow("overflowing text") << "Menge" << QVariant(QStringLiteral("1e400"));
        QTest::newRow("nan") << "Menge" << QVariant(std::numeric_limits<double>::quiet_NaN());
        QTest::newRow("infinity") << "Menge" << QVariant(std::numeric_limits<double>::infinity());
    }
    // A refused value must leave the field's old value, the other typed field and the Edit state
    // as they were; the message names the field by its display label.
    void badInputKeepsTheRow()
    {
        QFETCH(QString, field);
        QFETCH(QVariant, input);
        TEST_DATABASE(db, Engine::Sqlite);
        SmallBook fx(db);
        auto ds = fx.movements();
        ds->open();
        ds->edit();
        ds->fieldByName(QStringLiteral("Bemerkung"))->setValue(QStringLiteral("neu"));
        Field* f = ds->fieldByName(field);
        const QVariant before = f->value();
        try {
            f->setValue(input);
            QFAIL("no error");
        } catch (const DbError& e) {
            QVERIFY2(e.text().contains(f->displayLabel()), qPrintable(e.text()));
        }
        QCOMPARE(f->value(), before);
        QCOMPARE(ds->fieldByName(QStringLiteral("Bemerkung"))->asString(), QStringLiteral("neu"));
        QCOMPARE(ds->state(), DataSet::State::Edit);
    }

    // Numbers are read the German way only: a dot that is no thousands separator, an exponent or a
    // number beyond a billion is refused, never read as something else.
    void typedNumbers_data()
    {
        // The type column is an int, cast back with FieldType(type) in the test.
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<double>("expected");
        QTest::addColumn<QString>("refusal"); // empty: read as expected
        const int number = int(FieldType::Float);
        const int whole = int(FieldType::Integer);
        const auto notANumber = [](const char* typed) {
            return QStringLiteral("'%1' ist keine gültige Zahl für das Feld \"Wert\".").arg(QString::fromLatin1(typed));
        };
        const QString beyond =
            QStringLiteral("Der Wert für \"Wert\" muss zwischen -1.000.000.000 und 1.000.000.000 liegen");
        QTest::newRow("whole") << number << "2500" << 2500.0 << QString();
        // A dot is read only as a thousands separator with groups of exactly three digits: "2.500"
        // is 2500, while "2.5", "2.50", "2.5000" and "12.34.567" are refused.
        QTest::newRow("thousands") << number << "2.500" << 2500.0 << QString();
        QTest::newRow("thousands and decimals") << number << "1.234,5" << 1234.5 << QString();
        QTest::newRow("millions") << number << "12.345.678,25" << 12345678.25 << QString();
        QTest::newRow("decimals") << number << "2,5" << 2.5 << QString();
        QTest::newRow("blanks and minus") << number << "  -1.000,75 " << -1000.75 << QString();
        QTest::newRow("decimals only") << number << ",5" << 0.5 << QString();
        // The bounds are inclusive: exactly a billion passes, one more or half past minus a
        // billion is refused with the range message.
        QTest::newRow("a billion") << number << "1.000.000.000" << 1e9 << QString();
        QTest::newRow("minus a billion") << number << "-1000000000" << -1e9 << QString();
        QTest::newRow("dot as decimal point") << number << "2.5" << 0.0 << notANumber("2.5");
        QTest::newRow("two digits after a dot") << number << "2.50" << 0.0 << notANumber("2.50");
        QTest::newRow("four digits after a dot") << number << "2.5000" << 0.0 << notANumber("2.5000");
        QTest::newRow("groups of two") << number << "12.34.567" << 0.0 << notANumber("12.34.567");
        QTest::newRow("dot after the comma") << number << "1,234.5" << 0.0 << notANumber("1,234.5");
        QTest::newRow("two commas") << number << "1,2,3" << 0.0 << notANumber("1,2,3");
        QTest::newRow("exponent") << number << "1,5e3" << 0.0 << notANumber("1,5e3");
        QTest::newRow("exponent alone") << number << "1e308" << 0.0 << notANumber("1e308");
        QTest::newRow("word") << number << "zwei" << 0.0 << notANumber("zwei");
        QTest::newRow("minus alone") << number << "-" << 0.0 << notANumber("-");
        QTest::newRow("beyond a billion") << number << "1.000.000.001" << 0.0 << beyond;
        QTest::newRow("below minus a billion") << number << "-1000000000,5" << 0.0 << beyond;
        // Twenty digits form a valid number and so get the range message, not the not-a-number
        // one.
        QTest::newRow("twenty digits") << number << "99999999999999999999" << 0.0 << beyond;
        // For an integer field "2.025" is 2025 by the same grouping rule, and "2.0" is refused as
        // no whole number.
        QTest::newRow("integer, thousands") << whole << "2.025" << 2025.0 << QString();
        QTest::newRow("integer, dot as decimal point")
            << whole << "2.0" << 0.0 << QStringLiteral("'2.0' ist keine ganze Zahl für das Feld \"Wert\".");
    }
    void typedNumbers()
    {
        QFETCH(int, type);
        QFETCH(QString, typed);
        QFETCH(double, expected);
        QFETCH(QString, refusal);
        // A data set without a connection: conversion needs no database.
        DataSet ds(nullptr, QStringLiteral("ds"));
        const Field* f = ds.addField(QStringLiteral("Wert"), FieldType(type));
        try {
            // convert returns the value without setting it; on refusal it throws, and the text is
            // compared whole.
            const QVariant value = f->convert(typed);
            // An input that should have been refused reports what it was read as, with 17
            // significant digits.
            QVERIFY2(refusal.isEmpty(), qPrintable(QStringLiteral("read as %1").arg(value.toDouble(), 0, 'g', 17)));
            QCOMPARE(value.toDouble(), expected);
        } catch (const DbError& e) {
            QCOMPARE(e.text(), refusal);
        }
    }

    void displayText_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("expected");
        // "#,##0" groups by thousands and rounds to whole: 1234567.891 shows as "1.234.568".
        QTest::newRow("grouped") << QVariant(1234567.891) << int(FieldType::Float) << "#,##0"
                                 << "1.234.568";
        QTest::newRow("two decimals") << QVariant(-1234.5) << int(FieldType::Float) << "#,##0.00"
                                      << "-1.234,50";
        // -0.001 rounds to zero and shows "0", never "-0".
        QTest::newRow("no minus zero") << QVariant(-0.001) << int(FieldType::Float) << "#,##0"
                                       << "0";
        // Without a format a Float shows its value with a decimal comma and no grouping: 2.5 shows
        // "2,5" and -10001.0 "-10001".
        QTest::newRow("plain float") << QVariant(2.5) << int(FieldType::Float) << ""
                                     << "2,5";
        QTest::newRow("whole float") << QVariant(-10001.0) << int(FieldType::Float) << ""
                                     << "-10001";
        // Whole numbers as customer numbers, years and quantities have them, each side of where
        // their texts are written once for all.
        QTest::newRow("largest short") << QVariant(9999.0) << int(FieldType::Float) << ""
                                       << "9999";
        QTest::newRow("smallest short") << QVariant(-9999) << int(FieldType::Integer) << ""
                                        << "-9999";
        QTest::newRow("beyond short") << QVariant(10000) << int(FieldType::Integer) << ""
                                      << "10000";
        QTest::newRow("minus zero") << QVariant(-0.0) << int(FieldType::Float) << ""
                                    << "0";
        QTest::newRow("short, ungrouped format") << QVariant(2024.0) << int(FieldType::Float) << "0"
                                                 << "2024";
        QTest::newRow("short, grouped") << QVariant(-1000.0) << int(FieldType::Float) << "#,##0"
                                        << "-1.000";
        QTest::newRow("short, below a group") << QVariant(999.0) << int(FieldType::Float) << "#,##0"
                                              << "999";
        QTest::newRow("whole, two decimals") << QVariant(7.0) << int(FieldType::Float) << "#,##0.00"
                                             << "7,00";
        QTest::newRow("optional decimals") << QVariant(1234.5) << int(FieldType::Float) << "#,##0.##"
                                           << "1.234,5";
        QTest::newRow("optional decimals, whole") << QVariant(10001.0) << int(FieldType::Float) << "#,##0.##"
                                                  << "10.001";
        // Optional decimals drop trailing zeros and the comma with them: 6.999 rounds to 7.00 and
        // shows "7".
        QTest::newRow("optional decimals rounded") << QVariant(6.999) << int(FieldType::Float) << "#,##0.##"
                                                   << "7";
        QTest::newRow("optional decimals, minus zero") << QVariant(-0.001) << int(FieldType::Float) << "#,##0.##"
                                                       << "0";
        // Rounded half away from zero on the value's 15 significant digits, as amounts are reckoned.
        QTest::newRow("half up") << QVariant(2.5) << int(FieldType::Float) << "#,##0"
                                 << "3";
        QTest::newRow("half down") << QVariant(-2.5) << int(FieldType::Float) << "#,##0"
                                   << "-3";
        QTest::newRow("half of the first digit") << QVariant(0.5) << int(FieldType::Float) << "#,##0"
                                                 << "1";
        QTest::newRow("half a cent") << QVariant(0.125) << int(FieldType::Float) << "#,##0.00"
                                     << "0,13";
        // 1.005 is held in a double slightly below 1.005; taken to 15 significant digits it is
        // 1.00500000000000 and so rounds up to "1,01".
        QTest::newRow("half a cent below the decimal") << QVariant(1.005) << int(FieldType::Float) << "#,##0.00"
                                                       << "1,01";
        // The rounding carries into a new digit: -9.995 becomes "-10,00".
        QTest::newRow("half a cent carried") << QVariant(-9.995) << int(FieldType::Float) << "#,##0.00"
                                             << "-10,00";
        QTest::newRow("optional decimals, half") << QVariant(2.125) << int(FieldType::Float) << "#,##0.##"
                                                 << "2,13";
        // 1e17 + 0.5 equals 1e17 in a double, since 0.5 is below the spacing of doubles at that
        // size; the digits print in full with two zero decimals.
        QTest::newRow("beyond the digits") << QVariant(1e17 + 0.5) << int(FieldType::Float) << "#,##0.00"
                                           << "100.000.000.000.000.000,00";
        QTest::newRow("empty") << QVariant() << int(FieldType::Float) << "#,##0"
                               << "";
        // Never stored by the fields, but a database written otherwise may hold them.
        QTest::newRow("infinity") << QVariant(std::numeric_limits<double>::infinity()) << int(FieldType::Float)
                                  << "#,##0.00"
                                  << "";
        QTest::newRow("minus infinity, unformatted")
            << QVariant(-std::numeric_limits<double>::infinity()) << int(FieldType::Float) << ""
            << "";
        QTest::newRow("nan") << QVariant(std::numeric_limits<double>::quiet_NaN()) << int(FieldType::Float) << "#,##0"
                             << "";
        QTest::newRow("date") << QVariant(QDateTime(QDate(2025, 2, 3), QTime(0, 0))) << int(FieldType::DateTime) << ""
                              << "03.02.2025";
        QTest::newRow("date time") << QVariant(QDateTime(QDate(2025, 2, 3), QTime(14, 7, 31)))
                                   << int(FieldType::DateTime) << ""
                                   << "03.02.2025 14:07:31";
        // A date still held as stored text is parsed and shown in the date format, its year kept
        // as four digits.
        QTest::newRow("stored date text")
            << QVariant(QStringLiteral("0987-11-30 08:05:00")) << int(FieldType::DateTime) << ""
            << "30.11.0987 08:05:00";
        QTest::newRow("boolean") << QVariant(true) << int(FieldType::Boolean) << ""
                                 << "Wahr";
    }
    // Compares each formatted text with its expected one, then checks the returned text stands
    // alone.
    void displayText()
    {
        QFETCH(QVariant, value);
        QFETCH(int, type);
        QFETCH(QString, format);
        QFETCH(QString, expected);
        QString text = Field::formatValue(value, FieldType(type), format);
        QCOMPARE(text, expected);
        // Every text is its caller's own: it ends as a C string does, and a change to it reaches
        // no other text.
        QCOMPARE(text.constData()[text.size()], QChar());
        text += QLatin1Char('x');
        QCOMPARE(Field::formatValue(value, FieldType(type), format), expected);
    }

    // A cell's text, which a grid takes straight from the stored value, is the text of its value in
    // the field's or the column's own format; the row being edited shows what was typed.
    void cellTextsAsTheirValuesRead_data() { TestDatabase::addEngineRows(); }
    // A cell's text must always match formatting the cell's value: with the field's own format, a
    // number format and a date format, over every row and field, including formats that do not fit
    // the field's type.
    void cellTextsAsTheirValuesRead()
    {
        QFETCH(Engine, engine);
        TEST_DATABASE(db, engine);
        SmallBook fx(db);
        // The row with Menge 5 gets a date with a time and a null remark; the row with Menge 4
        // gets 1234.5 and Tausch true.
        fx.conn.execute(QStringLiteral("UPDATE Bewegungen SET Datum = ?, Bemerkung = NULL WHERE Menge = 5"),
                        {QDateTime(QDate(2025, 3, 30), QTime(17, 5, 9))});
        fx.conn.execute(QStringLiteral("UPDATE Bewegungen SET Menge = 1234.5, Tausch = ? WHERE Menge = 4"), {true});
        auto ds = fx.movements();
        ds->open();
        for (const QString& format : {QString(), QStringLiteral("#,##0.00"), QStringLiteral("yyyy-MM-dd hh:mm")}) {
            for (int pos = 0; pos < ds->recordCount(); ++pos) {
                for (const Field* field : ds->fields()) {
                    const bool own = format.isEmpty();
                    const QString expected = Field::formatValue(ds->valueAt(pos, field), field->type(),
                                                                own ? field->displayFormat() : format);
                    QCOMPARE(own ? ds->displayTextAt(pos, field) : ds->displayTextAt(pos, field, format), expected);
                }
            }
        }
        // Row 1 is the Menge 5 row, shown with its time; row 3 holds 1234.5 and shows "1.234,50"
        // in Menge's own format.
        QCOMPARE(ds->displayTextAt(1, ds->fieldByName(QStringLiteral("Datum"))), QStringLiteral("30.03.2025 17:05:09"));
        QCOMPARE(ds->displayTextAt(3, ds->fieldByName(QStringLiteral("Menge"))), QStringLiteral("1.234,50"));
        ds->first();
        ds->edit();
        ds->fieldByName(QStringLiteral("Menge"))->setValue(2.0);
        // The row being edited shows the typed 2 as "2,00"; after cancel it shows the read 10
        // again.
        QCOMPARE(ds->displayTextAt(0, ds->fieldByName(QStringLiteral("Menge"))), QStringLiteral("2,00"));
        ds->cancel();
        QCOMPARE(ds->displayTextAt(0, ds->fieldByName(QStringLiteral("Menge"))), QStringLiteral("10,00"));
    }

    // Whole numbers grouped as the locale writes them, by three digits or otherwise.
    void groupedWholeNumbersAsTheLocaleWritesThem_data()
    {
        // Each locale writes whole numbers in its own groups; hi_IN, for one, groups above the
        // thousands by two digits.
        QTest::addColumn<QString>("locale");
        QTest::addColumn<double>("value");
        const QStringList locales{QStringLiteral("de_DE"), QStringLiteral("en_US"), QStringLiteral("es_ES"),
                                  QStringLiteral("hi_IN"), QStringLiteral("fr_CH")};
        for (const QString& locale : locales) {
            for (double value : {7.0, -1234.0, 12345.0, 1234567.0, -987654321012.0})
                QTest::addRow("%s %.0f", qPrintable(locale), value) << locale << value;
        }
    }
    void groupedWholeNumbersAsTheLocaleWritesThem()
    {
        QFETCH(QString, locale);
        QFETCH(double, value);
        // The default locale is put back before the comparison, since a failing QCOMPARE returns
        // at once and would leave the other locale set for every later test.
        const QLocale before;
        QLocale::setDefault(QLocale(locale));
        const QString shown = Field::formatValue(value, FieldType::Float, QStringLiteral("#,##0"));
        // QLocale's own text of the integer is the reference the "#,##0" format must match.
        const QString written = QLocale().toString(qint64(value));
        QLocale::setDefault(before);
        QCOMPARE(shown, written);
    }

    // The server's rows go into the fields from the text that the server sent, and where that text
    // is no plain number, date or text the driver reads it: either way with the value the driver
    // gives, over several rows taken one by one.
    void serverRowsReadAsTheDriverReadsThem_data()
    {
        // Postgres expressions covering doubles with -0, infinity and NaN, exact numerics,
        // integers of each width, booleans, timestamps with fractions and early years, padded and
        // quoted texts, and bytes. Each runs once as plain text and once with a bound value.
        QTest::addColumn<QString>("expression");
        const char* const expressions[] = {
            "CAST(0.1 AS double precision) + 0.2",
            "CAST('-0' AS double precision)",
            "CAST('-1.5e-300' AS double precision)",
            "CAST('Infinity' AS double precision)",
            "CAST('NaN' AS double precision)",
            "CAST(1234.5678 AS numeric(10, 4))",
            "CAST(9007199254740993 AS bigint)",
            "CAST(-32768 AS smallint)",
            "CAST(2147483647 AS integer)",
            "CAST(NULL AS double precision)",
            "true",
            "CAST('2024-12-30 14:05:09.75' AS timestamp)",
            "CAST('0987-11-30 08:05:00' AS timestamp)",
            "CAST('2024-02-29' AS date)",
            "CAST('Grüße '' \"%' AS varchar(20))",
            "CAST('ab' AS char(4))",
            "CAST('' AS text)",
            "CAST('\\x00ff' AS bytea)",
        };
        QTest::addColumn<bool>("bound"); // the statement takes a value
        for (const char* expression : expressions) {
            QTest::addRow("postgres %s", expression) << QString::fromUtf8(expression) << false;
            QTest::addRow("postgres %s, with a value", expression) << QString::fromUtf8(expression) << true;
        }
    }
    // Texts are held once each where they repeat: names in no order, more distinct texts than
    // are shared, long and multi-byte texts, empty and NULL ones.
    void manyTextsReadAsTheDriverReadsThem_data() { TestDatabase::addEngineRows(); }
    // 30000 rows whose text follows i % 7. For example, the row at index 8 is i = 9, with 9 % 7 =
    // 2, giving "Kunde " plus 9 × 37 % 11 = 333 % 11 = 3, so "Kunde 3".
    void manyTextsReadAsTheDriverReadsThem()
    {
        QFETCH(Engine, engine);
        TEST_DATABASE(db, engine);
        SmallBook fx(db);
        const QString rows = engine == Engine::Postgres
                                 ? QStringLiteral("generate_series(1, 30000) AS s(i)")
                                 : QStringLiteral("(WITH RECURSIVE s(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM s "
                                                  "WHERE i < 30000) SELECT i FROM s) AS s");
        // The %1 text is sixty copies of one non-ASCII character, so that case yields long
        // multi-byte texts.
        const QString sql =
            QStringLiteral("SELECT i, CASE i % 7 WHEN 0 THEN NULL WHEN 1 THEN '' WHEN 2 THEN 'Kunde ' || (i * 37 % 11) "
                           "WHEN 3 THEN 'n' || i WHEN 4 THEN '%1' || i ELSE 'Grüße ' || (i % 5) END AS t FROM %2 "
                           "ORDER BY i")
                .arg(QString(60, QChar(0xe4)), rows);
        DataSet ds(&fx.conn, QStringLiteral("texts"));
        ds.sql() << sql;
        ds.open();
        QCOMPARE(ds.recordCount(), 30000);
        const Field* text = ds.fields().at(1);
        // A forward-only QSqlQuery over the same statement gives the driver's reading, compared
        // row by row with the data set's.
        QSqlQuery q(fx.conn.database());
        q.setForwardOnly(true);
        QVERIFY(q.exec(sql));
        for (int row = 0; q.next(); ++row) {
            const QVariant read = ds.valueAt(row, text);
            QCOMPARE(read.isNull(), q.value(1).isNull());
            QCOMPARE(read.toString(), q.value(1).toString());
        }
        QCOMPARE(ds.valueAt(4, text).toString(), QStringLiteral("Grüße 0"));
        QCOMPARE(ds.valueAt(8, text).toString(), QStringLiteral("Kunde 3"));
        QCOMPARE(ds.valueAt(29996, text).toString(), QStringLiteral("Kunde 0"));
        QCOMPARE(ds.valueAt(29997, text).toString(), QStringLiteral("n29998"));
        // Index 29995 is i = 29996, with 29996 % 7 = 1, so an empty text that must stay distinct
        // from NULL.
        QVERIFY(!ds.valueAt(29995, text).isNull() && ds.valueAt(29995, text).toString().isEmpty());
    }

    // Three rows of one expression, read by the data set and by a plain QSqlQuery; the values must
    // agree for each type.
    void serverRowsReadAsTheDriverReadsThem()
    {
        QFETCH(QString, expression);
        QFETCH(bool, bound);
        TEST_DATABASE(db, Engine::Postgres);
        SmallBook fx(db);
        // WHERE 1 = ? with the bound 1, or 1 = 1, keeps all three rows either way.
        const QString sql = QStringLiteral("SELECT %1 AS v FROM generate_series(1, 3) WHERE 1 = %2")
                                .arg(expression, bound ? QStringLiteral("?") : QStringLiteral("1"));
        DataSet ds(&fx.conn, QStringLiteral("values"));
        ds.sql() << sql;
        if (bound)
            ds.setParams({1});
        ds.open();
        QCOMPARE(ds.recordCount(), 3);
        const Field* field = ds.fields().first();
        QSqlQuery q(fx.conn.database());
        q.setForwardOnly(true);
        QVERIFY(q.prepare(sql));
        if (bound)
            q.addBindValue(1);
        QVERIFY(q.exec());
        for (int row = 0; q.next(); ++row) {
            const QVariant driver = q.value(0);
            const QVariant read = ds.valueAt(row, field);
            QCOMPARE(read.isNull(), driver.isNull());
            switch (field->type()) {
            case FieldType::Float: {
                const double expected = driver.toDouble();
                const double value = read.toDouble();
                // NaN never equals itself, so two NaNs count as agreement; otherwise the values
                // must be equal and share their sign bit, so -0 must not come back as 0.
                QVERIFY2((qIsNaN(value) && qIsNaN(expected)) ||
                             (value == expected && std::signbit(value) == std::signbit(expected)),
                         qPrintable(QString::number(value, 'g', 17)));
                break;
            }
            case FieldType::DateTime: {
                // Kept to the second, as the store keeps every date.
                const QDateTime moment = driver.toDateTime();
                // The driver's moment is cut to whole seconds before comparing: 14:05:09.75
                // becomes 14:05:09.
                QCOMPARE(read.toDateTime(),
                         QDateTime(moment.date(), QTime(0, 0).addSecs(moment.time().msecsSinceStartOfDay() / 1000)));
                break;
            }
            case FieldType::Blob:
                QCOMPARE(read.toByteArray(), driver.toByteArray());
                break;
            default:
                QCOMPARE(read.toString(), driver.toString());
                break;
            }
        }
    }

    // A statement run again and again with other values stays prepared, each run with its own
    // values, also after a run that the database refused; the server keeps one such statement.
    void repeatedStatementsStayPrepared_data() { TestDatabase::addEngineRows(); }
    // Inserts four customers with one statement text. Number 1 already exists and is the only
    // insert allowed to fail.
    void repeatedStatementsStayPrepared()
    {
        QFETCH(Engine, engine);
        TEST_DATABASE(db, engine);
        SmallBook fx(db);
        const auto prepared = [&fx] {
            return fx.scalar(QStringLiteral("SELECT count(*) FROM pg_prepared_statements")).toInt();
        };
        // On Postgres the server's list of prepared statements is counted before and after; SQLite
        // has no such list.
        const int before = db.engine() == Engine::Postgres ? prepared() : 0;
        const QString insert = QStringLiteral("INSERT INTO Kunden (Kundenname, Kundennummer) VALUES (?, ?)");
        for (int number : {11, 12, 1, 13}) {
            try {
                fx.conn.execute(insert, {QStringLiteral("Kunde %1").arg(number), double(number)});
            } catch (const DbError&) {
                QCOMPARE(number, 1); // there already
            }
        }
        QCOMPARE(fx.scalar(QStringLiteral("SELECT Kundenname FROM Kunden WHERE Kundennummer = 12")),
                 QVariant(QStringLiteral("Kunde 12")));
        QCOMPARE(fx.scalar(QStringLiteral("SELECT count(*) FROM Kunden WHERE Kundennummer > 10")).toInt(), 3);
        // Four runs of the insert, one refused, add a single prepared statement.
        if (db.engine() == Engine::Postgres)
            QCOMPARE(prepared(), before + 1);
        // A change of the structure goes with the statements prepared before it.
        fx.conn.execute(
            QStringLiteral("ALTER TABLE Kunden ADD Plz %1").arg(fx.conn.dialect().columnType(ColumnType::Text, 5)));
        // The insert, prepared before the ALTER TABLE, must still run afterwards; the count
        // reaching 4 shows it did.
        fx.conn.execute(insert, {QStringLiteral("Kunde 14"), 14.0});
        QCOMPARE(fx.scalar(QStringLiteral("SELECT count(*) FROM Kunden WHERE Kundennummer > 10")).toInt(), 4);
    }

    // A statement that fails after its first rows is an error, not a shorter list.
    void failureAfterTheFirstRows_data()
    {
        QTest::addColumn<Engine>("engine");
        QTest::addColumn<bool>("bound"); // the statement takes a value
        for (Engine engine : TestDatabase::engines()) {
            QTest::addRow("%s", TestDatabase::engineName(engine)) << engine << false;
            QTest::addRow("%s with a value", TestDatabase::engineName(engine)) << engine << true;
        }
    }
    // The statement yields rows 1 and 2 and then fails on row 3: division by zero on Postgres, abs
    // of the smallest 64-bit integer on SQLite, which overflows. open must throw rather than
    // return two rows.
    void failureAfterTheFirstRows()
    {
        QFETCH(Engine, engine);
        QFETCH(bool, bound);
        TEST_DATABASE(db, engine);
        SmallBook fx(db);
        DataSet ds(&fx.conn, QStringLiteral("failing"));
        const QString last = bound ? QStringLiteral("?") : QStringLiteral("5");
        ds.sql() << (engine == Engine::Postgres
                         ? QStringLiteral("SELECT 1 / (v - 3) AS q FROM generate_series(1, %1) AS s(v)").arg(last)
                         : QStringLiteral(
                               "WITH RECURSIVE s(v) AS (SELECT 1 UNION ALL SELECT v + 1 FROM s WHERE v < %1) "
                               "SELECT CASE WHEN v = 3 THEN abs(-9223372036854775807 - 1) ELSE v END AS q "
                               "FROM s")
                               .arg(last));
        if (bound)
            ds.setParams({5});
        // The failure makes open throw and leaves the data set inactive.
        QVERIFY_THROWS_EXCEPTION(DbError, ds.open());
        QVERIFY(!ds.isActive());
        // The connection is free for the next statement.
        QCOMPARE(fx.scalar(QStringLiteral("SELECT count(*) FROM Kunden")).toInt(), 3);
    }

    // The model over a data source shows the data set's rows and writes edits through it.
    void modelShowsRowsAndEdits()
    {
        TEST_DATABASE(db, Engine::Sqlite);
        SmallBook fx(db);
        auto ds = fx.movements();
        // The display label set here becomes the model's header for Menge's column, column 4.
        ds->fieldByName(QStringLiteral("Menge"))->setDisplayLabel(QStringLiteral("Ausgang"));
        DataSource source(ds.get(), QStringLiteral("source"));
        DataSetModel model(&source);
        // No rows while the data set is closed; opening brings the four in.
        QCOMPARE(model.rowCount(), 0);
        ds->open();
        QCOMPARE(model.rowCount(), 4);
        QCOMPARE(model.headerData(4, Qt::Horizontal).toString(), QStringLiteral("Ausgang"));
        QCOMPARE(model.data(model.index(0, 4)).toString(), QStringLiteral("10,00"));
        // Column 0 is the key the database assigns, so the model gives it no editable flag.
        QVERIFY(!(model.flags(model.index(0, 0)) & Qt::ItemIsEditable)); // the autonumber
        // setData on the second row makes it current, starts Edit and converts the text; the post
        // then writes 7.
        QVERIFY(model.setData(model.index(1, 4), QStringLiteral("7")));
        QCOMPARE(ds->state(), DataSet::State::Edit);
        QCOMPARE(ds->recNo(), 2);
        ds->post();
        QCOMPARE(fx.scalar(QStringLiteral("select Menge from Bewegungen where Bemerkung = 'b2'")).toDouble(), 7.0);
    }

    // Rows written in one go reach the controls once, when the last switch-off ends, also when
    // the writing fails half-way.
    void controlsHearOfRowsWrittenOffOnceOn()
    {
        TEST_DATABASE(db, Engine::Sqlite);
        SmallBook fx(db);
        auto ds = fx.movements();
        DataSource source(ds.get(), QStringLiteral("source"));
        DataSetModel model(&source);
        ds->open();
        QSignalSpy told(&source, &DataSource::dataChanged);
        QSignalSpy moved(&source, &DataSource::scrolled);
        const auto appendRow = [&ds](const QString& remark) {
            ds->append();
            ds->fieldByName(QStringLiteral("Bemerkung"))->setValue(remark);
            ds->post();
        };
        try {
            const DataSet::ControlsOff outer(ds.get());
            {
                const DataSet::ControlsOff inner(ds.get());
                appendRow(QStringLiteral("n1"));
            }
            appendRow(QStringLiteral("n2"));
            QCOMPARE(told.count(), 0);
            QCOMPARE(moved.count(), 0);
            throw DbError(QStringLiteral("half-way"));
        } catch (const DbError&) {
        }
        QVERIFY(!ds->controlsDisabled());
        // Two rows were appended while controls were off, yet exactly one dataChanged and one
        // scrolled follow, and the model shows six rows with the current row matching the data
        // set's.
        QCOMPARE(told.count(), 1);
        QCOMPARE(moved.count(), 1);
        QCOMPARE(model.rowCount(), 6);
        QCOMPARE(model.data(model.index(ds->recNo() - 1, 0)).toInt(),
                 ds->fieldByName(QStringLiteral("ID"))->asInteger());
        appendRow(QStringLiteral("n3"));
        // With controls on again, each append notifies on its own.
        QVERIFY(told.count() > 1);
        QCOMPARE(model.rowCount(), 7);
    }

    void execSqlBindsParameters_data() { TestDatabase::addEngineRows(); }
    // Two statement lines are run as one with two bound values. The text with quote, semicolon and
    // DROP is bound as a plain value.
    void execSqlBindsParameters()
    {
        QFETCH(Engine, engine);
        TEST_DATABASE(db, engine);
        SmallBook fx(db);
        DataSet q(&fx.conn, QStringLiteral("ADOQuery1"));
        q.sql() << QStringLiteral("UPDATE Bewegungen SET Bemerkung = ?") << QStringLiteral("WHERE Datum <= ?");
        q.setParams({QStringLiteral("x'); DROP TABLE Kunden; --"), QDateTime(QDate(2025, 1, 2), QTime(0, 0))});
        // execSql returns the rows changed; the test expects two movements dated on or before
        // 2025-01-02.
        QCOMPARE(q.execSql(), 2);
        // Three customers remain, so the bound text never ran as SQL.
        QCOMPARE(fx.scalar(QStringLiteral("select count(*) from Kunden")).toInt(), 3);
    }

    // A refusing before-close event (a rule that will not post a pending row) must not keep the
    // other data sets or the connection open; what it said is reported once all is closed.
    void closingTheConnectionClosesEverything_data() { TestDatabase::addEngineRows(); }
    // Both beforeClose events throw. close still closes both data sets and the connection, then
    // rethrows the first error; the second's AbortError is not what is reported.
    void closingTheConnectionClosesEverything()
    {
        QFETCH(Engine, engine);
        TEST_DATABASE(db, engine);
        SmallBook fx(db);
        auto first = fx.movements();
        auto second = fx.movements();
        QStringList closing;
        first->beforeClose = [&](DataSet&) {
            closing << QStringLiteral("first");
            throw DbError(QStringLiteral("erster Fehler"));
        };
        second->beforeClose = [&](DataSet&) {
            closing << QStringLiteral("second");
            throw AbortError();
        };
        first->open();
        second->open();
        first->edit();
        first->fieldByName(QStringLiteral("Menge"))->setValue(99.0);

        try {
            fx.conn.close();
            QFAIL("the refusal was not reported");
        } catch (const DbError& e) {
            QCOMPARE(e.text(), QStringLiteral("erster Fehler"));
        }
        QCOMPARE(closing, (QStringList{QStringLiteral("first"), QStringLiteral("second")}));
        QVERIFY(!first->isActive());
        QVERIFY(!second->isActive());
        QVERIFY(!fx.conn.isOpen());
        fx.conn.open();
        // The pending Menge of 99 was not posted: the largest Menge is still 10, and the reopened
        // data set reads its four rows.
        QCOMPARE(fx.scalar(QStringLiteral("select max(Menge) from Bewegungen")).toDouble(), 10.0);
        first->open();
        QCOMPARE(first->recordCount(), 4);
    }

    // A SQLite file opened exclusively refuses a second exclusive holder; onConnectComplete
    // reports Fail for the refused open and Ok once the first holder has closed.
    void exclusiveFileRefusesASecondHolder()
    {
        TEST_DATABASE(db, Engine::Sqlite);
        Connection first, second;
        first.setSettings(db.settings());
        first.setShareMode(Connection::ShareMode::Exclusive);
        first.open();
        second.setSettings(db.settings());
        second.setShareMode(Connection::ShareMode::Exclusive);
        int reported = 0;
        second.onConnectComplete = [&](Connection&, int number) { reported = number; };
        QVERIFY_THROWS_EXCEPTION(DbError, second.open());
        QCOMPARE(reported, ErrorNumber::Fail);
        first.close();
        second.open();
        QCOMPARE(reported, ErrorNumber::Ok);
    }
};

QTEST_GUILESS_MAIN(TestDataSet)
#include "tst_dataset.moc"
