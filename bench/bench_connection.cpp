// The connection step on a large embedded book, twice: first on movements as an older program
// left them (dates with a time of day; year, month, week and balance empty), then on the book
// that run put in order, where it must write no row. For each run: the rows written, the
// seconds, and each UPDATE of the movements with its rows and seconds (SQLite holds the write
// lock for that long).
// Usage: bench_connection [movements]   Last line: "in order: written W seconds S".

#include "BenchFixture.h"
#include "data/DatabaseConnector.h"
#include "data/LocalSettings.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QList>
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

} // namespace

int main(int argc, char** argv)
{
    prepareBenchProcess();
    QCoreApplication app(argc, argv);
    const int count = benchCount(argc, argv, 1000000);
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
    return 0;
}
