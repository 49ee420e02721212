// The entry list in "all" mode on a large book: opening it and showing the first screen of the
// grid, against the sqlite3 command line running the same SELECT on the same file.
// Usage: bench_entrylist [movements]   Last line: "ratio R memory M MiB".

#include "BenchFixture.h"
#include "platform/gui/DataGrid.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QSqlQuery>
#include <cstdio>
#include <sqlite3.h>
#include <sys/resource.h>

namespace {
// The same statement is run by the sqlite3 tool and by the entry list, so both read the same rows
// in the same order.
const char* const Select = "Select * from LeergutBewegungen order by Datum DESC, ID DESC";

// Movements written straight through SQLite: building the fixture is not what is measured.
void fillMovements(const QString& file, int count)
{
    sqlite3* db = nullptr;
    sqlite3_open(file.toUtf8().constData(), &db);
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    // The recursive CTE yields 1 to 500, which matches the i % 500 + 1 customer numbers below.
    sqlite3_exec(db,
                 "WITH RECURSIVE n(v) AS (SELECT 1 UNION ALL SELECT v + 1 FROM n WHERE v < 500) "
                 "INSERT INTO Kunden (Kundennummer, Kundenname) SELECT v, 'Kunde ' || v FROM n",
                 nullptr, nullptr, nullptr);
    sqlite3_stmt* kinds = nullptr;
    sqlite3_prepare_v2(db,
                       "INSERT INTO Palettenarten (Palettenart_Referenz, Palettenart, LeergutWert) VALUES (?, ?, 10)",
                       -1, &kinds, nullptr);
    for (int k = 1; k <= 12; ++k) {
        const QByteArray name = QStringLiteral("Art %1").arg(k).toUtf8();
        sqlite3_bind_int(kinds, 1, k);
        // SQLITE_TRANSIENT makes SQLite copy the text, since name is destroyed at the end of each
        // iteration.
        sqlite3_bind_text(kinds, 2, name.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_step(kinds);
        sqlite3_reset(kinds);
    }
    sqlite3_finalize(kinds);
    sqlite3_stmt* st = nullptr;
    // Tausch is fixed at 0 in the statement, leaving 14 placeholders.
    sqlite3_prepare_v2(db,
                       "INSERT INTO LeergutBewegungen (Kundennummer, Palettenart_Referenz, Datum, geliefert, zurück, "
                       "Buchungssaldo, ErstelltAm, ErstelltBenutzer, GeaendertAm, GeaendertBenutzer, Bemerkung, Jahr, "
                       "Monat, KW, Tausch) VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,0)",
                       -1, &st, nullptr);
    const QDate start(2015, 1, 1);
    for (int i = 0; i < count; ++i) {
        const QDate day = start.addDays(i % 3650);
        const QByteArray date = day.toString(QStringLiteral("yyyy-MM-dd 00:00:00")).toLatin1();
        const QByteArray stamp = day.toString(QStringLiteral("yyyy-MM-dd 10:15:00")).toLatin1();
        const double out = i % 17, back = i % 11;
        sqlite3_bind_double(st, 1, i % 500 + 1);
        sqlite3_bind_double(st, 2, i % 12 + 1);
        sqlite3_bind_text(st, 3, date.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_double(st, 4, out);
        sqlite3_bind_double(st, 5, back);
        sqlite3_bind_double(st, 6, out - back);
        sqlite3_bind_text(st, 7, stamp.constData(), -1, SQLITE_TRANSIENT);
        // SQLITE_STATIC is enough for string literals, which outlive the statement.
        sqlite3_bind_text(st, 8, "benutzer", -1, SQLITE_STATIC);
        sqlite3_bind_text(st, 9, stamp.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(st, 10, "benutzer", -1, SQLITE_STATIC);
        // Only every fourth movement has a remark; the rest get NULL.
        if (i % 4 == 0)
            sqlite3_bind_text(st, 11, "Lieferung", -1, SQLITE_STATIC);
        else
            sqlite3_bind_null(st, 11);
        sqlite3_bind_int(st, 12, day.year());
        sqlite3_bind_int(st, 13, day.month());
        sqlite3_bind_int(st, 14, day.weekNumber());
        sqlite3_step(st);
        // Reset lets the same statement run again with the next row's bindings.
        sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    // All inserts form one transaction.
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(db);
}

// The measured time includes starting the process. Output goes to the null device, so its rows are
// only discarded.
double cliSeconds(const QString& file)
{
    QElapsedTimer t;
    t.start();
    QProcess cli;
    cli.setStandardOutputFile(QProcess::nullDevice());
    cli.start(QStringLiteral("sqlite3"), {file, QString::fromLatin1(Select)});
    cli.waitForFinished(-1);
    return t.nsecsElapsed() / 1e9;
}

long maxRssMiB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    // On Linux ru_maxrss is in kilobytes, so dividing by 1024 gives MiB. It is the peak of the
    // whole process, including the fixture build.
    return usage.ru_maxrss / 1024;
}
} // namespace

int main(int argc, char** argv)
{
    prepareBenchProcess();
    QApplication app(argc, argv);
    const int count = benchCount(argc, argv, 1000000);
    BenchBook book;
    const QString& file = book.file;
    TDM2& dm = book.dm;
    fillMovements(file, count);
    // The connection and lookup tables are opened before timing, so only the movements query and
    // the first paint are measured.
    dm.ADOConnection1->open();
    dm.tablekunden->open();
    dm.tablePalettenarten->open();

    // The tool runs before the grid opens, on the same file.
    const double cli = cliSeconds(file);

    DataGrid grid;
    grid.resize(1200, 700);
    grid.setDataSource(dm.sourceBewegungenNeu);
    QElapsedTimer t;
    t.start();
    dm.tablebewegungenNeu->sql() = QStringList{QString::fromLatin1(Select)};
    dm.tablebewegungenNeu->open();
    grid.show();
    // grab renders the widget into a pixmap, which forces the first paint to happen before the
    // timer is read.
    grid.grab(); // paints the first screen
    const double program = t.nsecsElapsed() / 1e9;

    std::printf("movements %d\nsqlite3 command line %.2f s\nentry list opened and shown %.2f s (%d rows)\n", count, cli,
                program, dm.tablebewegungenNeu->recordCount());
    // The ratio is the program's time over the tool's. Above 1 means the entry list is slower.
    std::printf("ratio %.2f memory %ld MiB\n", program / cli, maxRssMiB());
    return 0;
}
