// The pages' work on a large book, each step timed through the program's own code against a bare
// reference statement doing the same work on the same database.
//
// Usage: bench_pages [N] [--book FILE] [--engine postgres] [--year YYYY]
//   N                  movements of the book built for the run (default 1 000 000): about 300
//                      customers, 10 kinds, the years 2010 to 2024, and some own stock per kind
//   --book FILE        an existing embedded book instead, copied first; the structure script runs
//                      on the copy before the steps (not timed)
//   --engine postgres  the book on the server of the test environment (VOVOZIDIZADA_PGHOST,
//                      VOVOZIDIZADA_PGPORT, VOVOZIDIZADA_PGUSER, VOVOZIDIZADA_PGPASSWORD), in a
//                      database of its own that is dropped again
//   --year YYYY        the year the movements step shows (default 2024)
//
// Output: one line per step "STEP seconds S reference R ratio Q rows N written W", the best of
// three runs each, then the peak memory and last "worst ratio Q".
//
// A step is one function in the table at the end; it gets the book and says what it did.

#include "BenchFixture.h"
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
#include <sys/resource.h>

namespace {

constexpr int Customers = 300;
constexpr int Kinds = 10;
constexpr int Days = 5479; // 2010-01-01 to 2024-12-31
constexpr int Runs = 3;

// What a book the steps run on offers them.
struct Book
{
    TDM2& dm;
    Connection& connection;
    qint64 movements = 0;
    double customer = 0; // a customer with movements of every kind
};

// One timed run of a step: the seconds of the program's code and of the reference, the rows the
// step works over and the rows it writes.
struct Measure
{
    double seconds = 0;
    double reference = 0;
    qint64 rows = 0;
    qint64 written = 0;
};

using Step = std::function<Measure(Book&)>;

double timed(const std::function<void()>& work)
{
    QElapsedTimer t;
    t.start();
    work();
    return t.nsecsElapsed() / 1e9;
}

// A statement of the reference, run bare through the driver; its rows are read to the end.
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
void buildBook(Connection& c, int movements)
{
    const bool server = c.engine() == Engine::Postgres;
    const auto series = [server](int count) {
        return server ? QStringLiteral("generate_series(1, %1) AS n(v)").arg(count)
                      : QStringLiteral("(WITH RECURSIVE s(v) AS (SELECT 1 UNION ALL SELECT v + 1 FROM s WHERE v < %1) "
                                       "SELECT v FROM s) AS n")
                            .arg(count);
    };
    const QString day =
        server ? QStringLiteral("(timestamp '2010-01-01' + (v % %1) * interval '1 day')").arg(Days)
               : QStringLiteral("(date('2010-01-01', '+' || (v % %1) || ' days') || ' 00:00:00')").arg(Days);
    const QString created =
        server ? day + QStringLiteral(" + interval '8 hours'") : QStringLiteral("datetime(%1, '+8 hours')").arg(day);
    const SqlDialect dialect = c.dialect();
    c.execute(QStringLiteral("INSERT INTO Kunden (Kundennummer, Kundenname) SELECT v, 'Kunde ' || v FROM %1")
                  .arg(series(Customers)));
    c.execute(QStringLiteral("INSERT INTO Palettenarten (Palettenart_Referenz, Palettenart, LeergutWert, "
                             "EigenbestandMenge, EigenbestandBetrag, verliehen, verfuegbar) "
                             "SELECT v, 'Art ' || v, v, 0, 0, 0, 0 FROM %1")
                  .arg(series(Kinds)));
    // Every customer books every kind over the years.
    c.execute(QStringLiteral("INSERT INTO LeergutBewegungen (Kundennummer, Palettenart_Referenz, Datum, geliefert, "
                             "zurück, Buchungssaldo, Jahr, Monat, KW, ErstelltAm, ErstelltBenutzer, Tausch) "
                             "SELECT v % %2 + 1, (v / %2) % %3 + 1, %4, v % 17, v % 11, v % 17 - v % 11, %5, %6, %7, "
                             "%8, 'bench', %9 FROM %1")
                  .arg(series(movements))
                  .arg(Customers)
                  .arg(Kinds)
                  .arg(day, dialect.yearOf(day), dialect.monthOf(day), dialect.isoWeekOf(day), created,
                       dialect.boolLiteral(false)));
    c.execute(QStringLiteral("INSERT INTO LeergutEigenbestand (Palettenart_Referenz, Datum, Menge, Betrag, Protokoll) "
                             "SELECT v % %2 + 1, %3, v % 50 + 1, (v % 50 + 1) * 2.5, 'NEU: bench' FROM %1")
                  .arg(series(Kinds * 50))
                  .arg(Kinds)
                  .arg(day));
    if (server)
        c.execute(QStringLiteral("ANALYZE"));
}

// The kinds' figures, to see what a run wrote.
QList<QVariantList> figures(Connection& c)
{
    QSqlQuery q(c.database());
    q.exec(QStringLiteral("SELECT EigenbestandMenge, EigenbestandBetrag, verliehen, verfuegbar FROM Palettenarten "
                          "ORDER BY Palettenart_Referenz"));
    QList<QVariantList> rows;
    while (q.next())
        rows << QVariantList{q.value(0), q.value(1), q.value(2), q.value(3)};
    return rows;
}

void spoilFigures(Connection& c)
{
    c.execute(QStringLiteral("UPDATE Palettenarten SET verliehen = -1, EigenbestandMenge = -1, verfuegbar = -1"));
}

// The stock recomputation as the kinds page runs it, with figures left stale before each run; the
// reference reads the sums of the book and the own stock per kind.
Measure stock(Book& book)
{
    Connection& c = book.connection;
    ProgramParts parts;
    parts.dm = &book.dm;
    KindsPage page(parts, nullptr);
    page.attachData();
    spoilFigures(c);
    DM2->tablePalettenarten->refresh();
    const QList<QVariantList> before = figures(c);
    Measure m;
    m.seconds = timed([&] { page.Button7Click(); });
    const QList<QVariantList> after = figures(c);
    for (qsizetype i = 0; i < after.size(); ++i)
        m.written += after[i] != before.value(i) ? 1 : 0;
    m.rows = book.movements;
    m.reference = timed([&] {
        bare(c, QStringLiteral("SELECT Palettenart_Referenz, Sum(Buchungssaldo) FROM LeergutBewegungen "
                               "GROUP BY Palettenart_Referenz"));
        bare(c, QStringLiteral("SELECT Palettenart_Referenz, Sum(Menge), Sum(Betrag) FROM LeergutEigenbestand "
                               "GROUP BY Palettenart_Referenz"));
    });
    return m;
}

// A pass of the quick entry for one customer with every kind: opened, two quantities typed, ended.
// The reference: the kinds read, the rows inserted in one transaction, the two quantities written
// one by one, the untouched rows deleted.
Measure quickentry(Book& book)
{
    Connection& c = book.connection;
    ProgramParts parts;
    parts.dm = &book.dm;
    TSchnellerfassung dialog(parts, nullptr);
    dialog.show();
    dialog.pickname->reload();
    for (int row = 0; row < dialog.pickname->count(); ++row) {
        if (dialog.pickname->keyAt(row).toDouble() == book.customer) {
            dialog.pickname->setCurrentIndex(row);
            emit dialog.pickname->activated(row);
        }
    }
    const QDate date = Clock::today();
    DataSet* list = DM2->tablebewegungenNeu;
    Measure m;
    m.seconds = timed([&] {
        dialog.Button1Click();
        for (int i = 0; i < 2; ++i) {
            list->setRecNo(i * 3 + 1);
            list->edit();
            list->fieldByName(QStringLiteral("geliefert"))->setValue(i + 1.0);
            list->post();
        }
        dialog.Button2Click();
    });
    if (dialog.isRecording() || dialog.pass().isOpen())
        throw DbError(QStringLiteral("the pass did not end"));
    dialog.close();

    m.reference = timed([&] {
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
            insert.addBindValue(book.customer);
            insert.addBindValue(kind);
            insert.addBindValue(c.dialect().bindValue(QDateTime(date, QTime(0, 0))));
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
        const SqlStatement untouched = QuickEntrySql::removeZeroMovements(book.customer);
        bare(c, untouched.text(), untouched.values);
        m.rows = keys.size();
    });
    m.written = m.rows + 2 + (m.rows - 2);
    return m;
}

// The period the balance pages' steps show.
PageSteps::Book g_period;

// A step of the balance pages, run on the data module of the book.
Step balanceStep(PageSteps::Result (*step)(TDM2&, const PageSteps::Book&))
{
    return [step](Book& book) {
        const PageSteps::Result r = step(book.dm, g_period);
        return Measure{r.seconds, r.reference, r.rows, r.written};
    };
}

long peakMemoryMiB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024;
}

// The steps in the order they run.
const std::pair<const char*, Step> Steps[] = {
    {"stock", stock},
    {"quickentry", quickentry},
    {"movements", balanceStep(PageSteps::movements)},
    {"grouped", balanceStep(PageSteps::grouped)},
    {"totals", balanceStep(PageSteps::totals)},
    {"statistics", balanceStep(PageSteps::statistics)},
    {"switch", balanceStep(PageSteps::pageSwitch)},
};

ConnectionSettings serverSettings(const QString& database)
{
    ConnectionSettings s;
    s.engine = Engine::Postgres;
    s.host = qEnvironmentVariable("VOVOZIDIZADA_PGHOST");
    bool ok = false;
    const int port = qEnvironmentVariable("VOVOZIDIZADA_PGPORT").toInt(&ok);
    s.port = ok ? port : 5432;
    s.user = qEnvironmentVariable("VOVOZIDIZADA_PGUSER", QStringLiteral("postgres"));
    s.password = qEnvironmentVariable("VOVOZIDIZADA_PGPASSWORD");
    s.database = database;
    s.timeoutMs = 600000;
    return s;
}

// The database of the run on the server; the name is ours, so it may stand in the statement.
void serverDatabase(const QString& name, bool create)
{
    Connection admin(nullptr, QStringLiteral("benchadmin"));
    admin.setSettings(serverSettings(QStringLiteral("postgres")));
    admin.open();
    admin.execute(QStringLiteral("SET client_min_messages = warning"));
    admin.execute(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(name));
    if (create)
        admin.execute(QStringLiteral("CREATE DATABASE %1").arg(name));
}

int run(const QStringList& args)
{
    int count = 1000000;
    QString bookFile;
    bool server = false;
    for (qsizetype i = 1; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--book") && i + 1 < args.size())
            bookFile = args[++i];
        else if (args[i] == QLatin1String("--engine") && i + 1 < args.size())
            server = args[++i] == QLatin1String("postgres");
        else if (args[i] == QLatin1String("--year") && i + 1 < args.size())
            g_period.year = args[++i].toInt();
        else
            count = args[i].toInt();
    }
    if (server && !bookFile.isEmpty())
        throw UserError(QStringLiteral("--book works on an embedded book only"));

    QTemporaryDir folder;
    ExePath = folder.path() + QLatin1Char('/');
    ReportsDir = ExePath + QStringLiteral("EigeneBerichte/");
    WindowsUser = QStringLiteral("bench");
    TDM2 dm;
    DM2 = &dm;
    TGF gf;
    GF = &gf;
    const QString database = QStringLiteral("bench_pages_%1").arg(QCoreApplication::applicationPid());
    ConnectionSettings settings;
    if (server) {
        serverDatabase(database, true);
        settings = serverSettings(database);
    } else {
        settings.file = ExePath + QStringLiteral("Leergut.db");
        if (!bookFile.isEmpty() && !QFile::copy(bookFile, settings.file))
            throw UserError(QStringLiteral("cannot copy %1").arg(bookFile));
    }
    IsSqlServer = server;
    Connection& c = *dm.ADOConnection1;
    c.setSettings(settings);
    c.open();
    TDatabaseChecker(dm).datenbankcheck();
    if (bookFile.isEmpty())
        buildBook(c, count);

    Book book{dm, c};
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
    std::printf("engine %s movements %lld\n", server ? "postgres" : "sqlite", book.movements);

    double worst = 0;
    for (const auto& [name, step] : Steps) {
        Measure best{std::numeric_limits<double>::max(), std::numeric_limits<double>::max(), 0, 0};
        for (int i = 0; i < Runs; ++i) {
            const Measure m = step(book);
            best.seconds = std::min(best.seconds, m.seconds);
            best.reference = std::min(best.reference, m.reference);
            best.rows = m.rows;
            best.written = m.written;
        }
        const double ratio = best.seconds / std::max(best.reference, 1e-6);
        worst = std::max(worst, ratio);
        std::printf("%s seconds %.4f reference %.4f ratio %.2f rows %lld written %lld\n", name, best.seconds,
                    best.reference, ratio, best.rows, best.written);
        std::fflush(stdout);
    }
    std::printf("peak memory %ld MiB\n", peakMemoryMiB());
    std::printf("worst ratio %.2f\n", worst);

    c.close();
    GF = nullptr;
    DM2 = nullptr;
    if (server)
        serverDatabase(database, false);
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
