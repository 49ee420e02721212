/*
 * Tests DataNavigator's buttons against a DataSet on a table of three pallet kinds. The Fixture
 * builds a connection, data set, data source and navigator in that order and fills the table. Each
 * test drives the data set either directly or by clicking the tool buttons, then reads which
 * actions are enabled, by name. Prompts raised by delete and post go to a RecordingPrompt, which
 * supplies the answer to the delete question and records any error message.
 */
#include "TestDatabase.h"
#include "TestSupport.h"

#include "platform/Connection.h"
#include "platform/DataSet.h"
#include "platform/DataSource.h"
#include "platform/Errors.h"
#include "platform/Prompt.h"
#include "platform/gui/DataNavigator.h"

#include <QAction>
#include <QToolButton>
#include <QtTest>

// Three pallet kinds in an embedded database, with a navigator on them.
class Fixture
{
public:
    // Members are built in declaration order (conn, ds, source, nav), so each pointer handed on
    // refers to an already built object; the settings are applied and the connection opened only
    // in the body.
    explicit Fixture(const TestDatabase& db)
        : conn(nullptr, QStringLiteral("fixture")), ds(&conn, QStringLiteral("tablePalettenarten")),
          source(&ds, QStringLiteral("sourcePalettenarten")), nav(&source)
    {
        conn.setSettings(db.settings());
        conn.open();
        // The dialect gives each engine's column types: an integer key and a text of 30
        // characters.
        const SqlDialect d = conn.dialect();
        conn.execute(QStringLiteral("CREATE TABLE Palettenarten (ID %1 NOT NULL PRIMARY KEY, Palettenart %2)")
                         .arg(d.columnType(ColumnType::Integer), d.columnType(ColumnType::Text, 30)));
        // Rows 1 to 3 are named "Art 1" to "Art 3" and inserted with bound values.
        for (int i = 1; i <= 3; ++i)
            conn.execute(QStringLiteral("INSERT INTO Palettenarten (ID, Palettenart) VALUES (?, ?)"),
                         {i, QStringLiteral("Art %1").arg(i)});
        ds.setTableName(QStringLiteral("Palettenarten"));
        // Sorting by ID makes recNo 1 to 3 match IDs 1 to 3 once the data set is opened.
        ds.setSort(QStringLiteral("ID"));
    }

    // Buttons are found by object name, the same as their action's name, such as "navLast".
    QToolButton* button(const char* name) { return nav.findChild<QToolButton*>(QLatin1String(name)); }
    void click(const char* name)
    {
        QToolButton* b = button(name);
        QVERIFY2(b, name);
        QTest::mouseClick(b, Qt::LeftButton);
    }
    // Names of the enabled buttons, in the navigator's order.
    QString enabled()
    {
        QStringList names;
        // Action names carry the three-letter prefix "nav", which is cut off here: "navNext"
        // becomes "Next", so a result reads like "Insert Post Cancel".
        for (QAction* action : nav.actions()) {
            if (action->isEnabled())
                names << action->objectName().mid(3);
        }
        return names.join(QLatin1Char(' '));
    }
    // Rows in the table, as the database counts them.
    int rowsInTable() { return conn.execute(QStringLiteral("UPDATE Palettenarten SET ID = ID")); }

    // Destruction runs in reverse declaration order, so the navigator goes before the source, data
    // set and connection it refers to.
    Connection conn;
    DataSet ds;
    DataSource source;
    DataNavigator nav;
};

class TestNavigator : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { TestSupport::useGermanLocale(); }

    void buttonsHintsAndOrder()
    {
        // A navigator without a data source has ten actions in this fixed order, all disabled.
        DataNavigator nav;
        const QList<std::pair<QString, QString>> expected = {
            {QStringLiteral("navFirst"), QStringLiteral("Erster Datensatz")},
            {QStringLiteral("navPrior"), QStringLiteral("Vorheriger Datensatz")},
            {QStringLiteral("navNext"), QStringLiteral("Nächster Datensatz")},
            {QStringLiteral("navLast"), QStringLiteral("Letzter Datensatz")},
            {QStringLiteral("navInsert"), QStringLiteral("Datensatz einfügen")},
            {QStringLiteral("navDelete"), QStringLiteral("Datensatz löschen")},
            {QStringLiteral("navEdit"), QStringLiteral("Datensatz bearbeiten")},
            {QStringLiteral("navPost"), QStringLiteral("Übernehmen")},
            {QStringLiteral("navCancel"), QStringLiteral("Bearbeiten abbrechen")},
            {QStringLiteral("navRefresh"), QStringLiteral("Daten aktualisieren")}};
        QCOMPARE(nav.actions().size(), expected.size());
        for (int i = 0; i < expected.size(); ++i) {
            QAction* action = nav.actions().at(i);
            QCOMPARE(action->objectName(), expected[i].first);
            QCOMPARE(action->toolTip(), expected[i].second);
            auto* button = nav.findChild<QToolButton*>(expected[i].first);
            QVERIFY(button);
            // Each button shows its action through defaultAction, so enabling the action enables
            // the button.
            QCOMPARE(button->defaultAction(), action);
            QVERIFY(!action->isEnabled()); // no data source
        }

        // The entry page's toolbar: insert first, no refresh.
        using B = DataNavigator;
        // setButtons chooses both the set and the order; a button left out, here Refresh, is not
        // created at all.
        nav.setButtons({B::Insert, B::First, B::Prior, B::Next, B::Last, B::Delete, B::Edit, B::Post, B::Cancel});
        QStringList names;
        for (QAction* action : nav.actions())
            names << action->objectName();
        QCOMPARE(names.join(QLatin1Char(' ')),
                 QStringLiteral("navInsert navFirst navPrior navNext navLast navDelete navEdit "
                                "navPost navCancel"));
        QVERIFY(nav.findChild<QToolButton*>(QStringLiteral("navInsert")));
        QVERIFY(!nav.findChild<QToolButton*>(QStringLiteral("navRefresh")));
    }

    void enabledFollowsTheDataSet_data()
    {
        QTest::addColumn<QString>("situation");
        QTest::addColumn<QString>("enabled");
        // Each expected string lists the enabled action names in the navigator's order; a closed
        // data set enables none.
        QTest::newRow("closed") << "closed"
                                << "";
        // On the first row First and Prior are off, on the last row Next and Last; Post and Cancel
        // are on only while editing or appending.
        QTest::newRow("first row") << "first"
                                   << "Next Last Insert Delete Edit Refresh";
        QTest::newRow("middle row") << "middle"
                                    << "First Prior Next Last Insert Delete Edit Refresh";
        QTest::newRow("last row") << "last"
                                  << "First Prior Insert Delete Edit Refresh";
        // A row being edited is posted or cancelled before anything else happens to the data set;
        // Insert posts it itself.
        QTest::newRow("editing") << "edit"
                                 << "Insert Post Cancel";
        QTest::newRow("appending") << "append"
                                   << "Insert Post Cancel";
        // With no rows only Insert and Refresh remain; with a single row there is nowhere to move.
        QTest::newRow("empty") << "empty"
                               << "Insert Refresh";
        QTest::newRow("single row") << "single"
                                    << "Insert Delete Edit Refresh";
        QTest::newRow("source without data set") << "nodataset"
                                                 << "";
    }
    void enabledFollowsTheDataSet()
    {
        QFETCH(QString, situation);
        QFETCH(QString, enabled);
        TEST_DATABASE(db, Engine::Sqlite);
        Fixture fx(db);
        if (situation != QLatin1String("closed"))
            fx.ds.open();
        if (situation == QLatin1String("middle")) {
            fx.ds.next();
        } else if (situation == QLatin1String("last")) {
            fx.ds.last();
        } else if (situation == QLatin1String("edit")) {
            fx.ds.next();
            fx.ds.edit();
        } else if (situation == QLatin1String("append")) {
            fx.ds.append();
        } else if (situation == QLatin1String("empty") || situation == QLatin1String("single")) {
            // The rows are deleted behind the data set's back, and refresh re-reads the table.
            fx.conn.execute(situation == QLatin1String("empty")
                                ? QStringLiteral("DELETE FROM Palettenarten")
                                : QStringLiteral("DELETE FROM Palettenarten WHERE ID > 1"));
            fx.ds.refresh();
        } else if (situation == QLatin1String("nodataset")) {
            // A source whose data set is null enables nothing.
            fx.nav.setDataSource(new DataSource(nullptr, QStringLiteral("empty"), &fx.source));
        }
        QCOMPARE(fx.enabled(), enabled);
    }

    void buttonsMoveAndEdit()
    {
        TEST_DATABASE(db, Engine::Sqlite);
        Fixture fx(db);
        fx.ds.open();
        Field* art = fx.ds.fieldByName(QStringLiteral("Palettenart"));

        fx.click("navLast");
        // recNo counts from 1, and the sort by ID keeps it equal to the ID.
        QCOMPARE(fx.ds.recNo(), 3);
        fx.click("navPrior");
        QCOMPARE(fx.ds.recNo(), 2);
        fx.click("navFirst");
        QCOMPARE(fx.ds.recNo(), 1);
        fx.click("navNext");
        QCOMPARE(fx.ds.recNo(), 2);
        fx.click("navNext");
        QCOMPARE(fx.enabled(), QStringLiteral("First Prior Insert Delete Edit Refresh")); // at the end

        fx.click("navEdit");
        QCOMPARE(fx.ds.state(), DataSet::State::Edit);
        art->setValue(QStringLiteral("Gitterbox"));
        // Cancel restores the value the field had before Edit.
        fx.click("navCancel");
        QCOMPARE(art->asString(), QStringLiteral("Art 3"));
        fx.click("navEdit");
        art->setValue(QStringLiteral("Gitterbox"));
        fx.click("navPost");
        QCOMPARE(fx.ds.state(), DataSet::State::Browse);
        // Refresh re-reads the row from the table, proving that Post wrote it.
        fx.ds.refresh();
        art = fx.ds.fieldByName(QStringLiteral("Palettenart")); // made anew with the rows
        QCOMPARE(art->asString(), QStringLiteral("Gitterbox"));

        fx.click("navInsert");
        QCOMPARE(fx.ds.state(), DataSet::State::Insert);
        QCOMPARE(fx.ds.recNo(), 3); // before the current row
        // ID is the primary key and needs an unused value before Post.
        fx.ds.fieldByName(QStringLiteral("ID"))->setValue(9);
        fx.click("navPost");
        QCOMPARE(fx.ds.recordCount(), 4);

        // Refresh reads rows written by others.
        fx.conn.execute(QStringLiteral("INSERT INTO Palettenarten (ID, Palettenart) VALUES (10, 'neu')"));
        // Refresh picks up the row written directly through conn: 4 + 1 = 5.
        fx.click("navRefresh");
        QCOMPARE(fx.ds.recordCount(), 5);
    }

    void deleteOnlyAfterYes_data()
    {
        QTest::addColumn<bool>("answer");
        QTest::addColumn<int>("rowsLeft");
        QTest::newRow("no") << false << 3;
        QTest::newRow("yes") << true << 2;
    }
    void deleteOnlyAfterYes()
    {
        QFETCH(bool, answer);
        QFETCH(int, rowsLeft);
        TEST_DATABASE(db, Engine::Sqlite);
        Fixture fx(db);
        fx.ds.open();
        RecordingPrompt prompt;
        ScopedPrompt scoped(&prompt);
        // The queued answer is what the prompt returns to the delete question.
        prompt.answers << answer;

        fx.click("navDelete");
        QCOMPARE(prompt.questions, QStringList{QStringLiteral("Datensatz löschen?")});
        // The data set and the table agree: after "no" nothing is deleted, after "yes" exactly one
        // row.
        QCOMPARE(fx.ds.recordCount(), rowsLeft);
        QCOMPARE(fx.rowsInTable(), rowsLeft);
        // A confirmed delete shows no message.
        QVERIFY(prompt.messages.isEmpty());
    }

    void errorsGoToThePrompt_data()
    {
        QTest::addColumn<bool>("silent");
        QTest::newRow("error") << false;
        QTest::newRow("silent abort") << true;
    }
    void errorsGoToThePrompt()
    {
        QFETCH(bool, silent);
        TEST_DATABASE(db, Engine::Sqlite);
        Fixture fx(db);
        fx.ds.beforePost = [silent](DataSet&) {
            if (silent)
                throw AbortError();
            throw DbError(QStringLiteral("Bitte eine Leergutart angeben."));
        };
        fx.ds.open();
        RecordingPrompt prompt;
        ScopedPrompt scoped(&prompt);

        fx.click("navEdit");
        fx.ds.fieldByName(QStringLiteral("Palettenart"))->clear();
        // Post calls beforePost, which throws in both rows: the prompt shows the DbError's text,
        // while AbortError stops the post without a message.
        fx.click("navPost");
        QCOMPARE(prompt.messages,
                 silent ? QStringList() : QStringList{QStringLiteral("Bitte eine Leergutart angeben.")});
        QCOMPARE(fx.ds.state(), DataSet::State::Edit); // the row stays in edit
        // Only Insert, Post and Cancel remain, as for any row being edited.
        QCOMPARE(fx.enabled(), QStringLiteral("Insert Post Cancel"));
    }

    void followsAnotherSource()
    {
        TEST_DATABASE(db, Engine::Sqlite);
        Fixture fx(db);
        fx.ds.open();
        // Detaching disables everything, and later moves of the data set no longer reach the
        // navigator.
        fx.nav.setDataSource(nullptr);
        QCOMPARE(fx.enabled(), QString());
        fx.ds.next(); // no longer listened to
        QCOMPARE(fx.enabled(), QString());

        auto* other = new DataSource(&fx.ds, QStringLiteral("other"));
        fx.nav.setDataSource(other);
        // The data set sits on row 2 after the next() above, so the middle-row set of actions is
        // enabled.
        QCOMPARE(fx.enabled(), QStringLiteral("First Prior Next Last Insert Delete Edit Refresh"));
        fx.ds.close();
        // Closing the data set disables all actions.
        QCOMPARE(fx.enabled(), QString());
        fx.ds.open();
        delete other;
        // Deleting the source clears the navigator's pointer to it.
        QCOMPARE(fx.nav.dataSource(), nullptr);
        // Clicking Next without a source does nothing; events are processed so anything the click
        // queued runs before the check.
        fx.nav.click(DataNavigator::Next); // nothing to act on
        QCoreApplication::processEvents();
        QCOMPARE(fx.enabled(), QString());
    }
};

QTEST_MAIN(TestNavigator)
#include "tst_navigator.moc"
