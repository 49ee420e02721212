/*
 * Exercises LookupCombo over a GridBook fixture's customer lookup, running each data-driven test
 * once per database engine. The customers are Roth (1, Bonn), Meier (2, Köln) and Roth (3, Ulm),
 * in that row order, so one name belongs to two keys. A RecordingPrompt installed through
 * ScopedPrompt collects the messages the combo or grid shows, and each test compares them with the
 * expected list. The tests cover the columns and widths of both drop-downs, how match, resolveKey,
 * setKey and keyChosen tell the two Roths apart, what the grid stores when a row is left, and
 * keyboard use of the typing list.
 */
#include "GridBook.h"
#include "TestSupport.h"

#include "platform/gui/LookupCombo.h"

#include <QCompleter>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTableView>
#include <QtTest>

namespace {
// Message expected when a typed name belongs to more than one customer; "Roth", with keys 1 and 3,
// is that case in every test here.
const QString TwoRoths = QStringLiteral("Der Name „Roth“ passt auf mehrere Einträge. Bitte wählen Sie aus der Liste.");

// Chooses a row in the open drop-down as the user does: highlighted, then Return.
void chooseFromList(QComboBox* combo, int row)
{
    // The popup is opened first so the view is shown and takes the Return; the current index is
    // set in column 0, the name column.
    combo->showPopup();
    QAbstractItemView* list = combo->view();
    list->setCurrentIndex(list->model()->index(row, 0));
    QTest::keyClick(list, Qt::Key_Return);
}

void typeOver(QComboBox* combo, const QString& text)
{
    // Selecting all first makes the typed keys replace the whole text instead of being inserted
    // into it, so "meier" over "Roth" leaves "meier".
    combo->lineEdit()->selectAll();
    QTest::keyClicks(combo, text);
}
} // namespace

class TestLookupCombo : public QObject
{
    Q_OBJECT
private slots:
    // The expected messages are German, so the locale is set once before all tests.
    void initTestCase() { TestSupport::useGermanLocale(); }

    // Adds one data row per database engine under the column "engine" that QFETCH reads.
    void dropDownShowsTheListedColumns_data() { TestDatabase::addEngineRows(); }
    void dropDownShowsTheListedColumns()
    {
        QFETCH(Engine, engine);
        TEST_DATABASE(db, engine);
        GridBook fx(db);
        LookupCombo combo(fx.customerLookup());
        combo.show();
        QVERIFY(QTest::qWaitForWindowExposed(&combo));
        auto* table = qobject_cast<QTableView*>(combo.view());
        QVERIFY(table);
        QCOMPARE(combo.maxVisibleItems(), 20);
        QCOMPARE(table->model()->columnCount(), 3);
        QCOMPARE(table->model()->index(2, 2).data().toString(), QStringLiteral("Ulm"));
        const int charWidth = table->fontMetrics().averageCharWidth();
        // Columns are sized in average character widths: 30 for the name, 10 for the number and 50
        // for the place.
        QCOMPARE(table->columnWidth(0), 30 * charWidth);
        QCOMPARE(table->columnWidth(1), 10 * charWidth);
        QCOMPARE(table->columnWidth(2), 50 * charWidth);
        // However narrow the box, the list shows its columns in full.
        combo.resize(100, combo.height());
        combo.showPopup();
        QVERIFY(table->isVisible());
        // 90 is 30 + 10 + 50: the list is at least as wide as its three columns although the box
        // itself is only 100 pixels wide.
        QVERIFY(table->viewport()->width() >= 90 * charWidth);
        combo.hidePopup();

        // So does the list that typing drops down, on the rows of the text.
        auto* typingList = qobject_cast<QTableView*>(combo.completer()->popup());
        QVERIFY(typingList);
        // "r" lists only the rows whose name begins with r in either case, the two Roths, so the
        // second one, Ulm, is at row 1.
        QTest::keyClicks(&combo, QStringLiteral("r"));
        QVERIFY(typingList->isVisible());
        QCOMPARE(typingList->model()->rowCount(), 2);
        QCOMPARE(typingList->model()->index(1, 2).data().toString(), QStringLiteral("Ulm"));
        QCOMPARE(typingList->columnWidth(0), 30 * charWidth);
        QCOMPARE(typingList->columnWidth(2), 50 * charWidth);
        QVERIFY(typingList->viewport()->width() >= 90 * charWidth);
    }

    void comboOnItsOwnTellsRowsOfOneNameApart_data() { TestDatabase::addEngineRows(); }
    void comboOnItsOwnTellsRowsOfOneNameApart()
    {
        QFETCH(Engine, engine);
        TEST_DATABASE(db, engine);
        GridBook fx(db);
        RecordingPrompt prompt;
        ScopedPrompt scope(&prompt);
        LookupCombo combo(fx.customerLookup());
        combo.show();
        QVERIFY(QTest::qWaitForWindowExposed(&combo));
        QSignalSpy chosen(&combo, &LookupCombo::keyChosen);
        QVariant key;

        // Return after a name makes the combo box's first row of that name current: no choice.
        QTest::keyClicks(&combo, QStringLiteral("Roth"));
        QTest::keyClick(&combo, Qt::Key_Return);
        // Ambiguous yields a null key; resolveKey then refuses and reports TwoRoths once, and
        // keyChosen stays silent because no row was picked.
        QCOMPARE(combo.match(&key), LookupCombo::Match::Ambiguous);
        QVERIFY(key.isNull());
        QVERIFY(!combo.resolveKey(key));
        QCOMPARE(prompt.messages, QStringList{TwoRoths});
        QVERIFY(chosen.isEmpty());

        // Picking row 2 from the list is a choice: keyChosen fires once with key 3, and match
        // reports Chosen rather than Typed.
        chooseFromList(&combo, 2);
        QCOMPARE(chosen.size(), 1);
        QCOMPARE(chosen.first().first().toDouble(), 3.0);
        QCOMPARE(combo.match(&key), LookupCombo::Match::Chosen);
        QCOMPARE(key.toDouble(), 3.0);

        // Rows read again as the list drops down, sorted by name, keep the choice.
        fx.conn.execute(
            QStringLiteral("INSERT INTO Kunden (Kundennummer, Kundenname, Ort) VALUES (4, 'Adler', 'Hof')"));
        // The slot runs as the list is about to open: it re-sorts the data set by name, re-reads
        // it and reloads the combo, so Adler moves to row 0 while the choice still names key 3
        // rather than a row position.
        connect(&combo, &LookupCombo::aboutToShowList, &combo, [&] {
            fx.kunden.setSort(QStringLiteral("Kundenname"));
            fx.kunden.refresh();
            combo.reload();
        });
        combo.showPopup();
        combo.hidePopup();
        QCOMPARE(combo.count(), 4);
        QCOMPARE(combo.itemText(0), QStringLiteral("Adler"));
        QCOMPARE(combo.match(&key), LookupCombo::Match::Chosen);
        QCOMPARE(key.toDouble(), 3.0);

        // Typing forgets the choice.
        QTest::keyClick(&combo, Qt::Key_Backspace);
        // Any edit drops the chosen row to -1; the text left over names no customer, so resolveKey
        // refuses with NotInList.
        QCOMPARE(combo.chosenRow(), -1);
        prompt.messages.clear();
        QVERIFY(!combo.resolveKey(key));
        QCOMPARE(prompt.messages, QStringList{GridBook::NotInList});

        // Lower-case "meier" still matches Meier as the typed name of a single customer, key 2.
        typeOver(&combo, QStringLiteral("meier"));
        QCOMPARE(combo.match(&key), LookupCombo::Match::Typed);
        QCOMPARE(key.toDouble(), 2.0);

        // setKey selects the row of key 3 and shows its name; a key with no row, such as 9,
        // returns false and leaves the combo empty.
        QVERIFY(combo.setKey(3));
        QCOMPARE(combo.currentText(), QStringLiteral("Roth"));
        QCOMPARE(combo.keyAt(combo.chosenRow()).toDouble(), 3.0);
        QVERIFY(!combo.setKey(9));
        QCOMPARE(combo.match(), LookupCombo::Match::Empty);
        // An empty combo resolves successfully to a null key, meaning no customer.
        QVERIFY(combo.resolveKey(key));
        QVERIFY(key.isNull());
    }

    void gridPickerStoresTheKeyOfTheRowChosen_data()
    {
        QTest::addColumn<Engine>("engine");
        QTest::addColumn<int>("row");         // movements 1, 2, 3 belong to customers 1, 3, 2
        QTest::addColumn<int>("listRow");     // chosen from the drop-down; -1: nothing chosen
        QTest::addColumn<QString>("typed");   // typed over the cell's text; empty: nothing typed
        QTest::addColumn<double>("customer"); // stored afterwards
        QTest::addColumn<QStringList>("messages");
        for (Engine engine : TestDatabase::engines()) {
            const QByteArray suffix = QByteArray(" (") + TestDatabase::engineName(engine) + ")";
            auto row = [&](const char* name) -> QTestData& {
                return QTest::newRow((QByteArray(name) + suffix).constData()) << engine;
            };
            row("second Roth chosen") << 0 << 2 << QString() << 3.0 << QStringList();
            row("first Roth chosen on the second") << 1 << 0 << QString() << 1.0 << QStringList();
            row("other name chosen") << 0 << 1 << QString() << 2.0 << QStringList();
            // Leaving the editor of the second Roth untouched does not resolve the name again, so
            // key 3 stays although the text matches two rows.
            row("second Roth left as it is") << 1 << -1 << QString() << 3.0 << QStringList();
            row("name of one typed") << 0 << -1 << QStringLiteral("meier") << 2.0 << QStringList();
            // Movement 3 belongs to customer 2; both refused names leave that key stored and show
            // their message.
            row("name of two typed") << 2 << -1 << QStringLiteral("Roth") << 2.0 << QStringList{TwoRoths};
            row("name of none typed") << 2 << -1 << QStringLiteral("Niemand") << 2.0
                                      << QStringList{GridBook::NotInList};
        }
    }
    void gridPickerStoresTheKeyOfTheRowChosen()
    {
        QFETCH(Engine, engine);
        QFETCH(int, row);
        QFETCH(int, listRow);
        QFETCH(QString, typed);
        QFETCH(double, customer);
        QFETCH(QStringList, messages);
        TEST_DATABASE(db, engine);
        GridBook fx(db);
        QVERIFY(fx.show());
        RecordingPrompt prompt;
        ScopedPrompt scope(&prompt);

        // Opens the cell editor of the Kundenname column in the given row and returns it as the
        // LookupCombo named lookupKunde; the next line checks that it was found.
        auto* picker = fx.editCell<LookupCombo>(row, QStringLiteral("Kundenname"), QStringLiteral("lookupKunde"));
        QVERIFY(picker);
        if (listRow >= 0)
            chooseFromList(picker, listRow);
        if (!typed.isEmpty())
            typeOver(picker, typed);
        // Moving to a cell of another row ends the edit: row 0 goes to row 1, any other row to row
        // 0.
        fx.grid->setCurrentIndex(fx.cell(row == 0 ? 1 : 0, QStringLiteral("Menge"))); // leaves the row
        QCOMPARE(prompt.messages, messages);
        // A refused name keeps its editor and the row, to be put right.
        const bool refused = !messages.isEmpty();
        QCOMPARE(fx.grid->isEditorOpen(), refused);
        QCOMPARE(fx.moves.state(), refused ? DataSet::State::Edit : DataSet::State::Browse);
        // Movement row + 1 is read back from the database, so the check covers what was posted; a
        // refused edit leaves the old key there.
        QCOMPARE(fx.stored(QStringLiteral("Kundennummer"), row + 1).toDouble(), customer);
    }

    // Typing drops the list down on the rows that begin with the text, whatever its case; Enter or
    // Tab take the row highlighted there, Escape only closes the list. The keys go wherever the
    // focus is, as the user's do.
    void typingDropsTheListDown_data()
    {
        QTest::addColumn<Engine>("engine");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QList<int>>("keys");    // after the text
        QTest::addColumn<QStringList>("listed"); // name, number and place of the rows listed
        QTest::addColumn<QString>("text");       // left in the editor; empty: the editor closed
        QTest::addColumn<double>("customer");    // of the movement, stored afterwards
        QTest::addColumn<QStringList>("messages");
        const QStringList roths{QStringLiteral("Roth 1 Bonn"), QStringLiteral("Roth 3 Ulm")};
        const QStringList meier{QStringLiteral("Meier 2 Köln")};
        for (Engine engine : TestDatabase::engines()) {
            const QByteArray suffix = QByteArray(" (") + TestDatabase::engineName(engine) + ")";
            auto row = [&](const char* name) -> QTestData& {
                return QTest::newRow((QByteArray(name) + suffix).constData()) << engine;
            };
            // Down from the text highlights the first listed row, and Return takes it: key 1.
            row("first Roth by Down, Enter")
                << "r" << QList<int>{Qt::Key_Down, Qt::Key_Return} << roths << QString() << 1.0 << QStringList();
            row("second Roth by Down, Down, Tab") << "rO" << QList<int>{Qt::Key_Down, Qt::Key_Down, Qt::Key_Tab}
                                                  << roths << QString() << 3.0 << QStringList();
            // Up with nothing highlighted goes to the last listed row, so "Ro" followed by Up
            // gives the second Roth, key 3.
            row("Up from the end") << "Ro" << QList<int>{Qt::Key_Up, Qt::Key_Return} << roths << QString() << 3.0
                                   << QStringList();
            row("one row") << "mE" << QList<int>{Qt::Key_Down, Qt::Key_Return} << meier << QString() << 2.0
                           << QStringList();
            // Tab alone takes the only listed row; with two rows listed and none highlighted, as
            // in the next row, it takes nothing and "ro" is refused as NotInList.
            row("the one row of a text by Tab")
                << "mE" << QList<int>{Qt::Key_Tab} << meier << QString() << 2.0 << QStringList();
            row("the beginning of two names by Tab")
                << "ro" << QList<int>{Qt::Key_Tab} << roths << "ro" << 2.0 << QStringList{GridBook::NotInList};
            // Escape closes only the list: the text stays, no message is shown and movement 3
            // keeps customer 2.
            row("Escape keeps the text") << "ro" << QList<int>{Qt::Key_Escape} << roths << "ro" << 2.0 << QStringList();
            row("Escape after a row highlighted")
                << "ro" << QList<int>{Qt::Key_Down, Qt::Key_Escape} << roths << "ro" << 2.0 << QStringList();
            row("Enter on a name of two, nothing highlighted")
                << "Roth" << QList<int>{Qt::Key_Return} << roths << "Roth" << 2.0 << QStringList{TwoRoths};
        }
    }
    void typingDropsTheListDown()
    {
        QFETCH(Engine, engine);
        QFETCH(QString, typed);
        QFETCH(QList<int>, keys);
        QFETCH(QStringList, listed);
        QFETCH(QString, text);
        QFETCH(double, customer);
        QFETCH(QStringList, messages);
        TEST_DATABASE(db, engine);
        GridBook fx(db);
        QVERIFY(fx.show());
        RecordingPrompt prompt;
        ScopedPrompt scope(&prompt);
        auto* picker = fx.editCell<LookupCombo>(2, QStringLiteral("Kundenname"), QStringLiteral("lookupKunde"));
        QVERIFY(picker);
        // The editor gets focus asynchronously, hence the retrying check before any key is sent.
        QTRY_VERIFY(GridBook::hasFocus(picker));
        // Selecting all makes the typed text replace the cell's current name.
        picker->lineEdit()->selectAll();

        QTest::keyClicks(QApplication::focusWidget(), typed);
        QCoreApplication::processEvents(); // the window system hears of the list while it is open
        QAbstractItemView* list = picker->completer()->popup();
        QVERIFY(list && list->isVisible());
        QStringList rows;
        // Each listed row is joined as name, number and place, for example "Roth 3 Ulm", to
        // compare with the data's list.
        for (int r = 0; r < list->model()->rowCount(); ++r) {
            QStringList cells;
            for (int c = 0; c < list->model()->columnCount(); ++c)
                cells << list->model()->index(r, c).data().toString();
            rows << cells.join(QLatin1Char(' '));
        }
        QCOMPARE(rows, listed);
        // The typing list does not complete the text in the editor, which still holds exactly what
        // was typed, in its own case.
        QCOMPARE(picker->currentText(), typed);

        for (int key : std::as_const(keys))
            QTest::keyClick(QApplication::focusWidget(), Qt::Key(key));
        // Every key sequence in the data closes the list.
        QVERIFY(!list->isVisible());
        QCoreApplication::processEvents(); // Enter takes the cell once the key is through
        QCOMPARE(prompt.messages, messages);
        QCOMPARE(fx.grid->isEditorOpen(), !text.isEmpty());
        // If the editor is still open, focus must be back in the picker with the text the data
        // gives.
        if (!text.isEmpty()) {
            QVERIFY(GridBook::hasFocus(picker));
            QCOMPARE(picker->currentText(), text);
            // The second Escape is the grid's: the cell as it was.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
            QVERIFY(!fx.grid->isEditorOpen());
        }
        // Posting through the navigator writes movement 3; the stored key shows which row, if any,
        // the keys took.
        fx.nav->click(DataNavigator::Post);
        QCOMPARE(fx.moves.state(), DataSet::State::Browse);
        QCOMPARE(fx.stored(QStringLiteral("Kundennummer"), 3).toDouble(), customer);
    }
};

QTEST_MAIN(TestLookupCombo)
#include "tst_lookupcombo.moc"
