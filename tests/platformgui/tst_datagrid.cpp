/*
 * Qt Test cases for DataGrid, each built on its own Fixture: an embedded SQLite database with
 * three customers and four movements, a customers DataSet, a movements DataSet with a Kundenname
 * lookup field, and a DataSource between the movements and the grid. Each slot acts through the
 * grid, its model, header or editors, or moves the data set directly. It then checks both sides:
 * the grid's current row, selection and cell texts, and the data set's state and record number,
 * often reading the table back by SQL to see whether a change was posted. Editors are found by
 * object name, and a RecordingPrompt in scope collects the messages the grid shows. initTestCase
 * switches to the German locale, which the date, number and boolean texts checked here depend on.
 */
#include "SmallBook.h"
#include "TestDatabase.h"
#include "TestSupport.h"

#include "platform/Connection.h"
#include "platform/DataSet.h"
#include "platform/DataSetModel.h"
#include "platform/DataSource.h"
#include "platform/Errors.h"
#include "platform/Prompt.h"
#include "platform/gui/DataGrid.h"
#include "platform/gui/GridDelegates.h"
#include "platform/gui/GridHeader.h"
#include "platform/gui/GridLayoutIni.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QStyle>
#include <QTemporaryDir>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtTest>

namespace {
// The name of the lookup field, used both as a field name and as the grid column that shows it.
const QString Lookup = QStringLiteral("Kundenname");
}

// Customers and four movements in an embedded database, the movements under a grid.
class Fixture
{
public:
    Fixture() : db(Engine::Sqlite), conn(nullptr, QStringLiteral("fixture"))
    {
        conn.setSettings(db.settings());
        conn.open();
        createCustomersTable(conn, 20);
        createMovementsTable(conn, false);
        // The customers are Meier, Müller and Zorn; the lookup cases below rely on them having the
        // numbers 1, 2 and 3.
        insertCustomers(conn, {"Meier", "Müller", "Zorn"});
        // Movement i gets customer i % 3 + 1, so movements 1 to 4 belong to customers 2, 3, 1 and
        // 2. Their dates are 1 to 4 January 2025, Menge is 10·i and the remark is "b" plus i.
        for (int i = 1; i <= 4; ++i)
            conn.execute(QStringLiteral("INSERT INTO Bewegungen (Kundennummer, Datum, Menge, Bemerkung, Tausch) "
                                        "VALUES (?, ?, ?, ?, ?)"),
                         {double(i % 3 + 1), QDateTime(QDate(2025, 1, i), QTime(0, 0)), 10.0 * i,
                          QStringLiteral("b%1").arg(i), false});

        kunden.setTableName(QStringLiteral("Kunden"));
        kunden.addField(QStringLiteral("Kundennummer"), FieldType::Float);
        kunden.addField(QStringLiteral("Kundenname"), FieldType::String, 20);
        kunden.open();

        moves.sql() << QStringLiteral("Select * from Bewegungen order by ID");
        moves.addField(QStringLiteral("ID"), FieldType::AutoInc);
        moves.addField(QStringLiteral("Kundennummer"), FieldType::Float);
        moves.addField(QStringLiteral("Datum"), FieldType::DateTime);
        moves.addField(QStringLiteral("Menge"), FieldType::Float);
        moves.addField(QStringLiteral("Bemerkung"), FieldType::String, 40);
        moves.addField(QStringLiteral("Tausch"), FieldType::Boolean);
        moves.addLookupField(Lookup, FieldType::String, 20, QStringLiteral("Kundennummer"), &kunden,
                             QStringLiteral("Kundennummer"), QStringLiteral("Kundenname"));
        moves.open();

        // The corner button is looked up below by this name followed by "IButton".
        grid.setObjectName(QStringLiteral("wwDBGrid3"));
        grid.resize(900, 300);
        grid.setDataSource(&source);
    }

    // The first column of the first row the SQL returns, or the text "<error>" when the query
    // fails or is empty.
    QVariant scalar(const QString& sql)
    {
        QSqlQuery q(conn.database());
        return q.exec(sql) && q.next() ? q.value(0) : QVariant(QStringLiteral("<error>"));
    }

    QModelIndex cell(int row, const QString& field) const
    {
        return grid.model()->index(row, grid.horizontalHeader()->logicalIndex(grid.columnOfField(field)));
    }

    // Opens the cell's editor the way a double click does and returns it.
    template <typename Editor> Editor* editCell(int row, const QString& field)
    {
        const QModelIndex index = cell(row, field);
        grid.setCurrentIndex(index);
        grid.edit(index);
        // Searches all of the grid's descendants by name, field plus "Editor", without checking
        // that the editor belongs to that cell.
        return grid.findChild<Editor*>(field + QStringLiteral("Editor"));
    }

    // Leaving the row commits the editor and posts.
    void leaveRowFor(int row) { grid.setCurrentIndex(cell(row, QStringLiteral("Menge"))); }

    // Declared so that the database is set up before the connection and the connection before the
    // data sets, source and grid that use it.
    TestDatabase db;
    Connection conn;
    DataSet kunden{&conn, QStringLiteral("tablekunden")};
    DataSet moves{&conn, QStringLiteral("tablebewegungenNeu")};
    DataSource source{&moves, QStringLiteral("sourceBewegungenNeu")};
    DataGrid grid;
};

class TestDataGrid : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { TestSupport::useGermanLocale(); }

    void columnsDefaultToVisibleFieldsAfterTheIndicator()
    {
        Fixture fx;
        fx.moves.fieldByName(QStringLiteral("Tausch"))->setVisible(false);
        fx.moves.refresh();
        // With Tausch hidden, ID, Kundennummer, Datum, Menge, Bemerkung and the lookup are the six
        // data columns; the model has one more at column 0, the indicator, which has no field and
        // an empty title.
        QCOMPARE(fx.grid.dataColumnCount(), 6);
        QCOMPARE(fx.grid.model()->columnCount(), 7);
        QCOMPARE(fx.grid.fieldAtColumn(0), nullptr);
        QCOMPARE(fx.grid.fieldAtColumn(1)->fieldName(), QStringLiteral("ID"));
        QCOMPARE(fx.grid.columns().last().field, Lookup);
        QCOMPARE(fx.grid.columnOfField(QStringLiteral("Tausch")), -1);
        QCOMPARE(fx.grid.model()->headerData(0, Qt::Horizontal).toString(), QString());
    }

    void cursorAndGridFollowEachOther()
    {
        Fixture fx;
        auto* model = fx.grid.model();
        QCOMPARE(fx.grid.currentIndex().row(), 0);
        // The indicator column marks the current row, row 0 at first, with ▶.
        QCOMPARE(model->index(0, 0).data().toString(), QStringLiteral("\u25B6"));

        // Moving the data set moves the grid's current row and selection with it, and the marker
        // leaves row 0.
        fx.moves.last();
        QCOMPARE(fx.grid.currentIndex().row(), 3);
        QVERIFY(fx.grid.selectionModel()->isRowSelected(3, {}));
        QVERIFY(!fx.grid.selectionModel()->isRowSelected(0, {}));
        QCOMPARE(model->index(0, 0).data().toString(), QString());

        QSignalSpy moved(&fx.grid, &DataGrid::currentRowChanged);
        // Grid rows count from 0 and recNo from 1, so row 1 is record 2; the signal fires once
        // with the new row.
        fx.grid.setCurrentIndex(fx.cell(1, QStringLiteral("Menge")));
        QCOMPARE(fx.moves.recNo(), 2);
        QCOMPARE(moved.size(), 1);
        QCOMPARE(moved.first().first().toInt(), 1);

        // In edit state the marker changes to ✎.
        fx.moves.edit();
        QCOMPARE(model->index(1, 0).data().toString(), QStringLiteral("\u270E"));
        fx.moves.cancel();
        // An insert adds a row to the model (four rows become five), marked "*", and the grid's
        // current row follows the data set's position.
        fx.moves.insert();
        QCOMPARE(model->rowCount(), 5);
        QCOMPARE(fx.grid.currentIndex().row(), fx.moves.currentPos());
        QCOMPARE(model->index(fx.moves.currentPos(), 0).data().toString(), QStringLiteral("*"));
    }

    // A grid whose cursor moves before its page is laid out (a page prepared while hidden) shows
    // from its left edge, the row marker and the first column in view.
    void gridPreparedHiddenShowsFromTheLeft()
    {
        Fixture fx;
        QWidget page;
        auto* layout = new QVBoxLayout(&page);
        fx.grid.setParent(&page);
        layout->addWidget(&fx.grid);
        // A small size stands in for a page not yet laid out; the columns set next, 30 and 200
        // characters wide, are wider than the page.
        fx.grid.resize(100, 30); // what a child widget measures before its first layout
        // Wider than the page, so that the grid keeps a horizontal scroll range.
        fx.grid.setColumns(
            {{QStringLiteral("ID"), 30, {}, false, {}}, {QStringLiteral("Bemerkung"), 200, {}, false, {}}});
        // The cursor moves to the last row and the rows are re-read while the page is hidden,
        // before any layout.
        fx.moves.last();
        fx.moves.refresh();
        page.resize(900, 300);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        QCOMPARE(fx.grid.currentIndex().row(), 3);
        // After showing, the view is scrolled fully left, with the indicator column at x 0.
        QCOMPARE(fx.grid.horizontalScrollBar()->value(), 0);
        QCOMPARE(fx.grid.columnViewportPosition(0), 0);
        // page is destroyed before fx and would delete its children, so the grid, which is a
        // Fixture member, is taken out of it first.
        fx.grid.setParent(nullptr);
    }

    void leavingAnEditedRowPostsIt()
    {
        Fixture fx;
        auto* editor = fx.editCell<QLineEdit>(1, QStringLiteral("Bemerkung"));
        QVERIFY(editor);
        editor->setText(QStringLiteral("neu"));
        // Row 1 is movement ID 2; moving to row 2 (record 3) commits the editor and posts, so the
        // table holds "neu".
        fx.leaveRowFor(2);
        QCOMPARE(fx.moves.state(), DataSet::State::Browse);
        QCOMPARE(fx.moves.recNo(), 3);
        QCOMPARE(fx.scalar(QStringLiteral("select Bemerkung from Bewegungen where ID = 2")).toString(),
                 QStringLiteral("neu"));
    }

    void leavingAnUntouchedNewRowDropsIt()
    {
        Fixture fx;
        // The insert at record 3 puts the new row at index 3 and pushes the fourth movement to
        // index 4, giving five rows.
        fx.moves.setRecNo(3);
        fx.moves.insert();
        QCOMPARE(fx.grid.model()->rowCount(), 5);
        // Leaving the blank new row cancels it instead of posting: four rows again, the fourth
        // movement at row 3, and still four rows in the table.
        fx.leaveRowFor(4); // the row below the new one: the fourth movement
        QCOMPARE(fx.moves.state(), DataSet::State::Browse);
        QCOMPARE(fx.grid.model()->rowCount(), 4);
        QCOMPARE(fx.moves.fieldByName(QStringLiteral("Bemerkung"))->asString(), QStringLiteral("b4"));
        QCOMPARE(fx.grid.currentIndex().row(), 3);
        QCOMPARE(fx.scalar(QStringLiteral("select count(*) from Bewegungen")).toInt(), 4);
    }

    void refusedPostKeepsTheRow_data()
    {
        QTest::addColumn<bool>("silent");
        // "abort" throws AbortError with no text; "error" throws a DbError whose text should reach
        // the user.
        QTest::newRow("abort") << true;
        QTest::newRow("error") << false;
    }
    void refusedPostKeepsTheRow()
    {
        QFETCH(bool, silent);
        Fixture fx;
        RecordingPrompt prompt;
        ScopedPrompt scope(&prompt);
        // Every post is refused from beforePost, either silently or with a message.
        fx.moves.beforePost = [silent](DataSet&) {
            if (silent)
                throw AbortError();
            throw DbError(QStringLiteral("Bitte einen Kunden wählen"));
        };
        // Setting Menge through the model puts record 2 into edit state; leaving for row 3 then
        // tries to post.
        QVERIFY(fx.grid.model()->setData(fx.cell(1, QStringLiteral("Menge")), 7));
        fx.leaveRowFor(3);
        QCoreApplication::processEvents();
        // The refused post keeps the data set editing record 2 and the grid on row 1, row 3
        // unselected; only the error case shows its text, and the table keeps Menge 20 (10·2).
        QCOMPARE(fx.moves.state(), DataSet::State::Edit);
        QCOMPARE(fx.moves.recNo(), 2);
        QCOMPARE(fx.grid.currentIndex().row(), 1);
        QVERIFY(!fx.grid.selectionModel()->isRowSelected(3, {}));
        QCOMPARE(prompt.messages, silent ? QStringList() : QStringList{QStringLiteral("Bitte einen Kunden wählen")});
        QCOMPARE(fx.scalar(QStringLiteral("select Menge from Bewegungen where ID = 2")).toDouble(), 20.0);
    }

    void titleClickReportsFieldAndCtrl_data()
    {
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<bool>("ctrl");
        QTest::newRow("plain") << int(Qt::NoModifier) << false;
        QTest::newRow("ctrl") << int(Qt::ControlModifier) << true;
    }
    void titleClickReportsFieldAndCtrl()
    {
        QFETCH(int, modifiers);
        QFETCH(bool, ctrl);
        Fixture fx;
        fx.grid.show();
        QVERIFY(QTest::qWaitForWindowExposed(&fx.grid));
        QSignalSpy clicked(&fx.grid, &DataGrid::titleButtonClicked);
        QHeaderView* header = fx.grid.horizontalHeader();
        // The header section of Datum, found through its visual position; the click goes to the
        // middle of it.
        const int logical = header->logicalIndex(fx.grid.columnOfField(QStringLiteral("Datum")));
        const QPoint at(header->sectionViewportPosition(logical) + header->sectionSize(logical) / 2,
                        header->height() / 2);
        // Through the window, so that the application sees the modifier as it would a real one.
        QWindow* window = fx.grid.windowHandle();
        // A position in the header's viewport mapped to the grid's top-level window, since the
        // click is sent to the window.
        const QPoint inWindow = header->viewport()->mapTo(&fx.grid, at);
        QTest::mouseClick(window, Qt::LeftButton, Qt::KeyboardModifiers(modifiers), inWindow);
        QCOMPARE(clicked.size(), 1);
        QCOMPARE(clicked.first().at(0).toString(), QStringLiteral("Datum"));
        QCOMPARE(clicked.first().at(1).toBool(), ctrl);
        // A title click reports the field and whether Ctrl was held, and does not select the
        // column.
        QVERIFY(!fx.grid.selectionModel()->isColumnSelected(logical, {}));

        // The indicator's title is the corner button, not a title button.
        QTest::mouseClick(window, Qt::LeftButton, {}, header->viewport()->mapTo(&fx.grid, QPoint(4, 4)));
        // (4, 4) lies over the indicator's title, which sends no titleButtonClicked, so the count
        // stays 1.
        QCOMPARE(clicked.size(), 1);
    }

    void headerDrawsTheImageChosenPerColumn()
    {
        Fixture fx;
        QStringList asked;
        fx.grid.setTitleMenuEnabled(true);
        // Called per column while the header is drawn. With the menu on, each column gets
        // MenuImage first; Menge, Datum and Bemerkung then override it, and Tausch keeps the menu
        // image.
        fx.grid.setCalcTitleImage([&](Field* field, int& image) {
            asked << field->fieldName();
            if (fx.grid.titleMenuEnabled())
                image = DataGrid::MenuImage;
            if (field->fieldName() == QStringLiteral("Menge"))
                image = DataGrid::SortedImage;
            if (field->fieldName() == QStringLiteral("Datum"))
                image = DataGrid::DescendingImage;
            if (field->fieldName() == QStringLiteral("Bemerkung"))
                image = DataGrid::NoImage;
        });
        // Grabbing draws the header, which asks the callback for every column.
        const QImage shot = fx.grid.horizontalHeader()->grab().toImage();
        for (const GridColumn& c : fx.grid.columns())
            QVERIFY2(asked.contains(c.field), qPrintable(c.field));
        QCOMPARE(fx.grid.titleImageIndex(fx.grid.columnOfField(QStringLiteral("Datum"))), 1);
        // The indicator column always reports NoImage.
        QCOMPARE(fx.grid.titleImageIndex(0), int(DataGrid::NoImage));

        // The image is taken to lie in an ImageSize square ending 2 pixels left of the section's
        // right edge and centred vertically.
        auto imageBox = [&](const QString& field) {
            QHeaderView* header = fx.grid.horizontalHeader();
            const int logical = header->logicalIndex(fx.grid.columnOfField(field));
            const int right = header->sectionViewportPosition(logical) + header->sectionSize(logical) - 1;
            // The grab is in device pixels, so the logical box is scaled by the device pixel ratio
            // before copying.
            const int ratio = int(shot.devicePixelRatio());
            const QRect box(right - GridHeader::ImageSize - 2, header->height() / 2 - GridHeader::ImageSize / 2,
                            GridHeader::ImageSize, GridHeader::ImageSize);
            return shot.copy(QRect(box.topLeft() * ratio, box.size() * ratio));
        };
        // Image pixels are counted as those exactly in the header's title image colour.
        const QColor imageColor = GridHeader::titleImageColor(fx.grid.horizontalHeader()->palette());
        auto greyPixels = [&](const QImage& image) {
            int n = 0;
            for (int y = 0; y < image.height(); ++y) {
                for (int x = 0; x < image.width(); ++x)
                    n += image.pixelColor(x, y) == imageColor;
            }
            return n;
        };
        QVERIFY(greyPixels(imageBox(QStringLiteral("Menge"))) > 5);
        QVERIFY(greyPixels(imageBox(QStringLiteral("Datum"))) > 5);
        // Tausch shows only the menu image and Bemerkung none; the three images drawn must differ
        // from each other.
        QVERIFY(greyPixels(imageBox(QStringLiteral("Tausch"))) > 5);
        QCOMPARE(greyPixels(imageBox(QStringLiteral("Bemerkung"))), 0);
        QVERIFY(imageBox(QStringLiteral("Menge")) != imageBox(QStringLiteral("Datum")));
        QVERIFY(imageBox(QStringLiteral("Menge")) != imageBox(QStringLiteral("Tausch")));
    }

    void cornerButtonSizesTheDataColumns()
    {
        Fixture fx;
        // The entries are field, width in characters, title, read-only and format, as
        // columnSettingsShowAndGuard shows; Bemerkung starts one character wide.
        fx.grid.setColumns({{QStringLiteral("ID"), 2, {}, true, {}}, {QStringLiteral("Bemerkung"), 1, {}, false, {}}});
        QToolButton* corner = fx.grid.findChild<QToolButton*>(QStringLiteral("wwDBGrid3IButton"));
        QVERIFY(corner);
        QCOMPARE(corner->toolTip(), QStringLiteral("optimale Spaltenbreite"));
        // The indicator's width is noted, so the click can be shown to leave it alone.
        const int indicator = fx.grid.columnWidth(0);
        const int narrow = fx.grid.columnWidth(2);
        // With no handler connected, the click widens each data column to its content, here at
        // least as wide as the title "Bemerkung".
        corner->click();
        QVERIFY(fx.grid.columnWidth(2) > narrow);
        QVERIFY(fx.grid.columnWidth(2) >= fx.grid.fontMetrics().horizontalAdvance(QStringLiteral("Bemerkung")));
        QCOMPARE(fx.grid.columnWidth(0), indicator);

        // A handler that listens takes the click over.
        fx.grid.setColumns({{QStringLiteral("Bemerkung"), 4, {}, false, {}}});
        const int before = fx.grid.columnWidth(1);
        // The spy connects to cornerButtonClicked, which makes the grid hand the click over and
        // leave the widths as they were.
        QSignalSpy clicked(&fx.grid, &DataGrid::cornerButtonClicked);
        corner->click();
        QCOMPARE(clicked.size(), 1);
        QCOMPARE(fx.grid.columnWidth(1), before);
    }

    void multipleSelectionGivesBookmarks()
    {
        Fixture fx;
        // With multiSelect on, rows 3 and 0 are selected through the selection model while the
        // cursor stays on record 2.
        fx.grid.setMultiSelect(true);
        fx.moves.setRecNo(2);
        auto* selection = fx.grid.selectionModel();
        selection->select(fx.cell(3, QStringLiteral("ID")), QItemSelectionModel::Select | QItemSelectionModel::Rows);
        selection->select(fx.cell(0, QStringLiteral("ID")), QItemSelectionModel::Select | QItemSelectionModel::Rows);
        // Bookmarks come back in row order, b1 before b4, even though row 3 was selected first,
        // and reading them leaves the cursor in place.
        const QList<Bookmark> marks = fx.grid.selectedBookmarks();
        QCOMPARE(marks.size(), 2);
        QCOMPARE(fx.moves.recNo(), 2);
        QStringList remarks;
        // Going to each bookmark moves the data set, and the selection must survive that.
        for (Bookmark mark : marks) {
            fx.moves.gotoBookmark(mark);
            remarks << fx.moves.fieldByName(QStringLiteral("Bemerkung"))->asString();
        }
        QCOMPARE(remarks, (QStringList{QStringLiteral("b1"), QStringLiteral("b4")}));
        // Scrolling the data set keeps the selection.
        QVERIFY(selection->isRowSelected(0, {}) && selection->isRowSelected(3, {}));
        fx.grid.clearSelection();
        QVERIFY(fx.grid.selectedBookmarks().isEmpty());
    }

    // Rows are selected with Ctrl or Shift; a plain click or cursor key only moves, and clears.
    void multipleSelectionOnlyWithCtrlOrShift()
    {
        Fixture fx;
        fx.grid.setMultiSelect(true);
        fx.grid.show();
        QVERIFY(QTest::qWaitForWindowExposed(&fx.grid));
        const auto click = [&fx](int row, Qt::KeyboardModifiers modifiers) {
            const QRect cell = fx.grid.visualRect(fx.cell(row, QStringLiteral("Bemerkung")));
            QTest::mouseClick(fx.grid.viewport(), Qt::LeftButton, modifiers, cell.center());
        };
        // A plain click moves to record 2 and selects nothing.
        click(1, Qt::NoModifier);
        QCOMPARE(fx.moves.recNo(), 2);
        QVERIFY(fx.grid.selectedBookmarks().isEmpty());
        // Ctrl adds single rows to the selection.
        click(0, Qt::ControlModifier);
        click(2, Qt::ControlModifier);
        QCOMPARE(fx.grid.selectedBookmarks().size(), 2);
        // Shift extends from the last row clicked, row 2, to row 3, which makes three bookmarks
        // with row 0.
        click(3, Qt::ShiftModifier);
        QCOMPARE(fx.grid.selectedBookmarks().size(), 3);
        // A cursor key moves without a modifier and clears the selection; so does the plain click
        // after it.
        QTest::keyClick(&fx.grid, Qt::Key_Up);
        QVERIFY(fx.grid.selectedBookmarks().isEmpty());
        click(1, Qt::NoModifier);
        QVERIFY(fx.grid.selectedBookmarks().isEmpty());
    }

    void lookupComboWritesTheKey_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("withHandler");
        QTest::addColumn<double>("key");
        QTest::addColumn<QStringList>("messages");
        const QStringList none;
        const QStringList refused{QStringLiteral("Sie dürfen nur Werte aus der Liste wählen")};
        // Movement 1 belongs to customer 2 (Müller).
        QTest::newRow("chosen name") << QStringLiteral("Zorn") << false << 3.0 << none;
        // The typed name is matched against the list regardless of case, so "meier" picks customer
        // 1.
        QTest::newRow("other case") << QStringLiteral("meier") << false << 1.0 << none;
        QTest::newRow("unchanged") << QStringLiteral("Müller") << false << 2.0 << none;
        // Without a notInList handler, an unknown name writes nothing and shows nothing: the key
        // stays 2.
        QTest::newRow("not in list") << QStringLiteral("Niemand") << false << 2.0 << none;
        // With the handler the message is shown and the key still stays 2.
        QTest::newRow("not in list, handler") << QStringLiteral("Niemand") << true << 2.0 << refused;
    }
    void lookupComboWritesTheKey()
    {
        QFETCH(QString, typed);
        QFETCH(bool, withHandler);
        QFETCH(double, key);
        QFETCH(QStringList, messages);
        Fixture fx;
        RecordingPrompt prompt;
        ScopedPrompt scope(&prompt);
        int entered = 0;
        int left = 0;
        if (withHandler) {
            // Takes the grid's current lookup for the field, changes it, and sets it back, so
            // everything else about it is kept.
            GridLookup lookup = fx.grid.lookupFor(fx.moves.fieldByName(Lookup));
            lookup.notInList = [](const QString&) {
                Prompt::current().message(QStringLiteral("Sie dürfen nur Werte aus der Liste wählen"));
                return false;
            };
            lookup.onEnter = [&] { ++entered; };
            lookup.onExit = [&] { ++left; };
            fx.grid.setColumnLookup(Lookup, lookup);
        }
        // The lookup column can be edited even though its field is not a column of the table.
        QVERIFY(fx.grid.model()->flags(fx.cell(0, Lookup)) & Qt::ItemIsEditable);
        auto* combo = fx.editCell<QComboBox>(0, Lookup);
        QVERIFY(combo);
        QCOMPARE(combo->count(), 3);
        // Movement 1 belongs to customer 2, so the combo opens on Müller with all three customers
        // listed.
        QCOMPARE(combo->currentText(), QStringLiteral("Müller"));
        combo->setEditText(typed);
        fx.leaveRowFor(2);
        QCOMPARE(fx.scalar(QStringLiteral("select Kundennummer from Bewegungen where ID = 1")).toDouble(), key);
        QCOMPARE(prompt.messages, messages);
        // A refused name keeps its editor open; cancelEdit closes it, which runs onExit and makes
        // left equal entered.
        fx.grid.cancelEdit(); // a refused name keeps its editor until it is undone
        QCOMPARE(entered, withHandler ? 1 : 0);
        QCOMPARE(left, entered);
    }

    void lookupOfAColumnListsSeveralFields()
    {
        Fixture fx;
        GridLookup lookup;
        lookup.listDataSet = &fx.kunden;
        lookup.listFields = {QStringLiteral("Kundenname"), QStringLiteral("Kundennummer")};
        // keyField is the name and no targetField is set; the chosen name is written into the
        // column itself, Bemerkung.
        lookup.keyField = QStringLiteral("Kundenname");
        lookup.editorName = QStringLiteral("lookupSpediteur");
        fx.grid.setColumnLookup(QStringLiteral("Bemerkung"), lookup);
        fx.editCell<QComboBox>(0, QStringLiteral("Bemerkung"));
        auto* combo = fx.grid.findChild<QComboBox*>(QStringLiteral("lookupSpediteur"));
        QVERIFY(combo);
        QCOMPARE(combo->model()->columnCount(), 2);
        // Row 2, column 1 of the list is the third customer's number, shown as "3".
        QCOMPARE(combo->model()->index(2, 1).data().toString(), QStringLiteral("3"));
        // Without "only values from the list" a new text is taken as it is.
        combo->setEditText(QStringLiteral("Spedition Neu"));
        // onlyValuesFromList is left off, so a text not in the list is posted as typed.
        fx.leaveRowFor(1);
        QCOMPARE(fx.scalar(QStringLiteral("select Bemerkung from Bewegungen where ID = 1")).toString(),
                 QStringLiteral("Spedition Neu"));
    }

    void dateEditorReadsTwoDigitYears_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QDate>("date");
        // A two-digit year up to 49 falls in 2000–2049, from 50 in 1950–1999.
        QTest::newRow("49") << QStringLiteral("01.02.49") << QDate(2049, 2, 1);
        QTest::newRow("50") << QStringLiteral("01.02.50") << QDate(1950, 2, 1);
        // Six digits with no points are read as ddMMyy; eight as ddMMyyyy.
        QTest::newRow("digits only") << QStringLiteral("010349") << QDate(2049, 3, 1);
        QTest::newRow("short month") << QStringLiteral("01.2.50") << QDate(1950, 2, 1);
        QTest::newRow("short day and month") << QStringLiteral("3.4.99") << QDate(1999, 4, 3);
        QTest::newRow("four digits") << QStringLiteral("03.04.2031") << QDate(2031, 4, 3);
        QTest::newRow("leap day") << QStringLiteral("29.02.2024") << QDate(2024, 2, 29);
        QTest::newRow("eight digits") << QStringLiteral("31012026") << QDate(2026, 1, 31);
    }
    void dateEditorReadsTwoDigitYears()
    {
        QFETCH(QString, typed);
        QFETCH(QDate, date);
        Fixture fx;
        fx.grid.show();
        QVERIFY(QTest::qWaitForWindowExposed(&fx.grid));
        auto* editor = fx.editCell<GridDateEdit>(1, QStringLiteral("Datum"));
        QVERIFY(editor);
        QVERIFY(editor->calendarPopup());
        QCOMPARE(editor->calendarWidget()->verticalHeaderFormat(), QCalendarWidget::ISOWeekNumbers);
        // The editor opens on movement 2's date, 2 January 2025, with a calendar popup showing ISO
        // week numbers.
        QCOMPARE(editor->date(), QDate(2025, 1, 2));
        QTest::keyClicks(editor, typed);
        fx.leaveRowFor(2);
        // After leaving the row, both the table and the grid's text, formatted as dd.MM.yyyy, hold
        // the date the typing gave.
        QCOMPARE(fx.scalar(QStringLiteral("select Datum from Bewegungen where ID = 2")).toDateTime().date(), date);
        QCOMPARE(fx.grid.model()->data(fx.cell(1, QStringLiteral("Datum"))).toString(),
                 date.toString(QStringLiteral("dd.MM.yyyy")));
    }

    // Typed as it stands: never corrected into another date, refused by the field's message.
    void dateEditorRefusesDatesThatDoNotExist_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("how"); // "keys", "keys and Enter" or "pasted"
        QTest::newRow("31 February") << QStringLiteral("31.02.2026") << "keys and Enter";
        QTest::newRow("29 February of a common year") << QStringLiteral("29.02.2025") << "keys";
        QTest::newRow("31 April, two-digit year") << QStringLiteral("31.04.26") << "keys and Enter";
        QTest::newRow("day 32") << QStringLiteral("32.01.2026") << "keys";
        QTest::newRow("month 13") << QStringLiteral("15.13.2026") << "keys and Enter";
        QTest::newRow("digits only") << QStringLiteral("30022026") << "keys";
        QTest::newRow("incomplete") << QStringLiteral("3.4.") << "keys and Enter";
        QTest::newRow("pasted") << QStringLiteral("31.02.2026") << "pasted";
    }
    void dateEditorRefusesDatesThatDoNotExist()
    {
        QFETCH(QString, typed);
        QFETCH(QString, how);
        Fixture fx;
        RecordingPrompt prompt;
        ScopedPrompt scope(&prompt);
        fx.grid.show();
        QVERIFY(QTest::qWaitForWindowExposed(&fx.grid));
        GridDateEdit* editor = nullptr;
        // Pasting puts the whole text in at once through Ctrl+V, with no key typed one at a time.
        if (how == QLatin1String("pasted")) {
            editor = fx.editCell<GridDateEdit>(1, QStringLiteral("Datum"));
            QVERIFY(editor);
            QGuiApplication::clipboard()->setText(typed);
            QTest::keyClick(editor, Qt::Key_V, Qt::ControlModifier);
        } else {
            // The first key opens the editor, as typing into the grid does.
            fx.grid.setCurrentIndex(fx.cell(1, QStringLiteral("Datum")));
            // Typing the first character into the grid opens the date editor; the rest goes to the
            // editor.
            QTest::keyClicks(&fx.grid, typed.left(1));
            editor = fx.grid.findChild<GridDateEdit*>();
            QVERIFY(editor);
            QTest::keyClicks(editor, typed.mid(1));
        }
        // The editor shows the text exactly as typed and does not correct it into another date.
        QCOMPARE(editor->findChild<QLineEdit*>()->text(), typed);
        // Enter commits through the event loop, hence processEvents; the other cases commit by
        // leaving the row.
        if (how == QLatin1String("keys and Enter")) {
            QTest::keyClick(editor, Qt::Key_Return);
            QCoreApplication::processEvents(); // the grid takes the text after the key
        } else {
            fx.leaveRowFor(2);
        }
        // Exactly one message, naming the typed text and the field.
        QCOMPARE(prompt.messages,
                 QStringList{QStringLiteral("'%1' ist kein gültiges Datum für das Feld \"Datum\".").arg(typed)});
        // The text stays in its editor and the row stays current, to be put right or undone.
        QCOMPARE(fx.grid.findChild<GridDateEdit*>(), editor);
        QCOMPARE(editor->findChild<QLineEdit*>()->text(), typed);
        QCOMPARE(fx.moves.recNo(), 2);
        // Undoing leaves the table and the grid on the old date, 2 January 2025.
        fx.grid.cancelEdit();
        QCOMPARE(fx.scalar(QStringLiteral("select Datum from Bewegungen where ID = 2")).toString(),
                 QStringLiteral("2025-01-02 00:00:00"));
        QCOMPARE(fx.grid.model()->data(fx.cell(1, QStringLiteral("Datum"))).toString(), QStringLiteral("02.01.2025"));
    }

    void booleanShowsWahrAndFalsch()
    {
        Fixture fx;
        // In the German locale a false boolean shows as "Falsch".
        QCOMPARE(fx.grid.model()->data(fx.cell(0, QStringLiteral("Tausch"))).toString(), QStringLiteral("Falsch"));
        auto* box = fx.editCell<QCheckBox>(0, QStringLiteral("Tausch"));
        QVERIFY(box);
        QCOMPARE(box->text(), QStringLiteral("Falsch"));
        // The check box's own text follows its state, and the new value is posted when the row is
        // left.
        box->setChecked(true);
        QCOMPARE(box->text(), QStringLiteral("Wahr"));
        fx.leaveRowFor(1);
        QCOMPARE(fx.grid.model()->data(fx.cell(0, QStringLiteral("Tausch"))).toString(), QStringLiteral("Wahr"));
        QVERIFY(fx.scalar(QStringLiteral("select Tausch from Bewegungen where ID = 1")).toBool());
    }

    void columnSettingsShowAndGuard()
    {
        Fixture fx;
        // "Fehlt" names no field of the data set and is dropped, which leaves two data columns.
        fx.grid.setColumns({{QStringLiteral("Menge"), 8, QStringLiteral("Ausgang"), false, QStringLiteral("0.0")},
                            {QStringLiteral("Bemerkung"), 20, {}, true, {}},
                            {QStringLiteral("Fehlt"), 5, {}, false, {}}});
        QCOMPARE(fx.grid.dataColumnCount(), 2);
        QCOMPARE(fx.grid.model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Ausgang"));
        // Format "0.0" in the German locale turns 10 into "10,0"; the width of 8 characters
        // becomes charsToPixels(8).
        QCOMPARE(fx.grid.model()->data(fx.cell(0, QStringLiteral("Menge"))).toString(), QStringLiteral("10,0"));
        QCOMPARE(fx.grid.columnWidth(1), fx.grid.charsToPixels(8));
        // The read-only flag makes Bemerkung not editable; with no title given, its title is the
        // field name.
        QVERIFY(!(fx.grid.model()->flags(fx.cell(0, QStringLiteral("Bemerkung"))) & Qt::ItemIsEditable));
        QCOMPARE(fx.grid.columns().at(1).title, QStringLiteral("Bemerkung"));

        // Widths the user gave survive a new sort of the rows.
        fx.grid.setColumnWidth(2, fx.grid.charsToPixels(33));
        // Re-sorting re-reads the rows; the width the user set, given back as 33 characters, is
        // kept, and the grid stays on the data set's position.
        fx.moves.setSort(QStringLiteral("Menge DESC"));
        QCOMPARE(fx.grid.columns().at(1).widthChars, 33);
        QCOMPARE(fx.grid.currentIndex().row(), fx.moves.currentPos());
    }

    void movingATitleChangesTheColumnOrder()
    {
        Fixture fx;
        // Visual order: indicator, ID, Menge, Bemerkung. Moving section 3 to 1 makes it indicator,
        // Bemerkung, ID, Menge.
        fx.grid.setColumns({{QStringLiteral("ID"), 5, {}, true, {}},
                            {QStringLiteral("Menge"), 6, {}, false, {}},
                            {QStringLiteral("Bemerkung"), 12, {}, false, {}}});
        QHeaderView* header = fx.grid.horizontalHeader();
        header->moveSection(3, 1);
        // fieldAtColumn follows the visual order, and columns() lists the new order with each
        // width kept.
        QCOMPARE(fx.grid.fieldAtColumn(1)->fieldName(), QStringLiteral("Bemerkung"));
        const QList<GridColumn> order = fx.grid.columns();
        QCOMPARE(order.size(), 3);
        QCOMPARE(order.at(0).field, QStringLiteral("Bemerkung"));
        QCOMPARE(order.at(0).widthChars, 12);
        QCOMPARE(order.at(2).field, QStringLiteral("Menge"));
        fx.moves.refresh();
        // A refresh keeps the order the user dragged.
        QCOMPARE(fx.grid.columns(), order);

        // The indicator stays in front.
        header->moveSection(0, 2);
        // Moving the indicator to position 2 is undone, and the column list does not change.
        QCOMPARE(header->logicalIndex(0), 0);
        QCOMPARE(fx.grid.columns(), order);
    }

    void hintsFooterAndRowColour()
    {
        Fixture fx;
        fx.grid.setColumns({{QStringLiteral("ID"), 5, {}, true, {}}, {QStringLiteral("Bemerkung"), 2, {}, false, {}}});
        // cellHint takes model coordinates: row 2, column 2 is Bemerkung of the third movement,
        // "b3".
        QCOMPARE(fx.grid.cellHint(2, 2), QStringLiteral("b3"));
        fx.grid.setCellHint([](Field* f, int row, const QString& text) {
            return QStringLiteral("%1 %2: %3").arg(f->fieldName()).arg(row).arg(text);
        });
        QCOMPARE(fx.grid.cellHint(2, 2), QStringLiteral("Bemerkung 2: b3"));
        fx.grid.setCellHintsEnabled(false);
        // With hints turned off the hint is empty even though a callback is set.
        QCOMPARE(fx.grid.cellHint(2, 2), QString());

        fx.grid.setFooterVisible(true);
        fx.grid.show();
        QVERIFY(QTest::qWaitForWindowExposed(&fx.grid));
        // The footer of the ID column shows the position as row + 1 over the record count, updated
        // on each row change.
        QObject::connect(&fx.grid, &DataGrid::currentRowChanged, &fx.grid, [&fx](int row) {
            fx.grid.setFooterText(QStringLiteral("ID"),
                                  QStringLiteral("%1/%2").arg(row + 1).arg(fx.moves.recordCount()));
        });
        // Record 3 is row 2, so the footer reads "3/4".
        fx.moves.setRecNo(3);
        auto* label = fx.grid.findChild<QLabel*>(QStringLiteral("footer_ID"));
        QVERIFY(label);
        QCOMPARE(label->text(), QStringLiteral("3/4"));
        // Footers are found by field name regardless of case, "id" as well as "ID".
        QCOMPARE(fx.grid.footerText(QStringLiteral("id")), QStringLiteral("3/4"));
        QVERIFY(label->isVisible());
        // The footer label is as wide as the ID column and sits inside the grid, below its
        // viewport.
        QCOMPARE(label->width(), fx.grid.columnWidth(1));
        const QRect footer(label->mapTo(&fx.grid, QPoint(0, 0)), label->size());
        QVERIFY(fx.grid.rect().contains(footer));
        QVERIFY(fx.grid.viewport()->geometry().bottom() < footer.top());

        fx.grid.setAlternatingRowColor(QColor(240, 240, 200));
        QVERIFY(fx.grid.alternatingRowColors());
        QCOMPARE(fx.grid.palette().color(QPalette::AlternateBase), QColor(240, 240, 200));
        // An invalid colour turns the alternating row colours off.
        fx.grid.setAlternatingRowColor({});
        QVERIFY(!fx.grid.alternatingRowColors());
    }

    // In every font size a column shows as many characters as it was given, a date column at least
    // a whole date, and a title that does not fit shows whole as the column's hint.
    void columnsFollowTheFontSize_data()
    {
        QTest::addColumn<int>("pointSize");
        for (int size : {8, 10, 12, 14})
            QTest::addRow("%d pt", size) << size;
    }
    void columnsFollowTheFontSize()
    {
        QFETCH(int, pointSize);
        Fixture fx;
        fx.grid.setColumns({{QStringLiteral("Datum"), 6, {}, false, {}},
                            {QStringLiteral("Bemerkung"), 20, QStringLiteral("Bemerkungen des Fahrers"), false, {}},
                            {QStringLiteral("Menge"), 12, {}, false, {}}});
        // Setting the font after the columns must bring their pixel widths along with it.
        QFont font = fx.grid.font();
        font.setPointSize(pointSize);
        fx.grid.setFont(font);

        const QString date = fx.grid.model()->data(fx.cell(0, QStringLiteral("Datum"))).toString();
        QCOMPARE(date, QStringLiteral("01.01.2025"));
        // One focus frame margin plus one pixel on each side of a cell's text.
        const int margin = fx.grid.style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &fx.grid) + 1;
        // Datum was given 6 characters but is widened to show a whole date and its margins.
        QVERIFY(fx.grid.columnWidth(1) >= fx.grid.fontMetrics().horizontalAdvance(date) + 2 * margin);
        // Bemerkung keeps 20 characters at each size, and 20 characters of a sample name fit
        // whole.
        QCOMPARE(fx.grid.columnWidth(2), fx.grid.charsToPixels(20));
        QCOMPARE(fx.grid.columns().at(1).widthChars, 20);
        // Twenty characters of a name are shown whole in a column twenty characters wide.
        QVERIFY(fx.grid.columnWidth(2) >=
                fx.grid.fontMetrics().horizontalAdvance(QStringLiteral("Getränke Müller GmbH")) + 2 * margin);

        auto* header = qobject_cast<GridHeader*>(fx.grid.horizontalHeader());
        // A title too wide for its column is given whole as the hint; Menge's title fits, so its
        // hint is empty.
        QCOMPARE(header->titleHint(2), QStringLiteral("Bemerkungen des Fahrers"));
        QCOMPARE(header->titleHint(3), QString());
    }

    // A title wider than its column breaks between words, where a joined word changes to a
    // capital letter and after a point; a word wider than the line breaks where the line ends, and
    // what does not fit in three lines ends in "…".
    void titlesBreakBetweenWords_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("widthOf"); // the text the line is as wide as
        QTest::addColumn<QString>("lines");   // separated by "|"
        // The line width is that of "Saldo", so the title fits on one line.
        QTest::newRow("fits") << "Saldo"
                              << "Saldo"
                              << "Saldo";
        // A change to a capital letter inside a joined word is a place where the title may break.
        QTest::newRow("joined words") << "LaufenderSaldo"
                                      << "Laufender"
                                      << "Laufender|Saldo";
        QTest::newRow("two words on a line") << "EigenbestandMengeNeu"
                                             << "EigenbestandM"
                                             << "Eigenbestand|MengeNeu";
        QTest::newRow("after a point") << "SU.Ausgang"
                                       << "Ausgang"
                                       << "SU.|Ausgang";
        QTest::newRow("blank") << "Datum bis"
                               << "Datum"
                               << "Datum|bis";
        // No break point fits within the width of "Buchung", so the word is cut where the line
        // ends.
        QTest::newRow("word wider than the line") << "Buchungssaldo"
                                                  << "Buchung"
                                                  << "Buchung|ssaldo";
    }
    void titlesBreakBetweenWords()
    {
        QFETCH(QString, title);
        QFETCH(QString, widthOf);
        QFETCH(QString, lines);
        const QFontMetrics metrics(QApplication::font());
        const int width = metrics.horizontalAdvance(widthOf);
        // wrapTitle works from the font metrics and width alone, with no grid, and returns its
        // lines joined here by "|" for comparing.
        QCOMPARE(GridHeader::wrapTitle(title, metrics, width, GridHeader::MaxTitleLines).join(QLatin1Char('|')), lines);
    }

    void titlesBeyondThreeLinesEndInAnEllipsis()
    {
        const QFontMetrics metrics(QApplication::font());
        // Four words, one per line, do not fit in three lines, so the third line ends in "…".
        const QStringList lines = GridHeader::wrapTitle(QStringLiteral("Kunde Kunde Kunde Kunde"), metrics,
                                                        metrics.horizontalAdvance(QStringLiteral("Kunde")), 3);
        QCOMPARE(lines.size(), 3);
        QCOMPARE(lines.mid(0, 2).join(QLatin1Char('|')), QStringLiteral("Kunde|Kunde"));
        QVERIFY2(lines.last().endsWith(QChar(0x2026)), qPrintable(lines.last()));
    }

    void layoutIsSavedAndLoadedBack()
    {
        Fixture fx;
        QTemporaryDir dir;
        // The file is given a section to be replaced and another one that saving must leave alone.
        const QString path = dir.filePath(GridLayoutIni::fileName());
        {
            QFile stale(path);
            QVERIFY(stale.open(QIODevice::WriteOnly));
            stale.write("[Erfassung1f]\r\nAlt=5;;Alt;;F\r\n[Erfassung103]\r\nID=3;;ID;;T\r\n");
        }
        GridLayoutIni ini(path);
        fx.grid.setColumns({{QStringLiteral("Bemerkung"), 30, QStringLiteral("Notiz"), false, {}},
                            {QStringLiteral("ID"), 10, QStringLiteral("ID"), true, {}}});
        // Saving under the erfassung key writes the section [Erfassung1f]: one line per column, in
        // the form field=width;;title;;T or F by the read-only flag, with CRLF line ends.
        QVERIFY(fx.grid.saveLayout(ini, GridLayoutIni::erfassung()));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray text = file.readAll();
        QVERIFY2(text.contains("[Erfassung1f]\r\nBemerkung=30;;Notiz;;F\r\nID=10;;ID;;T\r\n"), text.constData());
        // The old entry "Alt" of that section is gone, and the other section is unchanged.
        QVERIFY(!text.contains("Alt="));
        QVERIFY(text.contains("[Erfassung103]\r\nID=3;;ID;;T"));
        const QList<GridColumn> saved = fx.grid.columns();

        fx.grid.setColumns({{QStringLiteral("Menge"), 12, {}, false, {}}});
        QVERIFY(fx.grid.loadLayout(ini, GridLayoutIni::erfassung()));
        // Loading brings back the saved columns, widths in pixels included.
        QCOMPARE(fx.grid.columns(), saved);
        QCOMPARE(fx.grid.columnWidth(1), fx.grid.charsToPixels(30));
        // No columns were saved under the kundendaten key, so loading returns false and the
        // columns stay as they were.
        QVERIFY(!fx.grid.loadLayout(ini, GridLayoutIni::kundendaten()));
        QCOMPARE(fx.grid.columns(), saved);
    }
};

QTEST_MAIN(TestDataGrid)
#include "tst_datagrid.moc"
