/*
 * Tests FilterDialog in two ways: its static matches() rule, which checks one value against an
 * operator and typed text, and the dialog working on a DataSource over a DataSet bound to a SQLite
 * table. Fixture creates the Bewegungen table with rows 1 to 4 and opens the data set on it. ids()
 * lists the IDs of the rows the data set currently shows, which most tests compare after a filter.
 * initTestCase switches to the German locale, and the expected captions, comma decimals and
 * day-first dates rely on it. The dialog tests drive it through setCriterion and applyFilter,
 * through buttons and fields found by object name, through filterByValue, and through reloadFields
 * after the data set's SQL changes.
 */
#include "TestDatabase.h"
#include "TestSupport.h"

#include "platform/Connection.h"
#include "platform/DataSet.h"
#include "platform/DataSource.h"
#include "platform/Prompt.h"
#include "platform/gui/FilterDialog.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

using Op = FilterDialog::Operator;
Q_DECLARE_METATYPE(FieldType)

// Movements of empties in an embedded database, with a filter dialog on them.
class Fixture
{
public:
    // The members are built in declaration order: conn, then ds, then source. ds takes &conn and
    // source takes &ds, so reordering the fields would hand them unbuilt objects.
    explicit Fixture(const TestDatabase& db)
        : conn(nullptr, QStringLiteral("fixture")), ds(&conn, QStringLiteral("tablebewegungenNeu")),
          source(&ds, QStringLiteral("sourceBewegungenNeu"))
    {
        conn.setSettings(db.settings());
        conn.open();
        // Column types come from the connection's dialect, so the DDL follows the engine. Bild is
        // never filled; it is there to check that picture fields are not offered.
        const SqlDialect d = conn.dialect();
        conn.execute(QStringLiteral("CREATE TABLE Bewegungen (ID %1 NOT NULL PRIMARY KEY, Kundenname %2, Datum %3, "
                                    "Menge %4, Bild %5)")
                         .arg(d.columnType(ColumnType::Integer), d.columnType(ColumnType::Text, 30),
                              d.columnType(ColumnType::DateTime), d.columnType(ColumnType::Float),
                              d.columnType(ColumnType::Image)));
        // Row 2's Menge of 5.00004 lies within 0.0001 of 5. Row 4 has a null name through
        // QVariant().
        const QList<std::tuple<int, QVariant, QDate, double>> rows = {
            {1, QStringLiteral("Meier"), QDate(2025, 1, 1), 10},
            {2, QString::fromUtf8("Müller"), QDate(2025, 1, 2), 5.00004},
            {3, QStringLiteral("Obermeier"), QDate(2025, 1, 3), -3},
            {4, QVariant(), QDate(2025, 2, 1), 4}};
        // Every Datum gets the time 14:30, so date filters must compare by date alone to hit these
        // rows.
        for (const auto& [id, name, date, menge] : rows)
            conn.execute(QStringLiteral("INSERT INTO Bewegungen (ID, Kundenname, Datum, Menge) VALUES (?, ?, ?, ?)"),
                         {id, name, QDateTime(date, QTime(14, 30)), menge});
        ds.setTableName(QStringLiteral("Bewegungen"));
        // Opened only after the inserts, so the data set reads all four rows.
        ds.open();
    }

    QList<int> ids()
    {
        QList<int> result;
        // The field is looked up by name on each row rather than held, because refresh makes new
        // field objects.
        for (int pos = 0; pos < ds.recordCount(); ++pos)
            result << ds.valueAt(pos, ds.fieldByName(QStringLiteral("ID"))).toInt();
        return result;
    }

    Connection conn;
    DataSet ds;
    DataSource source;
};

class TestFilterDialog : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { TestSupport::useGermanLocale(); }

    void operators_data()
    {
        // Each row gives a field type, a stored value, an operator, the typed text and the
        // expected result of matches().
        QTest::addColumn<FieldType>("type");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<Op>("op");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("expected");
        const QVariant meier = QStringLiteral("Meier");
        const QVariant date = QDateTime(QDate(2025, 3, 4), QTime(14, 30));

        // Text: without case, "%" for any run of characters.
        QTest::newRow("starts with") << FieldType::String << meier << Op::StartsWith << "mei" << true;
        // "eier" is not at the start of "Meier", but "%eier" matches because "%" covers the
        // leading "M".
        QTest::newRow("starts with, not inside") << FieldType::String << meier << Op::StartsWith << "eier" << false;
        QTest::newRow("starts with wildcard") << FieldType::String << meier << Op::StartsWith << "%eier" << true;
        QTest::newRow("equal without case") << FieldType::String << meier << Op::Equal << "MEIER" << true;
        QTest::newRow("equal is whole") << FieldType::String << meier << Op::Equal << "Mei" << false;
        // "M%r" matches because "%" covers "eie". "M%i" fails because the pattern must run to the
        // end of the value, and "Meier" ends in "r".
        QTest::newRow("equal wildcard") << FieldType::String << meier << Op::Equal << "M%r" << true;
        QTest::newRow("wildcard at end only") << FieldType::String << meier << Op::Equal << "M%i" << false;
        QTest::newRow("contains") << FieldType::String << meier << Op::Contains << "EI" << true;
        QTest::newRow("contains wildcard") << FieldType::String << meier << Op::Contains << "e%e" << true;
        // Regular-expression characters are literal, so "a.b" matches only "a.b" and not "axb".
        QTest::newRow("regex characters literal")
            << FieldType::String << QVariant(QStringLiteral("a.b")) << Op::Equal << "a.b" << true;
        QTest::newRow("dot is no wildcard")
            << FieldType::String << QVariant(QStringLiteral("axb")) << Op::Equal << "a.b" << false;
        QTest::newRow("not equal") << FieldType::String << meier << Op::NotEqual << "meier" << false;
        // By code point "ü" sorts after "z", so "Müller" < "Mz" holds only under a locale-aware
        // order that ranks "ü" near "u".
        QTest::newRow("text less") << FieldType::String << meier << Op::Less << "müller" << true;
        QTest::newRow("umlaut ordered as letter")
            << FieldType::String << QVariant(QString::fromUtf8("Müller")) << Op::Less << "Mz" << true;
        QTest::newRow("text greater or equal") << FieldType::Memo << meier << Op::GreaterOrEqual << "meier" << true;

        // Numbers: equal within 0.0001, typed the German way or with a point.
        QTest::newRow("number equal") << FieldType::Float << QVariant(5.0) << Op::Equal << "5" << true;
        // With a tolerance of 0.0001: 5.00009 differs from 5 by 0.00009 and counts as equal, while
        // 5.0002 differs by 0.0002 and does not.
        QTest::newRow("number within tolerance") << FieldType::Float << QVariant(5.00009) << Op::Equal << "5" << true;
        QTest::newRow("number beyond tolerance") << FieldType::Float << QVariant(5.0002) << Op::Equal << "5" << false;
        QTest::newRow("number German comma") << FieldType::Float << QVariant(1.5) << Op::Equal << "1,5" << true;
        QTest::newRow("number point") << FieldType::Float << QVariant(1.5) << Op::Equal << "1.5" << true;
        // Because 5.00005 counts as equal to 5, NotEqual, Less and Greater all fail near 5, while
        // LessOrEqual passes.
        QTest::newRow("number not equal near") << FieldType::Float << QVariant(5.00005) << Op::NotEqual << "5" << false;
        QTest::newRow("less, not when equal") << FieldType::Float << QVariant(4.99995) << Op::Less << "5" << false;
        QTest::newRow("less") << FieldType::Integer << QVariant(4) << Op::Less << "5" << true;
        QTest::newRow("less or equal near") << FieldType::Float << QVariant(5.00005) << Op::LessOrEqual << "5" << true;
        QTest::newRow("greater") << FieldType::SmallInt << QVariant(6) << Op::Greater << "5" << true;
        QTest::newRow("greater, not when equal")
            << FieldType::Float << QVariant(5.00005) << Op::Greater << "5" << false;
        QTest::newRow("greater or equal negative")
            << FieldType::Float << QVariant(-3.0) << Op::GreaterOrEqual << "-3" << true;
        // StartsWith on a number compares its shown text, so 123 starts with "12".
        QTest::newRow("number starts with as shown")
            << FieldType::Integer << QVariant(123) << Op::StartsWith << "12" << true;
        // Text that does not parse as a number yields false rather than an error.
        QTest::newRow("number no text") << FieldType::Float << QVariant(5.0) << Op::Equal << "fünf" << false;

        // Dates: by the date alone; day first with dots, month first with slashes.
        QTest::newRow("date equal ignores time") << FieldType::DateTime << date << Op::Equal << "04.03.2025" << true;
        QTest::newRow("date month first") << FieldType::DateTime << date << Op::Equal << "3/4/2025" << true;
        QTest::newRow("date slash is not day first") << FieldType::DateTime << date << Op::Equal << "4/3/2025" << false;
        QTest::newRow("date iso") << FieldType::DateTime << date << Op::Equal << "2025-03-04" << true;
        // The two-digit year "25" is expected to read as 2025.
        QTest::newRow("date two-digit year") << FieldType::DateTime << date << Op::Equal << "4.3.25" << true;
        QTest::newRow("date less") << FieldType::DateTime << date << Op::Less << "04.03.2025" << false;
        QTest::newRow("date less or equal") << FieldType::DateTime << date << Op::LessOrEqual << "04.03.2025" << true;
        QTest::newRow("date greater") << FieldType::DateTime << date << Op::Greater << "03.03.2025" << true;
        // 31 February is not a date, so the row expects false.
        QTest::newRow("date invalid") << FieldType::DateTime << date << Op::Equal << "31.02.2025" << false;
        // Contains compares against the shown date text "04.03.2025", which holds ".03.".
        QTest::newRow("date contains as shown") << FieldType::DateTime << date << Op::Contains << ".03." << true;

        QTest::newRow("flag German") << FieldType::Boolean << QVariant(true) << Op::Equal << "Wahr" << true;
        QTest::newRow("flag no") << FieldType::Boolean << QVariant(true) << Op::Equal << "nein" << false;

        // Empty values, "null", "or" and "and".
        QTest::newRow("is empty") << FieldType::String << QVariant() << Op::IsEmpty << "" << true;
        // A value of only blanks counts as empty, while a numeric 0 does not.
        QTest::newRow("blank text is empty")
            << FieldType::String << QVariant(QStringLiteral(" ")) << Op::IsEmpty << "" << true;
        QTest::newRow("zero is not empty") << FieldType::Float << QVariant(0.0) << Op::IsEmpty << "" << false;
        QTest::newRow("is not empty") << FieldType::Float << QVariant(0.0) << Op::IsNotEmpty << "" << true;
        // An empty value fails every comparison except NotEqual.
        QTest::newRow("empty fails a value") << FieldType::String << QVariant() << Op::StartsWith << "M" << false;
        QTest::newRow("empty fails less") << FieldType::Float << QVariant() << Op::Less << "5" << false;
        QTest::newRow("empty passes not equal") << FieldType::Float << QVariant() << Op::NotEqual << "5" << true;
        // The word "null", in any case, stands for an empty value, so it matches only empty
        // values.
        QTest::newRow("null word") << FieldType::Float << QVariant() << Op::Equal << "NULL" << true;
        QTest::newRow("null word, value") << FieldType::Float << QVariant(1.0) << Op::Equal << "null" << false;
        QTest::newRow("not null") << FieldType::String << meier << Op::NotEqual << "null" << true;
        // "or" splits the text into alternatives, and any one of them may match. In the "or null"
        // row the empty value passes through "null".
        QTest::newRow("or, second") << FieldType::String << meier << Op::Equal << "Müller or meier" << true;
        QTest::newRow("or, none") << FieldType::String << meier << Op::Equal << "Müller or Zorn" << false;
        QTest::newRow("or null") << FieldType::String << QVariant() << Op::StartsWith << "M or null" << true;
        // "and" needs both parts to hold: 5 > 4 is true but 5 > 5 is not, so the row expects
        // false.
        QTest::newRow("and, range") << FieldType::Float << QVariant(5.0) << Op::Greater << "4 and 5" << false;
        QTest::newRow("and, both") << FieldType::String << meier << Op::Contains << "me and er" << true;
        // A single alternative that cannot be read as a number makes the whole text fail, even
        // though "5" alone would match.
        QTest::newRow("or with bad number") << FieldType::Float << QVariant(5.0) << Op::Equal << "5 or x" << false;
    }
    void operators()
    {
        QFETCH(FieldType, type);
        QFETCH(QVariant, value);
        QFETCH(Op, op);
        QFETCH(QString, text);
        QFETCH(bool, expected);
        // Called without the fifth argument, which is the default that
        // withoutSmartFilterWordsAreText sets explicitly.
        QCOMPARE(FilterDialog::matches(type, value, op, text), expected);
    }

    void withoutSmartFilterWordsAreText()
    {
        const QVariant name = QStringLiteral("Meier or Sohn");
        // With false, "or" and "null" are plain text: the whole name matches without case. With
        // true, the text splits into "meier" and "sohn", and neither equals the name.
        QVERIFY(FilterDialog::matches(FieldType::String, name, Op::Equal, QStringLiteral("meier or sohn"), false));
        QVERIFY(!FilterDialog::matches(FieldType::String, name, Op::Equal, QStringLiteral("meier or sohn"), true));
        // With the words as text, "null" does not match an empty value.
        QVERIFY(!FilterDialog::matches(FieldType::String, QVariant(), Op::Equal, QStringLiteral("null"), false));
    }

    void captionsAndFields()
    {
        TEST_DATABASE(db, Engine::Sqlite);
        Fixture fx(db);
        FilterDialog dialog(&fx.source);
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Filter"));
        QCOMPARE(dialog.findChild<QPushButton*>(QStringLiteral("okButton"))->text(), QStringLiteral("&OK"));
        QCOMPARE(dialog.findChild<QPushButton*>(QStringLiteral("cancelButton"))->text(), QStringLiteral("Abbruch"));

        // Every field but pictures, in field order, with its default operator.
        QStringList names;
        // The combos come in child order. The expected list shows field order with the Bild
        // picture field left out.
        for (auto* combo : dialog.findChildren<QComboBox*>())
            names << combo->objectName();
        QCOMPARE(names, (QStringList{QStringLiteral("op_ID"), QStringLiteral("op_Kundenname"),
                                     QStringLiteral("op_Datum"), QStringLiteral("op_Menge")}));
        // A field with no criterion reports its default operator: StartsWith for text, Equal for a
        // number. "menge" in lower case still finds Menge.
        QCOMPARE(dialog.criterion(QStringLiteral("Kundenname")).op, Op::StartsWith);
        QCOMPARE(dialog.criterion(QStringLiteral("menge")).op, Op::Equal);
        // With nothing typed, criteria() holds nothing.
        QVERIFY(dialog.criteria().isEmpty());
        auto* combo = dialog.findChild<QComboBox*>(QStringLiteral("op_Menge"));
        // Combo items are indexed by the Operator value, with IsNotEmpty last, so the count is
        // IsNotEmpty + 1.
        QCOMPARE(combo->count(), int(Op::IsNotEmpty) + 1);
        QCOMPARE(combo->itemText(int(Op::GreaterOrEqual)), QStringLiteral("größer gleich (>=)"));
    }

    void applyFiltersTheDataSet()
    {
        TEST_DATABASE(db, Engine::Sqlite);
        Fixture fx(db);
        FilterDialog dialog(&fx.source);

        // The two-argument form uses the field's default operator, StartsWith. "%meier" matches
        // "Meier" and "Obermeier", giving rows 1 and 3.
        dialog.setCriterion(QStringLiteral("Kundenname"), QStringLiteral("%meier"));
        QVERIFY(dialog.applyFilter());
        QVERIFY(fx.ds.isFiltered());
        QCOMPARE(fx.ids(), (QList<int>{1, 3}));

        // Every criterion must be met.
        dialog.setCriterion(QStringLiteral("Menge"), Op::Greater, QStringLiteral("0"));
        QVERIFY(dialog.applyFilter());
        QCOMPARE(fx.ids(), (QList<int>{1}));

        // Without clearing, the earlier criteria would still apply alongside the new ones.
        dialog.clearCriteria();
        dialog.setCriterion(QStringLiteral("Datum"), Op::LessOrEqual,
                            QStringLiteral("02.01.2025"));                 // the time of day does not count
        dialog.setCriterion(QStringLiteral("Menge"), QStringLiteral("5")); // 5.00004 in the table
        // The date criterion leaves rows 1 and 2, and Menge = 5 keeps only row 2.
        QVERIFY(dialog.applyFilter());
        QCOMPARE(fx.ids(), (QList<int>{2}));

        dialog.clearCriteria();
        // IsEmpty needs no text. Only row 4 has no name.
        dialog.setCriterion(QStringLiteral("Kundenname"), Op::IsEmpty);
        QVERIFY(dialog.applyFilter());
        QCOMPARE(fx.ids(), (QList<int>{4}));

        // The filter stays when the rows are read again.
        fx.conn.execute(QStringLiteral("INSERT INTO Bewegungen (ID, Menge) VALUES (5, 1)"));
        // The new row 5 also has no name, so the re-applied filter shows rows 4 and 5.
        fx.ds.refresh();
        QCOMPARE(fx.ids(), (QList<int>{4, 5}));

        // No criteria: every row.
        dialog.clearCriteria();
        // Applying with no criteria succeeds and removes the filter instead of filtering with
        // nothing.
        QVERIFY(dialog.applyFilter());
        QVERIFY(!fx.ds.isFiltered());
        QCOMPARE(fx.ds.recordCount(), 5);

        dialog.setCriterion(QStringLiteral("Menge"), Op::Less, QStringLiteral("0"));
        QVERIFY(dialog.applyFilter());
        QCOMPARE(fx.ids(), (QList<int>{3}));
        // clearFilter both unfilters the data set and empties the dialog's criteria.
        dialog.clearFilter();
        QVERIFY(!fx.ds.isFiltered());
        QVERIFY(dialog.criteria().isEmpty());
        QCOMPARE(fx.ds.recordCount(), 5);
    }

    void badValueKeepsTheFilter()
    {
        TEST_DATABASE(db, Engine::Sqlite);
        Fixture fx(db);
        FilterDialog dialog(&fx.source);
        RecordingPrompt prompt;
        // ScopedPrompt installs the recording prompt only for the rest of this test.
        ScopedPrompt scoped(&prompt);
        dialog.setCriterion(QStringLiteral("Menge"), Op::Greater, QStringLiteral("0"));
        QVERIFY(dialog.applyFilter());

        dialog.setCriterion(QStringLiteral("Datum"), QStringLiteral("gestern"));
        // "gestern" is not a date, so applyFilter fails and names the field in the message. The
        // earlier Menge > 0 filter stays, so rows 1, 2 and 4 remain and row 3 (-3) stays hidden.
        QVERIFY(!dialog.applyFilter());
        QCOMPARE(prompt.messages, QStringList{QStringLiteral("Ungültige Zeichen ! Feld : Datum")});
        QCOMPARE(fx.ids(), (QList<int>{1, 2, 4}));

        // OK does not close on a bad value.
        dialog.show();
        // OK runs the same check and shows a second message, and the dialog stays open.
        QTest::mouseClick(dialog.findChild<QPushButton*>(QStringLiteral("okButton")), Qt::LeftButton);
        QVERIFY(dialog.isVisible());
        QCOMPARE(prompt.messages.size(), 2);
    }

    void buttonsByName()
    {
        TEST_DATABASE(db, Engine::Sqlite);
        Fixture fx(db);
        FilterDialog dialog(&fx.source);
        dialog.show();
        auto* name = dialog.findChild<QLineEdit*>(QStringLiteral("value_Kundenname"));
        auto* op = dialog.findChild<QComboBox*>(QStringLiteral("op_Kundenname"));
        QVERIFY(name && op);

        // OK applies and closes.
        op->setCurrentIndex(int(Op::Contains));
        QTest::keyClicks(name, QStringLiteral("ÜLL"));
        QTest::mouseClick(dialog.findChild<QPushButton*>(QStringLiteral("okButton")), Qt::LeftButton);
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QVERIFY(!dialog.isVisible());
        QCOMPARE(fx.ids(), (QList<int>{2}));

        // Cancel changes nothing and brings back what was applied.
        dialog.show();
        // The edit to "Zorn" is dropped by Cancel, which brings the criteria back to what was last
        // applied.
        name->setText(QStringLiteral("Zorn"));
        QTest::mouseClick(dialog.findChild<QPushButton*>(QStringLiteral("cancelButton")), Qt::LeftButton);
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
        QCOMPARE(fx.ids(), (QList<int>{2}));
        QCOMPARE(dialog.criteria(),
                 (QList<FilterDialog::Criterion>{{QStringLiteral("Kundenname"), Op::Contains, QStringLiteral("ÜLL")}}));

        // Clearing empties the criteria; OK then shows every row.
        dialog.show();
        // Clear empties the value and resets the operator to StartsWith but applies nothing. Only
        // OK then shows all four rows.
        QTest::mouseClick(dialog.findChild<QPushButton*>(QStringLiteral("clearButton")), Qt::LeftButton);
        QVERIFY(name->text().isEmpty());
        QCOMPARE(op->currentIndex(), int(Op::StartsWith));
        QCOMPARE(fx.ids(), (QList<int>{2})); // not before OK
        QTest::mouseClick(dialog.findChild<QPushButton*>(QStringLiteral("okButton")), Qt::LeftButton);
        QCOMPARE(fx.ds.recordCount(), 4);
    }

    void enterMovesLikeTab_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<int>("key");
        // Return in a value field moves to the next field's operator, and Return in an operator
        // moves to its own value. Keypad Enter behaves the same.
        QTest::newRow("value to next operator") << "value_ID"
                                                << "op_Kundenname" << int(Qt::Key_Return);
        QTest::newRow("operator to its value") << "op_Datum"
                                               << "value_Datum" << int(Qt::Key_Return);
        QTest::newRow("keypad enter") << "value_Datum"
                                      << "op_Menge" << int(Qt::Key_Enter);
    }
    void enterMovesLikeTab()
    {
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(int, key);
        TEST_DATABASE(db, Engine::Sqlite);
        Fixture fx(db);
        FilterDialog dialog(&fx.source);
        dialog.show();
        // The window must be exposed before setFocus can give it keyboard focus.
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        auto* start = dialog.findChild<QWidget*>(from);
        QVERIFY(start);
        start->setFocus();
        QCOMPARE(dialog.focusWidget(), start);
        // Key_Enter is sent with KeypadModifier, as it arrives from a keypad.
        QTest::keyClick(start, Qt::Key(key), key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);
        QCOMPARE(dialog.focusWidget()->objectName(), to);
        QVERIFY(dialog.isVisible()); // Enter did not close it
        // Moving focus with Enter must not apply a filter.
        QVERIFY(!fx.ds.isFiltered());
    }

    // A value taken from a row: its words, "%" and "null" are text, and a date has its time.
    void filterByValueTakesTheValueAsItStands_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QList<int>>("ids");
        const QVariant none;
        // The values are matched whole and literally against rows 5 to 8 added below. "meier" hits
        // row 1 but not "Obermeier". 10.0 hits rows 1 and 8. An empty value hits rows 4 and 8,
        // which have no name.
        QTest::newRow("or") << "Kundenname" << QVariant(QStringLiteral("Meier or Zorn")) << QList<int>{5};
        QTest::newRow("percent") << "Kundenname" << QVariant(QStringLiteral("50% Rabatt")) << QList<int>{6};
        QTest::newRow("null as text") << "Kundenname" << QVariant(QStringLiteral("null")) << QList<int>{7};
        QTest::newRow("whole, without case") << "Kundenname" << QVariant(QStringLiteral("meier")) << QList<int>{1};
        // Rows 5 to 8 share row 1's date but not its 14:30 time, so only row 1 matches once the
        // time counts.
        QTest::newRow("date and time") << "Datum" << QVariant(QDateTime(QDate(2025, 1, 1), QTime(14, 30)))
                                       << QList<int>{1};
        QTest::newRow("number") << "Menge" << QVariant(10.0) << QList<int>{1, 8};
        QTest::newRow("empty") << "Kundenname" << none << QList<int>{4, 8};
    }
    void filterByValueTakesTheValueAsItStands()
    {
        QFETCH(QString, field);
        QFETCH(QVariant, value);
        QFETCH(QList<int>, ids);
        TEST_DATABASE(db, Engine::Sqlite);
        Fixture fx(db);
        const QList<std::tuple<int, QVariant, QTime, double>> rows = {
            {5, QStringLiteral("Meier or Zorn"), QTime(10, 0), 1},
            {6, QStringLiteral("50% Rabatt"), QTime(10, 0), 1},
            {7, QStringLiteral("null"), QTime(10, 0), 1},
            {8, QVariant(), QTime(9, 0), 10}};
        for (const auto& [id, name, time, menge] : rows)
            fx.conn.execute(QStringLiteral("INSERT INTO Bewegungen (ID, Kundenname, Datum, Menge) VALUES (?, ?, ?, ?)"),
                            {id, name, QDateTime(QDate(2025, 1, 1), time), menge});
        // Refreshed before the dialog is built, so the data set already holds rows 5 to 8.
        fx.ds.refresh();
        FilterDialog dialog(&fx.source);
        QVERIFY(dialog.filterByValue(field, value));
        QCOMPARE(fx.ids(), ids);
    }

    void aValueFilterTypedOverIsReadAsTyped()
    {
        TEST_DATABASE(db, Engine::Sqlite);
        Fixture fx(db);
        fx.conn.execute(
            QStringLiteral("INSERT INTO Bewegungen (ID, Kundenname, Menge) VALUES (5, 'Meier or Zorn', 1)"));
        fx.ds.refresh();
        FilterDialog dialog(&fx.source);
        // Menge > 0 first shows rows 1, 2, 4 and 5. filterByValue then adds a criterion on top of
        // it, narrowing to row 5.
        dialog.setCriterion(QStringLiteral("Menge"), Op::Greater, QStringLiteral("0"));
        QVERIFY(dialog.applyFilter());
        // It narrows what is filtered, and shows as the value.
        QVERIFY(dialog.filterByValue(QStringLiteral("Kundenname"), QStringLiteral("Meier or Zorn")));
        QCOMPARE(fx.ids(), (QList<int>{5}));
        QCOMPARE(dialog.criterion(QStringLiteral("Kundenname")),
                 (FilterDialog::Criterion{QStringLiteral("Kundenname"), Op::Equal, QStringLiteral("Meier or Zorn")}));

        // Cancelled, the value stays as it stood.
        dialog.show();
        auto* name = dialog.findChild<QLineEdit*>(QStringLiteral("value_Kundenname"));
        // End and Space edit the field, but reject restores the text, so the value is still read
        // literally and row 5 remains.
        QTest::keyClick(name, Qt::Key_End);
        QTest::keyClick(name, Qt::Key_Space);
        dialog.reject();
        QVERIFY(dialog.applyFilter());
        QCOMPARE(fx.ids(), (QList<int>{5}));

        // Typed over, the words count again: Meier, or Zorn.
        dialog.show();
        // Clearing and typing the same text makes it typed input, so its words count: Equal
        // "Meier" keeps row 1 (Menge 10 > 0), and "Zorn" matches nothing.
        name->clear();
        QTest::keyClicks(name, QStringLiteral("Meier or Zorn"));
        dialog.accept();
        QCOMPARE(fx.ids(), (QList<int>{1}));
    }

    void followsTheFieldsOfTheDataSet()
    {
        TEST_DATABASE(db, Engine::Sqlite);
        Fixture fx(db);
        FilterDialog dialog(&fx.source);
        // Set before the data set changes, to show that the criterion survives reloadFields.
        dialog.setCriterion(QStringLiteral("Kundenname"), QStringLiteral("M"));

        // A data set that takes its fields from the result makes them anew for other SQL.
        fx.ds.close();
        fx.ds.setTableName(QString());
        fx.ds.sql() << QStringLiteral("select ID, Kundenname from Bewegungen");
        fx.ds.open();
        dialog.reloadFields();
        QVERIFY(!dialog.findChild<QComboBox*>(QStringLiteral("op_Menge")));
        QCOMPARE(dialog.criterion(QStringLiteral("Kundenname")).value, QStringLiteral("M")); // kept
        QVERIFY(dialog.applyFilter());
        QCOMPARE(fx.ids(), (QList<int>{1, 2}));
        fx.ds.refresh(); // new field objects; the filter finds them by name
        QCOMPARE(fx.ids(), (QList<int>{1, 2}));
    }
};

QTEST_MAIN(TestFilterDialog)
#include "tst_filterdialog.moc"
