#include "GridBook.h"
#include "TestSupport.h"

#include "platform/gui/FilterDialog.h"
#include "platform/gui/GridGroupModel.h"

#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QtTest>

namespace {
QByteArray rowName(const char* name, Engine engine)
{
    return QByteArray(name) + " (" + TestDatabase::engineName(engine) + ")";
}

QStringList texts(std::initializer_list<const char*> list)
{
    QStringList result;
    for (const char* text : list)
        result << QString::fromUtf8(text);
    return result;
}

// The book of the grids with a fourth movement: customer 2 "Meier", 2.5 on 4 January, no remark.
// Grouped by customer name: Meier holds movements 3 and 4, Roth (customers 1 and 3) 1 and 2.
class GroupBook : public GridBook
{
public:
    explicit GroupBook(const TestDatabase& db) : GridBook(db)
    {
        conn.execute(QStringLiteral("INSERT INTO Bewegungen (Kundennummer, Datum, Menge, Tausch) VALUES (?, ?, ?, ?)"),
                     {2.0, QDateTime(QDate(2025, 1, 4), QTime(0, 0)), 2.5, false});
        // A quantity, shown as the program's data sets show them.
        moves.fieldByName(QStringLiteral("Menge"))->setDisplayFormat(QStringLiteral("#,##0.##"));
        moves.refresh();
        grid->setTitleMenuEnabled(true);
    }

    // The grid's rows: a header as its text and, where it has one, " | " and the sum of Menge; a
    // row of the data set as "ID" and its movement.
    QStringList shown() const
    {
        QStringList rows;
        const int menge = grid->horizontalHeader()->logicalIndex(grid->columnOfField(QStringLiteral("Menge")));
        for (int row = 0; row < grid->model()->rowCount(); ++row) {
            if (grid->positionOfRow(row) < 0) {
                const QString sum = grid->model()->index(row, menge).data().toString();
                rows << grid->model()->index(row, 1).data().toString() +
                            (sum.isEmpty() ? QString() : QStringLiteral(" | ") + sum);
            } else {
                rows << QStringLiteral("ID ") + cell(row, QStringLiteral("ID")).data().toString();
            }
        }
        return rows;
    }
    // The grid row that shows the movement, or the header that holds the text.
    int rowOf(const QString& text) const { return int(shown().indexOf(text)); }
    void click(int row, const QString& field = QStringLiteral("Bemerkung")) const
    {
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(cell(row, field)).center());
    }
    QStringList menuEntries(const QString& field)
    {
        QStringList names;
        QMenu* menu = grid->titleMenu(grid->columnOfField(field));
        for (QAction* action : menu ? menu->actions() : QList<QAction*>()) {
            const QString name = action->menu() ? action->menu()->objectName() : action->objectName();
            if (!action->isSeparator())
                names << name + (action->isEnabled() ? QString() : QStringLiteral(" (greyed)"));
        }
        return names;
    }
    void trigger(const QString& field, const char* entry)
    {
        QMenu* menu = grid->titleMenu(grid->columnOfField(field));
        QAction* action = menu ? menu->findChild<QAction*>(QString::fromLatin1(entry)) : nullptr;
        QVERIFY2(action, entry);
        action->trigger();
    }
    int movementAt(int pos) { return moves.valueAt(pos, moves.fieldByName(QStringLiteral("ID"))).toInt(); }
};
} // namespace

// Grouping in the grid changes what it shows, never the data set.
class TestGridGrouping : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { TestSupport::useGermanLocale(); }

    void oneHeaderPerValue_data()
    {
        QTest::addColumn<Engine>("engine");
        QTest::addColumn<QString>("field");
        QTest::addColumn<bool>("footer");
        QTest::addColumn<QStringList>("rows");
        for (Engine engine : TestDatabase::engines()) {
            // Alike names are one group, whoever the customers are; a footer adds the sums.
            QTest::newRow(rowName("names, sums", engine).constData())
                << engine << "Kundenname" << true
                << texts({"Kundenname: Meier (2 Datensätze) | 32,5", "ID 3", "ID 4",
                          "Kundenname: Roth (2 Datensätze) | 30", "ID 1", "ID 2"});
            QTest::newRow(rowName("empty first", engine).constData())
                << engine << "Bemerkung" << true
                << texts({"Bemerkung: (leer) (1 Datensatz) | 2,5", "ID 4", "Bemerkung: b1 (1 Datensatz) | 10", "ID 1",
                          "Bemerkung: b2 (1 Datensatz) | 20", "ID 2", "Bemerkung: b3 (1 Datensatz) | 30", "ID 3"});
            // Numbers by value, not as text; no footer, no sums.
            QTest::newRow(rowName("numbers", engine).constData())
                << engine << "Menge" << false
                << texts({"Menge: 2,5 (1 Datensatz)", "ID 4", "Menge: 10 (1 Datensatz)", "ID 1",
                          "Menge: 20 (1 Datensatz)", "ID 2", "Menge: 30 (1 Datensatz)", "ID 3"});
        }
    }
    void oneHeaderPerValue()
    {
        QFETCH(Engine, engine);
        QFETCH(QString, field);
        QFETCH(bool, footer);
        QFETCH(QStringList, rows);
        TEST_DATABASE(db, engine);
        GroupBook fx(db);
        fx.grid->setFooterVisible(footer);
        fx.moves.setRecNo(2);
        fx.trigger(field, "titleMenuGroup");
        QCOMPARE(fx.grid->groupField(), field);
        QCOMPARE(fx.shown(), rows);
        // The header's text runs up to the first sum; the data set stays as it was read.
        QCOMPARE(fx.grid->columnSpan(0, 1),
                 footer ? fx.grid->columnOfField(QStringLiteral("Menge")) - 1 : fx.grid->dataColumnCount());
        QCOMPARE(fx.moves.recordCount(), 4);
        QCOMPARE(fx.movementAt(0), 1);
        QCOMPARE(fx.moves.recNo(), 2);
        QCOMPARE(fx.grid->positionOfRow(fx.grid->currentIndex().row()), 1);
    }

    // As the sort has them: one group, under the name of its first row.
    void namesInOtherCaseAreOneGroup()
    {
        TEST_DATABASE(db, Engine::Sqlite);
        GroupBook fx(db);
        fx.conn.execute(QStringLiteral("UPDATE Kunden SET Kundenname = 'ROTH' WHERE Kundennummer = 3"));
        fx.kunden.refresh();
        fx.moves.refresh();
        fx.grid->groupBy(QStringLiteral("Kundenname"));
        QCOMPARE(fx.shown(), texts({"Kundenname: Meier (2 Datensätze)", "ID 3", "ID 4",
                                    "Kundenname: Roth (2 Datensätze)", "ID 1", "ID 2"}));
    }

    void groupsOpenAndClose()
    {
        TEST_DATABASE(db, Engine::Sqlite);
        GroupBook fx(db);
        QVERIFY(fx.show());
        fx.grid->groupBy(QStringLiteral("Kundenname"));
        const QString roth = QStringLiteral("Kundenname: Roth (2 Datensätze)");
        QCOMPARE(fx.grid->model()->index(fx.rowOf(roth), 0).data().toString(), QStringLiteral("\u25BE"));

        // A click closes the group of the current row: its header stands for the row, which the
        // data set keeps.
        fx.click(fx.rowOf(roth));
        QCOMPARE(fx.shown(),
                 (texts({"Kundenname: Meier (2 Datensätze)", "ID 3", "ID 4", "Kundenname: Roth (2 Datensätze)"})));
        QCOMPARE(fx.grid->model()->index(3, 0).data().toString(), QStringLiteral("\u25B8"));
        QCOMPARE(fx.grid->currentIndex().row(), 3);
        QCOMPARE(fx.moves.recNo(), 1);
        QCOMPARE(fx.grid->columnSpan(3, 1), fx.grid->dataColumnCount());
        QCOMPARE(fx.grid->columnSpan(2, 1), 1);

        // Enter on the header opens it again, the space bar closes it.
        QTest::keyClick(fx.grid, Qt::Key_Return);
        QCOMPARE(fx.grid->model()->rowCount(), 6);
        QCOMPARE(fx.grid->columnSpan(4, 1), 1);
        QTest::keyClick(fx.grid, Qt::Key_Space);
        QCOMPARE(fx.grid->model()->rowCount(), 4);

        // Moving the data set into a closed group opens it and shows the row.
        fx.nav->click(DataNavigator::Next);
        QCOMPARE(fx.moves.recNo(), 2);
        QCOMPARE(fx.grid->model()->rowCount(), 6);
        QCOMPARE(fx.grid->currentIndex().row(), fx.rowOf(QStringLiteral("ID 2")));
        QVERIFY(fx.grid->selectionModel()->isRowSelected(fx.rowOf(QStringLiteral("ID 2")), {}));

        // A closed group keeps closed while the rows are read anew.
        fx.click(fx.rowOf(QStringLiteral("Kundenname: Meier (2 Datensätze)")));
        QCOMPARE(fx.grid->columnSpan(1, 1), fx.grid->dataColumnCount()); // Roth's header moved up
        QCOMPARE(fx.grid->columnSpan(3, 1), 1);
        fx.moves.refresh();
        QCOMPARE(fx.shown(),
                 (texts({"Kundenname: Meier (2 Datensätze)", "Kundenname: Roth (2 Datensätze)", "ID 1", "ID 2"})));
    }

    void currentRowFollowsTheRowChosenInAGroup_data() { TestDatabase::addEngineRows(); }
    void currentRowFollowsTheRowChosenInAGroup()
    {
        QFETCH(Engine, engine);
        TEST_DATABASE(db, engine);
        GroupBook fx(db);
        QVERIFY(fx.show());
        fx.grid->groupBy(QStringLiteral("Kundenname"));
        fx.click(fx.rowOf(QStringLiteral("ID 4")));
        QCOMPARE(fx.movementAt(fx.moves.currentPos()), 4);
        QCOMPARE(fx.moves.recNo(), 4);

        // What is typed in a grouped row goes to that movement.
        auto* editor = fx.editCell<QLineEdit>(fx.rowOf(QStringLiteral("ID 4")), QStringLiteral("Bemerkung"));
        QVERIFY(editor);
        QTest::keyClicks(editor, QStringLiteral("neu"));
        fx.click(fx.rowOf(QStringLiteral("ID 1")));
        QCOMPARE(fx.stored(QStringLiteral("Bemerkung"), 4).toString(), QStringLiteral("neu"));
        QCOMPARE(fx.movementAt(fx.moves.currentPos()), 1);

        // A header row moves no cursor.
        fx.grid->setCurrentIndex(fx.grid->model()->index(0, 2));
        QCOMPARE(fx.movementAt(fx.moves.currentPos()), 1);
    }

    void aChangedValueMovesItsRowOnceStored()
    {
        TEST_DATABASE(db, Engine::Sqlite);
        GroupBook fx(db);
        QVERIFY(fx.show());
        fx.grid->groupBy(QStringLiteral("Bemerkung"));
        auto* editor = fx.editCell<QLineEdit>(fx.rowOf(QStringLiteral("ID 4")), QStringLiteral("Bemerkung"));
        QVERIFY(editor);
        QTest::keyClicks(editor, QStringLiteral("b2"));
        QVERIFY(fx.grid->commitEdit());
        // Not while it is being edited.
        QCOMPARE(fx.shown().mid(0, 2), (texts({"Bemerkung: (leer) (1 Datensatz)", "ID 4"})));
        fx.nav->click(DataNavigator::Post);
        QCOMPARE(fx.shown(), (texts({"Bemerkung: b1 (1 Datensatz)", "ID 1", "Bemerkung: b2 (2 Datensätze)", "ID 2",
                                     "ID 4", "Bemerkung: b3 (1 Datensatz)", "ID 3"})));
        QCOMPARE(fx.grid->currentIndex().row(), fx.rowOf(QStringLiteral("ID 4")));
    }

    void sortingOrdersTheRowsInsideTheGroups()
    {
        TEST_DATABASE(db, Engine::Sqlite);
        GroupBook fx(db);
        fx.grid->groupBy(QStringLiteral("Kundenname"));
        fx.moves.setSort(QStringLiteral("Menge DESC"));
        QCOMPARE(fx.shown(), (texts({"Kundenname: Meier (2 Datensätze)", "ID 3", "ID 4",
                                     "Kundenname: Roth (2 Datensätze)", "ID 2", "ID 1"})));
        // The data set is sorted as the title said, across the groups.
        QCOMPARE(fx.movementAt(0), 3);
        QCOMPARE(fx.movementAt(1), 2);
        // Sorting by the grouped column itself turns the groups round.
        fx.grid->groupBy(QStringLiteral("Bemerkung"));
        fx.moves.setSort(QStringLiteral("Bemerkung DESC"));
        QCOMPARE(fx.shown().first(), QStringLiteral("Bemerkung: b3 (1 Datensatz)"));
        QCOMPARE(fx.shown().last(), QStringLiteral("ID 4"));
    }

    void endingTheGroupingShowsTheRowsAsTheyAre()
    {
        TEST_DATABASE(db, Engine::Sqlite);
        GroupBook fx(db);
        QVERIFY(!fx.menuEntries(QStringLiteral("Menge")).contains(QStringLiteral("titleMenuUngroup")));
        fx.trigger(QStringLiteral("Menge"), "titleMenuGroup");
        fx.grid->setGroupOpen(0, false);
        QVERIFY(fx.menuEntries(QStringLiteral("Bemerkung")).contains(QStringLiteral("titleMenuUngroup")));
        fx.trigger(QStringLiteral("Bemerkung"), "titleMenuUngroup");
        QCOMPARE(fx.grid->groupField(), QString());
        QCOMPARE(fx.shown(), (texts({"ID 1", "ID 2", "ID 3", "ID 4"})));
        QCOMPARE(fx.grid->columnSpan(0, 1), 1);
        QCOMPARE(fx.grid->positionOfRow(fx.grid->currentIndex().row()), fx.moves.currentPos());
        // Grouping by a column chosen again ends it as well.
        fx.trigger(QStringLiteral("Menge"), "titleMenuGroup");
        QCOMPARE(fx.grid->groupField(), QStringLiteral("Menge"));
        fx.trigger(QStringLiteral("Menge"), "titleMenuGroup");
        QCOMPARE(fx.grid->groupField(), QString());

        // A new column list without the grouped column ends the grouping too.
        fx.grid->groupBy(QStringLiteral("Menge"));
        fx.grid->setColumns({GridColumn{QStringLiteral("ID"), 0, {}, false, {}},
                             GridColumn{QStringLiteral("Bemerkung"), 0, {}, false, {}}});
        QCOMPARE(fx.grid->groupField(), QString());
        QCOMPARE(fx.grid->model()->rowCount(), 4);
    }

    void titleMenuEntries_data()
    {
        QTest::addColumn<int>("entries");
        QTest::addColumn<bool>("grouped");
        QTest::addColumn<QStringList>("names");
        using G = DataGrid;
        const int all = int(G::FilterEntry | G::GroupingEntries | G::ColumnsEntry);
        QTest::newRow("default") << all << false << texts({"titleMenuFilter", "titleMenuGroup", "titleMenuColumns"});
        QTest::newRow("grouped") << all << true
                                 << texts(
                                        {"titleMenuFilter", "titleMenuGroup", "titleMenuUngroup", "titleMenuColumns"});
        QTest::newRow("columns only") << int(G::ColumnsEntry) << false << texts({"titleMenuColumns"});
        QTest::newRow("values, no grouping")
            << int(G::FilterEntry | G::ValueFilterEntries | G::ColumnsEntry) << false
            << texts({"titleMenuFilter", "titleMenuFilterValue", "titleMenuFilterEmpty", "titleMenuColumns"});
    }
    void titleMenuEntries()
    {
        QFETCH(int, entries);
        QFETCH(bool, grouped);
        QFETCH(QStringList, names);
        TEST_DATABASE(db, Engine::Sqlite);
        GroupBook fx(db);
        QCOMPARE(int(fx.grid->titleMenuEntries()),
                 int(DataGrid::FilterEntry | DataGrid::GroupingEntries | DataGrid::ColumnsEntry));
        fx.grid->setTitleMenuEntries(DataGrid::TitleMenuEntries(entries));
        if (grouped)
            fx.grid->groupBy(QStringLiteral("Kundenname"));
        QCOMPARE(fx.menuEntries(QStringLiteral("Bemerkung")), names);
    }

    // Without a filter of its owner the grid filters through a dialog of its own; by value, the
    // value counts as it stands.
    void filterEntriesFilterTheRows_data() { TestDatabase::addEngineRows(); }
    void filterEntriesFilterTheRows()
    {
        QFETCH(Engine, engine);
        TEST_DATABASE(db, engine);
        GroupBook fx(db);
        fx.grid->setTitleMenuEntries(DataGrid::FilterEntry | DataGrid::ValueFilterEntries | DataGrid::GroupingEntries);
        fx.grid->groupBy(QStringLiteral("Kundenname"));
        fx.trigger(QStringLiteral("Menge"), "titleMenuFilter");
        auto* dialog = fx.grid->findChild<FilterDialog*>(QStringLiteral("gridFilterDialog"));
        QVERIFY(dialog && dialog->isVisible());
        dialog->setCriterion(QStringLiteral("Menge"), FilterDialog::Operator::Greater, QStringLiteral("15"));
        dialog->accept();
        QCOMPARE(fx.shown(),
                 (texts({"Kundenname: Meier (1 Datensatz)", "ID 3", "Kundenname: Roth (1 Datensatz)", "ID 2"})));

        // The value of the current row narrows the filter.
        QVERIFY(fx.moves.locate(QStringLiteral("ID"), {2}));
        fx.trigger(QStringLiteral("Kundenname"), "titleMenuFilterValue");
        QCOMPARE(fx.shown(), (texts({"Kundenname: Roth (1 Datensatz)", "ID 2"})));

        dialog->clearFilter();
        fx.trigger(QStringLiteral("Bemerkung"), "titleMenuFilterEmpty");
        QCOMPARE(fx.shown(), (texts({"Kundenname: Meier (1 Datensatz)", "ID 4"})));
        QCOMPARE(dialog->criterion(QStringLiteral("Bemerkung")).op, FilterDialog::Operator::IsEmpty);
    }
};

QTEST_MAIN(TestGridGrouping)
#include "tst_gridgrouping.moc"
