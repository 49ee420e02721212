// The connection step on a large book. Embedded: twice, first on movements as an older program
// left them (dates with a time of day; year, month, week and balance empty), then on the book
// that run put in order, where it must write no row. For each run: the rows written, the
// seconds, and each UPDATE of the movements with its rows and seconds (SQLite holds the write
// lock for that long).
// Server (--engine postgres, on the server of the test environment: VOVOZIDIZADA_PGHOST,
// VOVOZIDIZADA_PGPORT, VOVOZIDIZADA_PGUSER, VOVOZIDIZADA_PGPASSWORD): a book in a database of its
// own, dropped again, in which three of every ten movements have no year, month or week, as
// another program or a book brought over leaves them; the step runs with the program's own
// connection settings, twice, and must leave no movement without them. For each run: the seconds
// and the movements left without year, month or week.
// Usage: bench_connection [movements] [--engine postgres]
//   Last line: "in order: written W seconds S", on the server "in order: seconds S left L".

#include "BenchFixture.h"
#include "data/DatabaseConnector.h"
#include "data/LocalSettings.h"

#include "platform/Errors.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QList>
#include <QScopeGuard>
#include <QSqlDriver>
#include <QSqlQuery>
#include <cstdio>
#include <sqlite3.h>

namespace {

class QuietView : public ConnectionView
{
public:
    void setProgress(int, bool) override {}
    void showDatabaseWaitCursor() override {}
    void setEmbeddedAdminActionsVisible(bool) override {}
};

// Movements written straight through SQLite: building the fixture is not what is measured.
void fillMovements(const QString& file, int count)
{
    sqlite3* db = nullptr;
    sqlite3_open(file.toUtf8().constData(), &db);
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_exec(db,
                 "WITH RECURSIVE n(v) AS (SELECT 1 UNION ALL SELECT v + 1 FROM n WHERE v < 500) "
                 "INSERT INTO Kunden (Kundennummer, Kundenname) SELECT v, 'Kunde ' || v FROM n",
                 nullptr, nullptr, nullptr);
    sqlite3_exec(db,
                 "WITH RECURSIVE n(v) AS (SELECT 1 UNION ALL SELECT v + 1 FROM n WHERE v < 12) "
                 "INSERT INTO Palettenarten (Palettenart_Referenz, Palettenart) SELECT v, 'Art ' || v FROM n",
                 nullptr, nullptr, nullptr);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db,
                       "INSERT INTO LeergutBewegungen (Kundennummer, Palettenart_Referenz, Datum, geliefert, zurück, "
                       "ErstelltAm, ErstelltBenutzer, Tausch) VALUES (?, ?, ?, ?, ?, ?, 'benutzer', 0)",
                       -1, &st, nullptr);
    const QDateTime start(QDate(2015, 1, 1), QTime(7, 0));
    for (int i = 0; i < count; ++i) {
        const QDateTime moment = start.addDays(i % 3650).addSecs(60 * (i % 600));
        const QByteArray datum = SqlDialect::dateTimeText(moment).toLatin1();
        sqlite3_bind_double(st, 1, i % 500 + 1);
        sqlite3_bind_double(st, 2, i % 12 + 1);
        sqlite3_bind_text(st, 3, datum.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_double(st, 4, i % 17);
        sqlite3_bind_double(st, 5, i % 11);
        sqlite3_bind_text(st, 6, datum.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_step(st);
        sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(db);
}

struct Statement
{
    QByteArray sql;
    int rows;
    double seconds;
};
QList<Statement> g_updates;

int profile(unsigned type, void*, void* statement, void* nanoseconds)
{
    if (type != SQLITE_TRACE_PROFILE)
        return 0;
    auto* st = static_cast<sqlite3_stmt*>(statement);
    const QByteArray sql(sqlite3_sql(st));
    if (sql.startsWith("UPDATE LeergutBewegungen"))
        g_updates.append(
            {sql, sqlite3_changes(sqlite3_db_handle(st)), double(*static_cast<sqlite3_int64*>(nanoseconds)) / 1e9});
    return 0;
}

// Every connection the step opens gets the profile: the step closes and opens the main
// connection itself.
int traceEveryConnection(sqlite3* db, char**, const sqlite3_api_routines*)
{
    sqlite3_trace_v2(db, SQLITE_TRACE_PROFILE, profile, nullptr);
    return SQLITE_OK;
}

void connectAndReport(const char* name, DatabaseConnector& connector, TDM2& dm)
{
    g_updates.clear();
    QElapsedTimer t;
    t.start();
    connector.datenbankverbinden();
    const double seconds = t.nsecsElapsed() / 1e9;
    // Counted by SQLite on the connection the step opened: every row it inserted, changed or
    // deleted.
    QSqlQuery changes(dm.ADOConnection1->database());
    changes.exec(QStringLiteral("SELECT total_changes()"));
    changes.next();
    const qint64 written = changes.value(0).toLongLong();
    double locked = 0;
    for (const Statement& s : std::as_const(g_updates)) {
        std::printf("  %8d rows %7.3f s  %.90s\n", s.rows, s.seconds, s.sql.simplified().constData());
        locked += s.seconds;
    }
    std::printf("%s: written %lld seconds %.3f (updates of the movements %.3f)\n", name, written, seconds, locked);
}

// Movements of a server book written by one statement of the server; every third of ten without
// year, month and week.
void fillServerMovements(Connection& c, int count)
{
    const SqlDialect dialect = c.dialect();
    c.execute(QStringLiteral("INSERT INTO Kunden (Kundennummer, Kundenname) SELECT v, 'Kunde ' || v FROM "
                             "generate_series(1, 500) AS n(v)"));
    c.execute(QStringLiteral("INSERT INTO Palettenarten (Palettenart_Referenz, Palettenart) SELECT v, 'Art ' || v "
                             "FROM generate_series(1, 12) AS n(v)"));
    const QString day = QStringLiteral("d");
    const QString emptyOrOf = QStringLiteral("CASE WHEN v % 10 < 3 THEN NULL ELSE %1 END");
    c.execute(QStringLiteral("INSERT INTO LeergutBewegungen (Kundennummer, Palettenart_Referenz, Datum, geliefert, "
                             "zurück, Buchungssaldo, Jahr, Monat, KW, ErstelltAm, ErstelltBenutzer, Tausch) "
                             "SELECT v % 500 + 1, v % 12 + 1, d, v % 17, v % 11, v % 17 - v % 11, %1, %2, %3, d, "
                             "'benutzer', %4 FROM (SELECT v, timestamp '2015-01-01' + (v % 3650) * interval '1 day' "
                             "AS d FROM generate_series(1, %5) AS n(v)) AS r")
                  .arg(emptyOrOf.arg(dialect.yearOf(day)), emptyOrOf.arg(dialect.monthOf(day)),
                       emptyOrOf.arg(dialect.isoWeekOf(day)), dialect.boolLiteral(false))
                  .arg(count));
    // As the server's own upkeep leaves a book that has grown.
    c.execute(QStringLiteral("VACUUM ANALYZE"));
}

qint64 withoutPeriod(Connection& c)
{
    return c
        .scalar({{QStringLiteral("SELECT count(*) FROM LeergutBewegungen WHERE Jahr IS NULL OR Monat IS NULL OR "
                                 "KW IS NULL")},
                 {}})
        .toLongLong();
}

int runServer(int count)
{
    const QString database = QStringLiteral("bench_connection_%1").arg(QCoreApplication::applicationPid());
    serverDatabase(database, true);
    const auto drop = qScopeGuard([&database] { serverDatabase(database, false); });
    QTemporaryDir folder;
    ExePath = folder.path() + QLatin1Char('/');
    IsSqlServer = true; // the structure script's statements for the server
    TDM2 dm;
    DM2 = &dm;
    const auto forget = qScopeGuard([] { DM2 = nullptr; });
    Connection& c = *dm.ADOConnection1;
    c.setSettings(serverSettings(database, 600000));
    c.open();
    TDatabaseChecker(dm).datenbankcheck();
    fillServerMovements(c, count);
    std::printf("movements %d without year, month or week %lld\n", count, withoutPeriod(c));
    c.close();

    // The workstation's settings row points at the book, as the network settings leave it.
    LocalSettings::createFile(ExePath + QString::fromLatin1(LocalSettings::FileName));
    LocalSettings::open(dm, ExePath);
    LocalSettings::upgradeColumns(dm);
    const ConnectionSettings server = serverSettings(database, 0);
    DataSet& row = *dm.tablelocalsysdat;
    row.open();
    row.edit();
    row.fieldByName(QStringLiteral("Internetverbindung"))->setValue(true);
    row.fieldByName(QStringLiteral("IPAdresse"))->setValue(QStringLiteral("%1:%2").arg(server.host).arg(server.port));
    row.fieldByName(QStringLiteral("SQLDatenbankname"))->setValue(server.database);
    row.fieldByName(QStringLiteral("Benutzername"))->setValue(server.user);
    row.fieldByName(QStringLiteral("FTPPasswort"))->setValue(server.password);
    row.post();
    TDatabaseChecker checker(dm);
    QuietView view;
    DatabaseConnector connector(dm, checker, view);
    qint64 left = 0;
    for (const char* name : {"first start", "in order"}) {
        QElapsedTimer t;
        t.start();
        connector.datenbankverbinden();
        const double seconds = t.nsecsElapsed() / 1e9;
        left = withoutPeriod(c);
        std::printf("%s: seconds %.3f left %lld\n", name, seconds, left);
        std::fflush(stdout);
    }
    c.close();
    return left == 0 ? 0 : 1;
}

void runEmbedded(int count)
{
    BenchBook book;
    fillMovements(book.file, count);
    sqlite3_auto_extension(reinterpret_cast<void (*)()>(traceEveryConnection));

    // The program folder: its settings file points at the book by its default name.
    ExePath = book.dir.path() + QLatin1Char('/');
    LocalSettings::createFile(ExePath + QString::fromLatin1(LocalSettings::FileName));
    LocalSettings::open(book.dm, ExePath);
    LocalSettings::upgradeColumns(book.dm);
    TDatabaseChecker checker(book.dm);
    QuietView view;
    DatabaseConnector connector(book.dm, checker, view);

    std::printf("movements %d\n", count);
    connectAndReport("first start", connector, book.dm);
    connectAndReport("in order", connector, book.dm);
}

} // namespace

int main(int argc, char** argv)
{
    prepareBenchProcess();
    QCoreApplication app(argc, argv);
    int count = 1000000;
    bool server = false;
    const QStringList args = app.arguments();
    for (qsizetype i = 1; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--engine") && i + 1 < args.size())
            server = args[++i] == QLatin1String("postgres");
        else
            count = args[i].toInt();
    }
    try {
        if (server)
            return runServer(count);
        runEmbedded(count);
        return 0;
    } catch (const UserError& e) {
        std::fprintf(stderr, "bench_connection: %s\n", qPrintable(e.text()));
    }
    return 1;
}
