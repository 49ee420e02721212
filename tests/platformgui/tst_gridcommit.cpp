/*
 * Checks, on each database engine, that text still open in a grid cell editor is taken or dropped
 * before anything that saves, leaves or discards the row: navigator buttons, keys, mouse clicks,
 * page-level commit and cancel calls, and program shortcuts. Each test builds a GridBook fixture
 * over a database from TEST_DATABASE and shows it. Most tests also route prompts to a
 * RecordingPrompt through a ScopedPrompt, so refusals come back as recorded text instead of
 * dialogs. The helpers open and type into a cell the way the grid's own editing would, find the
 * line edit inside compound editors, and count movement rows straight through SQL. Assertions read
 * both the data set's fields and the stored values, which tells a value taken into the row apart
 * from one that was posted.
 */
#include "GridBook.h"
#include "MessageBoxes.h"
#include "TestSupport.h"

#include "platform/gui/GridDelegates.h"
#include "platform/gui/LookupCombo.h"
#include "platform/gui/MessageBoxPrompt.h"
#include "platform/gui/ProgramShortcuts.h"

#include <QAbstractItemView>
#include <QAction>
#include <QLineEdit>
#include <QWindow>
#include <QtTest>

namespace {
// Name and engine of a row of a table run on both engines.
QByteArray rowName(const char* name, Engine engine)
{
    // Appends the engine name in parentheses so each data row name stays unique when the same case
    // is added once per engine; "post" becomes "post (" plus the engine name plus ")".
    return QByteArray(name) + " (" + TestDatabase::engineName(engine) + ")";
}

// The editor a field's cells get in the book.
QString editorName(const QString& field)
{
    // The customer name column is edited through one lookup widget named lookupKunde, and every
    // other field's editor is named after the field plus "Editor", so "Menge" gives "MengeEditor".
    // typeInto and refusedValueKeepsItsEditor compare object names against this.
    return field == QLatin1String("Kundenname") ? QStringLiteral("lookupKunde") : field + QStringLiteral("Editor");
}

// Types into a cell: its editor opens (if it is not open yet) with the text selected, as typing
// into the grid or F2 has it. The editor, or nullptr.
QWidget* typeInto(GridBook& fx, int row, const QString& field, const QString& text);

// The line of an editor: a line edit itself, or the line of a drop-down or date field.
QLineEdit* lineOf(QWidget* editor)
{
    // A plain text cell's editor is itself a QLineEdit, while drop-down and date editors hold one
    // as a child. Callers dereference the result unchecked, so the editor must contain a line
    // edit.
    auto* line = qobject_cast<QLineEdit*>(editor);
    return line ? line : editor->findChild<QLineEdit*>();
}

QString editorText(QWidget* editor)
{
    // Reads through lineOf, so line, lookup and date editors are read the same way.
    return lineOf(editor)->text();
}

QWidget* typeInto(GridBook& fx, int row, const QString& field, const QString& text)
{
    const QModelIndex cell = fx.cell(row, field);
    // Opens the editor only when no index widget sits on the cell yet, so calling this on an
    // already open cell keeps that editor and its text. Setting the current index first keeps the
    // grid's current cell on the edited one, as later currentIndex comparisons expect.
    if (!fx.grid->indexWidget(cell)) {
        fx.grid->setCurrentIndex(cell);
        fx.grid->edit(cell);
    }
    QWidget* editor = fx.grid->indexWidget(cell);
    // Returns nullptr both when no editor opened and when the widget there is not the one named
    // for the field, so a caller's QVERIFY also catches a wrong delegate.
    if (!editor || editor->objectName() != editorName(field))
        return nullptr;
    // Selecting all first makes the typed keys replace the cell's current text, so the editor ends
    // up holding exactly the given text.
    lineOf(editor)->selectAll();
    QTest::keyClicks(editor, text);
    return editor;
}

int movementCount(GridBook& fx)
{
    // Counts rows in the movements table directly, past the data set, so a test sees what the
    // database holds.
    QSqlQuery q(fx.conn.database());
    // Returns -1 if the query fails or yields no row, which never equals the expected count of 3.
    return q.exec(QStringLiteral("SELECT count(*) FROM Bewegungen")) && q.next() ? q.value(0).toInt() : -1;
}

// The status tips that reach a window, as its status line would show them.
class StatusTips : public QObject
{
public:
    // Filters the window's events and keeps only a pointer to the caller's list, so the list must
    // outlive this object; declaring the list first on the stack, as the read-only test does,
    // keeps that order.
    StatusTips(QWidget* window, QStringList* tips) : m_tips(tips) { window->installEventFilter(this); }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        // Appends every status tip, empty ones included, so a cleared status line shows up as an
        // empty string in the list.
        if (event->type() == QEvent::StatusTip)
            *m_tips << static_cast<QStatusTipEvent*>(event)->tip();
        // Returning false passes the event on to the window unchanged.
        return false;
    }

private:
    QStringList* m_tips;
};

} // namespace

// Text still in a grid's cell editor is part of the row: whatever saves, leaves or drops the row
// takes it first.
class TestGridCommit : public QObject
{
    Q_OBJECT
private slots:
    // Switches to the German locale once for all tests: the expected messages and the reading of
    // numbers and dates, with a comma decimal point and dotted dates, depend on it.
    void initTestCase() { TestSupport::useGermanLocale(); }

    // Post, cancel and insert take the open editor's text with the row or drop it; the buttons that
    // would leave the row are off while the typing holds it in edit, and keep it as typed.
    void navigatorTakesTheOpenEditorFirst_data()
    {
        QTest::addColumn<Engine>("engine");
        QTest::addColumn<DataNavigator::Button>("button");
        QTest::addColumn<QString>("remark"); // of the second movement afterwards
        // For buttons that are held, the click is expected to change nothing at all.
        QTest::addColumn<bool>("held");      // the button is off and the row stays in edit
        using B = DataNavigator;
        const QString typed = QStringLiteral("neu");
        const QString before = QStringLiteral("b2");
        for (Engine engine : TestDatabase::engines()) {
            // Post takes the typed text with the row, so the second movement's remark becomes
            // "neu"; Cancel drops it and the stored "b2" stays.
            QTest::newRow((rowName("post", engine)).constData()) << engine << B::Post << typed << false;
            QTest::newRow((rowName("cancel", engine)).constData()) << engine << B::Cancel << before << false;
            // The moving buttons and Delete are expected to be off while typing holds the row in
            // edit, so clicking them leaves the remark stored as "b2".
            QTest::newRow((rowName("next", engine)).constData()) << engine << B::Next << before << true;
            QTest::newRow((rowName("first", engine)).constData()) << engine << B::First << before << true;
            QTest::newRow((rowName("last", engine)).constData()) << engine << B::Last << before << true;
            // Insert takes and posts the typed text before starting the new row, so the stored
            // remark becomes "neu" and the data set ends in Insert.
            QTest::newRow((rowName("insert", engine)).constData()) << engine << B::Insert << typed << false;
            QTest::newRow((rowName("prior", engine)).constData()) << engine << B::Prior << before << true;
            QTest::newRow((rowName("delete", engine)).constData()) << engine << B::Delete << before << true;
        }
    }
    void navigatorTakesTheOpenEditorFirst()
    {
        QFETCH(Engine, engine);
        QFETCH(DataNavigator::Button, button);
        QFETCH(QString, remark);
        QFETCH(bool, held);
        TEST_DATABASE(db, engine);
        GridBook fx(db);
        QVERIFY(fx.show());
        RecordingPrompt prompt;
        ScopedPrompt scope(&prompt);

        // Grid row 1 is record 2, which is why the stored remark is read with id 2.
        auto* editor = fx.editCell<QLineEdit>(1, QStringLiteral("Bemerkung"));
        QVERIFY(editor);
        // The keys go after whatever editCell left in the editor; the held case only checks that
        // the text ends with "neu", so nothing needs to be selected.
        QTest::keyClicks(editor, QStringLiteral("neu"));
        // Checked before the click: a held button must already be disabled, not merely ignored
        // when clicked.
        QCOMPARE(fx.nav->action(button)->isEnabled(), !held);
        fx.nav->click(button);
        // No button may raise a prompt; joining the messages with "|" puts any that came into the
        // failure text.
        QVERIFY2(prompt.messages.isEmpty(), qPrintable(prompt.messages.join(QLatin1Char('|'))));
        QCOMPARE(fx.grid->isEditorOpen(), held);
        QCOMPARE(fx.stored(QStringLiteral("Bemerkung"), 2).toString(), remark);
        // Held buttons leave the row in Edit, Insert leaves a new row in Insert, and Post and
        // Cancel return to Browse.
        QCOMPARE(fx.moves.state(), held                              ? DataSet::State::Edit
                                   : button == DataNavigator::Insert ? DataSet::State::Insert
                                                                     : DataSet::State::Browse);
        if (held)
            QVERIFY(editor->text().endsWith(QStringLiteral("neu")));
    }

    // One data row per engine.
    void typingBeginsTheEditAndEscapeTakesItBack_data() { TestDatabase::addEngineRows(); }
    void typingBeginsTheEditAndEscapeTakesItBack()
    {
        QFETCH(Engine, engine);
        TEST_DATABASE(db, engine);
        GridBook fx(db);
        QVERIFY(fx.show());
        QAction* post = fx.nav->action(DataNavigator::Post);

        auto* editor = fx.editCell<QLineEdit>(1, QStringLiteral("Bemerkung"));
        QVERIFY(editor);
        QCOMPARE(fx.moves.state(), DataSet::State::Browse); // opening alone changes nothing
        // Post is off while the data set only browses.
        QVERIFY(!post->isEnabled());
        // A single typed key is enough to put the data set into Edit and enable Post.
        QTest::keyClick(editor, Qt::Key_N);
        QCOMPARE(fx.moves.state(), DataSet::State::Edit);
        QVERIFY(post->isEnabled());
        // Column 0 of the edited row shows the edit marker character once the row is in Edit.
        QCOMPARE(fx.grid->model()->index(1, 0).data().toString(), QStringLiteral("\u270E"));

        // Escape here closes the editor and returns to Browse, because this editor held the row's
        // only change; the field is back at its stored "b2".
        QTest::keyClick(editor, Qt::Key_Escape);
        QVERIFY(!fx.grid->isEditorOpen());
        QCOMPARE(fx.moves.state(), DataSet::State::Browse);
        QCOMPARE(fx.moves.fieldByName(QStringLiteral("Bemerkung"))->asString(), QStringLiteral("b2"));
    }

    void leavingARowNobodyChangedStampsNothing_data() { TestDatabase::addEngineRows(); }
    void leavingARowNobodyChangedStampsNothing()
    {
        QFETCH(Engine, engine);
        TEST_DATABASE(db, engine);
        GridBook fx(db);
        int posted = 0;
        // Counts calls to beforePost; leaving a row that is in edit but unchanged must not post
        // it, so the counter has to stay at 0.
        fx.moves.beforePost = [&posted](DataSet&) { ++posted; };
        // Record 2 is put in edit without touching any field, and then the grid moves to row 0,
        // which is record 1.
        fx.moves.setRecNo(2);
        fx.moves.edit();
        fx.grid->setCurrentIndex(fx.cell(0, QStringLiteral("Menge")));
        // Leaving the row ended the edit without a post: Browse on record 1, and no beforePost
        // call.
        QCOMPARE(fx.moves.state(), DataSet::State::Browse);
        QCOMPARE(fx.moves.recNo(), 1);
        QCOMPARE(posted, 0);
    }

    void refusedValueKeepsTheEditorAndStopsTheButton_data() { TestDatabase::addEngineRows(); }
    void refusedValueKeepsTheEditorAndStopsTheButton()
    {
        QFETCH(Engine, engine);
        TEST_DATABASE(db, engine);
        GridBook fx(db);
        QVERIFY(fx.show());
        RecordingPrompt prompt;
        ScopedPrompt scope(&prompt);

        // Grid row 2 is record 3, whose customer number is stored as 2 before the test.
        auto* picker = fx.editCell<LookupCombo>(2, QStringLiteral("Kundenname"), QStringLiteral("lookupKunde"));
        QVERIFY(picker);
        picker->lineEdit()->selectAll();
        // The typed text fits more than one lookup entry, so Post's attempt to take it is refused
        // as ambiguous.
        QTest::keyClicks(picker, QStringLiteral("Roth"));
        fx.nav->click(DataNavigator::Post);
        // Exactly one message: the lookup's ambiguous-text wording for the typed text.
        QCOMPARE(prompt.messages, QStringList{LookupCombo::ambiguousText(QStringLiteral("Roth"))});
        QVERIFY(fx.grid->isEditorOpen());
        QCOMPARE(picker->currentText(), QStringLiteral("Roth"));
        QCOMPARE(fx.moves.state(), DataSet::State::Edit);
        // Record 3's stored customer number is still 2, so nothing was written.
        QCOMPARE(fx.stored(QStringLiteral("Kundennummer"), 3).toDouble(), 2.0);
        // commitEdit also returns false while the refused text is in the editor, so a caller can
        // stop its own action on that result.
        QVERIFY(!fx.grid->commitEdit());

        // Picking model row 2 of the popup and pressing Return chooses a single customer, whose
        // number, 3, is then taken into the field.
        picker->showPopup();
        picker->view()->setCurrentIndex(picker->view()->model()->index(2, 0));
        QTest::keyClick(picker->view(), Qt::Key_Return);
        // With a single customer chosen, commitEdit succeeds and closes the editor.
        QVERIFY(fx.grid->commitEdit());
        QVERIFY(!fx.grid->isEditorOpen());
        QCOMPARE(fx.moves.fieldByName(QStringLiteral("Kundennummer"))->asFloat(), 3.0);
        // The second message comes from the refused commitEdit call above; picking the customer
        // adds none.
        QCOMPARE(prompt.messages.size(), 2); // nothing said since
    }

    // What a page calls before its own actions (duplicate, reopening the list, closing).
    void pagesCommitOrDropTheEditorsOfTheirDataSet_data() { TestDatabase::addEngineRows(); }
    void pagesCommitOrDropTheEditorsOfTheirDataSet()
    {
        QFETCH(Engine, engine);
        TEST_DATABASE(db, engine);
        GridBook fx(db);
        // A second grid on its own DataSource over the same data set, placed in the window, shows
        // that the static calls reach the editors of every grid bound to fx.moves, not only
        // fx.grid.
        DataSource otherSource(&fx.moves, QStringLiteral("other"));
        DataGrid other(&fx.window);
        other.setDataSource(&otherSource);
        fx.window.layout()->addWidget(&other);
        QVERIFY(fx.show());
        Field* remark = fx.moves.fieldByName(QStringLiteral("Bemerkung"));
        // Shadows the file-level typeInto: it works on any grid and types without selecting first.
        // QVERIFY inside the lambda returns only from the lambda, so a missing editor fails the
        // test while the caller carries on.
        auto typeInto = [&](DataGrid& grid, const QString& text) {
            const QModelIndex cell = grid.model()->index(0, grid.columnOfField(QStringLiteral("Bemerkung")));
            grid.setCurrentIndex(cell);
            grid.edit(cell);
            auto* editor = qobject_cast<QLineEdit*>(grid.indexWidget(cell));
            QVERIFY(editor);
            QTest::keyClicks(editor, text);
        };

        typeInto(other, QStringLiteral("x"));
        // commitEdits takes the other grid's text into the field and closes its editor, but does
        // not post the row.
        QVERIFY(DataGrid::commitEdits(&fx.moves));
        QVERIFY(!other.isEditorOpen());
        QCOMPARE(remark->asString(), QStringLiteral("x"));
        QCOMPARE(fx.moves.state(), DataSet::State::Edit); // taken, not yet posted

        typeInto(*fx.grid, QStringLiteral("y"));
        // cancelEdits drops the typed "y", so the field keeps the "x" taken by the earlier commit.
        DataGrid::cancelEdits(&fx.moves);
        QVERIFY(!fx.grid->isEditorOpen());
        QCOMPARE(remark->asString(), QStringLiteral("x"));

        typeInto(*fx.grid, QStringLiteral("z"));
        // commitEditsIn starts from the window instead of the data set and still takes "z" from
        // fx.grid's editor.
        QVERIFY(DataGrid::commitEditsIn(&fx.window));
        QCOMPARE(remark->asString(), QStringLiteral("z"));
        // Only post writes the row, and record 1's stored remark becomes "z".
        fx.moves.post();
        QCOMPARE(fx.stored(QStringLiteral("Bemerkung"), 1).toString(), QStringLiteral("z"));
    }

    // A refused value keeps its editor with the text as typed and the focus, whatever key or click
    // tried to leave the cell; nothing is written until it is put right.
    void refusedValueKeepsItsEditor_data()
    {
        QTest::addColumn<Engine>("engine");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("typed");
        // Each way of leaving is tried on some field, and each field is tried in more than one
        // way.
        QTest::addColumn<QString>("leave"); // "Tab", "Enter", "other row" or "other cell" (clicked)
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("corrected");
        const QString noDate = QStringLiteral("'31.02.2026' ist kein gültiges Datum für das Feld \"Datum\".");
        const QString noNumber = QStringLiteral("'1.12.26' ist keine gültige Zahl für das Feld \"Menge\".");
        const QString date = QStringLiteral("31.02.2026");
        // In the German locale the dots are group separators, so this text does not read as a
        // number and is refused with noNumber.
        const QString number = QStringLiteral("1.12.26");
        const QString name = QStringLiteral("Niemand");
        for (Engine engine : TestDatabase::engines()) {
            QTest::newRow((rowName("date, Tab", engine)).constData())
                << engine << "Datum" << date << "Tab" << noDate << QStringLiteral("28.02.2026");
            QTest::newRow((rowName("number, Tab", engine)).constData())
                << engine << "Menge" << number << "Tab" << noNumber << QStringLiteral("3");
            QTest::newRow((rowName("lookup, Tab", engine)).constData())
                << engine << "Kundenname" << name << "Tab" << GridBook::NotInList << QStringLiteral("Meier");
            QTest::newRow((rowName("date, Enter", engine)).constData())
                << engine << "Datum" << date << "Enter" << noDate << QStringLiteral("28.02.2026");
            QTest::newRow((rowName("number, other row", engine)).constData())
                << engine << "Menge" << number << "other row" << noNumber << QStringLiteral("3");
            QTest::newRow((rowName("lookup, other cell", engine)).constData())
                << engine << "Kundenname" << name << "other cell" << GridBook::NotInList << QStringLiteral("Meier");
            // "2.500" is 2500: "2.5" is read as no number rather than as 2,5.
            QTest::newRow((rowName("dot as decimal point, Enter", engine)).constData())
                << engine << "Menge" << QStringLiteral("2.5") << "Enter"
                << QStringLiteral("'2.5' ist keine gültige Zahl für das Feld \"Menge\".") << QStringLiteral("2,5");
            // Read with dots as group separators, this is one billion and one, just past the
            // allowed range of plus or minus one billion, so a range message comes instead of a
            // parse error; 1000 is the correction.
            QTest::newRow((rowName("beyond a billion, other row", engine)).constData())
                << engine << "Menge" << QStringLiteral("1.000.000.001") << "other row"
                << QStringLiteral("Der Wert für \"Menge\" muss zwischen -1.000.000.000 und 1.000.000.000 liegen")
                << QStringLiteral("1000");
        }
    }
    void refusedValueKeepsItsEditor()
    {
        QFETCH(Engine, engine);
        QFETCH(QString, field);
        QFETCH(QString, typed);
        QFETCH(QString, leave);
        QFETCH(QString, message);
        QFETCH(QString, corrected);
        TEST_DATABASE(db, engine);
        GridBook fx(db);
        fx.window.resize(1600, 300); // every column in view, for the clicks
        QVERIFY(fx.show());
        RecordingPrompt prompt;
        ScopedPrompt scope(&prompt);
        // A customer name is stored as its customer number, so the database check reads that
        // column instead of the name.
        const QString stored = field == QLatin1String("Kundenname") ? QStringLiteral("Kundennummer") : field;
        // Record 2, which is grid row 1, as stored before typing; it must be unchanged after every
        // refusal.
        const QVariant before = fx.stored(stored, 2);

        QWidget* editor = typeInto(fx, 1, field, typed);
        QVERIFY(editor);
        QCOMPARE(editorText(editor), typed);
        if (leave == QLatin1String("Tab")) {
            QTest::keyClick(editor, Qt::Key_Tab);
        } else if (leave == QLatin1String("Enter")) {
            QTest::keyClick(editor, Qt::Key_Return);
        } else {
            // "other row" clicks the remark of row 2 and "other cell" the remark in row 1 itself,
            // both at the centre of the cell's rectangle on the viewport.
            const QModelIndex target = leave == QLatin1String("other row") ? fx.cell(2, QStringLiteral("Bemerkung"))
                                                                           : fx.cell(1, QStringLiteral("Bemerkung"));
            QTest::mouseClick(fx.grid->viewport(), Qt::LeftButton, {}, fx.grid->visualRect(target).center());
        }
        // Lets events queued by the key or the click run before anything is checked.
        QCoreApplication::processEvents();

        // Exactly one message, whichever way of leaving was tried.
        QCOMPARE(prompt.messages, QStringList{message});
        QVERIFY(fx.grid->isEditorOpen());
        // The very same editor widget, found by its name, is still open, not a new one.
        QCOMPARE(fx.grid->findChild<QWidget*>(editorName(field)), editor);
        QCOMPARE(editorText(editor), typed);
        QVERIFY(GridBook::hasFocus(editor));
        // The current cell and the record stay on row 1 and record 2.
        QCOMPARE(fx.grid->currentIndex(), fx.cell(1, field));
        QCOMPARE(fx.moves.recNo(), 2);
        QCOMPARE(fx.stored(stored, 2), before);

        // Put right, the value goes in and the cell is left.
        lineOf(editor)->selectAll();
        QTest::keyClicks(editor, corrected);
        QTest::keyClick(editor, Qt::Key_Tab);
        // Still one message: the corrected value is taken without another prompt.
        QCOMPARE(prompt.messages.size(), 1);
        // The cell shows the correction as typed, e.g. "2,5" in the German locale, and Tab has
        // moved the current cell away from it.
        QCOMPARE(fx.cell(1, field).data().toString(), corrected);
        QVERIFY(fx.grid->currentIndex() != fx.cell(1, field));
    }

    // The program's own message box takes the focus while it is up; the editor has it back after.
    void refusalInAMessageBoxLeavesTheFocusInTheEditor_data()
    {
        QTest::addColumn<Engine>("engine");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("typed");
        for (Engine engine : TestDatabase::engines()) {
            QTest::newRow((rowName("date", engine)).constData()) << engine << "Datum" << QStringLiteral("31.02.2026");
            QTest::newRow((rowName("number", engine)).constData()) << engine << "Menge" << QStringLiteral("1.12.26");
            QTest::newRow((rowName("lookup", engine)).constData())
                << engine << "Kundenname" << QStringLiteral("Niemand");
        }
    }
    void refusalInAMessageBoxLeavesTheFocusInTheEditor()
    {
        QFETCH(Engine, engine);
        QFETCH(QString, field);
        QFETCH(QString, typed);
        TEST_DATABASE(db, engine);
        GridBook fx(db);
        QVERIFY(fx.show());
        // Real message boxes are used here instead of a recording prompt; MessageBoxAnswerer
        // collects their texts, so the count shows exactly one box came up.
        MessageBoxPrompt boxes;
        ScopedPrompt scope(&boxes);
        MessageBoxAnswerer user;

        QWidget* editor = typeInto(fx, 1, field, typed);
        QVERIFY(editor);
        QTest::keyClick(editor, Qt::Key_Tab);
        QCOMPARE(user.texts.size(), 1);
        QVERIFY(fx.grid->isEditorOpen());
        QCOMPARE(editorText(editor), typed);
        // QTRY_VERIFY waits, since the focus can only go back to the editor after the box has
        // gone.
        QTRY_VERIFY(GridBook::hasFocus(editor));
        // What is typed next goes on in the cell.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backspace);
        QCOMPARE(editorText(editor), typed.chopped(1));
        // Still one box: typing again does not run the check again.
        QCOMPARE(user.texts.size(), 1);
    }

    // The first Escape undoes the open cell, the second the whole row: a new row goes, a changed
    // one is as stored.
    void escapeUndoesTheCellThenTheRow_data()
    {
        QTest::addColumn<Engine>("engine");
        QTest::addColumn<bool>("newRow");
        for (Engine engine : TestDatabase::engines()) {
            QTest::newRow((rowName("new row", engine)).constData()) << engine << true;
            QTest::newRow((rowName("changed row", engine)).constData()) << engine << false;
        }
    }
    void escapeUndoesTheCellThenTheRow()
    {
        QFETCH(Engine, engine);
        QFETCH(bool, newRow);
        TEST_DATABASE(db, engine);
        GridBook fx(db);
        QVERIFY(fx.show());
        RecordingPrompt prompt;
        ScopedPrompt scope(&prompt);
        // Starts on row 1, record 2; in the new-row case Insert adds a row, and the data set's
        // current position becomes the row typed into.
        fx.grid->setCurrentIndex(fx.cell(1, QStringLiteral("Menge")));
        if (newRow)
            fx.nav->click(DataNavigator::Insert);
        // currentPos is used as the grid row, in the same numbering as fx.cell.
        const int row = fx.moves.currentPos();
        const DataSet::State editing = newRow ? DataSet::State::Insert : DataSet::State::Edit;

        // The quantity 7 is taken by Tab first, so the first Escape can only undo the remark.
        QWidget* quantity = typeInto(fx, row, QStringLiteral("Menge"), QStringLiteral("7"));
        QVERIFY(quantity);
        QTest::keyClick(quantity, Qt::Key_Tab);
        QWidget* remark = typeInto(fx, row, QStringLiteral("Bemerkung"), QStringLiteral("neu"));
        QVERIFY(remark);
        // The first Escape closes the remark editor and drops "neu", but the row stays in Insert
        // or Edit with the 7 already in it; the remark is empty for a new row and "b2" for record
        // 2.
        QTest::keyClick(remark, Qt::Key_Escape);
        QVERIFY(!fx.grid->isEditorOpen());
        QCOMPARE(fx.moves.state(), editing);
        QCOMPARE(fx.moves.fieldByName(QStringLiteral("Menge"))->asFloat(), 7.0);
        QCOMPARE(fx.moves.fieldByName(QStringLiteral("Bemerkung"))->asString(),
                 newRow ? QString() : QStringLiteral("b2"));

        // The second Escape goes to the grid itself, with no editor open, and cancels the whole
        // row.
        QTest::keyClick(fx.grid, Qt::Key_Escape);
        QCOMPARE(fx.moves.state(), DataSet::State::Browse);
        // Three rows in the grid, the table and the data set in both cases, and a quantity of 20
        // in the current record and stored for record 2: the new row is gone, or the change to
        // record 2 is undone.
        QCOMPARE(fx.grid->model()->rowCount(), 3);
        QCOMPARE(fx.moves.fieldByName(QStringLiteral("Menge"))->asFloat(), 20.0);
        QCOMPARE(movementCount(fx), 3);
        QCOMPARE(fx.stored(QStringLiteral("Menge"), 2).toDouble(), 20.0);
        QCOMPARE(fx.moves.recordCount(), 3);
        QVERIFY(prompt.messages.isEmpty());
    }

    // Alt+Down opens the drop-down of a lookup cell and moves no row: what is typed next still
    // belongs to the new row.
    void altDownOnANewRowStaysInIt_data()
    {
        QTest::addColumn<Engine>("engine");
        QTest::addColumn<QString>("field");
        for (Engine engine : TestDatabase::engines()) {
            QTest::newRow((rowName("lookup cell", engine)).constData()) << engine << "Kundenname";
            QTest::newRow((rowName("text cell", engine)).constData()) << engine << "Bemerkung";
        }
    }
    void altDownOnANewRowStaysInIt()
    {
        QFETCH(Engine, engine);
        QFETCH(QString, field);
        TEST_DATABASE(db, engine);
        GridBook fx(db);
        QVERIFY(fx.show());
        RecordingPrompt prompt;
        ScopedPrompt scope(&prompt);
        // Inserts from row 0 in the field's column, then makes that column's cell in the new row
        // current and gives the grid the focus, so Alt+Down reaches the grid.
        fx.grid->setCurrentIndex(fx.cell(0, field));
        fx.nav->click(DataNavigator::Insert);
        const int row = fx.moves.currentPos();
        fx.grid->setCurrentIndex(fx.cell(row, field));
        fx.grid->setFocus();

        // Alt+Down must not move the current row away from the new one, for either column.
        QTest::keyClick(fx.grid, Qt::Key_Down, Qt::AltModifier);
        QCOMPARE(fx.moves.state(), DataSet::State::Insert);
        QCOMPARE(fx.moves.currentPos(), row);
        QCOMPARE(fx.grid->currentIndex(), fx.cell(row, field));
        // The popup is visible only for the lookup column; for the text column the picker is
        // either absent or hidden.
        auto* picker = fx.grid->findChild<LookupCombo*>(QStringLiteral("lookupKunde"));
        const bool lookup = field == QLatin1String("Kundenname");
        QCOMPARE(picker && picker->view()->isVisible(), lookup);
        if (lookup) {
            // Choosing model row 1 of the popup gives customer number 2; Backtab takes it into the
            // field without leaving the new row.
            picker->view()->setCurrentIndex(picker->view()->model()->index(1, 0));
            QTest::keyClick(picker->view(), Qt::Key_Return);
            QTest::keyClick(picker, Qt::Key_Backtab); // the last column: back, within the row
            QCOMPARE(fx.moves.fieldByName(QStringLiteral("Kundennummer"))->asFloat(), 2.0);
        } else {
            // For the text column typing opens the editor normally, and Tab takes "neu" into the
            // new row.
            QWidget* editor = typeInto(fx, row, field, QStringLiteral("neu"));
            QVERIFY(editor);
            QTest::keyClick(editor, Qt::Key_Tab);
            QCOMPARE(fx.moves.fieldByName(QStringLiteral("Bemerkung"))->asString(), QStringLiteral("neu"));
        }
        QCOMPARE(fx.moves.state(), DataSet::State::Insert);
        QCOMPARE(fx.moves.currentPos(), row);
        // None of the three stored records changed: remarks b1 to b3 and customer numbers 1, 3 and
        // 2; e.g. id 2 reads list index 1, which is 3.
        for (int id = 1; id <= 3; ++id) {
            QCOMPARE(fx.stored(QStringLiteral("Bemerkung"), id).toString(), QStringLiteral("b%1").arg(id));
            QCOMPARE(fx.stored(QStringLiteral("Kundennummer"), id).toDouble(), double(QList{1, 3, 2}[id - 1]));
        }
        QVERIFY(prompt.messages.isEmpty());
    }

    // Tab, Shift+Tab and Enter move over the cells that can be typed into, row after row; the
    // value typed goes with the key, and a row left at its end is posted.
    void keysMoveOverTheCellsThatCanBeTyped_data()
    {
        QTest::addColumn<Engine>("engine");
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("typed"); // empty: no editor open
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("toRow");
        QTest::addColumn<QString>("toField");
        QTest::addColumn<bool>("editorThere");
        const QString m = QStringLiteral("Menge");
        const QString b = QStringLiteral("Bemerkung");
        const QString d = QStringLiteral("Datum");
        const char* none = "";
        for (Engine engine : TestDatabase::engines()) {
            // Adds one data row for the current engine; the typed text is read as UTF-8.
            const auto add = [&](const char* name, int row, const QString& field, const char* typed, int key, int toRow,
                                 const QString& toField, bool editorThere) {
                QTest::newRow(rowName(name, engine).constData())
                    << engine << row << field << QString::fromUtf8(typed) << key << toRow << toField << editorThere;
            };
            add("Tab in an editor, over the number", 0, m, "5", Qt::Key_Tab, 0, b, true);
            add("Shift+Tab in an editor", 0, b, "x", Qt::Key_Backtab, 0, m, true);
            // Enter takes the value and moves on without opening the next editor, while Tab opens
            // it.
            add("Enter in an editor", 0, m, "5", Qt::Key_Return, 0, b, false);
            add("Enter without an editor", 0, m, none, Qt::Key_Return, 0, b, false);
            // Datum is the last column that can be typed into in the layout set below, so Tab
            // there goes to Menge in row 1.
            add("Tab at the row's end", 0, d, "02.01.2025", Qt::Key_Tab, 1, m, true);
            add("Enter at the row's end", 0, d, "02.01.2025", Qt::Key_Enter, 1, m, false);
            // Backtab from Menge, the first typeable cell, goes back to Datum in the row above.
            add("Shift+Tab at the row's start", 1, m, "5", Qt::Key_Backtab, 0, d, true);
            // On the last row Enter at the end has nowhere to go: the cell stays current and the
            // row is still posted.
            add("Enter at the grid's end", 2, d, "02.01.2025", Qt::Key_Return, 2, d, false);
        }
    }
    void keysMoveOverTheCellsThatCanBeTyped()
    {
        QFETCH(Engine, engine);
        QFETCH(int, row);
        QFETCH(QString, field);
        QFETCH(QString, typed);
        QFETCH(int, key);
        QFETCH(int, toRow);
        QFETCH(QString, toField);
        QFETCH(bool, editorThere);
        TEST_DATABASE(db, engine);
        GridBook fx(db);
        // The expected moves skip ID, Kundennummer and Kundenname, the columns whose fourth value
        // is true, and land only on Menge, Bemerkung and Datum.
        fx.grid->setColumns({{QStringLiteral("ID"), 6, {}, true, {}},
                             {QStringLiteral("Menge"), 8, {}, false, {}},
                             {QStringLiteral("Kundennummer"), 8, {}, true, {}},
                             {QStringLiteral("Bemerkung"), 12, {}, false, {}},
                             {QStringLiteral("Kundenname"), 12, {}, true, {}},
                             {QStringLiteral("Datum"), 12, {}, false, {}}});
        QVERIFY(fx.show());
        RecordingPrompt prompt;
        ScopedPrompt scope(&prompt);
        fx.grid->setFocus();
        fx.grid->setCurrentIndex(fx.cell(row, field));
        if (!typed.isEmpty()) {
            // F2 opens the editor on the current cell, and selecting all makes the typed text
            // replace the stored value.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_F2);
            QVERIFY(fx.grid->isEditorOpen());
            lineOf(QApplication::focusWidget())->selectAll();
            QTest::keyClicks(QApplication::focusWidget(), typed);
        }
        // Backtab has to go with Shift; the key goes to whatever holds the focus, the editor or
        // the grid.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key(key),
                        key == Qt::Key_Backtab ? Qt::ShiftModifier : Qt::NoModifier);

        QVERIFY2(prompt.messages.isEmpty(), qPrintable(prompt.messages.join(QLatin1Char('|'))));
        QCOMPARE(fx.grid->currentIndex(), fx.cell(toRow, toField));
        QCOMPARE(fx.grid->isEditorOpen(), editorThere);
        if (editorThere)
            QCOMPARE(QApplication::focusWidget(), fx.grid->indexWidget(fx.cell(toRow, toField)));
        if (typed.isEmpty())
            return;
        // Typed into the cell; stored once the row is left or the grid ends.
        QCOMPARE(fx.cell(row, field).data().toString(), typed);
        // The row is stored when the key left it, or on the last row, where Enter posts it.
        if (toRow != row || row == 2) {
            QCOMPARE(fx.moves.state(), DataSet::State::Browse);
            // A date typed as 02.01.2025 is stored as 2025-01-02; only the first typed.size()
            // characters of the stored text are compared, 10 for the date.
            QCOMPARE(fx.stored(field, row + 1).toString().left(typed.size()),
                     field == QLatin1String("Datum") ? QStringLiteral("2025-01-02") : typed);
        }
    }

    // Keys typed faster than the program reads them, queued as the window system queues them, go
    // to whatever has the focus when each is read: the first one opens the cell's editor and the
    // rest follow it there. A click on the current row's cell waits to tell a double click; keys
    // typed meanwhile are not dropped.
    void typeAheadArrivesWhole_data()
    {
        QTest::addColumn<Engine>("engine");
        QTest::addColumn<int>("clickedRow"); // -1: no click, Insert first
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QString>("field");
        QTest::addColumn<double>("value");
        for (Engine engine : TestDatabase::engines()) {
            QTest::newRow(rowName("current row clicked", engine).constData()) << engine << 1 << "2,5"
                                                                              << "Menge" << 2.5;
            QTest::newRow(rowName("other row clicked", engine).constData()) << engine << 2 << "34"
                                                                            << "Menge" << 34.0;
            QTest::newRow(rowName("after Insert", engine).constData()) << engine << -1 << "^42"
                                                                       << "Kundennummer" << 42.0;
        }
    }
    void typeAheadArrivesWhole()
    {
        QFETCH(Engine, engine);
        QFETCH(int, clickedRow);
        QFETCH(QString, keys);
        QFETCH(QString, field);
        QFETCH(double, value);
        TEST_DATABASE(db, engine);
        GridBook fx(db);
        // Row keys are on in each test of this file that sends the Insert key.
        fx.grid->setRowKeys(true);
        QVERIFY(fx.show());
        RecordingPrompt prompt;
        ScopedPrompt scope(&prompt);
        fx.grid->setFocus();
        // Row 1 is current first, so a click on row 1 hits the current row and a click on row 2
        // moves to another row; with -1 there is no click.
        fx.grid->setCurrentIndex(fx.cell(1, QStringLiteral("Bemerkung")));
        if (clickedRow >= 0)
            QTest::mouseClick(fx.grid->viewport(), Qt::LeftButton, {},
                              fx.grid->visualRect(fx.cell(clickedRow, field)).center());

        // "^" stands for Insert.
        for (const QChar c : keys) {
            // Maps each character to a key: "^" to Insert with no text, a digit to its key code,
            // and anything else, here the comma, to the comma key; e.g. "2,5" gives Key_2,
            // Key_Comma, Key_5, each with its character as text.
            const int key = c == QLatin1Char('^') ? int(Qt::Key_Insert)
                            : c.isDigit()         ? Qt::Key_0 + c.digitValue()
                                                  : int(Qt::Key_Comma);
            const QString text = c == QLatin1Char('^') ? QString() : QString(c);
            // Press and release are posted to the window's QWindow instead of sent to a widget, so
            // they wait in the queue and Qt hands each to whatever widget has the focus when it is
            // read.
            for (QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease})
                QCoreApplication::postEvent(fx.window.windowHandle(), new QKeyEvent(type, key, Qt::NoModifier, text));
        }
        // Delivers all queued keys in one go.
        QCoreApplication::processEvents();
        // Return takes the typed value into the field.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);

        QVERIFY2(prompt.messages.isEmpty(), qPrintable(prompt.messages.join(QLatin1Char('|'))));
        // E.g. "34" typed on row 2 gives a quantity of 34 on record 3; after Insert the row is
        // still in Insert, holding customer number 42.
        QCOMPARE(fx.moves.fieldByName(field)->asFloat(), value);
        if (clickedRow >= 0)
            QCOMPARE(fx.moves.recNo(), clickedRow + 1);
        else
            QCOMPARE(fx.moves.state(), DataSet::State::Insert);
    }

    // The first key typed on a customer replaces the name, as in every other cell: typed onto
    // "Roth", "Meier" is Meier, not "RothMeier".
    void firstKeyReplacesThePickersText_data() { TestDatabase::addEngineRows(); }
    void firstKeyReplacesThePickersText()
    {
        QFETCH(Engine, engine);
        TEST_DATABASE(db, engine);
        GridBook fx(db);
        QVERIFY(fx.show());
        RecordingPrompt prompt;
        ScopedPrompt scope(&prompt);
        fx.grid->setFocus();
        // The lookup cell is current and the grid has the focus, so the first key opens the picker
        // and the rest go into its line.
        fx.grid->setCurrentIndex(fx.cell(0, QStringLiteral("Kundenname")));
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("Meier"));
        QCOMPARE(editorText(fx.grid->indexWidget(fx.cell(0, QStringLiteral("Kundenname")))), QStringLiteral("Meier"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QVERIFY2(prompt.messages.isEmpty(), qPrintable(prompt.messages.join(QLatin1Char('|'))));
        // The row's last cell: Tab left the row and stored it.
        QCOMPARE(fx.stored(QStringLiteral("Kundennummer"), 1).toDouble(), 2.0);
    }

    // Insert, or the navigator's "+", while a cell is being typed: the cell and its row are taken
    // first, and the keys typed next go into the new row. A refused value keeps its editor.
    void insertFinishesTheRowBeingTyped_data()
    {
        QTest::addColumn<Engine>("engine");
        QTest::addColumn<bool>("key");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("message");
        for (Engine engine : TestDatabase::engines()) {
            // 85 is a valid quantity, while 8x is refused with the number message.
            QTest::newRow(rowName("Insert", engine).constData()) << engine << true << "85" << QString();
            QTest::newRow(rowName("+", engine).constData()) << engine << false << "85" << QString();
            QTest::newRow(rowName("Insert, refused", engine).constData())
                << engine << true << "8x" << QStringLiteral("'8x' ist keine gültige Zahl für das Feld \"Menge\".");
            QTest::newRow(rowName("+, refused", engine).constData())
                << engine << false << "8x" << QStringLiteral("'8x' ist keine gültige Zahl für das Feld \"Menge\".");
        }
    }
    void insertFinishesTheRowBeingTyped()
    {
        QFETCH(Engine, engine);
        QFETCH(bool, key);
        QFETCH(QString, typed);
        QFETCH(QString, message);
        TEST_DATABASE(db, engine);
        GridBook fx(db);
        fx.grid->setRowKeys(true);
        QVERIFY(fx.show());
        RecordingPrompt prompt;
        ScopedPrompt scope(&prompt);
        fx.grid->setFocus();
        // Typing straight into the grid on row 1's quantity opens its editor.
        fx.grid->setCurrentIndex(fx.cell(1, QStringLiteral("Menge")));
        QTest::keyClicks(QApplication::focusWidget(), typed);
        QVERIFY(fx.grid->isEditorOpen());
        if (key)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Insert);
        else
            fx.nav->click(DataNavigator::Insert);

        // Refused: the editor keeps the text and the focus, the row stays in Edit, and no new row
        // is added, so the table still holds three movements.
        if (!message.isEmpty()) {
            QCOMPARE(prompt.messages, QStringList{message});
            QVERIFY(fx.grid->isEditorOpen());
            QCOMPARE(editorText(QApplication::focusWidget()), typed);
            QCOMPARE(fx.moves.state(), DataSet::State::Edit);
            QCOMPARE(movementCount(fx), 3);
            return;
        }
        QVERIFY2(prompt.messages.isEmpty(), qPrintable(prompt.messages.join(QLatin1Char('|'))));
        // Accepted: record 2's quantity of 85 is posted before the new row begins.
        QCOMPARE(fx.stored(QStringLiteral("Menge"), 2).toDouble(), 85.0);
        QCOMPARE(fx.moves.state(), DataSet::State::Insert);
        QVERIFY(!fx.grid->isEditorOpen());
        // The new row's current cell is the customer number column, and no editor is open yet.
        QCOMPARE(fx.grid->currentIndex(), fx.cell(fx.moves.currentPos(), QStringLiteral("Kundennummer")));
        // Typing 3 opens that cell's editor holding just "3".
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("3"));
        QCOMPARE(editorText(QApplication::focusWidget()), QStringLiteral("3"));
        // Typing in the new row does not touch record 2.
        QCOMPARE(fx.stored(QStringLiteral("Menge"), 2).toDouble(), 85.0);
    }

    // Letters typed into a cell that cannot be edited do not search the column for another row:
    // the new row stays current, and the user hears and reads why nothing happened.
    void typingInAReadOnlyCellStaysInTheRow_data() { TestDatabase::addEngineRows(); }
    void typingInAReadOnlyCellStaysInTheRow()
    {
        QFETCH(Engine, engine);
        TEST_DATABASE(db, engine);
        GridBook fx(db);
        QVERIFY(fx.show());
        RecordingPrompt prompt;
        ScopedPrompt scope(&prompt);
        // A new row with its ID cell current, which the fixture gives no editor.
        fx.nav->click(DataNavigator::Insert);
        const int row = fx.moves.currentPos();
        fx.grid->setCurrentIndex(fx.cell(row, QStringLiteral("ID")));
        fx.grid->setFocus();

        // Nor do they vanish unseen: the window's status line says why nothing was typed.
        QStringList tips;
        // Records status tips sent to the window for the rest of the test.
        StatusTips statusTips(&fx.window, &tips);
        // Typing "2" must not jump to another row or raise a prompt: state, position and current
        // cell all stay.
        QTest::keyClicks(fx.grid, QStringLiteral("2"));
        QCOMPARE(fx.moves.state(), DataSet::State::Insert);
        QCOMPARE(fx.moves.currentPos(), row);
        QCOMPARE(fx.grid->currentIndex(), fx.cell(row, QStringLiteral("ID")));
        QVERIFY(prompt.messages.isEmpty());
        QCOMPARE(tips, QStringList{QStringLiteral("In der Spalte „ID“ kann nichts eingegeben werden.")});
        // Said until the cursor moves on.
        QTest::keyClick(fx.grid, Qt::Key_Right);
        // Moving right sends an empty status tip, which clears the line and is recorded as an
        // empty string.
        QCOMPARE(tips, (QStringList{QStringLiteral("In der Spalte „ID“ kann nichts eingegeben werden."), QString()}));
    }

    // Inserting puts the focus into the first cell of the new row that can be typed into.
    void insertGoesToTheFirstEditableCell_data()
    {
        QTest::addColumn<Engine>("engine");
        QTest::addColumn<bool>("key");
        for (Engine engine : TestDatabase::engines()) {
            QTest::newRow((rowName("navigator", engine)).constData()) << engine << false;
            QTest::newRow((rowName("Insert key", engine)).constData()) << engine << true;
        }
    }
    void insertGoesToTheFirstEditableCell()
    {
        QFETCH(Engine, engine);
        QFETCH(bool, key);
        TEST_DATABASE(db, engine);
        GridBook fx(db);
        fx.grid->setRowKeys(true);
        QVERIFY(fx.show());
        // The focus starts on the navigator; after a click on Insert it has to be in the grid.
        fx.grid->setCurrentIndex(fx.cell(2, QStringLiteral("Bemerkung")));
        fx.nav->setFocus();
        if (key) {
            // For the key path the grid needs the focus to receive Insert.
            fx.grid->setFocus();
            QTest::keyClick(fx.grid, Qt::Key_Insert);
        } else {
            fx.nav->click(DataNavigator::Insert);
        }
        QCOMPARE(fx.moves.state(), DataSet::State::Insert);
        QCOMPARE(QApplication::focusWidget(), fx.grid);
        // The number is read-only.
        QCOMPARE(fx.grid->currentIndex(), fx.cell(fx.moves.currentPos(), QStringLiteral("Kundennummer")));
        // Typing 2 opens the customer number editor holding exactly "2"; findChild is dereferenced
        // unchecked, so that editor must exist by then.
        QTest::keyClicks(fx.grid, QStringLiteral("2"));
        QCOMPARE(fx.grid->findChild<QLineEdit*>(QStringLiteral("KundennummerEditor"))->text(), QStringLiteral("2"));
    }

    void programShortcutBeatsTheEditor_data()
    {
        QTest::addColumn<Engine>("engine");
        QTest::addColumn<QKeySequence>("shortcut");
        QTest::addColumn<bool>("programWins");
        const QKeySequence ctrlU(Qt::CTRL | Qt::Key_U);
        // A line edit claims Ctrl+A under every key scheme, Ctrl+U under the X11 one only (the
        // test platform has the Windows scheme).
        const QKeySequence ctrlA(Qt::CTRL | Qt::Key_A);
        for (Engine engine : TestDatabase::engines()) {
            // Registered with ProgramShortcuts, Ctrl+U and Ctrl+A both fire the action;
            // unregistered, Ctrl+A is left to the line edit.
            QTest::newRow((rowName("Ctrl+U", engine)).constData()) << engine << ctrlU << true;
            QTest::newRow((rowName("Ctrl+A", engine)).constData()) << engine << ctrlA << true;
            QTest::newRow((rowName("Ctrl+A not registered", engine)).constData()) << engine << ctrlA << false;
        }
    }
    void programShortcutBeatsTheEditor()
    {
        QFETCH(Engine, engine);
        QFETCH(QKeySequence, shortcut);
        QFETCH(bool, programWins);
        TEST_DATABASE(db, engine);
        GridBook fx(db);
        // An action on the window carrying the row's shortcut.
        QAction action(QStringLiteral("Duplizieren"));
        action.setShortcut(shortcut);
        fx.window.addAction(&action);
        if (programWins)
            ProgramShortcuts::add(&action);
        // The action takes the text typed before it acts, as a page's actions do.
        int triggered = 0;
        // Counting triggers tells whether the shortcut reached the action and not the editor.
        connect(&action, &QAction::triggered, &fx.window, [&] {
            ++triggered;
            DataGrid::commitEdits(&fx.moves);
        });
        QVERIFY(fx.show());

        auto* editor = fx.editCell<QLineEdit>(0, QStringLiteral("Bemerkung"));
        QVERIFY(editor);
        // Waits until the editor really has the focus, since the keys are sent to it.
        QTRY_COMPARE(QApplication::focusWidget(), editor);
        QTest::keyClicks(editor, QStringLiteral("abc"));
        // Sends the sequence's first key with its modifiers, e.g. U with Ctrl.
        QTest::keyClick(editor, Qt::Key(shortcut[0].key()), shortcut[0].keyboardModifiers());
        // When the program wins, "abc" is taken into the field and the editor closes; otherwise
        // the action never runs and the field keeps "b1".
        QCOMPARE(triggered, programWins ? 1 : 0);
        QCOMPARE(fx.moves.fieldByName(QStringLiteral("Bemerkung"))->asString(),
                 programWins ? QStringLiteral("abc") : QStringLiteral("b1"));
        QCOMPARE(fx.grid->isEditorOpen(), !programWins);
    }
};

// QTEST_MAIN creates the application object and runs each private slot as a test, with each _data
// slot supplying that test's rows.
QTEST_MAIN(TestGridCommit)
#include "tst_gridcommit.moc"
