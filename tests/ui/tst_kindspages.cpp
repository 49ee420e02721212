/*
 * Drives the kinds and customers pages and the own-stock dialog against a test database, once for
 * each engine TestDatabase lists. Each test fills a PageBook with fillBook's fixed customers,
 * kinds and movements, opens the master data and builds a single page. It then works that page
 * through buttons, mouse, keys or the grid's editors. Results are read back from the page's data
 * sets and grid, from the database through rowsOf, and from the files, addresses and prompts that
 * the book and the RecordingPrompt collect. init fixes the clock and the user name, which the
 * own-stock defaults and change log depend on; cleanup undoes both and drops the dialog hook.
 */
#include "PageBook.h"
#include "SqlRows.h"
#include "TestSupport.h"
#include "platform/Clock.h"
#include "platform/Prompt.h"
#include "platform/gui/DataNavigator.h"
#include "services/ServicesGlobals.h"
#include "ui/dialogs/TBestandsbewegungen.h"
#include "ui/pages/CustomersPage.h"
#include "ui/pages/KindsPage.h"

#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>
#include <optional>

// The master-data pages, kinds with their stock figures and the own-stock dialog, and customers,
// each built on its own over a book of either engine.
namespace {

// Kind 1: out 10 and back 4 to customer 1, out 3 to customer 2, own stock 5 (50.00) and 20 (200.00).
// Kind 2: balanced out. Kind 3: new.
void fillBook(DataModuleFixture& m)
{
    m.addCustomer(1, QStringLiteral("Meier"));
    m.addCustomer(2, QStringLiteral("Müller"));
    m.addKind(1, QStringLiteral("Europalette"), 12.5);
    m.addKind(2, QStringLiteral("Gitterbox"), 90.0);
    // A kind name with quotes, a semicolon and an umlaut, which every test using this book must
    // load without a message.
    m.addKind(3, QStringLiteral("Kiste \"neu\"; Ölfass"), 1.0);
    const QDateTime day(QDate(2025, 5, 2), QTime(0, 0));
    // The arguments read customer, kind, day, out, back, as the figures tested below bear out:
    // kind 1 lends 10 - 4 + 3 = 9.
    m.addMovement(1.0, 1.0, day, 10.0, 4.0);
    m.addMovement(2.0, 1.0, day, 3.0, 0.0);
    m.addMovement(1.0, 2.0, day, 5.0, 5.0);
    // Inserted newest first, yet the dialog lists the 5 dated 01.04.2025 first because it orders
    // by Datum.
    m.exec(QStringLiteral("INSERT INTO LeergutEigenbestand (Palettenart_Referenz, Datum, Menge, Betrag, Protokoll) "
                          "VALUES (1, ?, 20, 200, 'NEU: 01.05.2025'), (1, ?, 5, 50, 'NEU: 01.04.2025')"),
           {QDateTime(QDate(2025, 5, 1), QTime(0, 0)), QDateTime(QDate(2025, 4, 1), QTime(0, 0))});
}

double figure(const char* field)
{
    // Reads the current row of the kinds table, so the caller has to position that table first.
    return DM2->tablePalettenarten->fieldByName(QString::fromUtf8(field))->asFloat();
}

QList<double> figuresOf(double kind)
{
    DataSet* kinds = DM2->tablePalettenarten;
    // An empty list when the kind is missing, so a compare fails instead of reading whatever row
    // is current.
    if (!kinds->locate(QStringLiteral("Palettenart_Referenz"), {kind}))
        return {};
    // The order is own quantity, own amount, lent, available; for kind 1 that is 25, 250, 9 and 25
    // - 9 = 16.
    return {figure("EigenbestandMenge"), figure("EigenbestandBetrag"), figure("verliehen"), figure("verfuegbar")};
}

// The customer or kind, its movements and its own-stock movements as the book holds them.
QList<int> inBook(bool kind, double key)
{
    const QString column = kind ? QStringLiteral("Palettenart_Referenz") : QStringLiteral("Kundennummer");
    // Returns the first column of the first row of a count query, with the key bound as a
    // parameter rather than spliced into the text.
    const auto count = [&](const QString& table) {
        return rowsOf(*DM2->ADOConnection1, QStringLiteral("SELECT count(*) FROM %1 WHERE %2 = ?").arg(table, column),
                      {key})
            .first()
            .first()
            .toInt();
    };
    // Three counts: the customer or kind itself, its movements and, for a kind, its own-stock
    // rows; a customer always gets 0 in the third place. Customer 1 gives {1, 2, 0}, kind 1 gives
    // {1, 2, 2}.
    return {count(kind ? QStringLiteral("Palettenarten") : QStringLiteral("Kunden")),
            count(QStringLiteral("LeergutBewegungen")), kind ? count(QStringLiteral("LeergutEigenbestand")) : 0};
}

QPoint cellCentre(DataGrid* grid, int row, const QString& field)
{
    // columnOfField is treated as a visual position and mapped to the model column through the
    // header, so a moved column still hits the right cell.
    const QModelIndex index =
        grid->model()->index(row, grid->horizontalHeader()->logicalIndex(grid->columnOfField(field)));
    return grid->visualRect(index).center();
}

QString cellText(DataGrid* grid, const QString& field)
{
    // Returns the display text of the data set's current row, so it carries the grid's formatting,
    // such as the German decimal comma.
    return grid->model()
        ->data(grid->model()->index(grid->dataSet()->currentPos(),
                                    grid->horizontalHeader()->logicalIndex(grid->columnOfField(field))))
        .toString();
}

} // namespace

class TestKindsPages : public QObject
{
    Q_OBJECT

private slots:
    // The German locale is what the decimal commas in the expected cell texts and typed values
    // need.
    void initTestCase() { TestSupport::useGermanLocale(); }
    void init()
    {
        // Each test gets a fresh folder, handed to each PageBook it builds.
        m_dir = std::make_unique<QTemporaryDir>();
        // Reset so that answers and messages from an earlier test do not carry over.
        m_prompt = RecordingPrompt();
        Prompt::install(&m_prompt);
        // Fixed at 04.03.2026 09:30: a new own-stock row gets that day at midnight and the stamp
        // NEU: 04.03.2026 09:30:00 tester.
        Clock::fix(QDateTime(QDate(2026, 3, 4), QTime(9, 30)));
        // The user name tester is what ends up in that change-log stamp.
        m_globals.emplace().set(WindowsUser, QStringLiteral("tester"));
    }
    void cleanup()
    {
        // The show hooks capture a test's locals by reference, so they must not outlive the test.
        TBestandsbewegungen::setShowHook({});
        Clock::fix(QDateTime());
        Prompt::install(nullptr);
        m_dir.reset();
        m_globals.reset();
    }

    void figuresWhenShown_data() { TestDatabase::addEngineRows(); }
    void figuresWhenShown()
    {
        QFETCH(Engine, engine);
        TEST_DATABASE(db, engine);
        PageBook book(db, m_dir->path());
        fillBook(book.m);
        book.openMasterData();
        KindsPage page(book.parts, nullptr);
        page.attachData();
        page.resize(1000, 400);
        page.show();

        // The figures are read only after prepare.
        page.prepare();
        // Kind 1 owns 20 + 5 = 25 worth 250, lends 10 - 4 + 3 = 9 and so has 25 - 9 = 16
        // available. Kind 2 lent 5 and took 5 back; kind 3 has nothing.
        QCOMPARE(figuresOf(1), (QList<double>{25, 250, 9, 16}));
        QCOMPARE(figuresOf(2), (QList<double>{0, 0, 0, 0}));
        QCOMPARE(figuresOf(3), (QList<double>{0, 0, 0, 0}));
        QCOMPARE(DM2->tablePalettenarten->sort(), QStringLiteral("Palettenart_Referenz"));
        // The footer reads record number over count, here 2 of the 3 kinds.
        DM2->tablePalettenarten->setRecNo(2);
        QCOMPARE(page.wwDBGrid2->footerText(QStringLiteral("Palettenart_Referenz")), QStringLiteral("2/3"));
        // No title menu: an unsorted column shows no image, the sorted one its mark.
        QCOMPARE(page.wwDBGrid2->titleImageIndex(page.wwDBGrid2->columnOfField(QStringLiteral("LeergutWert"))),
                 int(DataGrid::NoImage));
        QCOMPARE(page.wwDBGrid2->titleImageIndex(page.wwDBGrid2->columnOfField(QStringLiteral("Palettenart_Referenz"))),
                 int(DataGrid::SortedImage));

        page.speedbutton9->click();
        // Only the target path the book records for the export is checked; its file name is fixed.
        QCOMPARE(book.files, QStringList{ExePath + QStringLiteral("Leergutarten.xls")});
        page.AdvToolBarButton28->click();
        QCOMPARE(book.urls.size(), 1);
        // Only the page name is checked, not the help base in front of it.
        QVERIFY(book.urls.first().endsWith(QStringLiteral("/leergutarten.htm")));
        QVERIFY2(m_prompt.messages.isEmpty(), qPrintable(m_prompt.messages.join(QLatin1Char('|'))));
    }

    // The stock figures show as booked, so that own stock less lent gives what is available.
    void fractionsShowAsBooked_data() { TestDatabase::addEngineRows(); }
    void fractionsShowAsBooked()
    {
        QFETCH(Engine, engine);
        TEST_DATABASE(db, engine);
        PageBook book(db, m_dir->path());
        fillBook(book.m);
        // A fractional loan of 3.5 to customer 2 raises lent for kind 1 from 9 to 12.5.
        book.m.addMovement(2.0, 1.0, QDateTime(QDate(2025, 5, 3), QTime(0, 0)), 3.5, 0.0);
        // Adds 75 more pieces worth 0.125, giving own stock 100 and an amount of 250.125, which
        // two decimals show as 250,13.
        book.m.exec(QStringLiteral("INSERT INTO LeergutEigenbestand (Palettenart_Referenz, Datum, Menge, Betrag) "
                                   "VALUES (1, ?, 75, 0.125)"),
                    {QDateTime(QDate(2025, 5, 3), QTime(0, 0))});
        book.openMasterData();
        KindsPage page(book.parts, nullptr);
        page.attachData();
        page.resize(1000, 400);
        page.show();

        page.prepare();
        QVERIFY(DM2->tablePalettenarten->locate(QStringLiteral("Palettenart_Referenz"), {1}));
        DataGrid* grid = page.wwDBGrid2;
        QCOMPARE(cellText(grid, QStringLiteral("Palettenart_Referenz")), QStringLiteral("1"));
        QCOMPARE(cellText(grid, QStringLiteral("EigenbestandMenge")), QStringLiteral("100"));
        QCOMPARE(cellText(grid, QStringLiteral("EigenbestandBetrag")), QStringLiteral("250,13"));
        QCOMPARE(cellText(grid, QStringLiteral("verliehen")), QStringLiteral("12,5"));
        // 100 - 12.5 = 87.5: available is own stock less lent, with the fraction kept.
        QCOMPARE(cellText(grid, QStringLiteral("verfuegbar")), QStringLiteral("87,5"));
        QVERIFY2(m_prompt.messages.isEmpty(), qPrintable(m_prompt.messages.join(QLatin1Char('|'))));
    }

    // A click on an own-stock figure opens the dialog as a double click does, and no link. In the
    // dialog a new movement of 7 gets the defaults, a title click does not re-sort, the hint of a
    // long change log wraps; after closing, the figures are 7 higher at once.
    void ownStockDialog_data()
    {
        QTest::addColumn<Engine>("engine");
        QTest::addColumn<bool>("link");
        // Each engine runs twice: once with a click on the own-stock link cell, once with a double
        // click on the name cell.
        for (Engine engine : TestDatabase::engines()) {
            const QByteArray name = TestDatabase::engineName(engine);
            QTest::newRow((name + " link click").constData()) << engine << true;
            QTest::newRow((name + " double click").constData()) << engine << false;
        }
    }
    void ownStockDialog()
    {
        QFETCH(Engine, engine);
        QFETCH(bool, link);
        TEST_DATABASE(db, engine);
        PageBook book(db, m_dir->path());
        fillBook(book.m);
        book.openMasterData();
        KindsPage page(book.parts, nullptr);
        page.attachData();
        page.resize(1000, 400);
        page.show();
        page.prepare();
        QVERIFY(DM2->tablePalettenarten->locate(QStringLiteral("Palettenart_Referenz"), {1.0}));
        // The grid row of kind 1, kept before the cursor moves away.
        const int row = DM2->tablePalettenarten->currentPos();
        DM2->tablePalettenarten->last(); // the click makes the row current

        int shown = 0;
        // The hook runs while the dialog is shown, so every check on the dialog lives inside it;
        // shown counts how often it opened.
        TBestandsbewegungen::setShowHook([&](TBestandsbewegungen& dialog) {
            ++shown;
            QCOMPARE(dialog.windowTitle(), QStringLiteral("Bestandsbewertung"));
            QCOMPARE(dialog.wwDBEdit1->text(), QStringLiteral("Europalette"));
            DataSet* stock = DM2->queryBestandsBewegungen;
            // Both own-stock rows of kind 1, with the cursor on the first.
            QCOMPARE(stock->recordCount(), 2);
            QCOMPARE(stock->recNo(), 1);
            QCOMPARE(stock->fieldByName(QStringLiteral("Menge"))->asFloat(), 5.0); // oldest first

            const int menge = dialog.wwDBGrid2->columnOfField(QStringLiteral("Menge"));
            // A header click on Menge; the sort staying on Datum shows the dialog ignores it.
            emit dialog.wwDBGrid2->horizontalHeader()->sectionClicked(
                dialog.wwDBGrid2->horizontalHeader()->logicalIndex(menge));
            QCOMPARE(stock->sort(), QStringLiteral("Datum"));

            dialog.AdvToolBar1->click(DataNavigator::Insert);
            QCOMPARE(stock->state(), DataSet::State::Insert);
            // The default date comes from the fixed clock with the time cut off: 04.03.2026 00:00.
            QCOMPARE(stock->fieldByName(QStringLiteral("Datum"))->asDateTime(),
                     QDateTime(QDate(2026, 3, 4), QTime(0, 0)));
            QCOMPARE(stock->fieldByName(QStringLiteral("Menge"))->asFloat(), 1.0);
            QCOMPARE(stock->fieldByName(QStringLiteral("Betrag"))->asFloat(), 0.0);
            // The stamp carries the full time and the user, and ends in CR LF.
            QCOMPARE(stock->fieldByName(QStringLiteral("Protokoll"))->asString(),
                     QStringLiteral("NEU: 04.03.2026 09:30:00 tester\r\n"));
            stock->fieldByName(QStringLiteral("Menge"))->setValue(7.0);
            // Six copies of a long line, far wider than the column, so the cell text is cut off
            // and needs the hint.
            stock->fieldByName(QStringLiteral("Protokoll"))
                ->setValue(
                    QStringLiteral("eine lange Zeile des Protokolls, die nicht in die Spalte passt ").repeated(6));

            // The hint of the cut-off change log.
            dialog.resize(900, 400);
            const QPoint centre = cellCentre(dialog.wwDBGrid2, stock->currentPos(), QStringLiteral("Protokoll"));
            // A tooltip event as the viewport would get it when the mouse rests on the new row's
            // Protokoll cell.
            QHelpEvent help(QEvent::ToolTip, centre, dialog.wwDBGrid2->viewport()->mapToGlobal(centre));
            QCoreApplication::sendEvent(dialog.wwDBGrid2->viewport(), &help);
            QLabel* hint = dialog.wwDBGrid2->hintWindow();
            QVERIFY(hint);
            // Grey background, word wrap and a height cap of 400 are what the grid gives this
            // hint.
            QCOMPARE(hint->palette().color(QPalette::Window), QColor(0xEB, 0xEB, 0xEB));
            QVERIFY(hint->wordWrap());
            QCOMPARE(hint->maximumHeight(), 400);
            hint->hide();

            // Closing saves the new movement.
            dialog.AdvToolBarButton12->click();
            QVERIFY(!dialog.isVisible());
        });

        // The link case clicks the own-stock quantity cell; the other case clicks the name cell,
        // where a single click must open nothing.
        const QPoint at =
            cellCentre(page.wwDBGrid2, row, link ? QStringLiteral("EigenbestandMenge") : QStringLiteral("Palettenart"));
        if (link)
            QTest::mouseClick(page.wwDBGrid2->viewport(), Qt::LeftButton, {}, at);
        else {
            // The press of a double click comes first.
            QTest::mouseClick(page.wwDBGrid2->viewport(), Qt::LeftButton, {}, at);
            QTest::mouseDClick(page.wwDBGrid2->viewport(), Qt::LeftButton, {}, at);
        }
        // Exactly once in both cases: in the double-click case the single click before it must not
        // open a second dialog.
        QCOMPARE(shown, 1);
        QVERIFY2(m_prompt.messages.isEmpty(), qPrintable(m_prompt.messages.join(QLatin1Char('|'))));
        // The link cell opens the dialog, not an address.
        QVERIFY(book.urls.isEmpty());
        // The dialog's query is closed again once the dialog is.
        QVERIFY(!DM2->queryBestandsBewegungen->isActive());
        // The saved 7 counts at once: own stock 25 + 7 = 32, lent still 9, available 32 - 9 = 23.
        // The amount stays 250 because the new row kept Betrag 0.
        QCOMPARE(figuresOf(1), (QList<double>{32, 250, 9, 23}));
        // Exactly one row of 7 pieces for kind 1 reached the database.
        QCOMPARE(rowsOf(*DM2->ADOConnection1, QStringLiteral("SELECT count(*) FROM LeergutEigenbestand WHERE "
                                                             "Palettenart_Referenz = 1 AND Menge = 7"))
                     .first()
                     .first()
                     .toInt(),
                 1);
    }

    // Without a saved kind there is nothing to open: no dialog, no message.
    void noDialogWithoutASavedKind_data()
    {
        QTest::addColumn<Engine>("engine");
        QTest::addColumn<bool>("empty");
        for (Engine engine : TestDatabase::engines()) {
            const QByteArray name = TestDatabase::engineName(engine);
            QTest::newRow((name + " no kinds").constData()) << engine << true;
            QTest::newRow((name + " unsaved new kind").constData()) << engine << false;
        }
    }
    void noDialogWithoutASavedKind()
    {
        QFETCH(Engine, engine);
        QFETCH(bool, empty);
        TEST_DATABASE(db, engine);
        PageBook book(db, m_dir->path());
        // The empty case leaves the book without any kind at all.
        if (!empty)
            fillBook(book.m);
        book.openMasterData();
        KindsPage page(book.parts, nullptr);
        page.attachData();
        page.resize(1000, 400);
        page.show();
        int shown = 0;
        TBestandsbewegungen::setShowHook([&](TBestandsbewegungen& dialog) {
            ++shown;
            dialog.close();
        });
        // Starts an unsaved kind; in the empty case it is the only row.
        page.AdvToolBar8->click(DataNavigator::Insert);
        QCOMPARE(DM2->tablePalettenarten->state(), DataSet::State::Insert);
        // Both grid handlers are called directly, so no click position or column is involved.
        page.wwDBGrid2DblClick();
        page.wwDBGrid2URLOpen();
        QCOMPARE(shown, 0);
        QVERIFY(m_prompt.messages.isEmpty());
        // The handlers leave the new row in insert, neither posting nor cancelling it.
        QCOMPARE(DM2->tablePalettenarten->state(), DataSet::State::Insert);
    }

    // Deleting a customer or kind takes its movements with it: the question names them and
    // defaults to No, by the button as by the grid's key; No deletes nothing. Without movements
    // the plain question stays.
    void deleteNamesTheMovements_data()
    {
        QTest::addColumn<Engine>("engine");
        QTest::addColumn<bool>("kind");
        QTest::addColumn<double>("key");
        QTest::addColumn<bool>("byKey");
        QTest::addColumn<QString>("question");
        QTest::addColumn<bool>("defaultNo");
        const QString plain = QStringLiteral("Datensatz löschen?");
        // A case with an empty question expects the plain question and no default to No. Customer
        // 1 has the 10/4 movement of kind 1 and the 5/5 movement of kind 2; kind 1 has two
        // movements and the two own-stock rows from fillBook; customer 3 and kind 3 have none.
        const struct
        {
            const char* name;
            bool kind;
            double key;
            bool byKey;
            const char* question; // empty: the plain one
        } cases[] = {
            {"customer, button", false, 1, false,
             "Der Kunde „Meier“ (Nr. 1) hat 2 Bewegungen. Kunde und alle seine Bewegungen löschen?"},
            {"customer with one movement, key", false, 2, true,
             "Der Kunde „Müller“ (Nr. 2) hat 1 Bewegung. Kunde und alle seine Bewegungen löschen?"},
            {"customer without movements, key", false, 3, true, ""},
            {"kind with own stock, key", true, 1, true,
             "Die Leergutart „Europalette“ (Nr. 1) hat 2 Bewegungen und 2 Bestandsbewegungen. Leergutart und alle "
             "ihre Bewegungen löschen?"},
            {"kind with one movement, button", true, 2, false,
             "Die Leergutart „Gitterbox“ (Nr. 2) hat 1 Bewegung. Leergutart und alle ihre Bewegungen löschen?"},
            {"kind without movements, button", true, 3, false, ""},
        };
        for (Engine engine : TestDatabase::engines()) {
            for (const auto& c : cases) {
                // fromUtf8 keeps the typographic quotes and umlauts of the expected text intact.
                const QString question = QString::fromUtf8(c.question);
                QTest::newRow((TestDatabase::engineName(engine) + QByteArray(" ") + c.name).constData())
                    << engine << c.kind << c.key << c.byKey << (question.isEmpty() ? plain : question)
                    << !question.isEmpty();
            }
        }
    }
    void deleteNamesTheMovements()
    {
        QFETCH(Engine, engine);
        QFETCH(bool, kind);
        QFETCH(double, key);
        QFETCH(bool, byKey);
        QFETCH(QString, question);
        QFETCH(bool, defaultNo);
        TEST_DATABASE(db, engine);
        PageBook book(db, m_dir->path());
        fillBook(book.m);
        // A customer without movements, for the plain-question case.
        book.m.addCustomer(3, QStringLiteral("Adler"));
        book.openMasterData();
        KindsPage kinds(book.parts, nullptr);
        CustomersPage customers(book.parts, nullptr);
        // Both pages are built, but only the one chosen by the row is attached and shown.
        MainPage* page = kind ? static_cast<MainPage*>(&kinds) : &customers;
        page->attachData();
        page->resize(1000, 400);
        page->show();
        DataSet* ds = kind ? DM2->tablePalettenarten : DM2->tablekunden;
        DataGrid* grid = kind ? kinds.wwDBGrid2 : customers.wwDBGrid1;
        DataNavigator* navigator = kind ? kinds.AdvToolBar8 : customers.AdvToolBar9;
        QVERIFY(ds->locate(kind ? QStringLiteral("Palettenart_Referenz") : QStringLiteral("Kundennummer"), {key}));
        // The counts before deleting, to show that the declined delete changes nothing.
        const QList<int> before = inBook(kind, key);
        const auto remove = [&] {
            // Ctrl+Delete on the grid and the navigator's delete button must ask the same
            // question.
            if (byKey)
                QTest::keyClick(grid, Qt::Key_Delete, Qt::ControlModifier);
            else
                navigator->click(DataNavigator::Delete);
        };

        // The first queued answer is No.
        m_prompt.answers << false;
        remove();
        QCOMPARE(m_prompt.questions, QStringList{question});
        // A question that names movements must default to No; the plain one must not.
        QCOMPARE(m_prompt.questionsDefaultNo, defaultNo ? QStringList{question} : QStringList());
        QCOMPARE(inBook(kind, key), before);

        m_prompt.answers << true;
        remove();
        QCOMPARE(m_prompt.questions, (QStringList{question, question}));
        QVERIFY2(m_prompt.messages.isEmpty(), qPrintable(m_prompt.messages.join(QLatin1Char('|'))));
        // The master row, its movements and its own-stock rows are all gone; for kind 1 the counts
        // go from {1, 2, 2} to {0, 0, 0}.
        QCOMPARE(inBook(kind, key), (QList<int>{0, 0, 0}));
        // The page's data set no longer finds the key either.
        QVERIFY(!ds->locate(kind ? QStringLiteral("Palettenart_Referenz") : QStringLiteral("Kundennummer"), {key}));
    }

    // A kind or customer that the database refuses is said as an error in words of the record; the
    // row stays in edit with what was typed, in the grid too.
    void refusedSaveKeepsTheRow_data()
    {
        QTest::addColumn<Engine>("engine");
        QTest::addColumn<bool>("kinds");
        QTest::addColumn<QString>("number"); // typed into the key column; empty: nothing typed
        QTest::addColumn<QString>("message");
        for (Engine engine : TestDatabase::engines()) {
            const QByteArray name = TestDatabase::engineName(engine);
            // An empty number leaves the key blank, which the database refuses on save.
            QTest::newRow((name + " kind without number").constData())
                << engine << true << QString() << QStringLiteral("Bitte eine Nummer für die Leergutart eingeben.");
            // Number 2 already belongs to the customer Müller from fillBook.
            QTest::newRow((name + " customer number taken").constData())
                << engine << false << QStringLiteral("2")
                << QStringLiteral("Die Kundennummer 2 ist schon vergeben. Bitte eine andere Nummer eingeben.");
        }
    }
    void refusedSaveKeepsTheRow()
    {
        QFETCH(Engine, engine);
        QFETCH(bool, kinds);
        QFETCH(QString, number);
        QFETCH(QString, message);
        TEST_DATABASE(db, engine);
        PageBook book(db, m_dir->path());
        fillBook(book.m);
        book.openMasterData();
        // Only one page is built, chosen by the row; the unique pointers free it at the end of the
        // test.
        std::unique_ptr<KindsPage> kindsPage;
        std::unique_ptr<CustomersPage> customersPage;
        QWidget* page = nullptr;
        DataGrid* grid = nullptr;
        DataNavigator* navigator = nullptr;
        if (kinds) {
            kindsPage = std::make_unique<KindsPage>(book.parts, nullptr);
            kindsPage->attachData();
            page = kindsPage.get();
            grid = kindsPage->wwDBGrid2;
            navigator = kindsPage->AdvToolBar8;
        } else {
            customersPage = std::make_unique<CustomersPage>(book.parts, nullptr);
            customersPage->attachData();
            page = customersPage.get();
            grid = customersPage->wwDBGrid1;
            navigator = customersPage->AdvToolBar9;
        }
        DataSet* list = kinds ? DM2->tablePalettenarten : DM2->tablekunden;
        const QString keyField = kinds ? QStringLiteral("Palettenart_Referenz") : QStringLiteral("Kundennummer");
        const QString nameField = kinds ? QStringLiteral("Palettenart") : QStringLiteral("Kundenname");
        page->resize(1000, 400);
        page->show();
        // The row count before inserting, compared with the table's count at the end.
        const int rows = list->recordCount();

        navigator->click(DataNavigator::Insert);
        const QString name = QStringLiteral("Neu getippt");
        // Each non-empty text goes through the grid's own editor for its column, found by object
        // name, and is committed before the next one.
        for (const auto& [field, text] : {std::pair{keyField, number}, std::pair{nameField, name}}) {
            // The kind case types no number, only the name.
            if (text.isEmpty())
                continue;
            const QModelIndex index = grid->model()->index(
                list->currentPos(), grid->horizontalHeader()->logicalIndex(grid->columnOfField(field)));
            grid->setCurrentIndex(index);
            grid->edit(index);
            auto* editor = grid->findChild<QLineEdit*>(field + QStringLiteral("Editor"));
            QVERIFY(editor);
            editor->setText(text);
            QVERIFY(grid->commitEdit());
        }
        // Post is the step the database refuses.
        navigator->click(DataNavigator::Post);

        QCOMPARE(m_prompt.errors.size(), 1);
        // The error starts with the record's own words, then a blank line and the database's text.
        QVERIFY2(m_prompt.errors.first().startsWith(message + QStringLiteral("\n\nMeldung der Datenbank: ")),
                 qPrintable(m_prompt.errors.first()));
        // The error is the only message shown.
        QCOMPARE(m_prompt.messages, m_prompt.errors);
        // After the refusal the row stays in insert instead of being cancelled.
        QCOMPARE(list->state(), DataSet::State::Insert);
        QCOMPARE(list->fieldByName(nameField)->asString(), name);
        // For the kind case that is the empty string, since nothing was typed into the key column.
        QCOMPARE(list->fieldByName(keyField)->asString(), number);
        const QModelIndex shown = grid->model()->index(
            list->currentPos(), grid->horizontalHeader()->logicalIndex(grid->columnOfField(nameField)));
        // The grid cell still shows the typed name, not a reverted value.
        QCOMPARE(shown.data().toString(), name);
        // Nothing reached the table.
        QCOMPARE(rowsOf(*DM2->ADOConnection1, QStringLiteral("SELECT count(*) FROM %1").arg(list->tableName()))
                     .first()
                     .first()
                     .toInt(),
                 rows);
    }

    // Two kinds typed key by key, Insert pressed while the value of the first is still in its
    // cell: the book holds each as typed.
    void kindsTypedKeyByKey_data() { TestDatabase::addEngineRows(); }
    void kindsTypedKeyByKey()
    {
        QFETCH(Engine, engine);
        TEST_DATABASE(db, engine);
        PageBook book(db, m_dir->path());
        book.openMasterData();
        KindsPage page(book.parts, nullptr);
        page.attachData();
        page.resize(1000, 400);
        page.show();
        // Real key events go to the focus widget, so the page has to be the active window first.
        page.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&page));
        page.wwDBGrid2->setFocus();
        const auto type = [](const QString& text) {
            // QTest spells only ASCII; an umlaut comes as the text of a key without a code.
            for (const QChar c : text) {
                // ASCII goes through keyClicks; any other character goes as a key event that
                // carries only its text.
                if (c.unicode() < 128)
                    QTest::keyClicks(QApplication::focusWidget(), QString(c));
                else
                    QTest::sendKeyEvent(QTest::Click, QApplication::focusWidget(), Qt::Key_unknown, QString(c),
                                        Qt::NoModifier);
            }
        };
        const auto press = [](Qt::Key key) { QTest::keyClick(QApplication::focusWidget(), key); };

        // Insert starts the first row, then number, Tab, name, Tab, value.
        press(Qt::Key_Insert);
        type(QStringLiteral("2"));
        press(Qt::Key_Tab);
        type(QStringLiteral("Gitterbox"));
        press(Qt::Key_Tab);
        type(QStringLiteral("85"));
        // Insert again while 85 is still in its cell editor; the book must still get 85 for kind
        // 2.
        press(Qt::Key_Insert);
        type(QStringLiteral("3"));
        press(Qt::Key_Tab);
        type(QStringLiteral("Getränkekiste"));
        press(Qt::Key_Tab);
        // Typed with the German decimal comma; it is stored as 3.25.
        type(QStringLiteral("3,25"));
        // Return comes while the second row is still in its editor; the check below shows that row
        // saved.
        press(Qt::Key_Return);

        QVERIFY2(m_prompt.messages.isEmpty(), qPrintable(m_prompt.messages.join(QLatin1Char('|'))));
        // Both kinds reach the database with the exact values, number and value as doubles.
        QCOMPARE(rowsOf(*DM2->ADOConnection1,
                        QStringLiteral("SELECT Palettenart_Referenz, Palettenart, LeergutWert FROM Palettenarten "
                                       "ORDER BY Palettenart_Referenz")),
                 (QList<QVariantList>{{2.0, QStringLiteral("Gitterbox"), 85.0},
                                      {3.0, QStringLiteral("Getränkekiste"), 3.25}}));
    }

    void customersPage_data() { TestDatabase::addEngineRows(); }
    void customersPage()
    {
        QFETCH(Engine, engine);
        TEST_DATABASE(db, engine);
        PageBook book(db, m_dir->path());
        fillBook(book.m);
        book.openMasterData();
        CustomersPage page(book.parts, nullptr);
        page.attachData();
        page.resize(1000, 400);
        page.show();

        // Showing the page reads the customers anew, those of another workstation too, by name.
        book.m.addCustomer(3, QStringLiteral("Adler"));
        // Adler was added after the data was opened, as another workstation would; prepare must
        // read it.
        page.prepare();
        DataSet* customers = DM2->tablekunden;
        QCOMPARE(customers->recordCount(), 3);
        customers->first();
        // Sorted by name, Adler comes first.
        QCOMPARE(customers->fieldByName(QStringLiteral("Kundenname"))->asString(), QStringLiteral("Adler"));
        customers->setRecNo(3);
        // On the last of the three customers the footer shows 3/3.
        QCOMPARE(page.wwDBGrid1->footerText(QStringLiteral("Kundennummer")), QStringLiteral("3/3"));
        // The title menu's funnel on the columns not sorted.
        QCOMPARE(page.wwDBGrid1->titleImageIndex(page.wwDBGrid1->columnOfField(QStringLiteral("Email"))),
                 int(DataGrid::MenuImage));

        // A new customer whose name has quotes, a semicolon and umlauts, typed into the grid.
        page.AdvToolBar9->click(DataNavigator::Insert);
        // Quotes, a semicolon, an ampersand and umlauts, which must reach the database unchanged.
        const QString name = QStringLiteral("O'Brien; \"Süß\" & Söhne");
        for (const auto& [field, text] : {std::pair{QStringLiteral("Kundennummer"), QStringLiteral("4")},
                                          std::pair{QStringLiteral("Kundenname"), name}}) {
            const QModelIndex index = page.wwDBGrid1->model()->index(
                customers->currentPos(),
                page.wwDBGrid1->horizontalHeader()->logicalIndex(page.wwDBGrid1->columnOfField(field)));
            page.wwDBGrid1->setCurrentIndex(index);
            page.wwDBGrid1->edit(index);
            auto* editor = page.wwDBGrid1->findChild<QLineEdit*>(field + QStringLiteral("Editor"));
            QVERIFY(editor);
            editor->setText(text);
            QVERIFY(page.wwDBGrid1->commitEdit());
        }
        page.AdvToolBar9->click(DataNavigator::Post);
        QVERIFY2(m_prompt.messages.isEmpty(), qPrintable(m_prompt.messages.join(QLatin1Char('|'))));
        QCOMPARE(rowsOf(*DM2->ADOConnection1, QStringLiteral("SELECT Kundenname FROM Kunden WHERE Kundennummer = 4")),
                 (QList<QVariantList>{{name}}));

        // Both spreadsheet buttons write the grid, under two names.
        page.speedbutton7->click();
        // The two clicks are recorded in order, Kundenliste.xls first.
        page.AdvToolBarButton3->click();
        QCOMPARE(book.files, (QStringList{ExePath + QStringLiteral("Kundenliste.xls"),
                                          ExePath + QStringLiteral("Kundendaten.xls")}));
        // The print button prints the customer list, as the preview shows it.
        page.btnberichtdrucken7->click();
        // The print button leaves the report name and data set slots for the test to read: slot 2
        // holds the customer table, slot 3 stays empty.
        QCOMPARE(Berichtsname, QStringLiteral("Kundenliste"));
        QCOMPARE(BerichtsDatasets[2], DM2->tablekunden);
        QCOMPARE(BerichtsDatasets[3], nullptr);
        page.AdvToolBarButton29->click();
        // Only the last address is checked; it must end in the customers help page.
        QVERIFY(book.urls.last().endsWith(QStringLiteral("/kunden.htm")));
    }

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    RecordingPrompt m_prompt;
    std::optional<GlobalsScope> m_globals;
};

QTEST_MAIN(TestKindsPages)
#include "tst_kindspages.moc"
