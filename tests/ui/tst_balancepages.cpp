/*
 * Drives the program's movements, grouped-balances, kind-totals and statistics pages through their
 * actions, buttons, filter lists and title menus, and checks the rows, balances, messages,
 * reports, spreadsheets and database writes that follow. Most tests run once per engine: SQLite,
 * and Postgres where it is available. Each test builds a BalanceBook, which starts the program in
 * the test folder, books six movements and hands out the pages. The test then triggers a page's
 * action before touching that page, because the switch is what loads the page's data set. Clock,
 * mail drafts, file and URL openers and report previews are replaced by hooks that record what the
 * program did, and the tests compare those records.
 */
#include "FileContents.h"
#include "ProgramFixture.h"
#include "TestDatabase.h"
#include "TestSupport.h"
#include "XlsReader.h"
#include "platform/Clock.h"
#include "platform/Prompt.h"
#include "platform/gui/DataGrid.h"
#include "platform/gui/FilterDialog.h"
#include "platform/gui/GridLayoutIni.h"
#include "platform/gui/LookupCombo.h"
#include "platform/report/PdfWriter.h"
#include "platform/report/gui/ReportPreview.h"
#include "services/LogAndWeb.h"
#include "services/Mail.h"
#include "services/ReportService.h"
#include "ui/pages/DataExportPage.h"
#include "ui/pages/EntryPage.h"
#include "ui/pages/GroupedBalancesPage.h"
#include "ui/pages/KindTotalsPage.h"
#include "ui/pages/MovementsPage.h"
#include "ui/pages/StatisticsPage.h"

#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QCursor>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTabWidget>
#include <QToolButton>
#include <QtTest>

namespace {

// Builds a local date-time with hour and minute defaulting to midnight; e.g. at(2026, 3, 4, 14,
// 30) is the time of the 8/4 movement, on the last day of the movements page's period.
QDateTime at(int y, int m, int d, int hour = 0, int minute = 0)
{
    return QDateTime(QDate(y, m, d), QTime(hour, minute));
}

// The settings file of a program folder pointed at a server database.
void pointAtServer(const QString& folder, const ConnectionSettings& server)
{
    // The settings file of that name is created in the folder first, so that the SQLite connection
    // below opens an existing file with a localsysdat table to update.
    const QString file = QDir(folder).filePath(QStringLiteral("grunddat.mdb"));
    LocalSettings::createFile(file);
    {
        // Runs under its own connection name and inside a block, so that the database handle and
        // the query are destroyed before removeDatabase below; Qt warns about a connection still
        // in use otherwise.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("pointAtServer"));
        db.setDatabaseName(file);
        db.open();
        QSqlQuery q(db);
        // The UPDATE has no WHERE, so every row of localsysdat gets the server's address, database
        // name, user and password, each bound in the order of the placeholders.
        q.prepare(QStringLiteral("UPDATE localsysdat SET Internetverbindung = 1, IPAdresse = ?, SQLDatenbankname = ?, "
                                 "Benutzername = ?, FTPPasswort = ?"));
        // Host and port go into the one IPAdresse column joined by a colon; e.g. a port of 5432
        // gives "host:5432".
        q.addBindValue(server.host + QLatin1Char(':') + QString::number(server.port));
        q.addBindValue(server.database);
        q.addBindValue(server.user);
        q.addBindValue(server.password);
        q.exec();
        db.close();
    }
    // Only possible now that the block above has released the handle and the query.
    QSqlDatabase::removeDatabase(QStringLiteral("pointAtServer"));
}

} // namespace

// The program started on either engine, on a book of two customers and three kinds (one without
// movements). Today is 4 March 2026, so the movements page shows 1 January to 4 March 2026:
//   7/3  20.11.2025  10 out          (before the period)
//   7/3  05.01.2026   5 out, 2 back
//   7/4  10.02.2026   4 out
//   8/3  11.02.2026   3 back
//   8/4  04.03.2026  14:30  6 out, 6 back
//   8/3  01.06.2025  20 out          (before the period)
class BalanceBook
{
public:
    // Builds the book for one engine. Afterwards the page pointers are set and the lookup lists
    // hold both customers and all three kinds.
    BalanceBook(const QString& folder, Engine engine)
    {
        // For Postgres, a fresh server database is made and the folder's settings are pointed at
        // it before the Program is built from that folder. SQLite needs no server, and server
        // stays null.
        if (engine == Engine::Postgres) {
            server = std::make_unique<TestDatabase>(Engine::Postgres);
            pointAtServer(folder, server->settings());
        }
        program = std::make_unique<Program>(folder, engine == Engine::Sqlite);
        form = program->form.get();
        // Calls the start-up timer's handler directly, without showing the window, so the start-up
        // work is done before the test rows go in; tests that later show the window stop Timer1
        // for that reason.
        form->Timer1Timer();
        db().execute(QStringLiteral("INSERT INTO Kunden (Kundennummer, Kundenname, Email) VALUES "
                                    "(7, 'Kunde Sieben', 'sieben@example.org'), (8, 'Acht GmbH', 'acht@example.org')"));
        db().execute(QStringLiteral("INSERT INTO Palettenarten (Palettenart_Referenz, Palettenart, LeergutWert) VALUES "
                                    "(3, 'Gitterbox', 90), (4, 'Europalette', 12.5), (5, 'Kiste', 1)"));
        // Two of the six movements lie before 1 January 2026. On the movements page they only feed
        // the carried-forward balances of 7/3 (10) and 8/3 (20), while the grouped page, whose
        // period starts in 1990, counts them.
        book(7, 3, at(2025, 11, 20), 10, 0);
        book(7, 3, at(2026, 1, 5), 5, 2);
        book(7, 4, at(2026, 2, 10), 4, 0);
        book(8, 3, at(2026, 2, 11), 0, 3);
        book(8, 4, at(2026, 3, 4, 14, 30), 6, 6);
        book(8, 3, at(2025, 6, 1), 20, 0);
        // Refreshed after the INSERTs so that the filter lists and the name lookups see the
        // customers and kinds just added.
        for (DataSet* ds : {DM2->tablekunden, DM2->tablePalettenarten})
            ds->refresh();
        // The four pages the tests use, taken from the form once; each still needs its action
        // triggered before its data set is loaded.
        movements = form->AdvBewegungen;
        grouped = form->AdvBewegungSummen;
        totals = form->AdvSummenLeergutart;
        statistics = form->AdvKontenabschluss;
    }
    // Releases the program, and with it its connections, before the server object it was pointed
    // at.
    ~BalanceBook()
    {
        program.reset();
        server.reset();
    }

    // Every query of the book goes through the program's own connection, so rows inserted here
    // land in the database that the pages read.
    Connection& db() const { return *DM2->ADOConnection1; }
    // Books one movement with Buchungssaldo as out minus back and Jahr, Monat and KW taken from
    // the date; e.g. book(7, 3, at(2026, 1, 5), 5, 2) stores saldo 3, year 2026, month 1, ISO week
    // 2. Tausch is always false.
    void book(double customer, double kind, const QDateTime& when, double out, double back)
    {
        db().execute(QStringLiteral("INSERT INTO LeergutBewegungen (Kundennummer, Palettenart_Referenz, Datum, "
                                    "geliefert, zurück, Buchungssaldo, Jahr, Monat, KW, Tausch) VALUES "
                                    "(?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                     {customer, kind, when, out, back, out - back, when.date().year(), when.date().month(),
                      when.date().weekNumber(), false});
    }
    // Runs one SELECT with each parameter converted by the engine's dialect and returns the first
    // column of the first row as an int. It returns -1 when the statement fails or yields no row,
    // which makes a compare against a real count fail visibly.
    int count(const QString& sql, const QVariantList& params = {}) const
    {
        QSqlQuery q(db().database());
        q.prepare(sql);
        for (const QVariant& p : params)
            q.addBindValue(db().dialect().bindValue(p));
        return q.exec() && q.next() ? q.value(0).toInt() : -1;
    }
    // From here on every row written to the movements is counted, by the database itself.
    void countWrites()
    {
        // A one-row counter table that the triggers below raise by one per written row.
        db().execute(QStringLiteral("CREATE TABLE Schreibzaehler (n INTEGER)"));
        db().execute(QStringLiteral("INSERT INTO Schreibzaehler (n) VALUES (0)"));
        // SQLite needs one trigger per event. Its triggers fire for each row, so an UPDATE of
        // three rows adds three.
        if (db().engine() == Engine::Sqlite) {
            for (const char* event : {"INSERT", "UPDATE", "DELETE"})
                db().execute(QStringLiteral("CREATE TRIGGER zaehle_%1 AFTER %1 ON LeergutBewegungen BEGIN UPDATE "
                                            "Schreibzaehler SET n = n + 1; END")
                                 .arg(QLatin1String(event)));
        } else {
            // On Postgres one plpgsql function serves a single trigger for all three events. FOR
            // EACH ROW makes it count rows, not statements, as on SQLite, and the NULL it returns
            // is ignored for an AFTER trigger.
            db().execute(QStringLiteral("CREATE FUNCTION zaehle() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN "
                                        "UPDATE Schreibzaehler SET n = n + 1; RETURN NULL; END $$"));
            db().execute(QStringLiteral("CREATE TRIGGER zaehle AFTER INSERT OR UPDATE OR DELETE ON LeergutBewegungen "
                                        "FOR EACH ROW EXECUTE FUNCTION zaehle()"));
        }
    }
    // The counter's current value, or -1 if the database cannot be read.
    int writes() const { return count(QStringLiteral("SELECT n FROM Schreibzaehler")); }

    // A row chosen from a filter's list, as a click in the drop-down does.
    static void choose(LookupCombo* combo, const QVariant& key)
    {
        // The popup is opened first, as a user would. The loop then keeps the last row whose key
        // matches.
        combo->showPopup();
        int row = -1;
        for (int r = 0; r < combo->count(); ++r) {
            if (LookupCombo::sameKey(combo->keyAt(r), key))
                row = r;
        }
        // QVERIFY2 inside this void helper returns from it on failure and marks the test as
        // failed, so no row is set or activated.
        QVERIFY2(row >= 0, "no such row in the list");
        combo->setCurrentIndex(row);
        // Emitting activated stands for the click in the list; setting the current index alone
        // only changes the shown row.
        emit combo->activated(row);
        combo->hidePopup();
    }
    // All values of one field in data set order, read by position and converted to double.
    static QList<double> column(DataSet* ds, const char* name)
    {
        QList<double> values;
        const Field* f = ds->fieldByName(QString::fromLatin1(name));
        for (int pos = 0; pos < ds->recordCount(); ++pos)
            values << ds->valueAt(pos, f).toDouble();
        return values;
    }
    // The text of a column in the grid's row of its data set's current record.
    static QString cell(DataGrid* grid, const char* field)
    {
        // The row is the data set's current position, which matches the model's row only while the
        // grid has no group header rows. The field's column is mapped through the header's
        // logicalIndex before the model index is built.
        return grid->model()
            ->data(grid->model()->index(
                grid->dataSet()->currentPos(),
                grid->horizontalHeader()->logicalIndex(grid->columnOfField(QString::fromUtf8(field)))))
            .toString();
    }
    // Finds a child of the form by type and object name; null if there is none.
    template <typename T> T* child(const char* name) const { return form->findChild<T*>(QString::fromLatin1(name)); }

    // Set only for Postgres; null on SQLite.
    std::unique_ptr<TestDatabase> server;
    std::unique_ptr<Program> program;
    // Owned by program; valid only while program lives.
    TForm1* form = nullptr;
    MovementsPage* movements = nullptr;
    GroupedBalancesPage* grouped = nullptr;
    KindTotalsPage* totals = nullptr;
    StatisticsPage* statistics = nullptr;
};

// Each slot runs in a freshly begun program test with the clock fixed at 4 March 2026, 9:30; the
// slots with a _data function run once per row.
class TestBalancePages : public QObject, private ProgramTestBase
{
    Q_OBJECT
private slots:
    void initTestCase() { startProgramTests(); }
    // The fixed clock puts the movements page's default period at 1 January to 4 March 2026.
    // MailEmpfaenger is emptied so that a mail's To line depends only on what the test chose.
    void init()
    {
        beginProgramTest();
        Clock::fix(at(2026, 3, 4, 9, 30));
        m_globals->set(MailEmpfaenger, {});
    }
    void cleanup()
    {
        // An invalid QDateTime releases the clock. The draft opener is reset because tests point
        // it at lambdas capturing their own local variables, which no longer exist after the test.
        Clock::fix(QDateTime());
        Mail::setDraftOpener(nullptr);
        endProgramTest();
    }

    void actionsShowTheirPagesWithData_data();
    void actionsShowTheirPagesWithData();
    // One row per engine; SKIP_IF_NO_ENGINE in the test then skips an engine that is not
    // available.
    void pageSwitchWritesOnlyDriftedBalances_data() { TestDatabase::addEngineRows(); }
    void pageSwitchWritesOnlyDriftedBalances();
    void filterChoiceStaysAndAListClosedUnchosenChangesNothing_data() { TestDatabase::addEngineRows(); }
    void filterChoiceStaysAndAListClosedUnchosenChangesNothing();
    void groupedFiltersAndZeroBalances_data() { TestDatabase::addEngineRows(); }
    void groupedFiltersAndZeroBalances();
    void detailsShowTheRowsCustomerAndKind_data() { TestDatabase::addEngineRows(); }
    void detailsShowTheRowsCustomerAndKind();
    void deleteSelectedMovements_data();
    void deleteSelectedMovements();
    void badInputLeavesTheGridEmpty_data();
    void badInputLeavesTheGridEmpty();
    void reportsOfThePages_data();
    void reportsOfThePages();
    // Runs on SQLite only and has no data rows.
    void reportsShowTheLastRefresh();
    void spreadsheetsOfThePages_data();
    void spreadsheetsOfThePages();
    void fractionsShowAsBooked_data() { TestDatabase::addEngineRows(); }
    void fractionsShowAsBooked();
    void statisticsNumbersAndLayouts_data() { TestDatabase::addEngineRows(); }
    void statisticsNumbersAndLayouts();
    void helpButtons_data();
    void helpButtons();
    void insertBooksOnTheEntryPageAndEnterMovesOn();
    void titleMenuOfEveryGrid_data();
    void titleMenuOfEveryGrid();
    void titleMenusFilterAndGroup_data();
    void titleMenusFilterAndGroup();
    void aGroupedGridExportsItsRowsAsTheyAre_data() { TestDatabase::addEngineRows(); }
    void aGroupedGridExportsItsRowsAsTheyAre();
};

void TestBalancePages::actionsShowTheirPagesWithData_data()
{
    // One row per engine and page, with the action to trigger, the object name of the page it must
    // show and the grid's expected row count.
    QTest::addColumn<Engine>("engine");
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("page");
    QTest::addColumn<int>("rows");
    for (Engine engine : TestDatabase::engines()) {
        const QByteArray e = TestDatabase::engineName(engine);
        // Four rows: the movements between 1 January and 4 March 2026, namely 7/3 of 5 January,
        // 7/4, 8/3 of 11 February and 8/4.
        QTest::newRow((e + " movements").constData()) << engine << "ActBewegungenEinzeln"
                                                      << "AdvBewegungen" << 4;
        // One row per customer and kind: 7/3, 7/4, 8/3 and 8/4. The older movements fall into the
        // same pairs and add no row.
        QTest::newRow((e + " grouped").constData()) << engine << "ActBewegungenSummen"
                                                    << "AdvBewegungSummen" << 4;
        // Kinds without movements are not listed.
        QTest::newRow((e + " totals").constData()) << engine << "ActSummenLeergutart"
                                                   << "AdvSummenLeergutart" << 2;
        // Per customer and kind by year: 7/3 in 2025 and 2026, 7/4, 8/3 in 2025 and 2026, 8/4.
        QTest::newRow((e + " statistics").constData()) << engine << "ActSonstigeStatistik"
                                                       << "AdvKontenabschluss" << 6;
    }
}

void TestBalancePages::actionsShowTheirPagesWithData()
{
    QFETCH(Engine, engine);
    QFETCH(QString, action);
    QFETCH(QString, page);
    QFETCH(int, rows);
    SKIP_IF_NO_ENGINE(engine);
    BalanceBook b(m_dir->path(), engine);
    // The action alone, with no other setup, must switch to the page and load its grid.
    b.form->findChild<QAction*>(action)->trigger();
    QVERIFY2(m_prompt.messages.isEmpty(), qPrintable(m_prompt.messages.join(QLatin1Char('|'))));
    QCOMPARE(b.form->PageControl1->currentWidget()->objectName(), page);
    auto* grid = b.form->PageControl1->currentWidget()->findChild<DataGrid*>();
    QVERIFY(grid);
    // Counted on the grid's model, that is, the rows actually shown.
    QCOMPARE(grid->model()->rowCount(), rows);

    if (page == QLatin1String("AdvBewegungen")) {
        // Empty filters show "[ALLE]" and count every customer and kind.
        QCOMPARE(b.movements->wwDBLookupCombo3->currentText(), QStringLiteral("[ALLE]"));
        QCOMPARE(b.movements->wwDBLookupCombo4->currentText(), QStringLiteral("[ALLE]"));
        QCOMPARE(b.movements->lblkunde2->text(), QStringLiteral("*"));
        QCOMPARE(b.movements->lblpalette2->text(), QStringLiteral("*"));
        QCOMPARE(b.form->reportValues().periodFrom, QStringLiteral("01.01.2026"));
        QCOMPARE(b.form->reportValues().periodTo, QStringLiteral("04.03.2026"));
        // Running balances with what was carried forward: 7/3 had 10 before the period.
        DataSet* list = DM2->tablebewegungen;
        // Makes the 5 January movement of 7/3 the current record; it is the only 7/3 movement in
        // the period.
        QVERIFY(list->locate(QStringLiteral("Kundennummer;Palettenart_Referenz"), {7, 3}));
        QCOMPARE(list->fieldByName(QStringLiteral("Saldovortrag"))->asFloat(), 10.0);
        // 13 is 10 carried forward plus 5 out minus 2 back.
        QCOMPARE(list->fieldByName(QStringLiteral("LaufenderSaldo"))->asFloat(), 13.0);
        QCOMPARE(list->fieldByName(QStringLiteral("KundenName"))->asString(), QStringLiteral("Kunde Sieben"));
        // Sorting by the kind number marks its name column too.
        emit grid->titleButtonClicked(QStringLiteral("Palettenart_Referenz"), false);
        QCOMPARE(grid->titleImageIndex(grid->columnOfField(QStringLiteral("Palettenart"))), int(DataGrid::SortedImage));
    }
    if (page == QLatin1String("AdvSummenLeergutart")) {
        // Kind 3 sums 7/3 (10 + 5 − 2 = 13) and 8/3 (20 − 3 = 17) to 30, movements before 2026
        // included. Kind 4 sums 7/4 (4) and 8/4 (6 − 6 = 0) to 4.
        QCOMPARE(BalanceBook::column(DM2->tableleergut, "Palettenart_Referenz"), (QList<double>{3, 4}));
        QCOMPARE(BalanceBook::column(DM2->tableleergut, "Saldo"), (QList<double>{30, 4}));
        QVERIFY(!b.totals->wwDBGrid6->cellHintsEnabled());
    }
}

void TestBalancePages::pageSwitchWritesOnlyDriftedBalances()
{
    QFETCH(Engine, engine);
    SKIP_IF_NO_ENGINE(engine);
    BalanceBook b(m_dir->path(), engine);
    // Counting starts only after the book is built, so the setup inserts are not counted.
    b.countWrites();
    // A balance that no longer fits its quantities (changed behind the program's back).
    b.db().execute(QStringLiteral("UPDATE LeergutBewegungen SET Buchungssaldo = 99 WHERE geliefert = 5"));
    // The baseline is read after the drifted UPDATE, which the trigger counts too.
    const int before = b.writes();

    b.form->ActBewegungenEinzeln->trigger();
    // Exactly one row is written: the drifted movement is set back to 5 − 2 = 3, and the movements
    // whose saldo fits are left alone.
    QCOMPARE(b.writes() - before, 1);
    QVERIFY(DM2->tablebewegungen->locate(QStringLiteral("geliefert"), {5.0}));
    QCOMPARE(DM2->tablebewegungen->fieldByName(QStringLiteral("Buchungssaldo"))->asFloat(), 3.0);
    // The running balance uses the restored value: 10 + 3 = 13, not 10 + 99.
    QCOMPARE(DM2->tablebewegungen->fieldByName(QStringLiteral("LaufenderSaldo"))->asFloat(), 13.0);

    // On a book in order the switches write nothing; the totals do not recompute at all.
    b.db().execute(QStringLiteral("UPDATE LeergutBewegungen SET Buchungssaldo = 99 WHERE geliefert = 4"));
    // The 4-out movement now drifts, and the count is read afresh.
    const int again = b.writes();
    b.form->ActSummenLeergutart->trigger();
    // The totals page loads without writing, so the drifted saldo is still there afterwards.
    QCOMPARE(b.writes(), again);
    b.form->ActBewegungenSummen->trigger();
    // The grouped page restores it: one write, back to 4 − 0 = 4.
    QCOMPARE(b.writes() - again, 1);
    b.form->ActBewegungenEinzeln->trigger();
    b.form->ActBewegungenSummen->trigger();
    // The later switches find nothing drifted, so the count stays at one since the baseline.
    QCOMPARE(b.writes() - again, 1);
    QVERIFY(m_prompt.messages.isEmpty());
}

// A filter changes only with a row chosen from its list; the choice survives page changes.
void TestBalancePages::filterChoiceStaysAndAListClosedUnchosenChangesNothing()
{
    QFETCH(Engine, engine);
    SKIP_IF_NO_ENGINE(engine);
    BalanceBook b(m_dir->path(), engine);
    MovementsPage* page = b.movements;
    b.form->ActBewegungenEinzeln->trigger();
    // All four movements of the period before anything is chosen.
    QCOMPARE(DM2->tablebewegungen->recordCount(), 4);

    // The customer list stands on customer 8; opening and closing it chooses nothing.
    QVERIFY(DM2->tablekunden->locate(QStringLiteral("Kundennummer"), {8}));
    // Only the popup is opened and closed; no activated signal is sent.
    page->wwDBLookupCombo3->showPopup();
    page->wwDBLookupCombo3->hidePopup();
    QCOMPARE(page->lblkunde2->text(), QStringLiteral("*"));
    QCOMPARE(page->wwDBLookupCombo3->currentText(), QStringLiteral("[ALLE]"));
    QCOMPARE(DM2->tablebewegungen->recordCount(), 4);

    // Customer 7 leaves its two movements of the period, 7/3 of 5 January and 7/4, and the
    // report's mail recipient becomes that customer's address.
    BalanceBook::choose(page->wwDBLookupCombo3, 7);
    QCOMPARE(page->lblkunde2->text(), QStringLiteral("7"));
    QCOMPARE(page->wwDBLookupCombo3->currentText(), QStringLiteral("Kunde Sieben"));
    QCOMPARE(BalanceBook::column(DM2->tablebewegungen, "Kundennummer"), (QList<double>{7, 7}));
    QCOMPARE(b.form->reportValues().mailRecipient, QStringLiteral("sieben@example.org"));
    // Kind 4 on top narrows the list to the single 7/4 movement of 4 out.
    BalanceBook::choose(page->wwDBLookupCombo4, 4);
    QCOMPARE(page->lblpalette2->text(), QStringLiteral("4"));
    QCOMPARE(BalanceBook::column(DM2->tablebewegungen, "geliefert"), (QList<double>{4}));

    // Shown again through its action: the choice stays.
    b.form->ActSummenLeergutart->trigger();
    // Switching away and back must neither reset the lists nor reload without the filters.
    b.form->ActBewegungenEinzeln->trigger();
    QCOMPARE(page->wwDBLookupCombo3->currentText(), QStringLiteral("Kunde Sieben"));
    QCOMPARE(BalanceBook::column(DM2->tablebewegungen, "geliefert"), (QList<double>{4}));

    // "alle" counts every customer again and keeps the mail address.
    page->Button5->click();
    QCOMPARE(page->lblkunde2->text(), QStringLiteral("*"));
    QCOMPARE(page->wwDBLookupCombo3->currentText(), QStringLiteral("[ALLE]"));
    // Only the customer filter is cleared; kind 4 still holds, which leaves 7/4 and 8/4.
    QCOMPARE(BalanceBook::column(DM2->tablebewegungen, "Kundennummer"), (QList<double>{7, 8}));
    QCOMPARE(b.form->reportValues().mailRecipient, QStringLiteral("sieben@example.org"));
    QVERIFY2(m_prompt.messages.isEmpty(), qPrintable(m_prompt.messages.join(QLatin1Char('|'))));
}

void TestBalancePages::groupedFiltersAndZeroBalances()
{
    QFETCH(Engine, engine);
    SKIP_IF_NO_ENGINE(engine);
    BalanceBook b(m_dir->path(), engine);
    GroupedBalancesPage* page = b.grouped;
    b.form->ActBewegungenSummen->trigger();
    // Unlike the movements page, the filters stay empty and count every one.
    QCOMPARE(page->wwDBLookupCombo1->currentText(), QString());
    QCOMPARE(page->lblkunde->text(), QStringLiteral("*"));
    // Balances per pair over the grouped page's whole period: 7/3 10 + 3 = 13, 7/4 4, 8/3 20 − 3 =
    // 17 and 8/4 6 − 6 = 0.
    QCOMPARE(BalanceBook::column(DM2->tableSummen, "Saldo"), (QList<double>{13, 4, 17, 0}));
    // The grouped page keeps its own period from 1990, not the movements page's 1 January to 4
    // March.
    QCOMPARE(b.form->reportValues().periodFrom, QStringLiteral("01.01.1990"));
    QCOMPARE(b.form->reportValues().periodTo, QStringLiteral("31.12.2026"));

    // 8/4 took everything back.
    page->wwCheckBox1->click();
    // The checkbox hides the row whose balance is zero.
    QCOMPARE(BalanceBook::column(DM2->tableSummen, "Saldo"), (QList<double>{13, 4, 17}));
    // Kind 3 leaves customers 7 and 8.
    BalanceBook::choose(page->wwDBLookupCombo2, 3);
    QCOMPARE(page->lblpalette->text(), QStringLiteral("3"));
    QCOMPARE(BalanceBook::column(DM2->tableSummen, "Kundennummer"), (QList<double>{7, 8}));
    // Customer 8 as well leaves only 8/3 with 17, and the mail recipient follows the chosen
    // customer.
    BalanceBook::choose(page->wwDBLookupCombo1, 8);
    QCOMPARE(b.form->reportValues().mailRecipient, QStringLiteral("acht@example.org"));
    QCOMPARE(BalanceBook::column(DM2->tableSummen, "Saldo"), (QList<double>{17}));
    // "zuletzt" is the last date in the period.
    page->pickdatumbis11->setDate(QDate(2026, 1, 31));
    // Button1 reloads with the picker dates. With the end at 31 January 2026, the latest 8/3
    // movement in range is the one of 1 June 2025, because the return of 11 February lies past the
    // end.
    page->Button1->click();
    QCOMPARE(DM2->tableSummen->fieldByName(QStringLiteral("zuletzt"))->asDateTime(), at(2025, 6, 1));
    // A period without a movement of the chosen customer: nothing, whatever he owes from before.
    page->pickdatumvon11->setDate(QDate(2026, 1, 1));
    // Now the period is 1 to 31 January 2026, in which customer 8 has no movement with kind 3.
    page->Button1->click();
    QCOMPARE(DM2->tableSummen->recordCount(), 0);
    page->Button2->click();
    page->Button3->click();
    // After Button2 and Button3 the only row left is 7/3's movement of 5 January, 5 − 2 = 3,
    // without the 10 booked before the period.
    QCOMPARE(BalanceBook::column(DM2->tableSummen, "Saldo"), (QList<double>{3}));
    QVERIFY2(m_prompt.messages.isEmpty(), qPrintable(m_prompt.messages.join(QLatin1Char('|'))));
}

// The jump takes customer and kind from the grouped row, also where the lists are filtered and
// stand on other rows; it keeps the movements page's period.
void TestBalancePages::detailsShowTheRowsCustomerAndKind()
{
    QFETCH(Engine, engine);
    SKIP_IF_NO_ENGINE(engine);
    BalanceBook b(m_dir->path(), engine);
    b.book(7, 3, at(2024, 4, 4), 1, 0); // in the grouped period, not in that of the movements page
    b.form->ActBewegungenSummen->trigger();
    // Customer 7 is hidden from the customer list, and both lists are moved to other rows
    // (customer 8, kind 4). A jump that read the lists' current rows would pick the wrong pair.
    DM2->tablekunden->setRowFilter(
        [](DataSet& ds) { return ds.fieldByName(QStringLiteral("Kundennummer"))->asFloat() != 7; });
    QVERIFY(DM2->tablekunden->locate(QStringLiteral("Kundennummer"), {8}));
    QVERIFY(DM2->tablePalettenarten->locate(QStringLiteral("Palettenart_Referenz"), {4}));
    // The grouped row stands on 7/3, which the jump must use.
    QVERIFY(DM2->tableSummen->locate(QStringLiteral("Kundennummer;Palettenart_Referenz"), {7, 3}));

    b.grouped->Details1->trigger();
    MovementsPage* page = b.movements;
    QCOMPARE(b.form->PageControl1->currentWidget(), static_cast<QWidget*>(page));
    QCOMPARE(page->wwDBLookupCombo3->currentText(), QStringLiteral("Kunde Sieben"));
    QCOMPARE(page->wwDBLookupCombo4->currentText(), QStringLiteral("Gitterbox"));
    QCOMPARE(page->lblkunde2->text(), QStringLiteral("7"));
    QCOMPARE(page->lblpalette2->text(), QStringLiteral("3"));
    QCOMPARE(b.form->reportValues().mailRecipient, QStringLiteral("sieben@example.org"));
    // Only the 5 January movement lies in the movements page's period. The 2024 movement counts
    // toward the carried-forward balance, 10 + 1 = 11.
    QCOMPARE(BalanceBook::column(DM2->tablebewegungen, "geliefert"), (QList<double>{5}));
    QCOMPARE(DM2->tablebewegungen->fieldByName(QStringLiteral("Saldovortrag"))->asFloat(), 11.0);
    QVERIFY2(m_prompt.messages.isEmpty(), qPrintable(m_prompt.messages.join(QLatin1Char('|'))));
}

void TestBalancePages::deleteSelectedMovements_data()
{
    QTest::addColumn<Engine>("engine");
    QTest::addColumn<QString>("scenario");
    QTest::addColumn<QStringList>("questions");
    QTest::addColumn<int>("left"); // movements in the book afterwards, of 6
    QTest::addColumn<QString>("message");
    // The one question every selected scenario expects, naming the two selected rows.
    const QStringList asked{QStringLiteral("2 Datensätze löschen?")};
    for (Engine engine : TestDatabase::engines()) {
        const QByteArray e = TestDatabase::engineName(engine);
        // Nothing selected: no question is asked and all 6 movements stay.
        QTest::newRow((e + " nothing selected").constData()) << engine << "none" << QStringList() << 6 << QString();
        QTest::newRow((e + " answered no").constData()) << engine << "no" << asked << 6 << QString();
        // Yes: both of customer 7's movements of the period are deleted, which leaves 6 − 2 = 4.
        QTest::newRow((e + " both deleted").constData()) << engine << "yes" << asked << 4 << QString();
        // A voucher still names the second: neither goes.
        QTest::newRow((e + " refused at a row").constData())
            << engine << "row" << asked << 6
            << QStringLiteral("Gelöscht: 0 von 2 markierten Datensätzen. Der 2. ließ sich nicht löschen:\n");
        // The same checked only when the work is to be kept.
        QTest::newRow((e + " refused at the end").constData())
            << engine << "end" << asked << 6 << QStringLiteral("Gelöscht: 0 von 2 markierten Datensätzen:\n");
    }
}

void TestBalancePages::deleteSelectedMovements()
{
    QFETCH(Engine, engine);
    QFETCH(QString, scenario);
    QFETCH(QStringList, questions);
    QFETCH(int, left);
    QFETCH(QString, message);
    SKIP_IF_NO_ENGINE(engine);
    BalanceBook b(m_dir->path(), engine);
    // Belege makes the 4-out movement undeletable while it is referenced. For "row" the reference
    // is checked at each DELETE; for "end", DEFERRABLE INITIALLY DEFERRED delays the check until
    // the commit.
    if (scenario == QLatin1String("row") || scenario == QLatin1String("end")) {
        b.db().execute(
            QStringLiteral("CREATE TABLE Belege (Nr INTEGER PRIMARY KEY, Bewegung INTEGER REFERENCES "
                           "LeergutBewegungen (ID)%1)")
                .arg(scenario == QLatin1String("end") ? QStringLiteral(" DEFERRABLE INITIALLY DEFERRED") : QString()));
        b.db().execute(QStringLiteral(
            "INSERT INTO Belege (Nr, Bewegung) SELECT 1, ID FROM LeergutBewegungen WHERE geliefert = 4"));
    }
    b.form->ActBewegungenEinzeln->trigger();
    MovementsPage* page = b.movements;
    DataGrid* grid = page->wwDBGrid5;
    // Customer 7's two movements of the period: 5 and then 4 out.
    if (scenario != QLatin1String("none")) {
        // Selects grid rows 0 and 1 as whole rows through the selection model; column 1 only
        // addresses a cell in the row.
        for (int row : {0, 1})
            grid->selectionModel()->select(grid->model()->index(row, 1),
                                           QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
    // One answer is queued for the question: yes unless the scenario is "no". In "none" no
    // question is asked, so the answer stays unused.
    m_prompt.answers << (scenario != QLatin1String("no"));

    page->Button8->click();
    QCOMPARE(m_prompt.questions, questions);
    // Counted in the database, not in the grid. A refused deletion leaves all 6, so the first
    // row's deletion does not persist either.
    QCOMPARE(b.count(QStringLiteral("SELECT count(*) FROM LeergutBewegungen")), left);
    // The grid lists two fewer than the book: the two movements before 1 January 2026 lie outside
    // its period.
    QCOMPARE(DM2->tablebewegungen->recordCount(), left - 2);
    // Grid updates are on again after the click, whatever the outcome.
    QVERIFY(grid->updatesEnabled());
    if (message.isEmpty()) {
        QVERIFY2(m_prompt.messages.isEmpty(), qPrintable(m_prompt.messages.join(QLatin1Char('|'))));
    } else {
        QCOMPARE(m_prompt.messages.size(), 1);
        // Only the start of the message is fixed; whatever follows the colon and newline is not
        // compared.
        QVERIFY2(m_prompt.messages.first().startsWith(message), qPrintable(m_prompt.messages.first()));
    }
    // After an attempted deletion the selection is empty, also when it was refused; after a "no"
    // the selection is not checked.
    if (scenario != QLatin1String("no"))
        QVERIFY(grid->selectedBookmarks().isEmpty());
}

void TestBalancePages::badInputLeavesTheGridEmpty_data()
{
    QTest::addColumn<Engine>("engine");
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("scenario");
    QTest::addColumn<QString>("message"); // the start of it
    for (Engine engine : TestDatabase::engines()) {
        const QByteArray e = TestDatabase::engineName(engine);
        for (const char* page : {"movements", "grouped"}) {
            const QByteArray p = e + ' ' + page;
            QTest::newRow((p + " date that is none").constData())
                << engine << page << "date" << QStringLiteral("„31.02.2026“ ist kein gültiges Datum.");
            QTest::newRow((p + " customer deleted meanwhile").constData())
                << engine << page << "customer" << QStringLiteral("Den Kunden 7 gibt es nicht mehr.");
            QTest::newRow((p + " kind deleted meanwhile").constData())
                << engine << page << "kind" << QStringLiteral("Die Leergutart 3 gibt es nicht mehr.");
            // The lost database expects exactly one message but fixes none of its text.
            QTest::newRow((p + " database gone").constData()) << engine << page << "gone" << QString();
        }
    }
}

void TestBalancePages::badInputLeavesTheGridEmpty()
{
    QFETCH(Engine, engine);
    QFETCH(QString, page);
    QFETCH(QString, scenario);
    QFETCH(QString, message);
    SKIP_IF_NO_ENGINE(engine);
    BalanceBook b(m_dir->path(), engine);
    const bool movements = page == QLatin1String("movements");
    (movements ? b.form->ActBewegungenEinzeln : b.form->ActBewegungenSummen)->trigger();
    // Each page has its own grid, refresh button and end-date picker, and the rest of the test
    // works on whichever set was picked.
    DataGrid* grid = movements ? b.movements->wwDBGrid5 : b.grouped->wwDBGrid4;
    QPushButton* refresh = movements ? b.movements->Button4 : b.grouped->Button1;
    GridDateEdit* to = movements ? b.movements->wwDBDateTimePicker2 : b.grouped->pickdatumbis11;
    QVERIFY(grid->model()->rowCount() > 0);
    // Customer 7 and kind 3 are chosen so that the "customer" and "kind" deletions below remove
    // exactly the pair on show.
    BalanceBook::choose(movements ? b.movements->wwDBLookupCombo3 : b.grouped->wwDBLookupCombo1, 7);
    BalanceBook::choose(movements ? b.movements->wwDBLookupCombo4 : b.grouped->wwDBLookupCombo2, 3);
    QVERIFY(grid->model()->rowCount() > 0);
    // Counting starts after the choices, so only what the refresh below writes is compared.
    b.countWrites();

    if (scenario == QLatin1String("date")) {
        // Typed as a user types: into the active window.
        b.form->show();
        b.form->Timer1->stop(); // showing the window arms the start-up, which has run
        b.form->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(b.form));
        // Typed as keystrokes into the picker, since a date of 31 February cannot be set as a
        // QDate.
        QTest::keyClicks(to, QStringLiteral("31.02.2026"));
    } else if (scenario == QLatin1String("customer") || scenario == QLatin1String("kind")) {
        // By another workstation; its movements go with it.
        Connection other(nullptr, QStringLiteral("other"));
        other.setSettings(b.db().settings());
        other.open();
        if (scenario == QLatin1String("customer"))
            other.execute(QStringLiteral("DELETE FROM Kunden WHERE Kundennummer = ?"), {7});
        else
            other.execute(QStringLiteral("DELETE FROM Palettenarten WHERE Palettenart_Referenz = ?"), {3});
        other.close();
    } else if (engine == Engine::Postgres) {
        Connection admin(nullptr, QStringLiteral("admin"));
        admin.setSettings(b.db().settings());
        admin.open();
        admin.execute(QStringLiteral("SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE datname = "
                                     "current_database() AND pid <> pg_backend_pid()"));
        admin.close();
    } else {
        // On SQLite the program's own connection is closed.
        b.db().close();
    }
    // The counter is read before the refresh. With the database gone it cannot be read at all, so
    // the read is left out.
    const int written = scenario == QLatin1String("gone") ? 0 : b.writes();
    // Messages from the steps above are dropped, so only the refresh's message is counted.
    m_prompt.messages.clear();

    refresh->click();
    QCOMPARE(m_prompt.messages.size(), 1);
    QVERIFY2(m_prompt.messages.first().startsWith(message), qPrintable(m_prompt.messages.first()));
    // A failed refresh leaves the grid empty rather than keeping the rows it had.
    QCOMPARE(grid->model()->rowCount(), 0);
    if (scenario != QLatin1String("gone"))
        QCOMPARE(b.writes(), written);
    if (scenario == QLatin1String("date")) {
        // The text stays in the picker, with the focus, until it is put right.
        QCOMPARE(to->text(), QStringLiteral("31.02.2026"));
        QTRY_VERIFY(to->hasFocus());
        m_prompt.messages.clear();
        // A second refresh with the same bad text fails again with one message and an empty grid.
        refresh->click();
        QCOMPARE(m_prompt.messages.size(), 1);
        QCOMPARE(grid->model()->rowCount(), 0);
        m_prompt.messages.clear();
        // With a valid date typed in, the next refresh loads rows with no message.
        QTest::keyClicks(to, QStringLiteral("28.02.2026"));
        refresh->click();
        QVERIFY2(m_prompt.messages.isEmpty(), qPrintable(m_prompt.messages.join(QLatin1Char('|'))));
        QCOMPARE(to->date(), QDate(2026, 2, 28));
        QVERIFY(grid->model()->rowCount() > 0);
    }
}

void TestBalancePages::reportsOfThePages_data()
{
    QTest::addColumn<Engine>("engine");
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("layout");
    QTest::addColumn<QString>("suffix"); // of the button names
    QTest::addColumn<QString>("subject");
    QTest::addColumn<QString>("content"); // a text the PDF shows
    for (Engine engine : TestDatabase::engines()) {
        const QByteArray e = TestDatabase::engineName(engine);
        // Each row gives the layout file, the page's button suffix (2, 4 or 5), the mail subject
        // and one text the PDF must contain.
        QTest::newRow((e + " movements").constData()) << engine << "ActBewegungenEinzeln"
                                                      << "Einzelbewegungen"
                                                      << "2"
                                                      << "Diverov Einzelbewegungen"
                                                      << "Zeitraum: 01.01.2026 bis 04.03.2026";
        QTest::newRow((e + " movements, second layout").constData()) << engine << "ActBewegungenEinzeln"
                                                                     << "Einzelbewegungen2"
                                                                     << "2"
                                                                     << "Diverov Einzelbewegungen"
                                                                     << "Kunde Sieben";
        QTest::newRow((e + " grouped").constData()) << engine << "ActBewegungenSummen"
                                                    << "BewegungenSummen"
                                                    << "4"
                                                    << "Diverov Einzelbewegungen"
                                                    << "Acht GmbH";
        QTest::newRow((e + " totals").constData()) << engine << "ActSummenLeergutart"
                                                   << "Diverov"
                                                   << "5"
                                                   << "Diverov Bestand"
                                                   << "Europalette";
    }
}

// Preview, PDF and mail show the page's rows and period as last loaded; the movements page asks
// its selector for the layout and gives preview and designer the sums carried forward as well.
void TestBalancePages::reportsOfThePages()
{
    QFETCH(Engine, engine);
    QFETCH(QString, action);
    QFETCH(QString, layout);
    QFETCH(QString, suffix);
    QFETCH(QString, subject);
    QFETCH(QString, content);
    // Text is pulled out of the exported PDF with the pdftotext tool; without that tool the test
    // is skipped.
    const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    if (pdftotext.isEmpty())
        QSKIP("pdftotext is not installed (scripts/build.sh --tests installs it)");
    SKIP_IF_NO_ENGINE(engine);
    BalanceBook b(m_dir->path(), engine);
    // Every .fr3 layout from the report folder is copied into ExePath, from where the preview's
    // caption shows the layout is loaded.
    for (const QString& name : QDir(QStringLiteral(VOVOZIDIZADA_REPORTS_DIR)).entryList({QStringLiteral("*.fr3")}))
        QVERIFY(QFile::copy(QStringLiteral(VOVOZIDIZADA_REPORTS_DIR "/") + name, ExePath + name));
    b.form->findChild<QAction*>(action)->trigger();
    const bool movements = action == QLatin1String("ActBewegungenEinzeln");
    // The data set the report must list: the movements, the grouped sums for suffix 4, and the
    // kind totals otherwise.
    DataSet* shown =
        movements ? DM2->tablebewegungen : (suffix == QLatin1String("4") ? DM2->tableSummen : DM2->tableleergut);
    if (movements) {
        // The movements page takes the layout name from the Berichtsauswahl text, and customer 7
        // is chosen so that its address goes into the mail.
        b.movements->Berichtsauswahl->setEditText(layout);
        BalanceBook::choose(b.movements->wwDBLookupCombo3, 7);
    }
    // A button's name is its base plus the page suffix, e.g. btnberichtsvorschau + "2" gives
    // btnberichtsvorschau2; only btnberichtsversand on the movements page has no suffix.
    const auto button = [&](const char* name) {
        const QString n =
            QString::fromLatin1(name) +
            (QLatin1String(name) == QLatin1String("btnberichtsversand") && movements ? QString() : suffix);
        return b.form->findChild<QToolButton*>(n);
    };

    int pages = 0;
    QString caption;
    // The preview hook records the preview's page count and window title, which the checks below
    // read.
    GF->reports().setPreviewHook([&](Report::ReportPreview& preview) {
        pages = preview.document().pages.size();
        caption = preview.windowTitle();
    });
    button("btnberichtsvorschau")->click();
    QVERIFY2(m_prompt.messages.isEmpty(), qPrintable(m_prompt.messages.join(QLatin1Char('|'))));
    QCOMPARE(pages, 1);
    QVERIFY(caption.endsWith(ExePath + layout + QStringLiteral(".fr3")));
    // The report's data set slots: 1 holds tablesysdat, 2 the page's data set, and 3
    // querySaldoVortrag only on the movements page.
    QCOMPARE(BerichtsDatasets[1], DM2->tablesysdat);
    QCOMPARE(BerichtsDatasets[2], shown);
    QCOMPARE(BerichtsDatasets[3], movements ? DM2->querySaldoVortrag : nullptr);

    const QString pdf = ExePath + QStringLiteral("bericht.pdf");
    // The export dialog is answered with a fixed file name and accepted, and opening the written
    // file is stubbed so that nothing is launched.
    GF->reports().setExportDialogHook([&](QString& fileName, Report::PdfOptions&) {
        fileName = pdf;
        return true;
    });
    GF->logAndWeb().setFileOpener([](const QString&) { return true; });
    button("btnberichtsexport")->click();
    // After the export, slot 3 is empty again, on the movements page too.
    QCOMPARE(BerichtsDatasets[3], nullptr);
    QProcess text;
    // -layout keeps the page's columns in line, and "-" sends the text to standard output, which
    // is then searched.
    text.start(pdftotext, {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    QVERIFY(text.waitForFinished());
    const QString written = QString::fromUtf8(text.readAllStandardOutput());
    QVERIFY2(written.contains(content), qPrintable(written));

    // The mail goes out as a draft file whose path the opener records; the draft is then read as
    // raw bytes.
    m_globals->set(EmailPerOutlook, true);
    QString draft;
    Mail::setDraftOpener([&draft](const QString& path) {
        draft = path;
        return true;
    });
    button("btnberichtsversand")->click();
    const QByteArray mail = readFile(draft);
    // Mail header lines end in CR LF, so the subject line must match up to the line end.
    QVERIFY2(mail.contains("Subject: " + subject.toUtf8() + "\r\n"), mail.left(300).constData());
    // Without a customer chosen since the start, the placeholder; else the customer's address.
    const QByteArray to = movements ? "To: sieben@example.org\r\n" : "To: bitte noch eintragen\r\n";
    QVERIFY2(mail.contains(to), mail.left(300).constData());
}

// Beside its rows a report shows what the last refresh left, not what the filters hold at the
// click, whichever page it is asked from: the totals go by mail to the customer chosen on the
// movements page, with that page's period.
void TestBalancePages::reportsShowTheLastRefresh()
{
    BalanceBook b(m_dir->path(), Engine::Sqlite);
    // Only the two layouts these previews need are copied.
    for (const char* layout : {"Einzelbewegungen.fr3", "Diverov.fr3"})
        QVERIFY(QFile::copy(QStringLiteral(VOVOZIDIZADA_REPORTS_DIR "/") + QLatin1String(layout),
                            ExePath + QLatin1String(layout)));
    b.form->ActBewegungenEinzeln->trigger();
    BalanceBook::choose(b.movements->wwDBLookupCombo3, 7);
    b.movements->wwDBDateTimePicker1->setDate(QDate(2025, 1, 1)); // not yet shown
    QStringList periods;
    GF->reports().setPreviewHook(
        [&](Report::ReportPreview&) { periods << BerichtsWerte[1] + QLatin1Char('-') + BerichtsWerte[2]; });
    // Both previews, from the movements page and from the totals page, must record 1 January to 4
    // March 2026, the period of the last refresh, not the unrefreshed 2025 start in the picker.
    b.movements->btnberichtsvorschau2->click();
    b.form->ActSummenLeergutart->trigger();
    b.totals->btnberichtsvorschau5->click();
    QCOMPARE(periods, QStringList(2, QStringLiteral("01.01.2026-04.03.2026")));

    m_globals->set(EmailPerOutlook, true);
    QString draft;
    Mail::setDraftOpener([&draft](const QString& path) {
        draft = path;
        return true;
    });
    // The totals page's mail goes to customer 7, the choice made on the movements page.
    b.totals->btnberichtsversand5->click();
    const QByteArray mail = readFile(draft);
    QVERIFY2(mail.contains("To: sieben@example.org\r\n"), mail.left(300).constData());
    QVERIFY2(m_prompt.messages.isEmpty(), qPrintable(m_prompt.messages.join(QLatin1Char('|'))));
}

void TestBalancePages::spreadsheetsOfThePages_data()
{
    QTest::addColumn<Engine>("engine");
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("firstTitle");
    for (Engine engine : TestDatabase::engines()) {
        const QByteArray e = TestDatabase::engineName(engine);
        // Each row gives the action, the page's export button as named in the form, the file
        // written into ExePath and the expected title of the first data column.
        QTest::newRow((e + " movements").constData()) << engine << "ActBewegungenEinzeln"
                                                      << "btnexportexel"
                                                      << "BewegungenEinzeln.xls"
                                                      << "ID";
        QTest::newRow((e + " grouped").constData()) << engine << "ActBewegungenSummen"
                                                    << "speedbutton2"
                                                    << "BewegungenSummen.xls"
                                                    << "Kundennummer";
        QTest::newRow((e + " totals").constData()) << engine << "ActSummenLeergutart"
                                                   << "speedbutton3"
                                                   << "Uebersicht.xls"
                                                   << "Palettenart_Referenz";
        QTest::newRow((e + " statistics").constData()) << engine << "ActSonstigeStatistik"
                                                       << "btnexportexcel3"
                                                       << "Statistik.xls"
                                                       << "Kundennummer";
    }
}

// Each writes the grid as shown into its file in the program folder, read back by another reader.
void TestBalancePages::spreadsheetsOfThePages()
{
    QFETCH(Engine, engine);
    QFETCH(QString, action);
    QFETCH(QString, button);
    QFETCH(QString, file);
    QFETCH(QString, firstTitle);
    // Skipped when no reader for the written workbook is available.
    REQUIRE_XLS_READER();
    SKIP_IF_NO_ENGINE(engine);
    BalanceBook b(m_dir->path(), engine);
    b.form->findChild<QAction*>(action)->trigger();
    auto* grid = b.form->PageControl1->currentWidget()->findChild<DataGrid*>();
    QString opened;
    // The opener records the path the program would open, instead of launching a program for it.
    GF->logAndWeb().setFileOpener([&opened](const QString& path) {
        opened = path;
        return true;
    });
    b.form->findChild<QToolButton*>(button)->click();
    QVERIFY2(m_prompt.messages.isEmpty(), qPrintable(m_prompt.messages.join(QLatin1Char('|'))));
    QCOMPARE(opened, ExePath + file);
    const QJsonObject book = readWorkbook(opened);
    // One title row sits above the data rows; e.g. 4 grid rows on the movements page make nrows 5.
    QCOMPARE(book.value(QStringLiteral("nrows")).toInt(), grid->model()->rowCount() + 1);
    const QJsonArray titles = book.value(QStringLiteral("rows")).toArray().first().toArray();
    // In the reader's output the titles start at index 1, so the title row has one element more
    // than the grid has data columns, and each cell is an array whose element 1 holds its text.
    QCOMPARE(titles.at(1).toArray().at(1).toString(), firstTitle);
    QCOMPARE(titles.size(), grid->dataColumnCount() + 1);
}

// Quantities and balances show as booked on every page, so that the figures shown add up; a sum of
// fractions that comes to nothing shows as nothing.
void TestBalancePages::fractionsShowAsBooked()
{
    QFETCH(Engine, engine);
    SKIP_IF_NO_ENGINE(engine);
    BalanceBook b(m_dir->path(), engine);
    // Kind 5 gets fractional quantities: 7/5 30.5 out and 15.5 back; 8/5 0.1 and 0.2 out, then 0.3
    // back.
    b.book(7, 5, at(2026, 1, 5), 30.5, 15.5);
    b.book(8, 5, at(2026, 1, 6), 0.1, 0);
    b.book(8, 5, at(2026, 1, 7), 0.2, 0);
    b.book(8, 5, at(2026, 1, 8), 0, 0.3);

    b.form->ActSummenLeergutart->trigger();
    DataGrid* totals = b.totals->wwDBGrid6;
    QVERIFY(DM2->tableleergut->locate(QStringLiteral("Palettenart_Referenz"), {5}));
    // Kind 5's totals: 30.5 + 0.1 + 0.2 = 30.8 out and 15.5 + 0.3 = 15.8 back, shown with a
    // decimal comma and without trailing zeros.
    QCOMPARE(BalanceBook::cell(totals, "Geliefert"), QStringLiteral("30,8"));
    QCOMPARE(BalanceBook::cell(totals, "Zurueck"), QStringLiteral("15,8"));
    QCOMPARE(BalanceBook::cell(totals, "Saldo"), QStringLiteral("15"));

    b.form->ActBewegungenSummen->trigger();
    DataGrid* grouped = b.grouped->wwDBGrid4;
    QVERIFY(DM2->tableSummen->locate(QStringLiteral("Kundennummer;Palettenart_Referenz"), {7, 5}));
    QCOMPARE(BalanceBook::cell(grouped, "SummeGeliefert"), QStringLiteral("30,5"));
    QCOMPARE(BalanceBook::cell(grouped, "SummeZurueck"), QStringLiteral("15,5"));
    QCOMPARE(BalanceBook::cell(grouped, "Saldo"), QStringLiteral("15"));
    // Betrag shows two decimals, unlike the quantities.
    QCOMPARE(BalanceBook::cell(grouped, "Betrag"), QStringLiteral("15,00"));
    QVERIFY(DM2->tableSummen->locate(QStringLiteral("Kundennummer;Palettenart_Referenz"), {8, 5}));
    QCOMPARE(BalanceBook::cell(grouped, "SummeGeliefert"), QStringLiteral("0,3"));
    // 0.1 + 0.2 − 0.3 is not exactly zero in binary floating point, yet it must show as 0.
    QCOMPARE(BalanceBook::cell(grouped, "Saldo"), QStringLiteral("0"));

    b.form->ActBewegungenEinzeln->trigger();
    DataGrid* movements = b.movements->wwDBGrid5;
    // Finds 8/5's second movement by its 0.2, where the running balance is 0.1 + 0.2.
    QVERIFY(DM2->tablebewegungen->locate(QStringLiteral("Kundennummer;Palettenart_Referenz;geliefert"), {8, 5, 0.2}));
    QCOMPARE(BalanceBook::cell(movements, "LaufenderSaldo"), QStringLiteral("0,3"));
    QVERIFY(DM2->tablebewegungen->locate(QStringLiteral("Kundennummer;Palettenart_Referenz;zurück"), {8, 5, 0.3}));
    QCOMPARE(BalanceBook::cell(movements, "zurück"), QStringLiteral("0,3"));
    // After the 0.3 back, the running balance shows 0.
    QCOMPARE(BalanceBook::cell(movements, "LaufenderSaldo"), QStringLiteral("0"));
    QVERIFY2(m_prompt.messages.isEmpty(), qPrintable(m_prompt.messages.join(QLatin1Char('|'))));
}

// German numbers; one layout per combination, saved as soon as a column moves or changes width.
void TestBalancePages::statisticsNumbersAndLayouts()
{
    QFETCH(Engine, engine);
    SKIP_IF_NO_ENGINE(engine);
    BalanceBook b(m_dir->path(), engine);
    // A five-digit customer number shows that keys get no thousands separator while sums do.
    b.db().execute(QStringLiteral("INSERT INTO Kunden (Kundennummer, Kundenname) VALUES (10001, 'Zehntausend')"));
    b.book(10001, 5, at(2026, 1, 2), 1234.5, 0);
    b.book(10001, 4, at(2026, 1, 2), 7, 0);
    StatisticsPage* page = b.statistics;
    DataGrid* grid = page->wwDBGrid7;
    b.form->ActSonstigeStatistik->trigger();
    // The section is grid7_ followed by the checked indices of wwRadioGroup2Items and
    // wwRadioGroup1Items; the checks below confirm this, as button 1 of group 1 gives grid7_0_1
    // and button 1 of group 2 gives grid7_1_0.
    QCOMPARE(page->layoutSection(), QStringLiteral("grid7_0_0"));
    const auto cell = [grid](const char* field) { return BalanceBook::cell(grid, field); };
    QVERIFY(DM2->queryStatistik->locate(QStringLiteral("Kundennummer;Ref_LG"), {10001, 5}));
    // Keys ungrouped, sums as booked.
    QCOMPARE(cell("Kundennummer"), QStringLiteral("10001"));
    QCOMPARE(cell("Ref_LG"), QStringLiteral("5"));
    // 1234.5 shows as 1.234,5: a dot groups the thousands and a comma marks the decimal.
    QCOMPARE(cell("SU_Ausgang"), QStringLiteral("1.234,5"));
    QCOMPARE(cell("Jahr"), QStringLiteral("2026"));
    QVERIFY(DM2->queryStatistik->locate(QStringLiteral("Kundennummer;Ref_LG"), {10001, 4}));
    QCOMPARE(cell("SU_Ausgang"), QStringLiteral("7"));

    // The customer's name moved behind the year: saved at once under this combination only.
    QHeaderView* header = grid->horizontalHeader();
    // Moves Kundenname to Jahr's position. Nothing else is called, so the stored layout read next
    // proves the move alone saved it.
    header->moveSection(grid->columnOfField(QStringLiteral("Kundenname")), grid->columnOfField(QStringLiteral("Jahr")));
    // Read back from the ini file in ExePath, apart from the grid.
    GridLayoutIni layouts(ExePath + GridLayoutIni::fileName());
    QList<GridColumnLayout> stored = layouts.load(QStringLiteral("grid7_0_0"));
    QCOMPARE(stored.size(), 8);
    QCOMPARE(stored.at(4).fieldName, QStringLiteral("Kundenname"));
    // The pointer shows the work while the statement runs, and only then.
    int pointer = -1;
    // afterOpen runs while the statement's override cursor is still set, so it samples that
    // cursor's shape; ArrowCursor stands for no override at all.
    DM2->queryStatistik->afterOpen = [&pointer](DataSet&) {
        pointer = QGuiApplication::overrideCursor() ? QGuiApplication::overrideCursor()->shape() : Qt::ArrowCursor;
    };
    page->wwRadioGroup1Items->button(1)->click(); // by month
    DM2->queryStatistik->afterOpen = nullptr;
    QCOMPARE(pointer, int(Qt::WaitCursor));
    // The override cursor is gone again once the reload is done.
    QVERIFY(!QGuiApplication::overrideCursor());
    // grid7_0_1 has no saved layout, so the columns come in their default order, with Kundenname
    // at column 2.
    QCOMPARE(page->layoutSection(), QStringLiteral("grid7_0_1"));
    QCOMPARE(grid->fieldAtColumn(2)->fieldName(), QStringLiteral("Kundenname"));
    QVERIFY(layouts.load(QStringLiteral("grid7_0_1")).isEmpty());
    page->wwRadioGroup1Items->button(0)->click();
    // Back on grid7_0_0 the saved order returns, with Kundenname at column 5.
    QCOMPARE(grid->fieldAtColumn(5)->fieldName(), QStringLiteral("Kundenname"));
    // A width of 21 characters on the first visual column is saved at once and stored as 21, in
    // characters rather than pixels.
    grid->setColumnWidth(header->logicalIndex(1), grid->charsToPixels(21));
    stored = layouts.load(QStringLiteral("grid7_0_0"));
    QCOMPARE(stored.at(0).width, 21);

    // The filter works on the rows shown, not on the statement.
    page->AdvToolBarButton32->click();
    QVERIFY(page->wwFilterDialog2->isVisible());
    page->wwFilterDialog2->setCriterion(QStringLiteral("Kundennummer"), QStringLiteral("10001"));
    page->wwFilterDialog2->accept();
    // Customer 10001's two rows, one for kind 5 and one for kind 4.
    QCOMPARE(grid->model()->rowCount(), 2);
    page->wwRadioGroup2Items->button(1)->click(); // per kind: a statistics of other columns
    QCOMPARE(page->layoutSection(), QStringLiteral("grid7_1_0"));
    // The per-kind statistics has 6 data columns and more rows than the 2 the earlier filter let
    // through.
    QCOMPARE(grid->dataColumnCount(), 6);
    QVERIFY(grid->model()->rowCount() > 2);
    QVERIFY2(m_prompt.messages.isEmpty(), qPrintable(m_prompt.messages.join(QLatin1Char('|'))));
}

void TestBalancePages::helpButtons_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("path");
    QTest::newRow("movements") << "AdvToolBarButton22"
                               << "/hilfe4/bewegungeneinzeln.htm";
    QTest::newRow("grouped") << "AdvToolBarButton23"
                             << "/hilfe4/bewegungensummen.htm";
    QTest::newRow("totals") << "AdvToolBarButton24"
                            << "/hilfe4/summenleergutart.htm";
    QTest::newRow("statistics") << "AdvToolBarButton25"
                                << "/hilfe4/sonstigestatistik.htm";
}

void TestBalancePages::helpButtons()
{
    QFETCH(QString, button);
    QFETCH(QString, path);
    BalanceBook b(m_dir->path(), Engine::Sqlite);
    // Port 9 on localhost; the URL opener only records the URL, and only its path is compared.
    GF->logAndWeb().setHelpBaseUrl(QStringLiteral("http://127.0.0.1:9/"));
    QList<QUrl> opened;
    GF->logAndWeb().setUrlOpener([&opened](const QUrl& url) { opened << url; });
    b.form->findChild<QToolButton*>(button)->click();
    QCOMPARE(opened.size(), 1);
    // One click opens exactly one URL, the page's help file under /hilfe4/.
    QCOMPARE(opened.first().path(), path);
}

void TestBalancePages::insertBooksOnTheEntryPageAndEnterMovesOn()
{
    BalanceBook b(m_dir->path(), Engine::Sqlite);
    b.form->show();
    b.form->Timer1->stop(); // showing the window arms the start-up, which has run
    b.form->ActBewegungenEinzeln->trigger();
    b.form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(b.form));

    // Enter moves on like Tab, in the filters and the dates.
    MovementsPage* page = b.movements;
    // Focus is set and then awaited with QTRY, since focus changes arrive through the event loop.
    page->wwDBLookupCombo3->setFocus();
    QTRY_VERIFY(page->wwDBLookupCombo3->hasFocus());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    // Return on the customer list moves focus to Button5, the next widget in the tab order.
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(page->Button5));
    page->wwDBDateTimePicker1->setFocus();
    QTRY_VERIFY(page->wwDBDateTimePicker1->hasFocus());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(page->wwDBDateTimePicker2));

    // The toolbar button switches to the entry page with a new movement open for insert.
    page->DBAdvToolBarButton14->click();
    QCOMPARE(b.form->PageControl1->currentWidget(), static_cast<QWidget*>(b.form->AdvErfassung));
    QCOMPARE(DM2->tablebewegungenNeu->state(), DataSet::State::Insert);
    // Cancelled so that the test does not end with a record left in insert state.
    DM2->tablebewegungenNeu->cancel();
}

void TestBalancePages::titleMenuOfEveryGrid_data()
{
    QTest::addColumn<QString>("grid");
    QTest::addColumn<QString>("entries"); // of the menu, by object name; empty: no title menu
    // Every grid in the list has the same three entries; wwDBGrid2 has no title menu, and
    // wwDBGrid8 has its own four entries.
    const QString all = QStringLiteral("titleMenuFilter titleMenuGroup titleMenuColumns");
    for (const char* grid : {"wwDBGrid1", "wwDBGrid3", "wwDBGrid4", "wwDBGrid5", "wwDBGrid6", "wwDBGrid7"})
        QTest::newRow(grid) << grid << all;
    QTest::newRow("wwDBGrid2") << "wwDBGrid2" << QString();
    QTest::newRow("wwDBGrid8") << "wwDBGrid8"
                               << "titleMenuFilter titleMenuFilterValue titleMenuFilterEmpty titleMenuColumns";
}

// Nothing in them is greyed while the grid shows rows.
void TestBalancePages::titleMenuOfEveryGrid()
{
    QFETCH(QString, grid);
    QFETCH(QString, entries);
    BalanceBook b(m_dir->path(), Engine::Sqlite);
    // Each page with its rows; the data export last, as showing the others closes its table.
    for (const char* action : {"ActSonstigeStatistik", "ActBewegungenSummen"})
        b.form->findChild<QAction*>(QString::fromLatin1(action))->trigger();
    // Choosing the first table of the data export emits activated, as a user's pick would, and
    // that loads its grid.
    b.form->AdvDatenexport->comboTabelle->setCurrentIndex(0);
    emit b.form->AdvDatenexport->comboTabelle->activated(0);
    auto* shown = b.child<DataGrid>(grid.toLatin1().constData());
    QVERIFY(shown);
    // The menu of column 1; a grid without a title menu returns null, which yields an empty list.
    QMenu* menu = shown->titleMenu(1);
    QStringList names;
    for (QAction* action : menu ? menu->actions() : QList<QAction*>()) {
        if (!action->isSeparator())
            names << (action->menu() ? action->menu()->objectName() : action->objectName()) +
                         (action->isEnabled() ? QString() : QStringLiteral("(greyed)"));
    }
    QCOMPARE(names.join(QLatin1Char(' ')), entries);
}

void TestBalancePages::titleMenusFilterAndGroup_data()
{
    QTest::addColumn<Engine>("engine");
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("grid");
    QTest::addColumn<QString>("filterField");
    QTest::addColumn<QString>("filterValue");
    QTest::addColumn<int>("filteredRows");
    QTest::addColumn<QString>("groupField");
    QTest::addColumn<QStringList>("headers");
    // Turns UTF-8 literals into QStrings, since the headers hold umlauts.
    const auto headers = [](std::initializer_list<const char*> texts) {
        QStringList result;
        for (const char* text : texts)
            result << QString::fromUtf8(text);
        return result;
    };
    for (Engine engine : TestDatabase::engines()) {
        const QByteArray e = TestDatabase::engineName(engine);
        // Grouped page: kind 3 leaves 7/3 and 8/3, one row per customer.
        QTest::newRow((e + " grouped").constData())
            << engine << "ActBewegungenSummen"
            << "wwDBGrid4"
            << "Palettenart_Referenz"
            << "3" << 2 << "Kundenname"
            << headers({"Kundenname: Acht GmbH (1 Datensatz)", "Kundenname: Kunde Sieben (1 Datensatz)"});
        // Movements page: customer 8 leaves 8/3 and 8/4 of the period.
        QTest::newRow((e + " movements").constData())
            << engine << "ActBewegungenEinzeln"
            << "wwDBGrid5"
            << "Kundennummer"
            << "8" << 2 << "Palettenart"
            << headers({"Leergutart: Europalette (1 Datensatz)", "Leergutart: Gitterbox (1 Datensatz)"});
        // Totals page: kind 4 alone.
        QTest::newRow((e + " totals").constData())
            << engine << "ActSummenLeergutart"
            << "wwDBGrid6"
            << "Palettenart_Referenz"
            << "4" << 1 << "Palettenart" << headers({"Leergutart: Europalette (1 Datensatz)"});
        // Statistics page: customer 7's rows by year are 7/3 in 2025, 7/3 in 2026 and 7/4, so
        // Gitterbox gets two rows.
        QTest::newRow((e + " statistics").constData())
            << engine << "ActSonstigeStatistik"
            << "wwDBGrid7"
            << "Kundennummer"
            << "7" << 3 << "Leergutart"
            << headers({"Leergutart: Europalette (1 Datensatz)", "Leergutart: Gitterbox (2 Datensätze)"});
    }
}

// Each of these grids' title menus filters, groups and chooses the columns, nothing greyed; the
// groups are those of the rows that the filter lets through.
void TestBalancePages::titleMenusFilterAndGroup()
{
    QFETCH(Engine, engine);
    QFETCH(QString, action);
    QFETCH(QString, grid);
    QFETCH(QString, filterField);
    QFETCH(QString, filterValue);
    QFETCH(int, filteredRows);
    QFETCH(QString, groupField);
    QFETCH(QStringList, headers);
    SKIP_IF_NO_ENGINE(engine);
    BalanceBook b(m_dir->path(), engine);
    b.form->findChild<QAction*>(action)->trigger();
    auto* shown = b.child<DataGrid>(grid.toLatin1().constData());
    // The grid must be visible within the form, that is, on the page the action showed.
    QVERIFY(shown && shown->isVisibleTo(b.form));
    // Looks up an entry in the title menu of a field's column by its object name; null if the grid
    // has no menu there.
    const auto entry = [shown](const QString& field, const char* name) {
        QMenu* menu = shown->titleMenu(shown->columnOfField(field));
        return menu ? menu->findChild<QAction*>(QString::fromLatin1(name)) : nullptr;
    };
    for (const char* name : {"titleMenuFilter", "titleMenuGroup"}) {
        QAction* a = entry(groupField, name);
        QVERIFY2(a && a->isEnabled(), name);
    }
    // The columns submenu is looked up on column 1's menu.
    QMenu* columns = shown->titleMenu(1)->findChild<QMenu*>(QStringLiteral("titleMenuColumns"));
    QVERIFY(columns && columns->isEnabled());

    // The dialog opened by the entry is found as the visible FilterDialog among the form's
    // children; if several were visible, the last one found would be used.
    entry(filterField, "titleMenuFilter")->trigger();
    FilterDialog* dialog = nullptr;
    for (FilterDialog* d : b.form->findChildren<FilterDialog*>())
        dialog = d->isVisible() ? d : dialog;
    QVERIFY(dialog);
    dialog->setCriterion(filterField, filterValue);
    dialog->accept();
    QVERIFY2(m_prompt.messages.isEmpty(), qPrintable(m_prompt.messages.join(QLatin1Char('|'))));
    QCOMPARE(shown->dataSet()->recordCount(), filteredRows);

    entry(groupField, "titleMenuGroup")->trigger();
    QStringList texts;
    // Group header rows have no data set position (positionOfRow < 0), and their column 1 text is
    // the header.
    for (int row = 0; row < shown->model()->rowCount(); ++row) {
        if (shown->positionOfRow(row) < 0)
            texts << shown->model()->index(row, 1).data().toString();
    }
    QCOMPARE(texts, headers);
    // Each group header adds one model row to the filtered data rows; e.g. on the grouped page, 2
    // headers + 2 rows make 4.
    QCOMPARE(shown->model()->rowCount(), headers.size() + filteredRows);
    dialog->clearFilter();
}

// The spreadsheet of a grouped grid holds the data set's rows in its order, without headers.
void TestBalancePages::aGroupedGridExportsItsRowsAsTheyAre()
{
    QFETCH(Engine, engine);
    REQUIRE_XLS_READER();
    SKIP_IF_NO_ENGINE(engine);
    BalanceBook b(m_dir->path(), engine);
    b.form->findChild<QAction*>(QStringLiteral("ActBewegungenSummen"))->trigger();
    DataGrid* grid = b.grouped->wwDBGrid4;
    // Groups by kind name and collapses the first group; the export must write the same rows
    // either way.
    grid->groupBy(QStringLiteral("Palettenart"));
    grid->setGroupOpen(0, false);
    QString opened;
    GF->logAndWeb().setFileOpener([&opened](const QString& path) {
        opened = path;
        return true;
    });
    b.form->findChild<QToolButton*>(QStringLiteral("speedbutton2"))->click();
    QVERIFY2(m_prompt.messages.isEmpty(), qPrintable(m_prompt.messages.join(QLatin1Char('|'))));
    const QJsonArray rows = readWorkbook(opened).value(QStringLiteral("rows")).toArray();
    const int column = grid->columnOfField(QStringLiteral("Palettenart_Referenz"));
    QList<double> kinds;
    // Row 0 holds the titles. From each later row the cell in the Palettenart_Referenz column
    // gives the kind, read from its element 1.
    for (qsizetype r = 1; r < rows.size(); ++r)
        kinds << rows.at(r).toArray().at(column).toArray().at(1).toDouble();
    QCOMPARE(kinds, BalanceBook::column(DM2->tableSummen, "Palettenart_Referenz"));
    // The data set order 7/3, 7/4, 8/3, 8/4 gives 3, 4, 3, 4, not the kinds gathered group by
    // group.
    QCOMPARE(kinds, (QList<double>{3, 4, 3, 4}));
}

// QTEST_MAIN builds the application and runs the private slots; the moc include supplies the
// Q_OBJECT code for a class declared in a .cpp file.
QTEST_MAIN(TestBalancePages)
#include "tst_balancepages.moc"
