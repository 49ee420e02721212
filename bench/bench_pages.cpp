// The pages' work on a large book, each step timed through the program's own code against the
// best single statement we know for the same rows on the same database, as the engine's own
// command-line tool reads it (sqlite3, psql) and as a program walks it, and against the old
// program's statements.
//
// Usage: bench_pages [N] [--shape even|random] [--book BOOK] [--engine postgres] [--year YYYY]
//                    [--step NAME]
//   N                  movements of each book built for the run (default 1 000 000): 300
//                      customers, 10 kinds, the years 2010 to 2024, and some own stock per kind
//   --shape even       keys and dates in step with the row numbers
//   --shape random     movements inserted in date order day by day, customers and kinds at random,
//                      as a book grows
//                      Without --shape both books are built and measured, one after the other.
//   --book BOOK        an existing book instead: an embedded file, copied first, or with
//                      --engine postgres a database of the server, used as it is and kept; the
//                      structure script runs on it before the steps (not timed)
//   --engine postgres  the books on the server of the test environment (VOVOZIDIZADA_PGHOST,
//                      VOVOZIDIZADA_PGPORT, VOVOZIDIZADA_PGUSER, VOVOZIDIZADA_PGPASSWORD), each in
//                      a database of its own that is dropped again; the pages work with the
//                      program's own connection settings
//   --year YYYY        the year the movements steps show (default 2024)
//   --step NAME        only this step, or only this one combination of the statistics
//                      ("statistics grid7_0_3"), which then runs three times
//   --keep             the books are left where they are (their file or database named in the
//                      output), to be looked at with the engine's own tools
//
// Output per book: a line "book SHAPE engine E movements N built S", then one line per step
// "STEP seconds S tool T ratio Q best B old O rows N written W": the page; the best statement as
// the engine's tool reads it (sqlite3 writing its rows to /dev/null, psql copying them there; the
// tool's own start left out); the page's ratio to that, which is to stay within 1.5; the best
// statement walked with QSqlQuery, reading every value as text (once); the old statements (once;
// "-" where there are none); the rows shown and the rows written (movements on the server; every
// row on the embedded engine). A step's page and tool run three times (one done in milliseconds
// fifteen times) and keep their fastest; the statistics run each of their sixteen combinations
// once (one line each, without the walk; one done in less than half a second, or one over 1.5
// in its single run, three times) and their slowest three times (the line "statistics", with the
// walk and the old statement of that combination). Last the peak memory and "worst ratio Q STEP",
// with "within 1.5" or "over 1.5".

#include "BenchFixture.h"
#include "EngineTool.h"
#include "PageSteps.h"
#include "data/QuickEntrySql.h"
#include "platform/Errors.h"
#include "platform/gui/LookupCombo.h"
#include "services/ServicesGlobals.h"
#include "services/TGF.h"
#include "ui/dialogs/TSchnellerfassung.h"
#include "ui/pages/KindsPage.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QPushButton>
#include <QSqlError>
#include <QSqlQuery>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <limits>
#include <optional>
#include <sys/resource.h>

namespace {

using PageSteps::Trial;

constexpr int Customers = 300;
constexpr int Kinds = 10;
constexpr int Days = 5479; // 2010-01-01 to 2024-12-31
constexpr int Runs = 3;
// A step done in a few milliseconds runs this often, so that its fastest runs are not those that
// another process happened to leave alone.
constexpr int ShortRuns = 15;
constexpr double Short = 0.05;
// A combination of the statistics done in less than this runs three times, as the other steps
// do: once, its ratio would be that of whichever run the other work of the machine disturbed.
constexpr double ShortStatistics = 0.5;
// What a page may cost beside the best statement as the engine's tool reads it.
constexpr double Limit = 1.5;

enum class Shape
{
    Even,
    Random
};

const char* shapeName(Shape shape)
{
    return shape == Shape::Even ? "even" : "random";
}

double timed(const std::function<void()>& work)
{
    QElapsedTimer t;
    t.start();
    work();
    return double(t.nsecsElapsed()) / 1e9;
}

// A statement of the bench, run bare through the driver; its rows are read to the end.
int bare(Connection& c, const QString& sql, const QVariantList& params = {})
{
    QSqlQuery q(c.database());
    q.setForwardOnly(true);
    const SqlDialect dialect = c.dialect();
    bool ok = q.prepare(sql);
    for (const QVariant& p : params)
        q.addBindValue(dialect.bindValue(p));
    ok = ok && q.exec();
    if (!ok)
        throw DbError(q.lastError().text() + QStringLiteral("\n") + sql);
    int rows = 0;
    while (q.isSelect() && q.next())
        ++rows;
    return q.isSelect() ? rows : q.numRowsAffected();
}

QVariant scalar(Connection& c, const QString& sql)
{
    QSqlQuery q(c.database());
    if (!q.exec(sql) || !q.next())
        throw DbError(q.lastError().text() + QStringLiteral("\n") + sql);
    return q.value(0);
}

// The book: customers, kinds, movements and own stock, written by set statements of the engine.
void buildBook(Connection& c, Shape shape, int movements)
{
    const bool server = c.engine() == Engine::Postgres;
    const auto series = [server](int count) {
        return server ? QStringLiteral("generate_series(CAST(1 AS bigint), %1) AS n(v)").arg(count)
                      : QStringLiteral("(WITH RECURSIVE s(v) AS (SELECT 1 UNION ALL SELECT v + 1 FROM s WHERE v < %1) "
                                       "SELECT v FROM s) AS n")
                            .arg(count);
    };
    const auto dayOf = [server](const QString& number) {
        return server ? QStringLiteral("(timestamp '2010-01-01' + (%1) * interval '1 day')").arg(number)
                      : QStringLiteral("(date('2010-01-01', '+' || (%1) || ' days') || ' 00:00:00')").arg(number);
    };
    const SqlDialect dialect = c.dialect();
    c.execute(QStringLiteral("INSERT INTO Kunden (Kundennummer, Kundenname) SELECT v, 'Kunde ' || v FROM %1")
                  .arg(series(Customers)));
    c.execute(QStringLiteral("INSERT INTO Palettenarten (Palettenart_Referenz, Palettenart, LeergutWert, "
                             "EigenbestandMenge, EigenbestandBetrag, verliehen, verfuegbar) "
                             "SELECT v, 'Art ' || v, v, 0, 0, 0, 0 FROM %1")
                  .arg(series(Kinds)));
    // Even: every customer books every kind over the years, keys and dates in step with the rows.
    // Random: the days one after the other, each movement's customer and kind from a hash of its
    // number.
    QString customer, kind, day, source;
    if (shape == Shape::Even) {
        customer = QStringLiteral("v % %1 + 1").arg(Customers);
        kind = QStringLiteral("(v / %1) % %2 + 1").arg(Customers).arg(Kinds);
        day = dayOf(QStringLiteral("v % %1").arg(Days));
        source = QStringLiteral("(SELECT v, v AS h FROM %1) AS r").arg(series(movements));
    } else {
        customer = QStringLiteral("h % %1 + 1").arg(Customers);
        kind = QStringLiteral("(h / %1) % %2 + 1").arg(Customers).arg(Kinds);
        day = dayOf(QStringLiteral("(v - 1) * %1 / %2").arg(Days).arg(movements));
        source = QStringLiteral("(SELECT v, v * 2654435761 % 4294967291 AS h FROM %1) AS r").arg(series(movements));
    }
    const QString created =
        server ? day + QStringLiteral(" + interval '8 hours'") : QStringLiteral("datetime(%1, '+8 hours')").arg(day);
    c.execute(QStringLiteral("INSERT INTO LeergutBewegungen (Kundennummer, Palettenart_Referenz, Datum, geliefert, "
                             "zurück, Buchungssaldo, Jahr, Monat, KW, ErstelltAm, ErstelltBenutzer, Tausch) "
                             "SELECT %1, %2, %3, h % 17, (h / 17) % 11, h % 17 - (h / 17) % 11, %4, %5, %6, %7, "
                             "'bench', %8 FROM %9")
                  .arg(customer, kind, day, dialect.yearOf(day), dialect.monthOf(day), dialect.isoWeekOf(day), created,
                       dialect.boolLiteral(false), source));
    c.execute(QStringLiteral("INSERT INTO LeergutEigenbestand (Palettenart_Referenz, Datum, Menge, Betrag, Protokoll) "
                             "SELECT v % %2 + 1, %3, v % 50 + 1, (v % 50 + 1) * 2.5, 'NEU: bench' FROM %1")
                  .arg(series(Kinds * 50))
                  .arg(Kinds)
                  .arg(dayOf(QStringLiteral("v % %1").arg(Days))));
    // As the server's own upkeep leaves a book that has grown: planner figures, and the pages of
    // the table marked visible, which reading from an index alone needs.
    if (server)
        c.execute(QStringLiteral("VACUUM ANALYZE"));
}

// Rows of the movements inserted, changed or deleted since the mark.
class WriteCounter
{
public:
    explicit WriteCounter(Connection& connection) : m_connection(connection) { m_mark = counter(); }
    qint64 written() const { return counter() - m_mark; }

private:
    qint64 counter() const
    {
        QSqlQuery q(m_connection.database());
        if (m_connection.engine() == Engine::Sqlite) {
            q.exec(QStringLiteral("SELECT total_changes()"));
            return q.next() ? q.value(0).toLongLong() : 0;
        }
        // Every row written since gets a newer transaction id; the id taken here is one of them.
        if (m_mark < 0) {
            q.exec(QStringLiteral("SELECT txid_current() % 4294967296"));
            return q.next() ? q.value(0).toLongLong() : 0;
        }
        q.prepare(QStringLiteral("SELECT count(*) FROM LeergutBewegungen WHERE xmin::text::bigint > ?"));
        q.addBindValue(m_mark);
        q.exec();
        return m_mark + (q.next() ? q.value(0).toLongLong() : 0);
    }

    Connection& m_connection;
    qint64 m_mark = -1;
};

// What a book offers the steps.
struct Book
{
    TDM2& dm;
    Connection& connection;
    EngineTool& tool;
    PageSteps::Book period;
    qint64 movements = 0;
    double customer = 0; // a customer with movements of every kind
};

// The stock recomputation as the kinds page runs it, with the figures left stale before each run;
// the best statement writes every kind's figures at once from the sums of the movements (per
// customer and kind from the index that holds them, then per kind) and of the own stock.
Trial stock(Book& book)
{
    Connection& c = book.connection;
    auto page = std::make_shared<KindsPage>(benchParts(), nullptr);
    page->attachData();
    const QString figure = QStringLiteral("COALESCE((SELECT %1 FROM %2 WHERE %2.Palettenart_Referenz = "
                                          "Palettenarten.Palettenart_Referenz), 0)");
    const QString lent = figure.arg(QStringLiteral("verliehen"), QStringLiteral("v"));
    const QString stock = figure.arg(QStringLiteral("Bestand"), QStringLiteral("b"));
    const QString best =
        QStringLiteral(
            "WITH v AS MATERIALIZED (SELECT Palettenart_Referenz, Sum(Saldo) AS verliehen FROM (SELECT "
            "Kundennummer, Palettenart_Referenz, Sum(Buchungssaldo) AS Saldo FROM LeergutBewegungen GROUP BY "
            "Kundennummer, Palettenart_Referenz) s GROUP BY Palettenart_Referenz), "
            "b AS MATERIALIZED (SELECT Palettenart_Referenz, Sum(Menge) AS Bestand, Sum(Betrag) AS "
            "Bestandswert FROM LeergutEigenbestand GROUP BY Palettenart_Referenz) "
            "UPDATE Palettenarten SET verliehen = %1, EigenbestandMenge = %2, EigenbestandBetrag = %3, "
            "verfuegbar = %2 - %1")
            .arg(lent, stock, figure.arg(QStringLiteral("Bestandswert"), QStringLiteral("b")));
    return {QStringLiteral("stock"),
            [&c] {
                c.execute(
                    QStringLiteral("UPDATE Palettenarten SET verliehen = -1, EigenbestandMenge = -1, verfuegbar = -1"));
                DM2->tablePalettenarten->refresh();
            },
            [p = page.get(), &book] {
                p->Button7Click();
                return int(book.movements);
            },
            [&c, best] { bare(c, best); },
            {},
            page,
            {{{{best}, {}}, false}}};
}

// A pass of the quick entry for one customer with every kind: opened, two quantities typed, ended.
// The best work for it: the kinds read, the rows inserted in one transaction, the two quantities
// written one by one, the untouched rows deleted.
Trial quickentry(Book& book)
{
    Connection& c = book.connection;
    auto dialog = std::make_shared<TSchnellerfassung>(benchParts(), nullptr);
    dialog->show();
    dialog->pickname->reload();
    for (int row = 0; row < dialog->pickname->count(); ++row) {
        if (dialog->pickname->keyAt(row).toDouble() == book.customer) {
            dialog->pickname->setCurrentIndex(row);
            emit dialog->pickname->activated(row);
        }
    }
    const double customer = book.customer;
    const auto pass = [d = dialog.get()] {
        DataSet* list = DM2->tablebewegungenNeu;
        d->Button1Click();
        const int rows = list->recordCount();
        for (int i = 0; i < 2; ++i) {
            list->setRecNo(i * 3 + 1);
            list->edit();
            list->fieldByName(QStringLiteral("geliefert"))->setValue(i + 1.0);
            list->post();
        }
        d->Button2Click();
        if (d->isRecording() || d->pass().isOpen())
            throw DbError(QStringLiteral("the pass did not end"));
        return rows;
    };
    const auto best = [&c, customer] {
        const SqlStatement kinds = QuickEntrySql::kinds();
        QSqlQuery q(c.database());
        q.setForwardOnly(true);
        q.exec(kinds.text());
        QVariantList keys;
        while (q.next())
            keys << q.value(0);
        QList<qint64> ids;
        c.database().transaction();
        QSqlQuery insert(c.database());
        insert.prepare(QStringLiteral("INSERT INTO LeergutBewegungen (Kundennummer, Palettenart_Referenz, Datum, "
                                      "geliefert, zurück, Buchungssaldo, ErstelltAm) VALUES (?, ?, ?, 0, 0, 0, ?) "
                                      "RETURNING ID"));
        for (const QVariant& kind : keys) {
            insert.addBindValue(customer);
            insert.addBindValue(kind);
            insert.addBindValue(c.dialect().bindValue(QDateTime(Clock::today(), QTime(0, 0))));
            insert.addBindValue(c.dialect().bindValue(Clock::now()));
            if (!insert.exec() || !insert.next())
                throw DbError(insert.lastError().text());
            ids << insert.value(0).toLongLong();
        }
        insert.finish();
        if (!c.database().commit())
            throw DbError(c.database().lastError().text());
        for (int i = 0; i < 2; ++i)
            bare(c, QStringLiteral("UPDATE LeergutBewegungen SET geliefert = ?, Buchungssaldo = ? WHERE ID = ?"),
                 {i + 1.0, i + 1.0, ids.value(i * 3)});
        const SqlStatement untouched = QuickEntrySql::removeZeroMovements(customer);
        bare(c, untouched.text(), untouched.values);
    };
    // The tool's pass: the kinds read, a row for each inserted, the first and the fourth of them
    // written, the untouched ones deleted.
    QList<ToolStatement> script{{QuickEntrySql::kinds(), true}, {{{QStringLiteral("BEGIN")}, {}}, false}};
    QSqlQuery kinds(c.database());
    kinds.exec(QuickEntrySql::kinds().text());
    int count = 0;
    for (; kinds.next(); ++count)
        script << ToolStatement{{{QStringLiteral("INSERT INTO LeergutBewegungen (Kundennummer, Palettenart_Referenz, "
                                                 "Datum, geliefert, zurück, Buchungssaldo, ErstelltAm) VALUES (?, ?, "
                                                 "?, 0, 0, 0, ?)")},
                                 {customer, kinds.value(0), QDateTime(Clock::today(), QTime(0, 0)), Clock::now()}},
                                false};
    script << ToolStatement{{{QStringLiteral("COMMIT")}, {}}, false};
    for (int i = 0; i < 2; ++i)
        script << ToolStatement{{{QStringLiteral("UPDATE LeergutBewegungen SET geliefert = ?, Buchungssaldo = ? WHERE "
                                                 "ID = (SELECT max(ID) FROM LeergutBewegungen) - ?")},
                                 {i + 1.0, i + 1.0, count - 1 - i * 3}},
                                false};
    script << ToolStatement{QuickEntrySql::removeZeroMovements(customer), false};
    return {QStringLiteral("quickentry"), {}, pass, best, {}, dialog, script};
}

// One measure of a trial: its fastest page, tool and best statement over the runs, the old
// statements once.
struct Measure
{
    QString name;
    double seconds = std::numeric_limits<double>::max();
    double tool = std::numeric_limits<double>::max();
    double best = std::numeric_limits<double>::max();
    double old = -1;
    int rows = 0;
    qint64 written = 0;
    int runs = 0;

    double ratio() const { return seconds / std::max(tool, 1e-6); }
};

// The worst ratio so far, and of which step.
struct Worst
{
    double ratio = 0;
    QString step;

    void take(const Measure& m)
    {
        if (m.ratio() > ratio) {
            ratio = m.ratio();
            step = m.name;
        }
    }
};

// The page and the tool in turn, the best statement walked in the first run only (where asked
// for); the rows written are counted in the first run.
void run(Trial& trial, Book& book, Measure& m, int runs, bool walk = true)
{
    for (int i = 0; i < runs; ++i) {
        if (trial.before)
            trial.before();
        std::optional<WriteCounter> writes;
        if (i == 0)
            writes.emplace(book.connection);
        m.seconds = std::min(m.seconds, timed([&] { m.rows = trial.page(); }));
        ++m.runs;
        if (writes)
            m.written = writes->written();
        m.tool = std::min(m.tool, book.tool.seconds(trial.tool));
        if (walk && m.best == std::numeric_limits<double>::max())
            m.best = timed(trial.best);
        if (i == 0 && runs == Runs && m.seconds < Short)
            runs = ShortRuns;
    }
}

void printed(const Measure& m, Worst& worst)
{
    const QByteArray old = m.old < 0 ? QByteArray("-") : QByteArray::number(m.old, 'f', 4);
    const QByteArray best =
        m.best == std::numeric_limits<double>::max() ? QByteArray("-") : QByteArray::number(m.best, 'f', 4);
    std::printf("%s seconds %.4f tool %.4f ratio %.2f best %s old %s rows %d written %lld\n", qPrintable(m.name),
                m.seconds, m.tool, m.ratio(), best.constData(), old.constData(), m.rows, m.written);
    std::fflush(stdout);
    worst.take(m);
}

// Each combination once (a short one, or one over the limit in that run, three times), against the
// tool alone; the slowest again until it has run three times, then walked and against the old
// statement.
void runStatistics(QList<Trial> trials, Book& book, Worst& worst)
{
    qsizetype slowest = 0;
    QList<Measure> measures;
    for (qsizetype i = 0; i < trials.size(); ++i) {
        Measure m;
        m.name = trials[i].name;
        run(trials[i], book, m, 1, false);
        if (m.seconds < ShortStatistics || m.ratio() > Limit)
            run(trials[i], book, m, Runs - 1, false);
        printed(m, worst);
        measures << m;
        if (m.seconds > measures[slowest].seconds)
            slowest = i;
    }
    Measure m = measures[slowest];
    if (m.runs < Runs)
        run(trials[slowest], book, m, Runs - m.runs, false);
    m.best = timed(trials[slowest].best);
    m.old = timed(trials[slowest].old);
    m.name = QStringLiteral("statistics");
    std::printf("slowest %s\n", qPrintable(trials[slowest].name));
    printed(m, worst);
}

long peakMemoryMiB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024;
}

// The steps in the order they run.
const std::pair<const char*, std::function<QList<Trial>(Book&)>> Steps[] = {
    {"stock", [](Book& b) { return QList<Trial>{stock(b)}; }},
    {"quickentry", [](Book& b) { return QList<Trial>{quickentry(b)}; }},
    {"movements", [](Book& b) { return QList<Trial>{PageSteps::movements(b.dm, b.period)}; }},
    {"grouped", [](Book& b) { return QList<Trial>{PageSteps::grouped(b.dm, b.period)}; }},
    {"totals", [](Book& b) { return QList<Trial>{PageSteps::totals(b.dm, b.period)}; }},
    {"statistics", [](Book& b) { return PageSteps::statistics(b.dm, b.period); }},
    {"switch", [](Book& b) { return QList<Trial>{PageSteps::pageSwitch(b.dm, b.period)}; }},
};

// The steps on the book the connection is open on.
void runSteps(Book& book, const QString& only, Worst& worst)
{
    for (const auto& [name, make] : Steps) {
        if (!only.isEmpty() && !only.startsWith(QLatin1String(name)))
            continue;
        QList<Trial> trials = make(book);
        if (!only.isEmpty() && only != QLatin1String(name))
            trials.removeIf([&only](const Trial& t) { return t.name != only; });
        if (trials.isEmpty())
            throw UserError(QStringLiteral("no step %1").arg(only));
        if (trials.size() > 1) {
            runStatistics(trials, book, worst);
            continue;
        }
        Measure m;
        m.name = trials[0].name;
        run(trials[0], book, m, Runs);
        if (trials[0].old)
            m.old = timed(trials[0].old);
        printed(m, worst);
    }
}

struct Options
{
    int count = 1000000;
    QList<Shape> shapes{Shape::Even, Shape::Random};
    QString bookFile;
    bool server = false;
    QString step;
    bool keep = false;
    PageSteps::Book period;
};

Options options(const QStringList& args)
{
    Options o;
    for (qsizetype i = 1; i < args.size(); ++i) {
        const QString& a = args[i];
        const bool valued = i + 1 < args.size();
        if (a == QLatin1String("--book") && valued)
            o.bookFile = args[++i];
        else if (a == QLatin1String("--engine") && valued)
            o.server = args[++i] == QLatin1String("postgres");
        else if (a == QLatin1String("--year") && valued)
            o.period.year = args[++i].toInt();
        else if (a == QLatin1String("--step") && valued)
            o.step = args[++i];
        else if (a == QLatin1String("--keep"))
            o.keep = true;
        else if (a == QLatin1String("--shape") && valued)
            o.shapes = {args[++i] == QLatin1String("random") ? Shape::Random : Shape::Even};
        else
            o.count = a.toInt();
    }
    return o;
}

// One book: made (or copied), measured, and dropped again.
void measureBook(TDM2& dm, const Options& o, Shape shape, const QString& tag, Worst& worst)
{
    Connection& c = *dm.ADOConnection1;
    const bool given = !o.bookFile.isEmpty();
    const QString database =
        given ? o.bookFile : QStringLiteral("bench_pages_%1_%2").arg(QCoreApplication::applicationPid()).arg(tag);
    ConnectionSettings settings;
    if (o.server) {
        if (!given)
            serverDatabase(database, true);
        settings = serverSettings(database, 600000);
    } else {
        settings.file = ExePath + QStringLiteral("Leergut-%1.db").arg(tag);
        if (given && !QFile::copy(o.bookFile, settings.file))
            throw UserError(QStringLiteral("cannot copy %1").arg(o.bookFile));
    }
    c.setSettings(settings);
    c.open();
    TDatabaseChecker(dm).datenbankcheck();
    const double built = given ? 0 : timed([&] { buildBook(c, shape, o.count); });
    if (o.server) {
        // The pages work with the program's own connection settings.
        c.close();
        c.setSettings(serverSettings(database, 0));
        c.open();
    }

    EngineTool tool(c.settings());
    Book book{dm, c, tool, o.period};
    book.movements = scalar(c, QStringLiteral("SELECT count(*) FROM LeergutBewegungen")).toLongLong();
    // The customer with the most kinds booked.
    book.customer = scalar(c, QStringLiteral("SELECT Kundennummer FROM LeergutBewegungen WHERE Kundennummer IS NOT "
                                             "NULL GROUP BY Kundennummer ORDER BY count(DISTINCT "
                                             "Palettenart_Referenz) DESC, Kundennummer LIMIT 1"))
                        .toDouble();
    // The switch is measured on a book whose balances are in order.
    dm.recomputeBuchungssaldo();
    dm.tablekunden->open();
    dm.tablePalettenarten->open();
    std::printf("book %s engine %s movements %lld built %.1f\n", given ? "given" : shapeName(shape),
                o.server ? "postgres" : "sqlite", book.movements, built);
    if (o.keep)
        std::printf("kept in %s\n", qPrintable(o.server ? database : settings.file));
    std::fflush(stdout);
    runSteps(book, o.step, worst);
    c.close();
    if (o.keep || (given && o.server))
        return;
    if (o.server)
        serverDatabase(database, false);
    else
        QFile::remove(settings.file);
}

int run(const QStringList& args)
{
    const Options o = options(args);
    QTemporaryDir folder;
    folder.setAutoRemove(!o.keep);
    ExePath = folder.path() + QLatin1Char('/');
    ReportsDir = ExePath + QStringLiteral("EigeneBerichte/");
    WindowsUser = QStringLiteral("bench");
    IsSqlServer = o.server;
    TDM2 dm;
    DM2 = &dm;
    TGF gf;
    GF = &gf;

    Worst worst;
    const QList<Shape> shapes = o.bookFile.isEmpty() ? o.shapes : QList<Shape>{Shape::Even};
    for (Shape shape : shapes)
        measureBook(dm, o, shape, QString::fromLatin1(shapeName(shape)), worst);
    std::printf("peak memory %ld MiB\n", peakMemoryMiB());
    std::printf("worst ratio %.2f %s, %s %.1f\n", worst.ratio, qPrintable(worst.step),
                worst.ratio <= Limit ? "within" : "over", Limit);
    GF = nullptr;
    DM2 = nullptr;
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    prepareBenchProcess();
    QApplication app(argc, argv);
    try {
        return run(app.arguments());
    } catch (const UserError& e) {
        std::fprintf(stderr, "bench_pages: %s\n", qPrintable(e.text()));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_pages: %s\n", e.what());
    }
    return 1;
}
