// The pages on a large book, each step timed through the page's own code against one bare
// statement that reads the same rows.
// Usage: bench_pages [N] [--book FILE] [--engine postgres] [--year YYYY]
//   N            movements of the book built for the run (default 1 000 000; about 300 customers,
//                10 kinds, the years 2010 to 2024)
//   --book FILE  an existing embedded book instead; the structure script runs on it first
//   --engine postgres  the book on the server named by VOVOZIDIZADA_PGHOST, VOVOZIDIZADA_PGPORT,
//                and VOVOZIDIZADA_PGUSER, in a database of its own that is dropped at the end
// One line per step "STEP seconds S reference R ratio Q rows N written W", then the peak memory
// and as the last line "worst ratio Q".

#include "BenchFixture.h"
#include "PageSteps.h"
#include "platform/Transaction.h"

#include <QApplication>
#include <QCoreApplication>
#include <QSqlError>
#include <QSqlQuery>
#include <cstdio>
#include <sys/resource.h>

namespace {

struct Options
{
    int count = 1000000;
    QString book;
    bool server = false;
    int year = 2024;
};

Options parse(const QStringList& args)
{
    Options o;
    for (qsizetype i = 1; i < args.size(); ++i) {
        const QString& a = args[i];
        if (a == QLatin1String("--book") && i + 1 < args.size())
            o.book = args[++i];
        else if (a == QLatin1String("--engine") && i + 1 < args.size())
            o.server = args[++i] == QLatin1String("postgres");
        else if (a == QLatin1String("--year") && i + 1 < args.size())
            o.year = args[++i].toInt();
        else
            o.count = a.toInt();
    }
    return o;
}

ConnectionSettings serverSettings(const QString& database)
{
    ConnectionSettings s;
    s.engine = Engine::Postgres;
    s.host = qEnvironmentVariable("VOVOZIDIZADA_PGHOST");
    bool ok = false;
    const int port = qEnvironmentVariable("VOVOZIDIZADA_PGPORT").toInt(&ok);
    s.port = ok ? port : 5432;
    s.user = qEnvironmentVariable("VOVOZIDIZADA_PGUSER");
    if (s.user.isEmpty())
        s.user = QStringLiteral("postgres");
    s.password = qEnvironmentVariable("VOVOZIDIZADA_PGPASSWORD");
    s.database = database;
    s.timeoutMs = 600000;
    return s;
}

// The database name is the benchmark's own, never user text; CREATE DATABASE takes no parameters.
void onServer(const QString& statement)
{
    Connection admin(nullptr, QStringLiteral("benchadmin"));
    admin.setSettings(serverSettings(QStringLiteral("postgres")));
    admin.open();
    admin.execute(statement);
    admin.close();
}

// The book, written by the database itself from one statement per table, the same rows on both
// engines: customer, kind and day spread by a multiplicative hash of the row number.
void fillBook(Connection& c, int count)
{
    const SqlDialect d = c.dialect();
    const bool server = d.isServer();
    const QString numbers = server ? QStringLiteral("generate_series(1, ?) AS n(i)")
                                   : QStringLiteral("(WITH RECURSIVE r(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM r "
                                                    "WHERE i < ?) SELECT i FROM r) AS n");
    c.execute(QStringLiteral("INSERT INTO Kunden (Kundennummer, Kundenname, Email) SELECT i, 'Kunde ' || i, 'kunde' || "
                             "i || '@example.org' FROM %1")
                  .arg(numbers),
              {300});
    c.execute(QStringLiteral("INSERT INTO Palettenarten (Palettenart_Referenz, Palettenart, LeergutWert, "
                             "EigenbestandMenge, EigenbestandBetrag, verliehen, verfuegbar) "
                             "SELECT i, 'Leergutart ' || i, i * 2.5, 0, 0, 0, 0 FROM %1")
                  .arg(numbers),
              {10});
    const QString day = server
                            ? QStringLiteral("CAST(DATE '2010-01-01' + CAST(h / 3000 % 5479 AS integer) AS "
                                             "timestamp)")
                            : QStringLiteral("date('2010-01-01', '+' || (h / 3000 % 5479) || ' days') || ' 00:00:00'");
    const QString datum = QStringLiteral("t.Datum");
    Transaction transaction(c);
    c.execute(QStringLiteral("INSERT INTO LeergutBewegungen (Kundennummer, Palettenart_Referenz, Datum, geliefert, "
                             "zurück, Buchungssaldo, Bemerkung, Kennzeichen, Belegnummer, ErstelltAm, "
                             "ErstelltBenutzer, Jahr, Monat, KW, Tausch) "
                             "SELECT t.Kunde, t.Art, t.Datum, t.Aus, t.Ein, t.Aus - t.Ein, "
                             "CASE WHEN t.i % 4 = 0 THEN 'Lieferung' END, "
                             "CASE WHEN t.i % 7 = 0 THEN NULL ELSE 'K ' || (t.i % 40) END, 'B' || t.i, t.Datum, "
                             "'benutzer', %1, %2, %3, %4 FROM (SELECT i, h % 300 + 1 AS Kunde, h / 300 % 10 + 1 AS "
                             "Art, %5 AS Datum, i % 17 AS Aus, i * 3 % 13 AS Ein FROM (SELECT i, i * 2654435761 % "
                             "4294967296 AS h FROM %6) AS hashed) AS t")
                  .arg(d.yearOf(datum), d.monthOf(datum), d.isoWeekOf(datum), d.boolLiteral(false), day, numbers),
              {count});
    transaction.commit();
    c.execute(QStringLiteral("ANALYZE"));
}

long maxRssMiB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024;
}

} // namespace

int main(int argc, char** argv)
{
    prepareBenchProcess();
    QApplication app(argc, argv);
    const Options options = parse(QCoreApplication::arguments());

    QTemporaryDir folder;
    ExePath = folder.path() + QLatin1Char('/');
    TDM2 dm;
    DM2 = &dm;
    Connection& c = *dm.ADOConnection1;
    ConnectionSettings settings;
    const QString database = QStringLiteral("bench_pages_%1").arg(QCoreApplication::applicationPid());
    if (options.server) {
        onServer(QStringLiteral("CREATE DATABASE %1").arg(database));
        settings = serverSettings(database);
    } else {
        settings.file = options.book.isEmpty() ? folder.filePath(QStringLiteral("Leergut.db")) : options.book;
        settings.createFile = options.book.isEmpty();
    }
    IsSqlServer = options.server;
    c.setSettings(settings);
    c.open();
    TDatabaseChecker(dm).datenbankcheck();
    if (options.book.isEmpty()) {
        std::fprintf(stderr, "building a book of %d movements ...\n", options.count);
        fillBook(c, options.count);
    }
    // The switch is measured on a book whose balances are in order.
    dm.recomputeBuchungssaldo();
    dm.tablekunden->open();
    dm.tablePalettenarten->open();

    PageSteps::Book book;
    book.year = options.year;
    double worst = 0;
    for (const auto& [name, step] : PageSteps::Steps) {
        const PageSteps::Result r = step(dm, book);
        const double ratio = r.reference > 0 ? r.seconds / r.reference : 0;
        worst = std::max(worst, ratio);
        std::printf("%s seconds %.3f reference %.3f ratio %.2f rows %d written %lld%s\n", name, r.seconds, r.reference,
                    ratio, r.rows, static_cast<long long>(r.written),
                    r.detail.isEmpty() ? "" : qPrintable(QStringLiteral(" (%1)").arg(r.detail)));
        std::fflush(stdout);
    }
    std::printf("peak memory %ld MiB\n", maxRssMiB());
    std::printf("worst ratio %.2f\n", worst);

    c.close();
    if (options.server)
        onServer(QStringLiteral("DROP DATABASE %1 WITH (FORCE)").arg(database));
    return 0;
}
