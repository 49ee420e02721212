#include "GridBook.h"
#include "TestSupport.h"

#include "platform/gui/LookupCombo.h"
#include "platform/gui/ProgramShortcuts.h"

#include <QAction>
#include <QLineEdit>
#include <QtTest>

namespace {
// Name and engine of a row of a table run on both engines.
QByteArray rowName(const char* name, Engine engine)
{
    return QByteArray(name) + " (" + TestDatabase::engineName(engine) + ")";
}
} // namespace

// Text still in a grid's cell editor is part of the row: whatever saves, leaves or drops the row
// takes it first.
class TestGridCommit : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { TestSupport::useGermanLocale(); }

    void navigatorTakesTheOpenEditorFirst_data()
    {
        QTest::addColumn<Engine>("engine");
        QTest::addColumn<DataNavigator::Button>("button");
        QTest::addColumn<QString>("remark"); // of the second movement afterwards
        using B = DataNavigator;
        const QString typed = QStringLiteral("neu");
        for (Engine engine : TestDatabase::engines()) {
            QTest::newRow(rowName("post", engine)) << engine << B::Post << typed;
            QTest::newRow(rowName("next", engine)) << engine << B::Next << typed;
            QTest::newRow(rowName("first", engine)) << engine << B::First << typed;
            QTest::newRow(rowName("last", engine)) << engine << B::Last << typed;
            QTest::newRow(rowName("insert", engine)) << engine << B::Insert << typed;
            QTest::newRow(rowName("prior", engine)) << engine << B::Prior << typed;
            QTest::newRow(rowName("cancel", engine)) << engine << B::Cancel << QStringLiteral("b2");
        }
    }
    void navigatorTakesTheOpenEditorFirst()
    {
        QFETCH(Engine, engine);
        QFETCH(DataNavigator::Button, button);
        QFETCH(QString, remark);
        TEST_DATABASE(db, engine);
        GridBook fx(db);
        QVERIFY(fx.show());
        RecordingPrompt prompt;
        ScopedPrompt scope(&prompt);

        auto* editor = fx.editCell<QLineEdit>(1, QStringLiteral("Bemerkung"));
        QVERIFY(editor);
        QTest::keyClicks(editor, QStringLiteral("neu"));
        fx.nav->click(button);
        QVERIFY2(prompt.messages.isEmpty(), qPrintable(prompt.messages.join(QLatin1Char('|'))));
        QVERIFY(!fx.grid->isEditorOpen());
        QCOMPARE(fx.stored(QStringLiteral("Bemerkung"), 2).toString(), remark);
        QCOMPARE(fx.moves.state(), button == DataNavigator::Insert ? DataSet::State::Insert : DataSet::State::Browse);
    }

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
        QVERIFY(!post->isEnabled());
        QTest::keyClick(editor, Qt::Key_N);
        QCOMPARE(fx.moves.state(), DataSet::State::Edit);
        QVERIFY(post->isEnabled());
        QCOMPARE(fx.grid->model()->index(1, 0).data().toString(), QStringLiteral("\u270E"));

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
        fx.moves.beforePost = [&posted](DataSet&) { ++posted; };
        fx.moves.setRecNo(2);
        fx.moves.edit();
        fx.grid->setCurrentIndex(fx.cell(0, QStringLiteral("Menge")));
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

        auto* picker = fx.editCell<LookupCombo>(2, QStringLiteral("Kundenname"), QStringLiteral("lookupKunde"));
        QVERIFY(picker);
        picker->lineEdit()->selectAll();
        QTest::keyClicks(picker, QStringLiteral("Roth"));
        fx.nav->click(DataNavigator::Post);
        QCOMPARE(prompt.messages, QStringList{LookupCombo::ambiguousText(QStringLiteral("Roth"))});
        QVERIFY(fx.grid->isEditorOpen());
        QCOMPARE(picker->currentText(), QStringLiteral("Roth"));
        QCOMPARE(fx.moves.state(), DataSet::State::Edit);
        QCOMPARE(fx.stored(QStringLiteral("Kundennummer"), 3).toDouble(), 2.0);
        QVERIFY(!fx.grid->commitEdit());

        picker->showPopup();
        picker->view()->setCurrentIndex(picker->view()->model()->index(2, 0));
        QTest::keyClick(picker->view(), Qt::Key_Return);
        QVERIFY(fx.grid->commitEdit());
        QVERIFY(!fx.grid->isEditorOpen());
        QCOMPARE(fx.moves.fieldByName(QStringLiteral("Kundennummer"))->asFloat(), 3.0);
        QCOMPARE(prompt.messages.size(), 2); // nothing said since
    }

    // What a page calls before its own actions (duplicate, reopening the list, closing).
    void pagesCommitOrDropTheEditorsOfTheirDataSet_data() { TestDatabase::addEngineRows(); }
    void pagesCommitOrDropTheEditorsOfTheirDataSet()
    {
        QFETCH(Engine, engine);
        TEST_DATABASE(db, engine);
        GridBook fx(db);
        DataSource otherSource(&fx.moves, QStringLiteral("other"));
        DataGrid other(&fx.window);
        other.setDataSource(&otherSource);
        fx.window.layout()->addWidget(&other);
        QVERIFY(fx.show());
        Field* remark = fx.moves.fieldByName(QStringLiteral("Bemerkung"));
        auto typeInto = [&](DataGrid& grid, const QString& text) {
            const QModelIndex cell = grid.model()->index(0, grid.columnOfField(QStringLiteral("Bemerkung")));
            grid.setCurrentIndex(cell);
            grid.edit(cell);
            auto* editor = qobject_cast<QLineEdit*>(grid.indexWidget(cell));
            QVERIFY(editor);
            QTest::keyClicks(editor, text);
        };

        typeInto(other, QStringLiteral("x"));
        QVERIFY(DataGrid::commitEdits(&fx.moves));
        QVERIFY(!other.isEditorOpen());
        QCOMPARE(remark->asString(), QStringLiteral("x"));
        QCOMPARE(fx.moves.state(), DataSet::State::Edit); // taken, not yet posted

        typeInto(*fx.grid, QStringLiteral("y"));
        DataGrid::cancelEdits(&fx.moves);
        QVERIFY(!fx.grid->isEditorOpen());
        QCOMPARE(remark->asString(), QStringLiteral("x"));

        typeInto(*fx.grid, QStringLiteral("z"));
        QVERIFY(DataGrid::commitEditsIn(&fx.window));
        QCOMPARE(remark->asString(), QStringLiteral("z"));
        fx.moves.post();
        QCOMPARE(fx.stored(QStringLiteral("Bemerkung"), 1).toString(), QStringLiteral("z"));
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
            QTest::newRow(rowName("Ctrl+U", engine)) << engine << ctrlU << true;
            QTest::newRow(rowName("Ctrl+A", engine)) << engine << ctrlA << true;
            QTest::newRow(rowName("Ctrl+A not registered", engine)) << engine << ctrlA << false;
        }
    }
    void programShortcutBeatsTheEditor()
    {
        QFETCH(Engine, engine);
        QFETCH(QKeySequence, shortcut);
        QFETCH(bool, programWins);
        TEST_DATABASE(db, engine);
        GridBook fx(db);
        QAction action(QStringLiteral("Duplizieren"));
        action.setShortcut(shortcut);
        fx.window.addAction(&action);
        if (programWins)
            ProgramShortcuts::add(&action);
        // The action takes the text typed before it acts, as a page's actions do.
        int triggered = 0;
        connect(&action, &QAction::triggered, &fx.window, [&] {
            ++triggered;
            DataGrid::commitEdits(&fx.moves);
        });
        QVERIFY(fx.show());

        auto* editor = fx.editCell<QLineEdit>(0, QStringLiteral("Bemerkung"));
        QVERIFY(editor);
        QTRY_COMPARE(QApplication::focusWidget(), editor);
        QTest::keyClicks(editor, QStringLiteral("abc"));
        QTest::keyClick(editor, Qt::Key(shortcut[0].key()), shortcut[0].keyboardModifiers());
        QCOMPARE(triggered, programWins ? 1 : 0);
        QCOMPARE(fx.moves.fieldByName(QStringLiteral("Bemerkung"))->asString(),
                 programWins ? QStringLiteral("abc") : QStringLiteral("b1"));
        QCOMPARE(fx.grid->isEditorOpen(), !programWins);
    }
};

QTEST_MAIN(TestGridCommit)
#include "tst_gridcommit.moc"
