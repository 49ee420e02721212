// The layouts the program ships under reports/: each bound as its report buttons bind it, prepared
// over a small book of three customers and three kinds, written as PDF and read back with the
// poppler and qpdf tools.

#include "DataModuleFixture.h"
#include "TestDatabase.h"
#include "TestSupport.h"

#include "data/TDM2.h"
#include "platform/Clock.h"
#include "platform/DataSet.h"
#include "platform/Field.h"
#include "platform/SqlDialect.h"
#include "platform/report/PdfWriter.h"
#include "platform/report/ReportEngine.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

using namespace Report;

namespace {

// The path comes from this source file's recorded location, two folders up, so the layouts are
// read from the project's reports folder rather than from anything next to the test binary.
QString reportsFolder()
{
    return QFileInfo(QStringLiteral(__FILE__)).dir().absoluteFilePath(QStringLiteral("../../reports"));
}

// The date is set to midnight and wrapped in single quotes, so the result can be pasted straight
// into a SQL comparison as a literal.
QString dateText(int y, int m, int d)
{
    return QLatin1Char('\'') + SqlDialect::dateTimeText(QDateTime(QDate(y, m, d), QTime(0, 0))) + QLatin1Char('\'');
}

// The period the movement pages show: the first quarter of 2025.
const QString PeriodFrom = dateText(2025, 1, 1);
// The end bound is midnight of 31.03. It still takes in the movements dated that day, because
// addMovement stores every Datum at midnight. A movement booked at 10:00 on that day would fall
// outside the inclusive upper bound.
const QString PeriodTo = dateText(2025, 3, 31);

// The book: movements before the period carry balances forward, one after it lies outside, and
// customer 10003 fills more than a page with Gitterboxen. Customer 10002 booked two kinds in one
// quick entry on 31.03.2025.
class Book
{
public:
    // The order of the steps matters. First the rows are inserted, then Buchungssaldo is filled in
    // for all of them at once, and only then are the data sets opened and given their period SQL,
    // so every set reads the finished book.
    Book() : db(Engine::Sqlite), data(db)
    {
        // This is the single company record. BoundReport binds it to engine slot 0 for every
        // layout, which is why addLayoutRows expects the firm name and sender line on every
        // report.
        data.exec(
            QStringLiteral("INSERT INTO sysdat (NameK, Vorname, Nachname, Namenzeile2, Strasse, Postleitzahl, Ort, "
                           "Telefonnummer, Absenderzeile, Email) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
            {QStringLiteral("xxx"), QString(), QStringLiteral("Getränke Weißbräu GmbH"),
             QStringLiteral("Leergutverwaltung"), QStringLiteral("Hauptstraße 5"), QStringLiteral("80331"),
             QStringLiteral("München"), QStringLiteral("089 123456"),
             QStringLiteral("Getränke Weißbräu GmbH · Hauptstraße 5 · 80331 München"),
             QStringLiteral("leergut@weissbraeu.example")});
        // Each customer leaves one column empty (10002 has no extra info, 10003 has no email), so
        // the layouts must also print customers with missing fields.
        const QList<QVariantList> customers{
            {10001, QStringLiteral("Bäckerei Schäfer"), QStringLiteral("info@schaefer.example"),
             QStringLiteral("Filiale Nord")},
            {10002, QStringLiteral("Gasthaus Grüner Baum"), QStringLiteral("wirt@gruener-baum.example"), QString()},
            {10003, QStringLiteral("Müller & Söhne KG"), QString(), QStringLiteral("Abholung nur vormittags")}};
        for (const QVariantList& c : customers)
            data.exec(
                QStringLiteral("INSERT INTO Kunden (Kundennummer, Kundenname, Email, ZusatzInfo1) VALUES (?, ?, ?, ?)"),
                c);
        // These prices are used for the valuation in BewegungenSummen. For example, 10002's period
        // balances of 5 Europaletten, 3 Gitterboxen and 12 Getränkekisten give 62,50 + 270,00 +
        // 37,20 = 369,70 €.
        data.addKind(1, QStringLiteral("Europalette"), 12.5);
        data.addKind(2, QStringLiteral("Gitterbox"), 90);
        data.addKind(3, QStringLiteral("Getränkekiste"), 3.1);

        // A null document or remark is stored as an empty value, not as an empty string (see
        // addMovement).
        struct Movement
        {
            int customer, kind;
            QDate day;
            double out, back;
            const char *document, *remark;
        };
        // The rows before 2025 give the carried-forward balances: 10001 Europalette 40 - 10 = 30,
        // 10001 Getränkekiste 120 - 100 = 20, and 10002 Europalette 5. Customer 10003 has no
        // balance to carry forward. The 02.04.2025 row lies after the period.
        const Movement movements[] = {
            {10001, 1, QDate(2024, 11, 15), 40, 10, "LS 4001", "Anfangsbestand"},
            {10001, 3, QDate(2024, 12, 20), 120, 100, "LS 4100", nullptr},
            {10002, 1, QDate(2024, 12, 2), 5, 0, nullptr, nullptr},
            {10001, 1, QDate(2025, 1, 7), 24, 0, "LS 4711", "Lieferung Brötchenkörbe"},
            {10001, 1, QDate(2025, 2, 11), 0, 30, nullptr, "Rückgabe"},
            {10001, 1, QDate(2025, 3, 28), 18, 6, "LS 4790", nullptr},
            {10001, 3, QDate(2025, 1, 20), 1250, 1300, "LS 4720", nullptr},
            {10002, 1, QDate(2025, 3, 3), 7, 2, nullptr, "Grüße an Frau Weiß"},
            {10002, 2, QDate(2025, 3, 31), 3, 0, "LS 4801", nullptr},
            {10002, 3, QDate(2025, 3, 31), 24, 12, "LS 4801", nullptr},
            {10002, 1, QDate(2025, 4, 2), 100, 0, "LS 4900", "nach dem Zeitraum"},
        };
        for (const Movement& m : movements)
            addMovement(m.customer, m.kind, m.day, m.out, m.back, m.document, m.remark);
        // This adds 45 daily rows, from 01.01.2025 to 14.02.2025. Together with the 11 rows above,
        // the book holds 56 movements, the count that Erfassungsbeleg must print.
        for (int i = 0; i < 45; ++i)
            addMovement(10003, 2, QDate(2025, 1, 1).addDays(i), 1000, 250, nullptr, nullptr);
        // addMovement leaves Buchungssaldo unset, so this single update fills it for every row
        // inserted so far. Later inserts must set it themselves.
        data.exec(QStringLiteral("UPDATE LeergutBewegungen SET Buchungssaldo = geliefert - zurück"));

        TDM2& dm = data.dm;
        // The four plain tables are opened with their own SQL. Only the period-bound sets below
        // get SQL set here.
        for (DataSet* ds : {dm.tablesysdat, dm.tablekunden, dm.tablePalettenarten, dm.tableleergut})
            ds->open();
        // As the movements page builds them for its period.
        const QString join =
            QStringLiteral("FROM LeergutBewegungen INNER JOIN Kunden ON Kunden.Kundennummer = "
                           "LeergutBewegungen.Kundennummer INNER JOIN Palettenarten ON "
                           "Palettenarten.Palettenart_Referenz = LeergutBewegungen.Palettenart_Referenz");
        // The sums are taken strictly before the period start and grouped by customer and kind.
        // With this book that yields three groups (30, 20 and 5) and none for 10003.
        dm.querySaldoVortrag->setSql(
            {QStringLiteral("SELECT LeergutBewegungen.Kundennummer, LeergutBewegungen.Palettenart_Referenz, "
                            "Sum(LeergutBewegungen.geliefert) AS Summegeliefert, Sum(LeergutBewegungen.zurück) AS "
                            "Summezurueck, Sum(LeergutBewegungen.Buchungssaldo) AS Saldovortrag, Kunden.Kundenname, "
                            "Palettenarten.Palettenart, Kunden.Email"),
             join, QStringLiteral("WHERE datum <") + PeriodFrom,
             QStringLiteral("GROUP BY LeergutBewegungen.Kundennummer, LeergutBewegungen.Palettenart_Referenz, "
                            "Kunden.Kundenname, Palettenarten.Palettenart, Kunden.Email")});
        // The query is opened only after its SQL is set, so it is run with the pre-period filter.
        dm.querySaldoVortrag->open();
        // Both bounds are inclusive and the rows are ordered by customer, kind and date, so each
        // customer's kinds come together. Of the 56 movements, 52 fall inside the period.
        dm.tablebewegungen->setSql({QStringLiteral("Select * from LeergutBewegungen"),
                                    QStringLiteral("WHERE datum >=%1 and datum <=%2").arg(PeriodFrom, PeriodTo),
                                    QStringLiteral("ORDER BY Kundennummer, Palettenart_Referenz, Datum")});
        // The movement set is opened after its period SQL is set, so it holds only the period
        // rows.
        dm.tablebewegungen->open();
        // As the grouped-balances page builds it.
        dm.tableSummen->setSql(
            {QStringLiteral("SELECT LeergutBewegungen.Kundennummer, LeergutBewegungen.Palettenart_Referenz, "
                            "Sum(LeergutBewegungen.geliefert) AS SummeGeliefert, Sum(LeergutBewegungen.zurück) AS "
                            "SummeZurueck, Sum(LeergutBewegungen.Buchungssaldo) AS Saldo, "),
             QStringLiteral("Max(LeergutBewegungen.Datum) AS zuletzt, Kunden.Kundenname, Kunden.Email, "
                            "Palettenarten.Palettenart"),
             join, QStringLiteral("WHERE LeergutBewegungen.Kundennummer > -1"),
             QStringLiteral(" AND Leergutbewegungen.Datum>=") + PeriodFrom,
             QStringLiteral(" AND Leergutbewegungen.Datum<=") + PeriodTo,
             QStringLiteral("GROUP BY LeergutBewegungen.Kundennummer, LeergutBewegungen.Palettenart_Referenz, "
                            "Kunden.Kundenname, Kunden.Email, Palettenarten.Palettenart"),
             QStringLiteral("ORDER BY LeergutBewegungen.Kundennummer, LeergutBewegungen.Palettenart_Referenz")});
        // The sums set is opened only after its grouped period SQL is in place.
        dm.tableSummen->open();
    }

    // The entry list: all movements (the list toggle) or the rows of one quick entry.
    void showEntries(bool quickEntry)
    {
        // The same data set serves both modes. Every BoundReport calls this method, so each report
        // starts from a freshly reopened entry list.
        DataSet* ds = data.dm.tablebewegungenNeu;
        // The set is closed, given its new statement and then reopened, rather than having its SQL
        // changed while it is open.
        ds->close();
        // In quick-entry mode the list holds only 10002's two rows of 31.03: 3 Gitterboxen and 24
        // Getränkekisten out, 12 back. That gives the sums 27 and 12.
        if (quickEntry)
            ds->setSql({QStringLiteral("Select * from LeergutBewegungen"), QStringLiteral("where Kundennummer=10002"),
                        QStringLiteral("and Datum=") + PeriodTo, QStringLiteral("order by Datum DESC")});
        else
            ds->setSql({QStringLiteral("Select * from LeergutBewegungen order by Datum DESC, ID DESC")});
        // Reopening here runs whichever of the two statements was just set.
        ds->open();
    }

    // db must stay declared before data, because members are built in declaration order and data
    // is constructed from db.
    TestDatabase db;
    // The data module fixture runs the SQL and exposes the data sets (dm) that the reports bind.
    DataModuleFixture data;

private:
    // Datum is always midnight and ErstelltAm is 09:30 on the same day. A null document or remark
    // becomes an invalid QVariant instead of a text.
    void addMovement(int customer, int kind, QDate day, double out, double back, const char* document,
                     const char* remark)
    {
        data.exec(QStringLiteral("INSERT INTO LeergutBewegungen (Kundennummer, Palettenart_Referenz, Datum, geliefert, "
                                 "zurück, Belegnummer, Bemerkung, ErstelltAm) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
                  {customer, kind, QDateTime(day, QTime(0, 0)), out, back,
                   document ? QVariant(QString::fromUtf8(document)) : QVariant(),
                   remark ? QVariant(QString::fromUtf8(remark)) : QVariant(), QDateTime(day, QTime(9, 30))});
    }
};

// The data sets a layout's buttons bind in slots 2 and 3 (slot 1 is always the company record).
QStringList boundDataSets(const QString& layout)
{
    // The first name is bound to engine slot 1 and the second to slot 2. The print binding keeps
    // only the first.
    if (layout == QLatin1String("Erfassungsbeleg") || layout == QLatin1String("Schnellerfassung"))
        return {QStringLiteral("tablebewegungenNeu")};
    // The prefix check also covers Einzelbewegungen2, so both movement layouts get the period
    // movements and the carried-forward query.
    if (layout.startsWith(QLatin1String("Einzelbewegungen")))
        return {QStringLiteral("tablebewegungen"), QStringLiteral("querySaldoVortrag")};
    if (layout == QLatin1String("BewegungenSummen"))
        return {QStringLiteral("tableSummen")};
    // Diverov reads the full movement table, so its totals cover every date, not just the period.
    if (layout == QLatin1String("Diverov"))
        return {QStringLiteral("tableleergut")};
    // Any other layout, such as Kundenliste, gets the customer table.
    return {QStringLiteral("tablekunden")};
}

// The report variables as the pages leave them: the period for the movement pages, the date of the
// pass for the quick entry.
QStringList periodOf(const QString& layout)
{
    // These two values become berichtsvariable01 and berichtsvariable02. The quick entry fills
    // only the first, with its booking date.
    if (layout == QLatin1String("Schnellerfassung"))
        return {QStringLiteral("31.03.2025"), QString()};
    // The period dates are given as report texts in German date order.
    return {QStringLiteral("01.01.2025"), QStringLiteral("31.03.2025")};
}

// BoundReport binds a layout the way the program's buttons do: company record in slot 0, the
// layout's data sets from slot 1 on, a handler for the report variables, and then the file is
// loaded.
class BoundReport
{
public:
    // printBinding: as print, PDF export and mail bind, without the third data set of the preview.
    BoundReport(Book& book, const QString& layout, const QString& copyMark = {}, bool printBinding = false)
    {
        // Every layout resets the entry list, but only Schnellerfassung switches it to the single
        // quick entry.
        book.showEntries(layout == QLatin1String("Schnellerfassung"));
        // Slot 0 always holds the company record.
        engine.setDataSet(0, book.data.dm.tablesysdat);
        // The layout's own data sets are numbered from slot 1.
        int slot = 1;
        // Preview binds up to two sets. For a layout with only one set the print binding changes
        // nothing.
        const QStringList names = boundDataSets(layout).mid(0, printBinding ? 1 : 2);
        for (const QString& name : names) {
            // Each set is looked up by object name among the data module's children.
            DataSet* ds = book.data.dm.findChild<DataSet*>(name);
            // bound keeps the sets in slot order, so tests can check them after prepare.
            bound << ds;
            // slot++ places the sets in slots 1 and 2, in the order boundDataSets lists them.
            engine.setDataSet(slot++, ds);
        }
        // periodOf always returns two entries, so indexing both is within range.
        const QStringList period = periodOf(layout);
        // These five values answer berichtsvariable01 to 05. The third and fourth are empty, and
        // the fifth carries the copy mark.
        const QStringList values{period[0], period[1], QString(), QString(), copyMark};
        // The values are captured by copy, so the handler stays valid after the constructor
        // returns. For example, k = 4 matches "berichtsvariable05".
        engine.setVariableHandler([values](const QString& name, QVariant* value) {
            // The loop compares the name against each of the five numbered variables in turn.
            for (int k = 0; k < values.size(); ++k)
                if (name == QStringLiteral("berichtsvariable0%1").arg(k + 1)) {
                    *value = values[k];
                    // Returning true reports that this handler supplied the value.
                    return true;
                }
            // Names outside the five are declined and left to the engine.
            return false;
        });
        // The file is loaded only after the bindings and the handler are set. An empty error
        // string means the load succeeded, which is what every test checks first.
        error = engine.load(QDir(reportsFolder()).absoluteFilePath(layout + QStringLiteral(".fr3")));
    }

    // The engine into which the layout is loaded and the data sets are bound.
    ReportEngine engine;
    // The bound data sets in slot order, from slot 1 on.
    QList<DataSet*> bound;
    // The load error, left empty when the load succeeds.
    QString error;
};

// Only the text items are collected, in page order. Other item kinds of the variant are skipped.
QStringList textsOf(const Page& page)
{
    // The texts of this page, in the order the items appear.
    QStringList out;
    for (const Item& item : page.items)
        if (const auto* t = std::get_if<TextItem>(&item))
            out << t->text;
    // An empty list means the page holds no text items.
    return out;
}

// Whether the tools are installed; otherwise missing names the first one that is not.
bool haveTools(const QStringList& tools, QString* missing)
{
    // findExecutable searches PATH. The tools are checked in the given order, so missing names the
    // earliest absent one.
    for (const QString& t : tools)
        if (QStandardPaths::findExecutable(t).isEmpty()) {
            *missing = t;
            // The search stops at the first tool that is not found.
            return false;
        }
    // true only when every tool in the list was found.
    return true;
}

// stdout and stderr are merged, so warnings written to either stream reach the caller. A crashed
// process reports exit code -1.
QByteArray run(const QString& tool, const QStringList& args, int* exitCode)
{
    // The process lives only for this single run.
    QProcess p;
    // With merged channels, readAll below returns both streams together.
    p.setProcessChannelMode(QProcess::MergedChannels);
    // The tool is started with the given arguments.
    p.start(tool, args);
    // The run is given up to 60 seconds to finish.
    p.waitForFinished(60000);
    *exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    // The output is read once the process has finished.
    return p.readAll();
}

// The data columns of one layout: its name, the texts its pages must show, its pages.
void addLayoutColumns()
{
    // The three data functions share these columns, so their rows line up. Only prepared uses
    // absent and pages.
    QTest::addColumn<QString>("layout");
    // The texts the layout's pages must show.
    QTest::addColumn<QStringList>("expected");
    // Texts that must not appear anywhere in the layout's pages.
    QTest::addColumn<QStringList>("absent");
    // The number of pages the layout must produce.
    QTest::addColumn<int>("pages");
}

// Each row gets the firm name and sender line added to its expected texts, since slot 0 holds the
// company record for every layout.
void addLayoutRows()
{
    // The firm name stored in the company record.
    const QString firm = QStringLiteral("Getränke Weißbräu GmbH");
    // The sender line stored in the company record.
    const QString sender = QStringLiteral("Getränke Weißbräu GmbH · Hauptstraße 5 · 80331 München");
    // The period text that the movement layouts print.
    const QString period = QStringLiteral("01.01.2025 bis 31.03.2025");
    // expected is taken by value, so appending the firm and sender does not change the caller's
    // list.
    auto row = [&](const char* layout, QStringList expected, const QStringList& absent, int pages) {
        expected << firm << sender;
        QTest::newRow(layout) << QString::fromLatin1(layout) << expected << absent << pages;
    };
    // Per customer and kind: the carried-forward balance, the movements of the period, the sums
    // and the balance at its end (10001/Europalette: 30 + 42 - 36 = 36; Getränkekiste:
    // 20 + 1.250 - 1.300 = -30; 10003/Gitterbox: 45 x 1.000 out, 45 x 250 back).
    row("Einzelbewegungen",
        {period, QStringLiteral("Bäckerei Schäfer"), QStringLiteral("Gasthaus Grüner Baum"),
         QStringLiteral("Müller & Söhne KG"), QStringLiteral("Getränkekiste"), QStringLiteral("Saldovortrag"),
         QStringLiteral("07.01.2025"), QStringLiteral("Lieferung Brötchenkörbe"), QStringLiteral("Grüße an Frau Weiß"),
         QStringLiteral("1.250"), QStringLiteral("1.300"), QStringLiteral("-30"), QStringLiteral("45.000"),
         QStringLiteral("11.250"), QStringLiteral("33.750")},
        {QStringLiteral("02.04.2025"), QStringLiteral("15.11.2024"), QStringLiteral("nach dem Zeitraum")}, 2);
    // These are the same period data as in Einzelbewegungen, laid out over three pages instead of
    // two.
    row("Einzelbewegungen2",
        {period, QStringLiteral("Bäckerei Schäfer"), QStringLiteral("Gasthaus Grüner Baum"),
         QStringLiteral("Müller & Söhne KG"), QStringLiteral("Getränkekiste"), QStringLiteral("28.03.2025"),
         QStringLiteral("LS 4711"), QStringLiteral("Grüße an Frau Weiß"), QStringLiteral("1.250"),
         QStringLiteral("-30"), QStringLiteral("45.000"), QStringLiteral("33.750")},
        {QStringLiteral("02.04.2025"), QStringLiteral("nach dem Zeitraum")}, 3);
    // Balances per customer and kind in the period, valued at the kinds' prices:
    // 10001: 6 x 12,50 - 50 x 3,10 = -80,00; all: 3.037.789,70.
    row("BewegungenSummen",
        {period, QStringLiteral("Bäckerei Schäfer"), QStringLiteral("Müller & Söhne KG"),
         QStringLiteral("Getränkekiste"), QStringLiteral("28.03.2025"), QStringLiteral("-50"),
         QStringLiteral("-155,00 €"), QStringLiteral("-80,00 €"), QStringLiteral("369,70 €"), QStringLiteral("45.000"),
         QStringLiteral("33.750"), QStringLiteral("3.037.500,00 €"), QStringLiteral("3.037.789,70 €")},
        {}, 1);
    // Totals per kind over every date: out 194 + 1.394 + 45.003, back 48 + 1.412 + 11.250.
    row("Diverov",
        {QStringLiteral("Europalette"), QStringLiteral("Getränkekiste"), QStringLiteral("Gitterbox"),
         QStringLiteral("194"), QStringLiteral("146"), QStringLiteral("1.394"), QStringLiteral("-18"),
         QStringLiteral("45.003"), QStringLiteral("33.753"), QStringLiteral("46.591"), QStringLiteral("12.710"),
         QStringLiteral("33.881")},
        {}, 1);
    // "3 Kunden" counts the rows of the customer table. The remaining texts cover the extra-info
    // column that two customers fill.
    row("Kundenliste",
        {QStringLiteral("10001"), QStringLiteral("Bäckerei Schäfer"), QStringLiteral("info@schaefer.example"),
         QStringLiteral("Filiale Nord"), QStringLiteral("Gasthaus Grüner Baum"), QStringLiteral("Müller & Söhne KG"),
         QStringLiteral("Abholung nur vormittags"), QStringLiteral("3 Kunden")},
        {}, 1);
    // Every movement, latest first, with the sums of the list.
    row("Erfassungsbeleg",
        {QStringLiteral("02.04.2025"), QStringLiteral("15.11.2024"), QStringLiteral("Bäckerei Schäfer"),
         QStringLiteral("Müller & Söhne KG"), QStringLiteral("Getränkekiste"), QStringLiteral("LS 4711"),
         QStringLiteral("Grüße"), QStringLiteral("46.591"), QStringLiteral("12.710"), QStringLiteral("56 Bewegungen")},
        {}, 2);
    // One customer on one day: 3 Gitterboxen and 24 Getränkekisten out, 12 Kisten back.
    row("Schnellerfassung",
        {QStringLiteral("31.03.2025"), QStringLiteral("Gasthaus Grüner Baum"), QStringLiteral("10002"),
         QStringLiteral("Gitterbox"), QStringLiteral("Getränkekiste"), QStringLiteral("LS 4801"), QStringLiteral("27"),
         QStringLiteral("12"), QStringLiteral("Unterschrift")},
        {QStringLiteral("Bäckerei Schäfer"), QStringLiteral("Europalette")}, 1);
}

} // namespace

// Slots run in order, and each data-driven slot builds a fresh Book for each row.
class TestShippedLayouts : public QObject
{
    Q_OBJECT
private slots:
    // The runtime settings below hold for every test in this class.
    void initTestCase()
    {
        // The German locale gives "1.250" thousands separators and "-155,00 €" decimals, matching
        // the expected texts.
        TestSupport::useGermanLocale();
        // The clock is pinned to 07.04.2025 11:00, so any print date in the pages stays the same
        // from run to run.
        Clock::fix(QDateTime(QDate(2025, 4, 7), QTime(11, 0)));
    }
    // The clock is handed a null date-time once all tests have run.
    void cleanupTestCase() { Clock::fix(QDateTime()); }

    // The file is as the engine writes it (so no attribute is misspelled and silently dropped),
    // and every field it reads exists in a data set that its buttons bind.
    void layoutFile_data()
    {
        addLayoutColumns();
        addLayoutRows();
    }
    // This test checks the layout file itself, against the data sets that its buttons bind.
    void layoutFile()
    {
        // Only the layout name is used here. The texts and page count belong to the other tests.
        QFETCH(QString, layout);
        // A fresh Book is built for this row.
        Book book;
        // The layout is bound as its preview binds it.
        BoundReport report(book, layout);
        // A failed load stops the test here, with the engine's error as the message.
        QVERIFY2(report.error.isEmpty(), qPrintable(report.error));
        // The engine reports the path of the file it loaded.
        QFile file(report.engine.layoutPath());
        // The file is reopened to read its raw bytes.
        QVERIFY(file.open(QIODevice::ReadOnly));
        // If the engine's model of the loaded layout, written back, does not equal the file byte
        // for byte, some content was not kept.
        QCOMPARE(QString::fromUtf8(report.engine.layout().toXml()), QString::fromUtf8(file.readAll()));

        // Fields may also read the company record in slot 0, so that set is added here.
        QList<DataSet*> visible = report.bound;
        visible << book.data.dm.tablesysdat;
        // This matches set.field or set."field name". Unicode properties let \w take umlauts, as
        // in the field zurück.
        static const QRegularExpression reference(QStringLiteral("(\\w+)\\.(?:\"([^\"]+)\"|(\\w+))"),
                                                  QRegularExpression::UseUnicodePropertiesOption);
        // Data set names are compared without case, so a reference may be written in any case.
        auto find = [&](const QString& name) -> DataSet* {
            // The search covers the bound sets plus the company record.
            for (DataSet* d : std::as_const(visible))
                if (d->objectName().compare(name, Qt::CaseInsensitive) == 0)
                    return d;
            // nullptr means the name belongs to no set visible to this layout.
            return nullptr;
        };
        // Band conditions and text objects are gathered, since both can refer to fields.
        QStringList texts;
        // Every band of the loaded layout is checked in turn.
        for (const Band& band : report.engine.layout().bands) {
            // The band's condition is searched for field references as well.
            texts << band.condition;
            // A band that iterates a data set needs that set to be bound.
            if (!band.dataSet.isEmpty())
                QVERIFY2(find(band.dataSet), qPrintable(band.dataSet + QStringLiteral(" is not bound")));
            // Only text objects contribute their text.
            for (const LayoutObject& o : band.objects)
                if (o.type == ObjectType::Text)
                    texts << o.text;
        }
        // Counts the field references that were checked.
        int references = 0;
        // Each gathered text may hold several references.
        for (const QString& text : std::as_const(texts)) {
            // globalMatch finds every reference in the text, not only the first.
            for (const QRegularExpressionMatch& m : reference.globalMatch(text)) {
                // The first capture is the data set name.
                const QString set = m.captured(1);
                // The data module's data sets; "Beleg-Nr." and the like are plain text.
                if (!set.startsWith(QLatin1String("table"), Qt::CaseInsensitive) &&
                    !set.startsWith(QLatin1String("query"), Qt::CaseInsensitive))
                    continue;
                // A quoted name lands in capture 2 and a bare one in capture 3.
                const QString field = m.hasCaptured(2) ? m.captured(2) : m.captured(3);
                // The set must be visible to this layout.
                const DataSet* ds = find(set);
                // A reference to a set this layout does not bind fails here.
                QVERIFY2(ds, qPrintable(QStringLiteral("%1 is not bound to %2").arg(set, layout)));
                // The field must exist in that set.
                QVERIFY2(ds->findField(field), qPrintable(QStringLiteral("%1 has no field %2").arg(set, field)));
                // Only references that passed both checks are counted.
                ++references;
            }
        }
        // At least six references must be checked, so the test cannot pass because the pattern
        // matched nothing.
        QVERIFY(references > 5);
    }

    // Prepared pages: the firm, the rows and the sums, "Seite N von M", the copy mark on every page
    // of a copy and nowhere else; the data sets stay on their rows.
    void prepared_data()
    {
        addLayoutColumns();
        addLayoutRows();
    }
    // Each row is run twice, without and with a copy mark, on the same Book.
    void prepared()
    {
        // The layout name for this row.
        QFETCH(QString, layout);
        // The texts the pages must contain.
        QFETCH(QStringList, expected);
        // The texts that must not appear.
        QFETCH(QStringList, absent);
        // The page count the layout must produce.
        QFETCH(int, pages);
        // The Book is shared by both passes below.
        Book book;
        // The copy mark is the fifth report variable.
        for (const QString& copyMark : {QString(), QStringLiteral("Copy")}) {
            // The layout is bound again for each pass.
            BoundReport report(book, layout, copyMark);
            // A failed load stops the test with the engine's error.
            QVERIFY2(report.error.isEmpty(), qPrintable(report.error));
            // rows records where each bound set was left before prepare.
            QList<int> rows;
            // Each bound set is checked and positioned before prepare.
            for (DataSet* ds : std::as_const(report.bound)) {
                // A bound set must be open and non-empty, or the expected rows cannot appear.
                QVERIFY2(ds->isActive() && ds->recordCount() > 0, qPrintable(ds->objectName()));
                // Each set is put on its last record, and that number must still be current after
                // prepare.
                ds->setRecNo(ds->recordCount());
                // The record number is kept to compare after prepare.
                rows << ds->recNo();
            }
            // The layout is prepared into its pages.
            const Document document = report.engine.prepare();
            // prepare must report no problems.
            QVERIFY2(report.engine.problems().isEmpty(), qPrintable(report.engine.problems().join(QLatin1Char('\n'))));
            // The prepared document must have a title.
            QCOMPARE(document.title.isEmpty(), false);
            // The page count must match the row's pages.
            QCOMPARE(int(document.pages.size()), pages);
            // Each bound set must be back on the record noted before prepare.
            for (int k = 0; k < report.bound.size(); ++k)
                QCOMPARE(report.bound[k]->recNo(), rows[k]);

            // all collects the texts of every page.
            QStringList all;
            // Only the expected number of pages is inspected.
            for (int p = 0; p < pages; ++p) {
                // The texts of the current page.
                const QStringList texts = textsOf(document.pages[p]);
                // The footer carries the 1-based page number and the total, for example "Seite 2
                // von 2".
                QVERIFY2(texts.contains(QStringLiteral("Seite %1 von %2").arg(p + 1).arg(pages)),
                         qPrintable(texts.join(QLatin1Char('|'))));
                // The copy mark must be present on a page exactly when one was passed.
                QCOMPARE(texts.contains(QStringLiteral("Copy")), !copyMark.isEmpty());
                // No report variable may be printed under its raw name.
                QVERIFY(!texts.join(QLatin1Char(' ')).contains(QLatin1String("berichtsvariable")));
                // The page's texts are added to the whole.
                all << texts;
            }
            // Joined with '|', the expected and absent texts are searched as substrings across the
            // whole document.
            const QString joined = all.join(QLatin1Char('|'));
            // Every expected text must appear somewhere.
            for (const QString& e : std::as_const(expected))
                QVERIFY2(joined.contains(e), qPrintable(QStringLiteral("missing \"%1\" in %2").arg(e, joined)));
            // No absent text may appear anywhere.
            for (const QString& a : std::as_const(absent))
                QVERIFY2(!joined.contains(a), qPrintable(QStringLiteral("\"%1\" should not be there").arg(a)));
        }
    }

    // A quantity booked with a fraction prints as booked, in the rows and in the sums.
    void quantitiesPrintAsBooked_data()
    {
        // Only the layout and the texts it must show are needed here.
        QTest::addColumn<QString>("layout");
        QTest::addColumn<QStringList>("expected");
        // All the texts are ASCII, so reading them as Latin-1 is enough.
        const auto texts = [](std::initializer_list<const char*> list) {
            QStringList out;
            for (const char* t : list)
                out << QString::fromLatin1(t);
            return out;
        };
        // 46.591 + 2,5 out and 12.710 + 2,5 back across the whole list.
        QTest::newRow("Erfassungsbeleg") << QStringLiteral("Erfassungsbeleg")
                                         << texts({"2,5", "14,5", "46.593,5", "12.712,5"});
        // Out 3 + 24 + 2,5 = 29,5 and back 14,5 for the quick entry.
        QTest::newRow("Schnellerfassung") << QStringLiteral("Schnellerfassung") << texts({"2,5", "14,5", "29,5"});
        // 10002 Getränkekiste in the period: out 24 + 2,5 = 26,5.
        QTest::newRow("Einzelbewegungen") << QStringLiteral("Einzelbewegungen") << texts({"2,5", "14,5", "26,5"});
        // The same figures as Einzelbewegungen, in the three-page layout.
        QTest::newRow("Einzelbewegungen2") << QStringLiteral("Einzelbewegungen2") << texts({"2,5", "14,5", "26,5"});
        // The group's sums: 26,5 out and 14,5 back, so its balance is 12.
        QTest::newRow("BewegungenSummen") << QStringLiteral("BewegungenSummen") << texts({"26,5", "14,5"});
    }
    void quantitiesPrintAsBooked()
    {
        // The layout name for this row.
        QFETCH(QString, layout);
        // The texts that must be printed exactly.
        QFETCH(QStringList, expected);
        // A fresh Book is changed below before binding.
        Book book;
        // Gasthaus Grüner Baum took back 2.5 Getränkekisten more: 12 becomes 14.5, its balance 9.5.
        book.data.exec(QStringLiteral("UPDATE LeergutBewegungen SET zurück = 14.5, Buchungssaldo = geliefert - 14.5 "
                                      "WHERE Kundennummer = 10002 AND Palettenart_Referenz = 3"));
        // This booking is on 31.03 at midnight, so it lies both in the period and in the quick
        // entry. Buchungssaldo is given directly because the constructor's update does not run
        // again. Belegnummer and Bemerkung are left out.
        book.data.exec(QStringLiteral("INSERT INTO LeergutBewegungen (Kundennummer, Palettenart_Referenz, Datum, "
                                      "geliefert, zurück, Buchungssaldo, ErstelltAm) VALUES (10002, 3, ?, 2.5, 0, "
                                      "2.5, ?)"),
                       {QDateTime(QDate(2025, 3, 31), QTime(0, 0)), QDateTime(QDate(2025, 3, 31), QTime(10, 0))});
        // The period-bound sets are reopened through the data module.
        TDM2& dm = book.data.dm;
        // Reopening makes the period sets read the changed rows. Diverov is not among these rows,
        // so tableleergut stays as it was, and BoundReport reopens the entry list itself.
        for (DataSet* ds : {dm.tablebewegungen, dm.tableSummen, dm.querySaldoVortrag}) {
            ds->close();
            ds->open();
        }
        // The layout is bound over the changed book.
        BoundReport report(book, layout);
        // A failed load stops the test with the engine's error.
        QVERIFY2(report.error.isEmpty(), qPrintable(report.error));
        // all collects the texts of every prepared page.
        QStringList all;
        // The texts of all prepared pages are gathered.
        for (const Page& page : report.engine.prepare().pages)
            all << textsOf(page);
        // Unlike prepared, a whole text item must equal the number, so "14,5" cannot be found
        // inside a longer text.
        for (const QString& e : std::as_const(expected))
            QVERIFY2(all.contains(e),
                     qPrintable(QStringLiteral("missing \"%1\" in %2").arg(e, all.join(QLatin1Char('|')))));
    }

    // The build lays a shipped layout into the program folder only where there is none, or where
    // the one there is still the version shipped before; a layout changed there survives.
    void buildKeepsChangedLayouts()
    {
        // The temporary folder and everything in it are removed when dir goes out of scope.
        QTemporaryDir dir;
        // shipped stands in for the source layouts.
        const QString shipped = dir.filePath(QStringLiteral("reports"));
        // program stands in for the program folder, which the script fills.
        const QString program = dir.filePath(QStringLiteral("program"));
        // Only the source folder is made beforehand. The target is left to the build script.
        QVERIFY(QDir().mkpath(shipped));
        // This writes or overwrites a layout in the shipped folder.
        const auto ship = [&](const char* name, const QByteArray& content) {
            QFile f(QDir(shipped).filePath(QString::fromLatin1(name)));
            QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(content);
        };
        // This reads a layout from the program folder. "(none)" stands for a missing file, so a
        // comparison shows the absence.
        const auto inProgram = [&](const char* name) {
            QFile f(QDir(program).filePath(QString::fromLatin1(name)));
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(none)");
        };
        // This runs the layout script in CMake script mode, with the shipped folder as SOURCE and
        // the program folder as TARGET. Both paths come from compile-time macros.
        const auto build = [&] {
            // A new process is used for each build.
            QProcess cmake;
            cmake.start(QStringLiteral(VOVOZIDIZADA_CMAKE),
                        {QStringLiteral("-DSOURCE=") + shipped, QStringLiteral("-DTARGET=") + program,
                         QStringLiteral("-P"), QStringLiteral(VOVOZIDIZADA_LAYOUT_SCRIPT)});
            // The build is given up to 60 seconds.
            QVERIFY(cmake.waitForFinished(60000));
            // On a non-zero exit the script's stderr is shown.
            QVERIFY2(cmake.exitCode() == 0, cmake.readAllStandardError().constData());
        };

        // The first shipped versions of two layouts.
        ship("Erfassungsbeleg.fr3", "shipped 1");
        ship("Diverov.fr3", "shipped 1");
        // With nothing in the program folder yet, both layouts are copied in.
        build();
        // The first build copies the shipped layout.
        QCOMPARE(inProgram("Erfassungsbeleg.fr3"), QByteArray("shipped 1"));
        // The second layout is copied the same way.
        QCOMPARE(inProgram("Diverov.fr3"), QByteArray("shipped 1"));

        // Saved from the designer into the program folder, then a build with nothing new.
        {
            // This stands in for a layout changed in the program folder.
            QFile f(QDir(program).filePath(QStringLiteral("Erfassungsbeleg.fr3")));
            // The file is opened to be overwritten.
            QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            // The new content differs from every shipped version.
            f.write("edited");
        }
        // A build with no new shipped version.
        build();
        // A build with nothing new keeps the changed copy.
        QCOMPARE(inProgram("Erfassungsbeleg.fr3"), QByteArray("edited"));

        // New versions shipped: the unchanged copy follows, the edited one stays.
        ship("Erfassungsbeleg.fr3", "shipped 2");
        // Diverov was never changed, so its new version must be copied.
        ship("Diverov.fr3", "shipped 2");
        // A layout shipped for the first time.
        ship("Kundenliste.fr3", "shipped 2");
        // The build runs over the new versions.
        build();
        // The changed copy survives a new shipped version.
        QCOMPARE(inProgram("Erfassungsbeleg.fr3"), QByteArray("edited"));
        // The unchanged copy follows the new version.
        QCOMPARE(inProgram("Diverov.fr3"), QByteArray("shipped 2"));
        // A layout absent before is copied in.
        QCOMPARE(inProgram("Kundenliste.fr3"), QByteArray("shipped 2"));

        // Deleting the edited copy brings the shipped one back; it follows from then on.
        QVERIFY(QFile::remove(QDir(program).filePath(QStringLiteral("Erfassungsbeleg.fr3"))));
        // The build runs after the deletion.
        build();
        // With the file gone, the shipped version is copied in again.
        QCOMPARE(inProgram("Erfassungsbeleg.fr3"), QByteArray("shipped 2"));
        // A later version is shipped.
        ship("Erfassungsbeleg.fr3", "shipped 3");
        // The restored copy now counts as unchanged.
        build();
        // The restored copy follows the next shipped version.
        QCOMPARE(inProgram("Erfassungsbeleg.fr3"), QByteArray("shipped 3"));
    }

    // Print, PDF export and mail leave out the carried-forward query that the preview binds: the
    // pages are the same, balances brought forward included.
    void printBinding_data()
    {
        QTest::addColumn<QString>("layout");
        for (const char* layout : {"Einzelbewegungen", "Einzelbewegungen2"})
            QTest::newRow(layout) << QString::fromLatin1(layout);
    }
    // This test compares the preview binding with the print binding.
    void printBinding()
    {
        // The layout name for this row.
        QFETCH(QString, layout);
        // Both bindings share this Book and its data sets.
        Book book;
        // The preview binding with both sets.
        BoundReport preview(book, layout);
        // The print binding over the same Book.
        BoundReport print(book, layout, QString(), true);
        // For the movement layouts the print binding keeps only tablebewegungen in slot 1.
        QCOMPARE(print.bound.size(), 1);
        // The preview is prepared first.
        const Document previewed = preview.engine.prepare();
        // The print binding is prepared second.
        const Document printed = print.engine.prepare();
        // Both bindings must give the same number of pages.
        QCOMPARE(printed.pages.size(), previewed.pages.size());
        // Each page's texts must match in order, so any text coming only from the carried-forward
        // query would show up as a difference.
        for (qsizetype p = 0; p < printed.pages.size(); ++p)
            QCOMPARE(textsOf(printed.pages[p]), textsOf(previewed.pages[p]));
    }

    // Written as PDF and read back: a clean file, the texts with their umlauts, fonts embedded only
    // when asked, no Flate filter in an uncompressed file.
    void pdf_data()
    {
        addLayoutColumns();
        addLayoutRows();
    }
    // This test writes each layout as PDF and reads it back.
    void pdf()
    {
        // The layout name for this row.
        QFETCH(QString, layout);
        // Only the expected texts are used here.
        QFETCH(QStringList, expected);
        // missing receives the name of the first tool not found.
        QString missing;
        // Without the tools the test is skipped, except where CI is "true", where it fails
        // instead.
        if (!haveTools({QStringLiteral("qpdf"), QStringLiteral("pdftotext"), QStringLiteral("pdffonts")}, &missing)) {
            if (qEnvironmentVariable("CI") == QLatin1String("true"))
                QFAIL(qPrintable(missing + QStringLiteral(" is missing")));
            QSKIP(qPrintable(missing + QStringLiteral(" is not installed (apt-get install qpdf poppler-utils)")));
        }
        // One Book serves both PDF passes.
        Book book;
        // The PDFs are written into a temporary folder.
        QTemporaryDir dir;
        // Kept for a look at the pages: SHIPPED_LAYOUTS_PDF names a folder.
        const QString keep = qEnvironmentVariable("SHIPPED_LAYOUTS_PDF");
        // There are two passes: uncompressed with no embedded fonts, then compressed with embedded
        // fonts.
        for (const auto& [compressed, embedded] : {std::pair{false, false}, std::pair{true, true}}) {
            // The layout is bound again for each pass.
            BoundReport report(book, layout);
            // A failed load stops the test with the engine's error.
            QVERIFY2(report.error.isEmpty(), qPrintable(report.error));
            // The layout is prepared into its pages.
            const Document document = report.engine.prepare();
            // Both options are set from the pass.
            PdfOptions options;
            // The compression setting of this pass.
            options.compressed = compressed;
            // The font embedding setting of this pass.
            options.embeddedFonts = embedded;
            // The compression flag in the file name keeps the two passes' files apart.
            const QString path = dir.filePath(QStringLiteral("%1-%2.pdf").arg(layout).arg(compressed));
            // error receives the writer's message.
            QString error;
            // A failed write stops the test with the writer's error.
            QVERIFY2(PdfWriter(options).write(document, path, &error), qPrintable(error));
            // Only the compressed file with embedded fonts is copied out for viewing.
            if (!keep.isEmpty() && embedded)
                QFile::copy(path, QDir(keep).filePath(layout + QStringLiteral(".pdf")));

            // code receives each tool's exit code.
            int code = 0;
            // The file is checked with qpdf.
            const QByteArray check = run(QStringLiteral("qpdf"), {QStringLiteral("--check"), path}, &code);
            // Because the output channels are merged, a warning printed on stderr also fails the
            // check.
            QVERIFY2(code == 0 && !check.contains("WARNING"), check.constData());

            // pdftotext writes to standard output ("-") in UTF-8, so the umlauts in the expected
            // texts must survive extraction.
            const QString text = QString::fromUtf8(run(
                QStringLiteral("pdftotext"),
                {QStringLiteral("-layout"), QStringLiteral("-enc"), QStringLiteral("UTF-8"), path, QStringLiteral("-")},
                &code));
            // pdftotext must exit with code 0.
            QCOMPARE(code, 0);
            // Every expected text must appear in the extracted text.
            for (const QString& e : std::as_const(expected))
                QVERIFY2(text.contains(e), qPrintable(QStringLiteral("missing \"%1\" in\n%2").arg(e, text)));

            // pdffonts lists the fonts used in the file.
            const QString fonts = QString::fromUtf8(run(QStringLiteral("pdffonts"), {path}, &code));
            // pdffonts must exit with code 0.
            QCOMPARE(code, 0);
            // This matches each font row's emb, sub and uni columns followed by the object and
            // generation numbers. The first capture is the emb column.
            static const QRegularExpression fontLine(
                QStringLiteral("\\s(yes|no)\\s+(yes|no)\\s+(yes|no)\\s+\\d+\\s+\\d+\\s*$"),
                QRegularExpression::MultilineOption);
            // Counts the font rows that were checked.
            int fontCount = 0;
            // Every font row is checked.
            for (const QRegularExpressionMatch& m : fontLine.globalMatch(fonts)) {
                // Each font must be embedded exactly when the pass asks for embedding.
                QVERIFY2((m.captured(1) == QLatin1String("yes")) == embedded, qPrintable(fonts));
                // Each checked row is counted.
                ++fontCount;
            }
            // At least one font row must match, so the embedding check cannot pass on empty
            // output.
            QVERIFY2(fontCount > 0, qPrintable(fonts));

            // The raw file is read back to look at its filters.
            QFile file(path);
            // The file must open for reading.
            QVERIFY(file.open(QIODevice::ReadOnly));
            // /FlateDecode must appear exactly in the compressed pass.
            QCOMPARE(file.readAll().contains("/FlateDecode"), compressed);
        }
    }
};

// The class is declared in this .cpp with Q_OBJECT, so its moc output is included here, and
// QTEST_MAIN supplies main.
QTEST_MAIN(TestShippedLayouts)
#include "tst_shippedlayouts.moc"
