/*
 * Exercises the report engine end to end with Qt Test, with German number and date formats and a
 * clock that tests can fix. Fixture builds a SQLite database of one company row, four customers
 * and 120 movements, and opens a DataSet over each table. The helpers text, band and
 * movementsLayout assemble layouts in code. Each test binds data sets to numbered slots,
 * optionally adds variable or progress handlers, calls prepare and then checks the page texts or
 * item boxes, which texts and textItems flatten. The expression rows instead render templates
 * against MapContext, with no database.
 */
#include "TestDatabase.h"
#include "TestSupport.h"

#include "platform/Clock.h"
#include "platform/DataSet.h"
#include "platform/report/Expression.h"
#include "platform/report/ReportEngine.h"

#include <QBuffer>
#include <QPainter>
#include <QtTest>

using namespace Report;

namespace {

// Customers 1 to 4 with 30 movements each; movement i delivers 10 * i + 0.25.
class Fixture
{
public:
    // The connection gets its settings and is opened before any statement runs. The tables are
    // filled first, then the three data sets open over them, each under the name that report
    // expressions use: "tablesysdat", "tablekunden" or "tablebewegungen".
    Fixture() : db(Engine::Sqlite), conn(nullptr, QStringLiteral("reports"))
    {
        conn.setSettings(db.settings());
        conn.open();
        // sysdat has a single row. Its Firma value is what the page header's first text prints,
        // and grafik stays NULL until the pictures test writes a JPEG into it.
        conn.execute(QStringLiteral("CREATE TABLE sysdat (ID INTEGER PRIMARY KEY, Firma TEXT, grafik BLOB)"));
        conn.execute(QStringLiteral("INSERT INTO sysdat (ID, Firma) VALUES (1, 'Getränke Müller')"));
        conn.execute(QStringLiteral("CREATE TABLE kunden (Kundennummer INTEGER PRIMARY KEY, Kundenname TEXT)"));
        for (int k = 1; k <= 4; ++k)
            conn.execute(QStringLiteral("INSERT INTO kunden VALUES (?, ?)"), {k, QStringLiteral("Kunde %1").arg(k)});
        conn.execute(QStringLiteral("CREATE TABLE bewegungen (ID INTEGER PRIMARY KEY, Kundennummer INTEGER, "
                                    "geliefert REAL, zurueck REAL)"));
        // The recursive query counts i from 1 to 120 and derives every column from it. The integer
        // division (i - 1) / 30 + 1 gives customer 1 for i = 1..30 (i = 30 gives 29 / 30 = 0, plus
        // 1), customer 2 from i = 31, and so on. geliefert is 10 * i + 0.25, and zurueck cycles 1,
        // 2, 0.
        conn.execute(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 120) "
                                    "INSERT INTO bewegungen SELECT i, (i - 1) / 30 + 1, 10 * i + 0.25, i % 3 FROM n"));

        // sysdat opens by table name alone. The other two open from SQL with declared fields, and
        // their ORDER BY clauses fix the row order that the page and group counts below rely on.
        sysdat = std::make_unique<DataSet>(&conn, QStringLiteral("tablesysdat"));
        sysdat->setTableName(QStringLiteral("sysdat"));
        sysdat->open();
        kunden = std::make_unique<DataSet>(&conn, QStringLiteral("tablekunden"));
        kunden->setSql({QStringLiteral("SELECT * FROM kunden ORDER BY Kundennummer")});
        kunden->addField(QStringLiteral("Kundennummer"), FieldType::Integer);
        kunden->addField(QStringLiteral("Kundenname"), FieldType::String, 40);
        kunden->open();
        bewegungen = std::make_unique<DataSet>(&conn, QStringLiteral("tablebewegungen"));
        // Sorting by Kundennummer and then ID delivers each customer's 30 movements as one run,
        // which matches the four group sums the tests expect.
        bewegungen->setSql({QStringLiteral("SELECT * FROM bewegungen ORDER BY Kundennummer, ID")});
        bewegungen->addField(QStringLiteral("ID"), FieldType::Integer);
        bewegungen->addField(QStringLiteral("Kundennummer"), FieldType::Integer);
        // This field format is why a row's amount shows as "10,25" or "1.000,25" even though the
        // layout text carries no format.
        bewegungen->addField(QStringLiteral("geliefert"), FieldType::Float)
            ->setDisplayFormat(QStringLiteral("#,##0.00"));
        bewegungen->addField(QStringLiteral("zurueck"), FieldType::Float);
        bewegungen->open();
    }

    // Members are built in declaration order and destroyed in reverse: the database first and
    // last, the data sets last and first, so no data set outlives its connection.
    TestDatabase db;
    Connection conn;
    std::unique_ptr<DataSet> sysdat, kunden, bewegungen;
};

// Places the text at y 0, so a layout object's rect is relative to its band's top edge.
LayoutObject text(double left, double width, double height, const QString& content, const QString& format = {})
{
    LayoutObject o;
    o.rect = QRectF(left, 0, width, height);
    o.text = content;
    o.format = format;
    return o;
}

// The band's name comes from its type. dataSet names the set a data band walks through and stays
// empty for header, footer and page bands.
Band band(BandType type, double height, const QList<LayoutObject>& objects = {}, const QString& dataSet = {})
{
    Band b;
    b.type = type;
    b.name = bandTypeName(type);
    b.height = height;
    b.objects = objects;
    b.dataSet = dataSet;
    return b;
}

// The movements by customer: page header 20, column header 6, group header 8, rows 5, group
// footer 6, summary 8, page footer 10 on A4 with 10 mm margins.
ReportLayout movementsLayout()
{
    // Band order matters: index 2 is the group header, and groupHeaderOptions changes it by that
    // index.
    ReportLayout l;
    l.title = QStringLiteral("Bewegungen");
    // The page header reads Firma from sysdat and three host variables, one of them spelled with a
    // capital B. It also prints variable 05 at x 100.
    l.bands << band(
        BandType::PageHeader, 20,
        {text(0, 100, 6, QStringLiteral("[tablesysdat.\"Firma\"]")),
         text(0, 100, 6, QStringLiteral("vom [berichtsvariable01] bis [berichtsvariable02][Berichtsvariable03]")),
         text(100, 50, 6, QStringLiteral("[berichtsvariable05]"))});
    l.bands << band(BandType::ColumnHeader, 6, {text(0, 40, 6, QStringLiteral("Kunde / Menge"))});
    Band group =
        band(BandType::GroupHeader, 8, {text(0, 80, 8, QStringLiteral("Kunde [tablebewegungen.Kundennummer]"))});
    // The condition is a bare expression, not bracketed text. The tests expect a new group, with
    // its header and footer, each time its value changes.
    group.condition = QStringLiteral("tablebewegungen.\"Kundennummer\"");
    l.bands << group;
    // [Line] numbers the rows of the data band. The movements test shows it restarting at 1 in
    // each group.
    l.bands << band(
        BandType::MasterData, 5,
        {text(0, 20, 5, QStringLiteral("[Line]")), text(20, 30, 5, QStringLiteral("[tablebewegungen.geliefert]"))},
        QStringLiteral("tablebewegungen"));
    // A format applies to every part of its text: counts and numbers go into texts of their own.
    l.bands << band(
        BandType::GroupFooter, 6,
        {text(0, 60, 6, QStringLiteral("Summe [tablebewegungen.Kundennummer] in [COUNT()] Zeilen:")),
         text(60, 40, 6, QStringLiteral("[SUM(tablebewegungen.\"geliefert\")]"), QStringLiteral("#,##0.00"))});
    // The summary sums all 120 movements: 72 630,00, which equals the four group sums added
    // together.
    l.bands << band(BandType::ReportSummary, 8,
                    {text(0, 60, 8, QStringLiteral("Gesamt:")),
                     text(60, 40, 8, QStringLiteral("[SUM(tablebewegungen.geliefert)]"), QStringLiteral("#,##0.00"))});
    // [TotalPages] appears on every page, including the pages that prepare hands on one at a time.
    l.bands << band(BandType::PageFooter, 10, {text(0, 190, 5, QStringLiteral("Seite [Page] von [TotalPages]"))});
    return l;
}

// Keeps only text items, in item order, and skips pictures and lines. Empty texts stay in the
// list, which keeps the four header texts at positions 0 to 3 even when variables or sysdat are
// absent.
QStringList texts(const Page& page)
{
    QStringList out;
    for (const Item& item : page.items)
        if (const auto* t = std::get_if<TextItem>(&item))
            out << t->text;
    return out;
}

// Collects text items from every page as whole items, so tests can compare their boxes and not
// just their strings.
QList<TextItem> textItems(const Document& document)
{
    QList<TextItem> out;
    for (const Page& page : document.pages)
        for (const Item& item : page.items)
            if (const auto* t = std::get_if<TextItem>(&item))
                out << *t;
    return out;
}

// Fields from a table, for expressions without a database.
class MapContext : public ExpressionContext
{
public:
    // Lowercases both the data set name and the field name before the lookup, so "T.\"NAME\""
    // finds "t.name". The Field info pointer is set to null because this context has no field
    // descriptions.
    QVariant fieldValue(const QString& dataSet, const QString& field, const Field** info) const override
    {
        if (info)
            *info = nullptr;
        return fields.value(dataSet.toLower() + QLatin1Char('.') + field.toLower());
    }
    // Variables match by exact name, unlike fields.
    QVariant variable(const QString& name) const override { return variables.value(name); }

    // Covers a fractional number, an integer, text, a key with a blank for quoted names, a
    // date-time with a time, one at midnight, and an invalid QVariant for the empty cases.
    QHash<QString, QVariant> fields{{QStringLiteral("t.menge"), 1234.5},
                                    {QStringLiteral("t.anzahl"), 3},
                                    {QStringLiteral("t.name"), QStringLiteral("Müller")},
                                    {QStringLiteral("t.feld mit blank"), QStringLiteral("x")},
                                    {QStringLiteral("t.datum"), QDateTime(QDate(2025, 3, 7), QTime(14, 5, 9))},
                                    {QStringLiteral("t.tag"), QDateTime(QDate(2025, 3, 7), QTime(0, 0))},
                                    {QStringLiteral("t.leer"), QVariant()}};
    QHash<QString, QVariant> variables{{QStringLiteral("berichtsvariable01"), QStringLiteral("01.01.2025")}};
};

} // namespace

class TestReportEngine : public QObject
{
    Q_OBJECT
private slots:
    // The German locale gives comma decimals and dot grouping: 1234.5 renders as "1234,5", and as
    // "1.234,50" under "#,##0.00".
    void initTestCase() { TestSupport::useGermanLocale(); }
    // Setting the clock back to an invalid QDateTime after each test keeps a time fixed by one
    // test from reaching the next.
    void cleanup() { Clock::fix(QDateTime()); }

    void expressions_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("expected");
        const QString none;
        // A "[" with no closing bracket stays literal text.
        QTest::newRow("plain text") << "Summe: 5 [" << none << "Summe: 5 [";
        QTest::newRow("field") << "[t.Name]" << none << "Müller";
        QTest::newRow("quoted field") << "[t.\"Feld mit Blank\"]/[T.\"NAME\"]" << none << "x/Müller";
        QTest::newRow("number, no format") << "[t.menge]" << none << "1234,5";
        QTest::newRow("grouped") << "[t.menge]"
                                 << "#,##0.00"
                                 << "1.234,50";
        QTest::newRow("whole") << "[t.menge]"
                               << "0"
                               << "1235";
        QTest::newRow("optional decimals") << "[t.anzahl] [t.menge]"
                                           << "#,##0.##"
                                           << "3 1.234,5";
        QTest::newRow("text around") << "[t.menge]"
                                     << "#,##0.00 €"
                                     << "1.234,50 €";
        QTest::newRow("negative") << "[-t.menge]"
                                  << "#,##0.00"
                                  << "-1.234,50";
        // The second section is used for negative values, and its parentheses take the place of
        // the minus sign.
        QTest::newRow("negative section") << "[0 - t.menge]"
                                          << "#,##0.00;(#,##0.00)"
                                          << "(1.234,50)";
        // The third section covers zero; since it is empty here, 1234.5 - 1234.5 renders as
        // nothing.
        QTest::newRow("zero section empty") << "[t.menge - t.menge]"
                                            << "#,##0.00;-#,##0.00;"
                                            << "";
        // -2.5 takes the negative section, which has no decimals, and rounds away from zero to -3.
        // 0.125 takes the first section and becomes 0,13.
        QTest::newRow("half away from zero") << "[0 - 2.5] [0.125]"
                                             << "#,##0.00;-#,##0"
                                             << "-3 0,13";
        // As a double, 1.005 lies slightly below 1.005, yet the expected result still rounds up to
        // 1,01.
        QTest::newRow("half a cent below the decimal") << "[1.005]"
                                                       << "#,##0.00"
                                                       << "1,01";
        // -0.001 rounds to zero and shows without a sign.
        QTest::newRow("no minus zero") << "[0 - 0.001]"
                                       << "0.00"
                                       << "0,00";
        // In these formats "mm" is the month and "nn" the minutes, as the next row shows with
        // 14:05:09.
        QTest::newRow("date") << "[t.datum]"
                              << "dd.mm.yyyy"
                              << "07.03.2025";
        QTest::newRow("date and time") << "[t.datum]"
                                       << "d.m.yy hh:nn:ss"
                                       << "7.3.25 14:05:09";
        // With no format, a midnight value shows only its date, and a value with a time adds
        // hh:mm:ss.
        QTest::newRow("date, no format") << "[t.tag] [t.datum]" << none << "07.03.2025 07.03.2025 14:05:09";
        // (1234.5 + 0.5) * 2 / 5 - 3 = 2470 / 5 - 3 = 494 - 3 = 491.
        QTest::newRow("arithmetic") << "[(t.menge + 0.5) * 2 / 5 - t.anzahl]" << none << "491";
        QTest::newRow("precedence") << "[1 + 2 * 3]" << none << "7";
        // An empty field counts as 0 in arithmetic, but standing alone it renders as nothing.
        QTest::newRow("empty counts as 0") << "[t.leer + 2]" << none << "2";
        QTest::newRow("empty alone") << "<[t.leer]>" << none << "<>";
        // Division by zero yields an empty result, not an error text.
        QTest::newRow("division by zero") << "<[t.menge / 0]>" << none << "<>";
        // "+" joins when an operand is text, so the integer 3 becomes "3".
        QTest::newRow("concatenation") << "[t.name + ', ' + t.anzahl]" << none << "Müller, 3";
        // Both quote styles delimit strings, and a "]" inside quotes does not close the bracket.
        QTest::newRow("string literal") << "['a]b' + \"c\"]" << none << "a]bc";
        // The inner bracket acts as a value inside the outer expression: 3 + 1.
        QTest::newRow("nested brackets") << "[[t.anzahl] + 1]" << none << "4";
        QTest::newRow("variable") << "von [berichtsvariable01]" << none << "von 01.01.2025";
        QTest::newRow("unknown name") << "<[niemand]>" << none << "<>";
        QTest::newRow("unknown field") << "<[t.fehlt]><[nichts.da]>" << none << "<><>";
        // A template that does not parse is left exactly as written, brackets included. An unknown
        // function is treated the same way.
        QTest::newRow("does not parse") << "a [t.menge +] b" << none << "a [t.menge +] b";
        QTest::newRow("unknown function") << "[FOO(1)]" << none << "[FOO(1)]";
    }
    void expressions()
    {
        QFETCH(QString, text);
        QFETCH(QString, format);
        QFETCH(QString, expected);
        // Each row parses its template once and renders it against a fresh MapContext with that
        // row's format.
        QCOMPARE(TextTemplate::parse(text).render(MapContext(), format), expected);
    }

    void aggregates_data()
    {
        QTest::addColumn<QString>("expression");
        QTest::addColumn<QString>("expected");
        // Over the first customer: geliefert 10.25, 20.25 ... 300.25; zurueck i % 3.
        QTest::newRow("sum") << "SUM(tablebewegungen.geliefert)"
                             << "4657,5";
        QTest::newRow("count") << "COUNT()"
                               << "30";
        QTest::newRow("min") << "MIN(tablebewegungen.geliefert)"
                             << "10,25";
        QTest::newRow("max") << "MAX(tablebewegungen.\"geliefert\")"
                             << "300,25";
        // 4657.5 / 30 = 155.25. MIN and MAX are the first and last rows, 10.25 and 300.25.
        QTest::newRow("avg") << "AVG(tablebewegungen.geliefert)"
                             << "155,25";
        // zurueck takes 1, 2 and 0 ten times each over 30 rows, which sums to 30, so 4657.5 - 30 =
        // 4627.5.
        QTest::newRow("sum of an expression") << "SUM(tablebewegungen.geliefert - tablebewegungen.zurueck)"
                                              << "4627,5";
        // 30 * 2 + 30 = 90: aggregates combine with ordinary arithmetic.
        QTest::newRow("aggregate arithmetic") << "SUM(tablebewegungen.zurueck) * 2 + COUNT()"
                                              << "90";
        // A data set that no slot holds sums to 0, and the check at the end shows it is not
        // reported as a problem.
        QTest::newRow("absent data set") << "SUM(keine.Menge)"
                                         << "0";
    }
    void aggregates()
    {
        QFETCH(QString, expression);
        QFETCH(QString, expected);
        Fixture f;
        // The row filter is set on the data set before prepare, so every aggregate sees only
        // customer 1's 30 rows.
        f.bewegungen->setRowFilter(
            [](DataSet& ds) { return ds.fieldByName(QStringLiteral("Kundennummer"))->asInteger() == 1; });
        ReportLayout l;
        // The data band has no objects, so the summary text is the only text on the page.
        l.bands << band(BandType::MasterData, 5, {}, QStringLiteral("tablebewegungen"));
        l.bands << band(BandType::ReportSummary, 5,
                        {text(0, 100, 5, QLatin1Char('[') + expression + QLatin1Char(']'))});
        ReportEngine engine;
        engine.setLayout(l);
        // The slot number does not name anything: expressions find the set by its own name,
        // "tablebewegungen".
        engine.setDataSet(1, f.bewegungen.get());
        const Document d = engine.prepare();
        QCOMPARE(d.pages.size(), 1);
        QCOMPARE(texts(d.pages[0]), QStringList{expected});
        QCOMPARE(engine.problems(), QStringList());
    }

    // 4 groups of 30 rows: page 1 holds group 1 and 13 rows of group 2, page 2 the other 17 and
    // 28 rows of group 3, page 3 the rest and the summary.
    void movementsPrepareToPagesWithSumsAndPageNumbers()
    {
        Fixture f;
        Clock::fix(QDateTime(QDate(2026, 12, 12), QTime(15, 0)));
        // Cursors are moved, and kunden is left in Edit with an unsaved value. The checks at the
        // end expect prepare to leave positions, state and the pending value as they were.
        f.bewegungen->setRecNo(57);
        f.kunden->setRecNo(3);
        f.kunden->edit();
        f.kunden->fieldByName(QStringLiteral("Kundenname"))->setValue(QStringLiteral("in Arbeit"));

        ReportEngine engine;
        engine.setLayout(movementsLayout());
        engine.setDataSet(0, f.sysdat.get());
        engine.setDataSet(1, f.bewegungen.get());
        engine.setDataSet(2, f.kunden.get());
        QStringList asked;
        // The handler records every name it is asked for and returns false to decline names it
        // does not know.
        engine.setVariableHandler([&](const QString& name, QVariant* value) {
            asked << name;
            static const QStringList names{QStringLiteral("berichtsvariable01"), QStringLiteral("berichtsvariable02"),
                                           QStringLiteral("berichtsvariable03"), QStringLiteral("berichtsvariable04"),
                                           QStringLiteral("berichtsvariable05")};
            const qsizetype k = names.indexOf(name); // exact case, as the program answers
            if (k < 0)
                return false;
            *value = QStringList{QStringLiteral("01.01.2025"), QStringLiteral("31.12.2025"), QString(), QString(),
                                 QStringLiteral("Copy")}[k];
            return true;
        });
        const Document d = engine.prepare();
        QCOMPARE(engine.problems(), QStringList());
        QCOMPARE(d.title, QStringLiteral("Bewegungen"));
        QCOMPARE(d.pages.size(), 3);

        // Customer k covers i = 30(k - 1) + 1 .. 30k, whose sum is 900(k - 1) + 465. The group sum
        // is therefore 10 times that plus 7.5, i.e. 9000(k - 1) + 4657.5.
        const QStringList sums{
            QStringLiteral("Summe 1 in 30 Zeilen: 4.657,50"), QStringLiteral("Summe 2 in 30 Zeilen: 13.657,50"),
            QStringLiteral("Summe 3 in 30 Zeilen: 22.657,50"), QStringLiteral("Summe 4 in 30 Zeilen: 31.657,50")};
        // 4657.5 + 13657.5 + 22657.5 + 31657.5 = 72630.
        const QList<QStringList> expectedFooters{
            {sums[0]}, {sums[1]}, {sums[2], sums[3], QStringLiteral("Gesamt: 72.630,00")}};
        // Rows have 277 - 36 = 241 mm below the headers. Page 1: 8 + 150 + 6 leaves 77, and after
        // a group header 8 that is 13 rows of 5 mm. Page 2: 85 + 6 leaves 150, and after a header
        // 8 that is 28 rows. Page 3 holds the last 2.
        const QList<int> rowsOnPage{30 + 13, 17 + 28, 2 + 30};
        for (int p = 0; p < 3; ++p) {
            const QStringList t = texts(d.pages[p]);
            // A4 in millimetres.
            QCOMPARE(d.pages[p].size, QSizeF(210, 297));
            // Headers on every page, the page footer last, at the bottom.
            QCOMPARE(t.mid(0, 4),
                     (QStringList{QStringLiteral("Getränke Müller"), QStringLiteral("vom 01.01.2025 bis 31.12.2025"),
                                  QStringLiteral("Copy"), QStringLiteral("Kunde / Menge")}));
            QCOMPARE(t.last(), QStringLiteral("Seite %1 von 3").arg(p + 1));
            const auto& footer = std::get<TextItem>(d.pages[p].items.last());
            // The footer's top is 297 minus the 10 mm margin minus its own 10 mm height, i.e. 277.
            QCOMPARE(footer.box.top(), 297.0 - 10 - 10);
            QStringList footers; // a label and its sum
            // Each label is paired with the text after it, because the layout writes the formatted
            // sum as a separate text.
            for (qsizetype k = 0; k + 1 < t.size(); ++k)
                if (t[k].startsWith(QLatin1String("Summe")) || t[k].startsWith(QLatin1String("Gesamt")))
                    footers << t[k] + QLatin1Char(' ') + t[k + 1];
            QCOMPARE(footers, expectedFooters[p]);
            // A row is two texts: its line and its amount.
            QCOMPARE(t.filter(QRegularExpression(QStringLiteral("^[\\d.]+,25$"))).size(), rowsOnPage[p]);
            // Nothing is drawn into the page footer's room.
            for (const TextItem& item : textItems(Document{{}, {d.pages[p]}}))
                if (!item.text.startsWith(QLatin1String("Seite")))
                    QVERIFY2(item.box.bottom() <= 277.0 + 1e-9, qPrintable(item.text));
        }
        // Line numbers restart with each group; the field's own display format applies.
        const QStringList first = texts(d.pages[0]);
        // Positions 4 to 8 follow the four header texts: the group header, then line and amount
        // for the first two rows.
        QCOMPARE(first.mid(4, 5), (QStringList{QStringLiteral("Kunde 1"), QStringLiteral("1"), QStringLiteral("10,25"),
                                               QStringLiteral("2"), QStringLiteral("20,25")}));
        // Row 100 delivers 1000.25. It belongs to customer 4, which prints on page 3.
        QVERIFY(texts(d.pages[2]).contains(QStringLiteral("1.000,25")));
        QVERIFY(texts(d.pages[1]).contains(QStringLiteral("Kunde 3")));
        // In this layout the group header is not repeated, so page 2 opens directly with row 14 of
        // group 2.
        QCOMPARE(texts(d.pages[1]).at(4), QStringLiteral("14")); // group 2 goes on

        QVERIFY(asked.contains(QStringLiteral("Berichtsvariable03"))); // asked, declined, empty
        // Every data set on its row, in its state, open.
        QCOMPARE(f.bewegungen->recNo(), 57);
        QCOMPARE(f.sysdat->recNo(), 1);
        QCOMPARE(f.kunden->recNo(), 3);
        QCOMPARE(f.kunden->state(), DataSet::State::Edit);
        QCOMPARE(f.kunden->fieldByName(QStringLiteral("Kundenname"))->asString(), QStringLiteral("in Arbeit"));
        QCOMPARE(f.bewegungen->state(), DataSet::State::Browse);
    }

    // Page by page: the same pages, "Seite N von M" included, handed on one at a time as each is
    // done; a progress handler that says stop ends the preparing there.
    void pagesHandedOnAsTheyAreDone()
    {
        Fixture f;
        ReportEngine engine;
        engine.setLayout(movementsLayout());
        engine.setDataSet(0, f.sysdat.get());
        engine.setDataSet(1, f.bewegungen.get());
        engine.setDataSet(2, f.kunden.get());
        // A whole-document run first, as the reference the handed-on pages must equal.
        const Document whole = engine.prepare();
        QCOMPARE(whole.pages.size(), 3);

        QList<QStringList> handed;
        QList<std::pair<int, qsizetype>> begun; // page begun, pages handed on by then
        // The handler receives the number of the page being begun; returning true lets preparing
        // continue.
        engine.setProgressHandler([&](int page) {
            begun << std::pair{page, handed.size()};
            return true;
        });
        // With a page callback, prepare moves each finished Page into it and returns the page
        // count.
        QCOMPARE(engine.prepare([&](Page&& page) { handed << texts(page); }), 3);
        QVERIFY(!engine.stopped());
        QCOMPARE(handed.size(), 3);
        for (int p = 0; p < 3; ++p)
            QCOMPARE(handed[p], texts(whole.pages[p]));
        // When a page is begun, the one before it has gone: nothing is held back.
        QCOMPARE(begun.mid(begun.size() - 3), (QList<std::pair<int, qsizetype>>{{1, 0}, {2, 1}, {3, 2}}));

        handed.clear();
        // Returns false as soon as page 2 is begun.
        engine.setProgressHandler([](int page) { return page < 2; });
        // A stopped run returns -1 in place of a page count.
        QCOMPARE(engine.prepare([&](Page&& page) { handed << texts(page); }), -1);
        QVERIFY(engine.stopped());
        // With the stopping handler still set, a plain prepare also stops, and its document has no
        // pages.
        QCOMPARE(engine.prepare().pages.size(), 0);
        QVERIFY(engine.stopped());
        // Clearing the handler gives a full run again and resets stopped().
        engine.setProgressHandler({});
        QCOMPARE(engine.prepare().pages.size(), 3);
        QVERIFY(!engine.stopped());
    }

    void groupHeaderOptions_data()
    {
        QTest::addColumn<bool>("startNewPage");
        QTest::addColumn<bool>("repeat");
        QTest::addColumn<QStringList>("pageStarts"); // the first two texts under the column header
        QTest::newRow("plain") << false << false
                               << QStringList{QStringLiteral("Kunde 1/1"), QStringLiteral("14/440,25"),
                                              QStringLiteral("29/890,25")};
        QTest::newRow("repeated") << false << true
                                  << QStringList{QStringLiteral("Kunde 1/1"), QStringLiteral("Kunde 2/14"),
                                                 QStringLiteral("Kunde 3/27")};
        const QStringList ownPages{QStringLiteral("Kunde 1/1"), QStringLiteral("Kunde 2/1"),
                                   QStringLiteral("Kunde 3/1"), QStringLiteral("Kunde 4/1")};
        QTest::newRow("own page") << true << false << ownPages;
        QTest::newRow("own page, repeated") << true << true << ownPages;
    }
    void groupHeaderOptions()
    {
        QFETCH(bool, startNewPage);
        QFETCH(bool, repeat);
        QFETCH(QStringList, pageStarts);
        Fixture f;
        ReportLayout l = movementsLayout();
        l.bands[2].startNewPage = startNewPage;
        l.bands[2].repeatOnNewPage = repeat;
        ReportEngine engine;
        engine.setLayout(l);
        // Only the movements are bound, so the sysdat and variable texts render empty but still
        // occupy positions 0 to 3.
        engine.setDataSet(0, f.bewegungen.get());
        const Document d = engine.prepare();
        QStringList starts;
        for (const Page& page : d.pages)
            starts << texts(page).mid(4, 2).join(QLatin1Char('/'));
        QCOMPARE(starts, pageStarts);
        // The page count matches the row count: 3 for the flowing cases, 4 for one page per group.
        QCOMPARE(texts(d.pages.last()).last(), QStringLiteral("Seite %1 von %1").arg(pageStarts.size()));
    }

    void builtInsAnswerAfterTheHost_data()
    {
        QTest::addColumn<bool>("hostAnswersDate");
        QTest::addColumn<QString>("expected");
        // Outside a data band [Line] is 0. [PAGE] is matched regardless of case, while the literal
        // "seite" is kept as written. [Time] drops the seconds.
        QTest::newRow("built-ins") << false << "12.12.2026 15:04 1/1 seite 1 <0>";
        QTest::newRow("the host first") << true << "vom Host 15:04 1/1 seite 1 <0>";
    }
    void builtInsAnswerAfterTheHost()
    {
        QFETCH(bool, hostAnswersDate);
        QFETCH(QString, expected);
        Clock::fix(QDateTime(QDate(2026, 12, 12), QTime(15, 4, 30)));
        ReportLayout l;
        l.bands << band(BandType::ReportTitle, 5,
                        {text(0, 100, 5, QStringLiteral("[Date] [Time] [Page]/[TotalPages] seite [PAGE] <[Line]>"))});
        ReportEngine engine;
        engine.setLayout(l);
        // The host declines every name except Date, and Date only in the second row; its answer
        // then wins over the built-in date.
        engine.setVariableHandler([&](const QString& name, QVariant* value) {
            if (!hostAnswersDate || name != QLatin1String("Date"))
                return false;
            *value = QStringLiteral("vom Host");
            return true;
        });
        QCOMPARE(texts(engine.prepare().pages[0]), QStringList{expected});
    }

    void pageFooterSumsItsPage()
    {
        Fixture f;
        ReportLayout l = movementsLayout();
        // The page footer is the last band. The sum text is added after "Seite N von M", so it is
        // each page's last text.
        l.bands.last().objects << text(100, 50, 5, QStringLiteral("[SUM(tablebewegungen.geliefert)]"),
                                       QStringLiteral("#,##0.00"));
        ReportEngine engine;
        engine.setLayout(l);
        engine.setDataSet(0, f.bewegungen.get());
        const Document d = engine.prepare();
        QStringList sums;
        for (const Page& page : d.pages)
            sums << texts(page).last();
        // Rows 1 to 43, 44 to 88, 89 to 120.
        QCOMPARE(sums,
                 (QStringList{QStringLiteral("9.470,75"), QStringLiteral("29.711,25"), QStringLiteral("33.448,00")}));
    }

    // A carried-forward balance before the movements: two data bands one after the other.
    void sectionsFollowEachOther()
    {
        Fixture f;
        // Only movements 1 to 3 remain, so the second section is short.
        f.bewegungen->setRowFilter([](DataSet& ds) { return ds.fieldByName(QStringLiteral("ID"))->asInteger() <= 3; });
        ReportLayout l;
        // Each section has its own column header, printed just before its data band.
        l.bands << band(BandType::ColumnHeader, 5, {text(0, 50, 5, QStringLiteral("Kunden"))});
        l.bands << band(BandType::MasterData, 5, {text(0, 50, 5, QStringLiteral("[tablekunden.Kundennummer]"))},
                        QStringLiteral("tablekunden"));
        l.bands << band(BandType::MasterFooter, 5, {text(0, 50, 5, QStringLiteral("[COUNT()] Kunden"))});
        l.bands << band(BandType::ColumnHeader, 5, {text(0, 50, 5, QStringLiteral("Bewegungen"))});
        l.bands << band(BandType::MasterData, 5, {text(0, 50, 5, QStringLiteral("[tablebewegungen.ID]"))},
                        QStringLiteral("tablebewegungen"));
        l.bands << band(BandType::MasterFooter, 5, {text(0, 50, 5, QStringLiteral("[COUNT()] Bewegungen"))});
        // The summary spans both sections: COUNT 4 + 3 = 7, Kundennummer 1 + 2 + 3 + 4 = 10, IDs 1
        // + 2 + 3 = 6.
        l.bands << band(
            BandType::ReportSummary, 5,
            {text(0, 50, 5, QStringLiteral("[COUNT()] [SUM(tablekunden.Kundennummer)] [SUM(tablebewegungen.ID)]"))});
        ReportEngine engine;
        engine.setLayout(l);
        engine.setDataSet(0, f.kunden.get());
        engine.setDataSet(1, f.bewegungen.get());
        const Document d = engine.prepare();
        QCOMPARE(d.pages.size(), 1);
        QCOMPARE(texts(d.pages[0]),
                 (QStringList{QStringLiteral("Kunden"), QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"),
                              QStringLiteral("4"), QStringLiteral("4 Kunden"), QStringLiteral("Bewegungen"),
                              QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"),
                              QStringLiteral("3 Bewegungen"), QStringLiteral("7 10 6")}));
    }

    void emptySlotIsInvisible_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("never bound") << "never";
        QTest::newRow("cleared after an earlier run") << "cleared";
        QTest::newRow("slot emptied") << "null";
        QTest::newRow("data set deleted") << "deleted";
        QTest::newRow("data set closed") << "closed";
    }
    void emptySlotIsInvisible()
    {
        QFETCH(QString, how);
        Fixture f;
        ReportLayout l = movementsLayout();
        // A title band goes in front, to show a field of the missing set rendering empty.
        l.bands.insert(
            0, band(BandType::ReportTitle, 5, {text(0, 100, 5, QStringLiteral("<[tablebewegungen.geliefert]>"))}));
        ReportEngine engine;
        engine.setLayout(l);
        engine.setDataSet(0, f.sysdat.get());
        if (how != QLatin1String("never")) {
            // Slot 4 is bound first, and a full three-page run proves the binding works before it
            // is undone.
            engine.setDataSet(4, f.bewegungen.get());
            QCOMPARE(engine.prepare().pages.size(), 3);
        }
        if (how == QLatin1String("cleared"))
            engine.clearDataSets(), engine.setDataSet(0, f.sysdat.get());
        else if (how == QLatin1String("null"))
            engine.setDataSet(4, nullptr);
        else if (how == QLatin1String("deleted"))
            f.bewegungen.reset();
        else if (how == QLatin1String("closed"))
            f.bewegungen->close();
        // Only the closed set can still be found by name. In every other case the name resolves to
        // nothing.
        QCOMPARE(engine.findDataSet(QStringLiteral("tablebewegungen")) != nullptr, how == QLatin1String("closed"));

        const Document d = engine.prepare();
        QCOMPARE(d.pages.size(), 1);
        // Title and page bands print, with the absent fields empty; the section prints nothing.
        QCOMPARE(texts(d.pages[0]), (QStringList{QStringLiteral("<>"), QStringLiteral("Getränke Müller"),
                                                 QStringLiteral("vom  bis "), QString(), QStringLiteral("Gesamt:"),
                                                 QStringLiteral("0,00"), QStringLiteral("Seite 1 von 1")}));
    }

    void detailRowsFollowTheirMaster()
    {
        Fixture f;
        f.bewegungen->setRowFilter(
            [](DataSet& ds) { return ds.fieldByName(QStringLiteral("ID"))->asInteger() % 29 == 0; });
        ReportLayout l;
        l.bands << band(BandType::MasterData, 5, {text(0, 50, 5, QStringLiteral("[tablekunden.Kundenname]"))},
                        QStringLiteral("tablekunden"));
        Band detail = band(BandType::DetailData, 5, {text(10, 50, 5, QStringLiteral("[Line]: [tablebewegungen.ID]"))},
                           QStringLiteral("tablebewegungen"));
        // masterFields links each detail row to the current customer by Kundennummer.
        detail.masterFields = QStringLiteral("Kundennummer");
        l.bands << detail;
        // COUNT counts the 4 master rows, and SUM covers the detail IDs: 29 + 58 + 87 + 116 = 290.
        l.bands << band(BandType::MasterFooter, 5,
                        {text(0, 50, 5, QStringLiteral("[COUNT()] Kunden, [SUM(tablebewegungen.ID)]"))});
        ReportEngine engine;
        engine.setLayout(l);
        engine.setDataSet(0, f.kunden.get());
        engine.setDataSet(1, f.bewegungen.get());
        const Document d = engine.prepare();
        // IDs 29, 58, 87 and 116: one movement per customer.
        QCOMPARE(texts(d.pages[0]),
                 (QStringList{QStringLiteral("Kunde 1"), QStringLiteral("1: 29"), QStringLiteral("Kunde 2"),
                              QStringLiteral("1: 58"), QStringLiteral("Kunde 3"), QStringLiteral("1: 87"),
                              QStringLiteral("Kunde 4"), QStringLiteral("1: 116"), QStringLiteral("4 Kunden, 290")}));
        const QList<TextItem> items = textItems(d);
        // Every band starts where the previous one ended, with no gap.
        for (qsizetype k = 1; k < items.size(); ++k)
            QCOMPARE(items[k].box.top(), items[k - 1].box.bottom());
    }

    void stretchedTextGrowsItsBand()
    {
        Fixture f;
        ReportLayout l;
        // Four repeats of the sentence in a 30 mm wide box force several wrapped lines.
        LayoutObject longText = text(0, 30, 5,
                                     QStringLiteral("Ein recht langer Name, der umbricht ").repeated(4) +
                                         QStringLiteral("[tablekunden.Kundenname]"));
        longText.wordWrap = true;
        longText.stretch = Stretch::Auto;
        LayoutObject rule;
        rule.type = ObjectType::Line;
        rule.line = QLineF(31, 0, 31, 5);
        // A BandHeight object takes the band's final height, which the wrapped text sets.
        rule.stretch = Stretch::BandHeight;
        LayoutObject cell = text(40, 20, 5, QStringLiteral("[tablekunden.Kundennummer]"));
        cell.stretch = Stretch::BandHeight;
        l.bands << band(BandType::MasterData, 5, {longText, rule, cell}, QStringLiteral("tablekunden"));
        ReportEngine engine;
        engine.setLayout(l);
        engine.setDataSet(0, f.kunden.get());
        const Document d = engine.prepare();
        const QList<Item>& items = d.pages[0].items;
        // 4 customers times 3 objects, emitted in object order within each row.
        QCOMPARE(items.size(), 12);
        for (int row = 0; row < 4; ++row) {
            const auto& t = std::get<TextItem>(items[row * 3]);
            const auto& line = std::get<LineItem>(items[row * 3 + 1]);
            const auto& c = std::get<TextItem>(items[row * 3 + 2]);
            QVERIFY2(t.box.height() > 20, qPrintable(QString::number(t.box.height()))); // many lines of 10 pt
            QCOMPARE(c.box.height(), t.box.height());
            QCOMPARE(line.to.y(), t.box.bottom());
            if (row > 0)
                QCOMPARE(t.box.top(), std::get<TextItem>(items[row * 3 - 3]).box.bottom());
        }
    }

    void pictures()
    {
        Fixture f;
        QTemporaryDir folder;
        QImage red(8, 4, QImage::Format_RGB32);
        red.fill(Qt::red);
        // The PNG goes into the temporary folder that becomes the program folder. That folder is
        // where the relative names "logo.png" and "fehlt.png" are looked up.
        QVERIFY(red.save(folder.filePath(QStringLiteral("logo.png"))));
        QByteArray jpeg;
        QBuffer buffer(&jpeg);
        buffer.open(QIODevice::WriteOnly);
        // The same image as JPEG bytes, held in memory and then written into sysdat's BLOB column.
        QVERIFY(red.save(&buffer, "JPEG"));
        f.conn.execute(QStringLiteral("UPDATE sysdat SET grafik = ?"), {jpeg});
        // The refresh makes the open data set see the updated BLOB.
        f.sysdat->refresh();

        ReportLayout l;
        l.page.backgroundPicture = QStringLiteral("logo.png");
        LayoutObject fromField;
        fromField.type = ObjectType::Picture;
        fromField.rect = QRectF(0, 0, 40, 20);
        fromField.dataField = QStringLiteral("tablesysdat.grafik");
        fromField.file = QStringLiteral("logo.png");
        LayoutObject fromFile = fromField;
        fromFile.dataField = QStringLiteral("tablesysdat.\"Firma\""); // no picture there: the file counts
        LayoutObject missing = fromField;
        missing.dataField.clear();
        missing.file = QStringLiteral("fehlt.png");
        l.bands << band(BandType::ReportTitle, 20, {fromField, fromFile, missing});
        ReportEngine engine;
        engine.setProgramFolder(folder.path());
        engine.setLayout(l);
        engine.setDataSet(0, f.sysdat.get());
        const QList<Item> items = engine.prepare().pages[0].items;
        // Background, field JPEG and file PNG: the object whose file does not exist yields no
        // item.
        QCOMPARE(items.size(), 3);
        const auto& background = std::get<ImageItem>(items[0]);
        QVERIFY(background.background);
        // The background covers the whole sheet and ignores the 10 mm margins.
        QCOMPARE(background.box, QRectF(0, 0, 210, 297));
        const auto& jpegItem = std::get<ImageItem>(items[1]);
        // Pictures from the field keep their original JPEG bytes alongside the decoded image.
        QCOMPARE(jpegItem.jpegData, jpeg);
        QCOMPARE(jpegItem.image.size(), QSize(8, 4));
        // The object's rect is offset by the 10 mm page margins.
        QCOMPARE(jpegItem.box, QRectF(10, 10, 40, 20));
        const auto& pngItem = std::get<ImageItem>(items[2]);
        QVERIFY(pngItem.jpegData.isEmpty());
        QCOMPARE(pngItem.image.pixelColor(0, 0), QColor(Qt::red));
        QVERIFY(!pngItem.background);
    }
};

// QTEST_MAIN supplies main(), which runs every private slot of TestReportEngine.
QTEST_MAIN(TestReportEngine)
#include "tst_reportengine.moc"
