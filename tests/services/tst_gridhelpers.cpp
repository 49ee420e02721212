/*
 * Tests the grid services: the pure helpers that work out the next sort order, the title image of
 * a column and the export file and sheet names, and the TGF entry points that drive a DataGrid
 * over a data set on a real test database. Fixture builds the customers and movements tables and
 * hands out a fresh movements data set with a lookup, a calculated field and hidden fields. Each
 * grid test opens that data set, binds it through a DataSource and then sorts, sizes, deletes,
 * duplicates or exports through TGF. It checks the order and values in the data set, the database
 * row count, the prompt's messages and, where written, the exported workbook.
 */
#include "GlobalsScope.h"
#include "SmallBook.h"
#include "TestDatabase.h"
#include "TestSupport.h"
#include "XlsReader.h"

#include "data/Globals.h"
#include "platform/Connection.h"
#include "platform/DataSet.h"
#include "platform/DataSource.h"
#include "platform/Errors.h"
#include "platform/Prompt.h"
#include "platform/gui/DataGrid.h"
#include "services/GridHelpers.h"
#include "services/LogAndWeb.h"
#include "services/TGF.h"

#include <QHeaderView>
#include <QJsonArray>
#include <QJsonObject>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Movements of three customers, and the customers for the lookup.
class Fixture
{
public:
    // The connection is named so it gets its own database handle; the test database only supplies
    // its settings.
    explicit Fixture(const TestDatabase& db) : conn(nullptr, QStringLiteral("fixture"))
    {
        conn.setSettings(db.settings());
        conn.open();
        createCustomersTable(conn, 40);
        createMovementsTable(conn);
        insertCustomers(conn, {"Meier", "Müller & Söhne", "Wałęsa"});
        const QDateTime d1(QDate(2025, 1, 1), QTime(0, 0));
        // Each tuple is customer number, days after 1 Jan 2025, quantity and remark; the remarks
        // carry non-ASCII text to test round trips. In ID order the quantities are 10, 5, -3, 40,
        // 7.5, which the delete and sort checks rely on.
        for (const auto& [kunde, days, menge, bemerkung] : {std::tuple{1.0, 0, 10.0, "Größe ä"},
                                                            {2.0, 1, 5.0, "5 € Pfand"},
                                                            {1.0, 2, -3.0, "Łódź"},
                                                            {3.0, 3, 40.0, ""},
                                                            {2.0, 4, 7.5, "ÄÖÜß"}})
            conn.execute(QStringLiteral("INSERT INTO Bewegungen (Kundennummer, Art, Datum, Menge, Bemerkung, Tausch) "
                                        "VALUES (?, ?, ?, ?, ?, ?)"),
                         {kunde, 7.0, d1.addDays(days), menge, QString::fromUtf8(bemerkung), menge < 0});
        // The customers data set must stay open for as long as any movements data set uses it as
        // the lookup source of Kundenname.
        kunden = std::make_unique<DataSet>(&conn, QStringLiteral("tablekunden"));
        kunden->setTableName(QStringLiteral("Kunden"));
        kunden->open();
    }

    // The key is not the first field, a lookup and a calculated field sit among the data fields.
    std::unique_ptr<DataSet> movements()
    {
        // Each call makes a new, unopened data set, so a test can set hooks such as onNewRecord
        // before it opens it.
        auto ds = std::make_unique<DataSet>(&conn, QStringLiteral("querybew"));
        ds->sql() << QStringLiteral("Select * from Bewegungen order by ID");
        ds->addField(QStringLiteral("Kundennummer"), FieldType::Float);
        ds->addLookupField(QStringLiteral("Kundenname"), FieldType::String, 40, QStringLiteral("Kundennummer"),
                           kunden.get(), QStringLiteral("Kundennummer"), QStringLiteral("Kundenname"));
        ds->addField(QStringLiteral("ID"), FieldType::AutoInc)->setVisible(false);
        ds->addCalculatedField(QStringLiteral("Doppelt"), FieldType::Float)->setVisible(false);
        ds->addField(QStringLiteral("Datum"), FieldType::DateTime);
        ds->addField(QStringLiteral("Menge"), FieldType::Float)->setDisplayLabel(QStringLiteral("Menge (Stück)"));
        ds->addField(QStringLiteral("Art"), FieldType::Float);
        ds->addField(QStringLiteral("Bemerkung"), FieldType::String, 40);
        ds->addField(QStringLiteral("Tausch"), FieldType::Boolean)->setVisible(false);
        ds->onCalcFields = [](DataSet& s) {
            s.fieldByName(QStringLiteral("Doppelt"))->setValue(s.fieldByName(QStringLiteral("Menge"))->asFloat() * 2);
        };
        return ds;
    }

    int movementCount()
    {
        QSqlQuery q(conn.database());
        // Counts with raw SQL, past the data set's cache; -1 means the query itself failed, which
        // no expected count matches.
        return q.exec(QStringLiteral("select count(*) from Bewegungen")) && q.next() ? q.value(0).toInt() : -1;
    }

    Connection conn;
    std::unique_ptr<DataSet> kunden;
};

QList<double> column(DataSet& ds, const QString& field)
{
    QList<double> values;
    for (int pos = 0; pos < ds.recordCount(); ++pos)
        values << ds.valueAt(pos, ds.fieldByName(field)).toDouble();
    return values;
}

// Ctrl as the application's keyboard state has it: pressed on the grid's window.
void setCtrl(QWidget* w, bool down)
{
    // The key event goes to the grid's native window, so the application's keyboard modifiers see
    // Ctrl the way a real key press would.
    if (down)
        QTest::keyPress(w->windowHandle(), Qt::Key_Control, Qt::ControlModifier);
    else
        QTest::keyRelease(w->windowHandle(), Qt::Key_Control, Qt::NoModifier);
}

} // namespace

class TestGridHelpers : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { TestSupport::useGermanLocale(); }

    void nextSort_data()
    {
        QTest::addColumn<QString>("current");
        QTest::addColumn<QString>("field");
        QTest::addColumn<bool>("ctrl");
        QTest::addColumn<QString>("expected");
        // A column not yet in the order sorts ascending; a repeated click on the only sort column
        // toggles DESC.
        QTest::newRow("first click") << ""
                                     << "A" << false << "A";
        QTest::newRow("second click") << "A"
                                      << "A" << false << "A DESC";
        QTest::newRow("third click") << "A DESC"
                                     << "A" << false << "A";
        QTest::newRow("other column replaces a multi-column order") << "A,C"
                                                                    << "B" << false << "B";
        // Without Ctrl any click leaves a single column, even when the clicked one was part of a
        // multi-column order.
        QTest::newRow("the same column within a multi-column order") << "A,B"
                                                                     << "A" << false << "A";
        // Names compare case-sensitively, so "a" is taken as another column and replaced.
        QTest::newRow("case counts") << "a"
                                     << "A" << false << "A";
        QTest::newRow("ctrl appends ascending") << "A DESC"
                                                << "B" << true << "A DESC,B";
        // With Ctrl the column is appended as it stands, even when it is already in the order.
        QTest::newRow("ctrl appends a column once more") << "A,B"
                                                         << "B" << true << "A,B,B";
        QTest::newRow("ctrl without a sort") << ""
                                             << "B" << true << "B";
    }
    void nextSort()
    {
        QFETCH(QString, current);
        QFETCH(QString, field);
        QFETCH(bool, ctrl);
        QFETCH(QString, expected);
        QCOMPARE(GridHelpers::nextSort(current, field, ctrl), expected);
    }

    void titleImage_data()
    {
        QTest::addColumn<QString>("sort");
        QTest::addColumn<QString>("field");
        QTest::addColumn<bool>("menu");
        QTest::addColumn<int>("proposed");
        QTest::addColumn<int>("expected");
        // Expected index 0 marks ascending, 1 descending, 2 the menu image and -1 no image; a
        // proposed index is returned as it is when nothing applies.
        QTest::newRow("ascending") << "A"
                                   << "A" << false << -1 << 0;
        QTest::newRow("descending") << "A DESC"
                                    << "A" << false << -1 << 1;
        QTest::newRow("sorted, with menu") << "A"
                                           << "A" << true << -1 << 0;
        QTest::newRow("unsorted, no menu") << "A"
                                           << "B" << false << -1 << -1;
        QTest::newRow("unsorted, menu") << "A"
                                        << "B" << true << -1 << 2;
        QTest::newRow("unsorted keeps the proposal") << ""
                                                     << "B" << false << 5 << 5;
        QTest::newRow("first of two, descending") << "A DESC,B"
                                                  << "A" << false << -1 << 1;
        QTest::newRow("second of two") << "A DESC,B"
                                       << "B" << false << -1 << 0;
        // A sort entry that only begins with the field name still counts as sorting that field.
        QTest::newRow("part of a sorted name") << "Palettenart_Referenz"
                                               << "Palettenart" << false << -1 << 0;
        // The differing case means the field counts as unsorted, so with the menu it shows the
        // menu image.
        QTest::newRow("case counts") << "menge DESC"
                                     << "Menge" << true << -1 << 2;
    }
    void titleImage()
    {
        QFETCH(QString, sort);
        QFETCH(QString, field);
        QFETCH(bool, menu);
        QFETCH(int, proposed);
        QFETCH(int, expected);
        QCOMPARE(GridHelpers::titleImage(sort, field, menu, proposed), expected);
    }

    void exportNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("sheet");
        QTest::newRow("xls") << "Bewegungen.xls"
                             << "Bewegungen.xls"
                             << "Bewegungen";
        QTest::newRow("other extension") << "Kunden.txt"
                                         << "Kunden.xls"
                                         << "Kunden";
        QTest::newRow("dots inside") << "Stand 1.2.csv"
                                     << "Stand 1.2.xls"
                                     << "Stand 1.2";
        // Every ".x" in the name is replaced, not only the last one, and removed for the sheet
        // name.
        QTest::newRow("every occurrence") << "a.x-a.x"
                                          << "a.xls-a.xls"
                                          << "a-a";
        QTest::newRow("no extension") << "Liste"
                                      << "Liste"
                                      << "Liste";
    }
    void exportNames()
    {
        QFETCH(QString, name);
        QFETCH(QString, file);
        QFETCH(QString, sheet);
        QCOMPARE(GridHelpers::xlsFileName(name), file);
        QCOMPARE(GridHelpers::xlsSheetName(name), sheet);
    }

    void titleClicksSortAndMark()
    {
        TEST_DATABASE(db, Engine::Sqlite);
        Fixture fx(db);
        auto ds = fx.movements();
        ds->open();
        DataSource source(ds.get(), QStringLiteral("dsbew"));
        DataGrid grid;
        grid.setDataSource(&source);
        grid.setCalcTitleImage([&grid](Field* f, int& index) { TGF::wwgridtitel(&grid, f, index); });
        grid.show();
        QVERIFY(QTest::qWaitForWindowExposed(&grid));
        const int menge = grid.columnOfField(QStringLiteral("Menge"));
        const int datum = grid.columnOfField(QStringLiteral("Datum"));
        // Both columns must be found and neither may sit at position 0, so the check cannot pass
        // on a missing column.
        QVERIFY(menge > 0 && datum > 0);
        QCOMPARE(grid.titleImageIndex(menge), int(DataGrid::NoImage));

        const QList<double> ascending{-3, 5, 7.5, 10, 40};
        const QList<double> descending{40, 10, 7.5, 5, -3};
        const struct
        {
            QString sort;
            QList<double> order;
            int image;
        } clicks[] = {{QStringLiteral("Menge"), ascending, DataGrid::SortedImage},
                      {QStringLiteral("Menge DESC"), descending, DataGrid::DescendingImage},
                      {QStringLiteral("Menge"), ascending, DataGrid::SortedImage}};
        // Three clicks on Menge go ascending, descending, ascending; Datum stays without an image
        // the whole time.
        for (const auto& click : clicks) {
            TGF::wwgridsortier(&grid, QStringLiteral("Menge"));
            QCOMPARE(ds->sort(), click.sort);
            QCOMPARE(column(*ds, QStringLiteral("Menge")), click.order);
            QCOMPARE(grid.titleImageIndex(menge), click.image);
            QCOMPARE(grid.titleImageIndex(datum), int(DataGrid::NoImage));
        }

        // Ctrl held adds the column; releasing it makes the next click replace the order again.
        TGF::wwgridsortier(&grid, QStringLiteral("Menge"));
        // This Menge click was the fourth, turning it to DESC, and Ctrl is held only for the Datum
        // click. The result is "Menge DESC,Datum" with both title images set.
        setCtrl(&grid, true);
        TGF::wwgridsortier(&grid, QStringLiteral("Datum"));
        setCtrl(&grid, false);
        QCOMPARE(ds->sort(), QStringLiteral("Menge DESC,Datum"));
        QCOMPARE(grid.titleImageIndex(menge), int(DataGrid::DescendingImage));
        QCOMPARE(grid.titleImageIndex(datum), int(DataGrid::SortedImage));
        TGF::wwgridsortier(&grid, QStringLiteral("Art"));
        QCOMPARE(ds->sort(), QStringLiteral("Art"));

        grid.setTitleMenuEnabled(true);
        // Once the title menu is on, an unsorted column shows the menu image, while the sorted Art
        // keeps its sort image.
        QCOMPARE(grid.titleImageIndex(menge), int(DataGrid::MenuImage));
        QCOMPARE(grid.titleImageIndex(grid.columnOfField(QStringLiteral("Art"))), int(DataGrid::SortedImage));
    }

    void autosizeSizesEveryDataColumn()
    {
        TEST_DATABASE(db, Engine::Sqlite);
        Fixture fx(db);
        auto ds = fx.movements();
        ds->open();
        DataSource source(ds.get(), QStringLiteral("dsbew"));
        DataGrid grid;
        grid.setDataSource(&source);
        grid.show();
        QVERIFY(QTest::qWaitForWindowExposed(&grid));
        QHeaderView* header = grid.horizontalHeader();
        // The minimum section size is lowered so that the width of 3 really sticks; otherwise the
        // header would keep its default minimum and any size would look grown.
        header->setMinimumSectionSize(1);
        for (int s = 0; s < header->count(); ++s)
            header->resizeSection(s, 3);
        TGF::wwgridautosize(&grid);
        int grown = 0;
        for (int s = 0; s < header->count(); ++s)
            grown += header->sectionSize(s) > 3 ? 1 : 0;
        // Only the data columns must grow, so the count of grown sections must equal
        // dataColumnCount and not the header's section count.
        QCOMPARE(grown, grid.dataColumnCount());
    }

    // The selection goes as one: a refused row keeps every selected row, in the database and in
    // the data set.
    void deleteIsAllOrNothing_data()
    {
        QTest::addColumn<Engine>("engine");
        QTest::addColumn<QString>("refusal");
        QTest::addColumn<QString>("reason"); // empty: no message
        for (Engine engine : TestDatabase::engines()) {
            const QByteArray e = TestDatabase::engineName(engine);
            QTest::newRow((e + " all deleted").constData()) << engine << QString() << QString();
            QTest::newRow((e + " rule refuses the second").constData())
                << engine << QStringLiteral("rule") << QStringLiteral("Datensatz gesperrt");
            // Refused by its rule, which has said why.
            QTest::newRow((e + " rule refuses the second silently").constData())
                << engine << QStringLiteral("silent") << QString();
            QTest::newRow((e + " database refuses the second").constData())
                << engine << QStringLiteral("database") << QStringLiteral("<driver>");
        }
    }
    void deleteIsAllOrNothing()
    {
        QFETCH(Engine, engine);
        QFETCH(QString, refusal);
        QFETCH(QString, reason);
        TEST_DATABASE(db, engine);
        Fixture fx(db);
        RecordingPrompt prompt;
        ScopedPrompt scoped(&prompt);
        // A voucher still names the movement of 5 pieces.
        fx.conn.execute(
            QStringLiteral("CREATE TABLE Belege (Nr %1 PRIMARY KEY, Bewegung %1 REFERENCES Bewegungen (ID))")
                .arg(fx.conn.dialect().columnType(ColumnType::Integer)));
        // The voucher points at ID 2, the 5-piece movement, so the database itself refuses to
        // delete it.
        if (refusal == QLatin1String("database"))
            fx.conn.execute(QStringLiteral("INSERT INTO Belege (Nr, Bewegung) VALUES (1, 2)"));
        auto ds = fx.movements();
        ds->open();
        QList<qint64> selected;
        // Record numbers 4, 2 and 1 are the quantities 40, 5 and 10. The second delete attempt is
        // therefore always the 5-piece movement, whichever way it is refused.
        for (int recNo : {4, 2, 1}) {
            ds->setRecNo(recNo);
            selected << ds->bookmark();
        }
        int attempt = 0;
        // The hook counts every attempt; only the second throws. AbortError stands for a refusal
        // whose rule has given its reason already, DbError for one that carries its reason.
        ds->beforeDelete = [&](DataSet&) {
            if (++attempt != 2)
                return;
            if (refusal == QLatin1String("silent"))
                throw AbortError();
            if (refusal == QLatin1String("rule"))
                throw DbError(QStringLiteral("Datensatz gesperrt"));
        };

        const bool refused = !refusal.isEmpty();
        // The return value counts the records that stay deleted: 0 after any refusal, because the
        // first deletion is undone too; 3 when all go, leaving -3 and 7.5.
        QCOMPARE(GridHelpers::deleteRecords(ds.get(), selected), refused ? 0 : 3);
        QCOMPARE(fx.movementCount(), refused ? 5 : 2);
        QCOMPARE(column(*ds, QStringLiteral("Menge")),
                 refused ? (QList<double>{10, 5, -3, 40, 7.5}) : (QList<double>{-3, 7.5}));
        if (reason.isEmpty()) {
            QCOMPARE(prompt.messages, QStringList());
            return;
        }
        QCOMPARE(prompt.messages.size(), 1);
        const QString lead =
            QStringLiteral("Gelöscht: 0 von 3 markierten Datensätzen. Der 2. ließ sich nicht löschen:\n");
        QVERIFY2(prompt.messages[0].startsWith(lead), qPrintable(prompt.messages[0]));
        // The database's own message depends on the engine's driver, so for that row only the lead
        // text is checked.
        if (reason != QLatin1String("<driver>"))
            QCOMPARE(prompt.messages[0], lead + reason);
    }

    void deleteThroughTheGridResumesTheDisplay()
    {
        TEST_DATABASE(db, Engine::Sqlite);
        Fixture fx(db);
        RecordingPrompt prompt;
        ScopedPrompt scoped(&prompt);
        auto ds = fx.movements();
        ds->open();
        int attempt = 0;
        ds->beforeDelete = [&attempt](DataSet&) {
            if (++attempt == 2)
                throw DbError(QStringLiteral("gesperrt"));
        };
        DataSource source(ds.get(), QStringLiteral("dsbew"));
        DataGrid grid;
        grid.setDataSource(&source);
        grid.setMultiSelect(true);
        grid.show();
        QVERIFY(QTest::qWaitForWindowExposed(&grid));
        grid.clearSelection();
        // Rows 1 and 3 of the view are selected as whole rows, which the grid must report as two
        // bookmarks.
        for (int row : {1, 3})
            grid.selectionModel()->select(grid.model()->index(row, 1),
                                          QItemSelectionModel::Select | QItemSelectionModel::Rows);
        QCOMPARE(grid.selectedBookmarks().size(), 2);

        TGF::wwgridDatensaetzeLoeschen(&grid);
        QCOMPARE(column(*ds, QStringLiteral("Menge")), (QList<double>{10, 5, -3, 40, 7.5}));
        QCOMPARE(prompt.messages.size(), 1);
        QVERIFY(prompt.messages[0].endsWith(QStringLiteral("\ngesperrt")));
        // The grid must turn its updates back on and clear the selection even though the delete
        // was refused.
        QVERIFY(grid.updatesEnabled());
        QVERIFY(grid.selectedBookmarks().isEmpty());
    }

    void duplicateCopiesDataFieldsByKind()
    {
        TEST_DATABASE(db, Engine::Sqlite);
        Fixture fx(db);
        auto ds = fx.movements();
        // New-record rules run first; the copy overwrites them, an empty value included.
        ds->onNewRecord = [](DataSet& s) {
            s.fieldByName(QStringLiteral("Menge"))->setValue(0);
            s.fieldByName(QStringLiteral("Bemerkung"))->setValue(QStringLiteral("neu"));
        };
        ds->open();
        // Quantity 40 is the movement of customer 3, whose remark was inserted empty.
        QVERIFY(ds->locate(QStringLiteral("Menge"), {40.0}));
        QVERIFY(ds->fieldByName(QStringLiteral("Bemerkung"))->asString().isEmpty());
        QVariantMap original;
        for (const Field* f : ds->fields())
            original.insert(f->fieldName(), f->value());

        TGF::DuplicateCurrentRecord(ds.get());
        QCOMPARE(ds->state(), DataSet::State::Insert);
        QCOMPARE(fx.movementCount(), 5);
        // The copy leaves the key empty and stays in insert state; the row count shows that
        // nothing reaches the database before post.
        QVERIFY(ds->fieldByName(QStringLiteral("ID"))->isNull());
        for (const Field* f : ds->fields()) {
            // The empty text of an older row comes as the NULL that an emptied text is now.
            const QVariant value = original.value(f->fieldName());
            const bool emptyText = value.typeId() == QMetaType::QString && value.toString().isEmpty();
            if (f->fieldName() != QLatin1String("ID"))
                QCOMPARE(f->value(), emptyText ? QVariant() : value);
        }
        QVERIFY(ds->fieldByName(QStringLiteral("Bemerkung"))->isNull()); // not the new-record "neu"
        QCOMPARE(ds->fieldByName(QStringLiteral("Kundenname"))->asString(), QStringLiteral("Wałęsa"));

        ds->post();
        QCOMPARE(fx.movementCount(), 6);
        // After post the database assigns a new key, which must come after the five existing IDs.
        QVERIFY(ds->fieldByName(QStringLiteral("ID"))->asInteger() > 5);
    }

    void exportWritesVisibleColumnsAndEveryRecord()
    {
        REQUIRE_XLS_READER();
        TEST_DATABASE(db, Engine::Sqlite);
        Fixture fx(db);
        QTemporaryDir programDir;
        GlobalsScope globals;
        globals.set(ExePath, programDir.path() + QLatin1Char('/'));
        // A file is placed at the export path first, so the test proves that the export replaces
        // it.
        const QString path = ExePath + QStringLiteral("Bewegungen.xls");
        QFile old(path);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("alt");
        old.close();

        auto ds = fx.movements();
        ds->open();
        ds->setSort(QStringLiteral("Menge DESC"));
        ds->setRecNo(3);
        // With Art hidden, 5 data columns stay visible: Kundennummer, Kundenname, Datum, Menge and
        // Bemerkung. ID, Doppelt and Tausch were hidden in movements().
        ds->fieldByName(QStringLiteral("Art"))->setVisible(false);
        DataSource source(ds.get(), QStringLiteral("dsbew"));
        DataGrid grid;
        grid.setDataSource(&source);
        QCOMPARE(grid.dataColumnCount(), 5);
        TGF gf;
        QStringList opened;
        // The opener records the path instead of opening the file, so the test can check what
        // would have been shown.
        gf.logAndWeb().setFileOpener([&opened](const QString& p) {
            opened << p;
            return true;
        });

        gf.wwgridexcelexport(&grid, QStringLiteral("Bewegungen.xls"));
        QCOMPARE(opened, QStringList{path});
        // The export walks every record, yet the current record must be back at 3 afterwards.
        QCOMPARE(ds->recNo(), 3);

        const QJsonObject book = readWorkbook(path);
        QCOMPARE(book[QStringLiteral("sheets")].toArray(), QJsonArray{QStringLiteral("Bewegungen")});
        // Six columns: a leading empty cell in each row, then the five visible fields; the rows
        // are the title row plus all five records.
        QCOMPARE(book[QStringLiteral("ncols")].toInt(), 6);
        const QJsonArray rows = book[QStringLiteral("rows")].toArray();
        QCOMPARE(rows.size(), 6);
        QJsonArray titles{QJsonArray{0, QString()}};
        for (const char* title : {"Kundennummer", "Kundenname", "Datum", "Menge (Stück)", "Bemerkung"})
            titles.append(QJsonArray{1, QString::fromUtf8(title)});
        QCOMPARE(rows[0].toArray(), titles);

        // Each cell is read as a pair, and its second element is the value; the records follow the
        // Menge DESC sort.
        auto at = [&rows](int row, int column) -> QJsonValue { return rows[row].toArray()[column].toArray()[1]; };
        const double mengen[] = {40, 10, 7.5, 5, -3};
        const char* namen[] = {"Wałęsa", "Meier", "Müller & Söhne", "Müller & Söhne", "Meier"};
        const char* bemerkungen[] = {"", "Größe ä", "ÄÖÜß", "5 € Pfand", "Łódź"};
        const char* daten[] = {"2025-01-04T00:00:00", "2025-01-01T00:00:00", "2025-01-05T00:00:00",
                               "2025-01-02T00:00:00", "2025-01-03T00:00:00"};
        for (int r = 1; r <= 5; ++r) {
            QCOMPARE(rows[r].toArray()[0].toArray(), (QJsonArray{0, QString()}));
            QCOMPARE(at(r, 2).toString(), QString::fromUtf8(namen[r - 1]));
            QCOMPARE(at(r, 3).toString(), QString::fromLatin1(daten[r - 1]));
            QCOMPARE(at(r, 4).toDouble(), mengen[r - 1]);
            QCOMPARE(at(r, 5).toString(), QString::fromUtf8(bemerkungen[r - 1]));
        }

        // The grid's own column order, not the fields' order; the earlier file is replaced.
        QList<GridColumn> columns;
        // Only the grid's column list changes here; the data set's fields and sort stay as they
        // were.
        for (const char* name : {"Bemerkung", "Menge", "Kundenname"}) {
            GridColumn c;
            c.field = QString::fromLatin1(name);
            columns << c;
        }
        grid.setColumns(columns);
        gf.wwgridexcelexport(&grid, QStringLiteral("Bewegungen.xls"));
        const QJsonArray reordered = readWorkbook(path)[QStringLiteral("rows")].toArray();
        QCOMPARE(reordered.size(), 6);
        QCOMPARE(
            reordered[0].toArray(),
            (QJsonArray{QJsonArray{0, QString()}, QJsonArray{1, QStringLiteral("Bemerkung")},
                        QJsonArray{1, QStringLiteral("Menge (Stück)")}, QJsonArray{1, QStringLiteral("Kundenname")}}));
        // Kundenname is now the third data column, and the first record is still quantity 40 under
        // the DESC sort.
        QCOMPARE(reordered[1].toArray()[3].toArray()[1].toString(), QStringLiteral("Wałęsa"));
    }

    void exportThatCannotBeWrittenOpensNothing()
    {
        TEST_DATABASE(db, Engine::Sqlite);
        Fixture fx(db);
        GlobalsScope globals;
        QTemporaryDir programDir;
        // The export folder does not exist, so the file cannot be written.
        globals.set(ExePath, programDir.path() + QStringLiteral("/fehlt/"));
        auto ds = fx.movements();
        ds->open();
        DataSource source(ds.get(), QStringLiteral("dsbew"));
        DataGrid grid;
        grid.setDataSource(&source);
        TGF gf;
        bool opened = false;
        gf.logAndWeb().setFileOpener([&opened](const QString&) {
            opened = true;
            return true;
        });
        // The failure must surface as an exception before anything tries to open the file.
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, gf.wwgridexcelexport(&grid, QStringLiteral("Bewegungen.xls")));
        QVERIFY(!opened);
    }
};

QTEST_MAIN(TestGridHelpers)
#include "tst_gridhelpers.moc"
