/*
 * Tests the repair and backup of DatabaseAdministration and the check of a chosen database file,
 * each on SQLite books in temporary folders. Each test starts from a Book, a copy of an empty book
 * made once in initTestCase with generated movements, runs the administration on it and compares
 * digests of the contents, the status texts and the recorded prompt messages. For interruptions
 * the test program starts itself again as a child (--repair-child, --backup-child,
 * --writer-child); main sends those switches to their child functions before QTest runs, and the
 * parent kills or stops the child at a chosen stage. Each helper opens a connection under a name
 * of its own and removes it afterwards.
 */
#include "DataGlobalsScope.h"
#include "FileContents.h"
#include "OtherProgram.h"
#include "data/DatabaseAdministration.h"
#include "data/DatabaseConnector.h"
#include "data/Globals.h"
#include "data/LocalSettings.h"
#include "data/NetworkSettings.h"
#include "data/SqliteMaintenance.h"
#include "data/TDM2.h"
#include "data/TDatabaseChecker.h"
#include "platform/Clock.h"
#include "platform/Errors.h"
#include "platform/Prompt.h"

#include <QAtomicInt>
#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <cstdio>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

using Stage = SqliteCompaction::Stage;

// The beginning of the message expected when another program or connection holds the book.
const QString ExclusiveMessage = QStringLiteral(
    "Sie haben keinen exklusiven Zugriff auf die Datenbank, alle anderen Benutzer müssen die Datenbank verlassen.");

// Takes every connection-view call and does nothing with it.
class NoView : public ConnectionView
{
public:
    void setProgress(int, bool) override {}
    void showDatabaseWaitCursor() override {}
    void setEmbeddedAdminActionsVisible(bool) override {}
};

// Keeps each status text in order, so a test can compare the whole sequence.
class StatusRecorder : public AdministrationView
{
public:
    void showDatabaseStatus(const QString& text) override { texts << text; }
    QStringList texts;
};

// fetchAndAddRelaxed returns the value before the increment, so the connection names run exec_0,
// contents_1, … and never repeat, even across threads.
QAtomicInt s_connections;

// Runs statements on a database file through a connection of its own, the parameters bound to
// those that have any; false with a warning when one fails.
bool execOn(const QString& file, const QStringList& statements, const QVariantList& params = {})
{
    const QString name = QStringLiteral("exec_%1").arg(s_connections.fetchAndAddRelaxed(1));
    bool ok = true;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(file);
        // Once a step fails, every later statement is skipped.
        ok = db.open();
        QSqlQuery q(db);
        for (const QString& sql : statements) {
            if (!ok)
                break;
            ok = q.prepare(sql);
            // All parameters go to every statement containing a '?', so every such statement in
            // one call must take the same list.
            if (sql.contains(QLatin1Char('?')))
                for (const QVariant& p : params)
                    q.addBindValue(p);
            ok = ok && q.exec();
            if (!ok)
                qWarning("%s: %s", qPrintable(sql), qPrintable(q.lastError().text()));
        }
        // The query and the database handle are released inside the block, so no copy of the
        // connection is in use when removeDatabase runs.
        q = QSqlQuery();
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return ok;
}

// What a database file holds: every row of every table, sorted (VACUUM may number the rows of a
// table without an INTEGER PRIMARY KEY anew), the integrity check and a few figures.
struct Contents
{
    // A SHA-256 over each table's name and its sorted rows; equal digests mean equal contents.
    QByteArray digest;
    QString check;
    // -1 while the movements cannot be counted, and likewise the free pages; the sums stay 0.
    qint64 movements = -1;
    double delivered = 0;
    double balance = 0;
    int freePages = -1;
};

Contents contentsOf(const QString& file)
{
    Contents c;
    const QString name = QStringLiteral("contents_%1").arg(s_connections.fetchAndAddRelaxed(1));
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(file);
        // Opened read-only, so looking at a file never changes it.
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        if (db.open()) {
            QSqlQuery q(db);
            QStringList tables;
            // The tables in name order, so the digest does not depend on the order they were
            // created in.
            q.exec(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name"));
            while (q.next())
                tables << q.value(0).toString();
            QCryptographicHash hash(QCryptographicHash::Sha256);
            for (const QString& table : std::as_const(tables)) {
                QStringList cells;
                // quote() turns each value into an SQL literal, so NULL, '' and 0 give different
                // texts.
                q.exec(QStringLiteral("SELECT name FROM pragma_table_info('%1')").arg(table));
                while (q.next())
                    cells << QStringLiteral("quote(\"%1\")").arg(q.value(0).toString());
                // One text per row, sorted by the database.
                const QString row = cells.join(QStringLiteral(" || '|' || "));
                // ORDER BY 1 sorts by the joined text, which makes the row order independent of
                // the rowids.
                q.exec(QStringLiteral("SELECT %1 FROM \"%2\" ORDER BY 1").arg(row, table));
                // The table's name goes into the hash even when the table has no rows.
                hash.addData(table.toUtf8());
                while (q.next())
                    hash.addData(q.value(0).toString().toUtf8() + '\n');
            }
            c.digest = hash.result();
            QStringList check;
            // A sound file yields the single row "ok"; a damaged one yields a line per problem.
            if (q.exec(QStringLiteral("PRAGMA integrity_check")))
                while (q.next())
                    check << q.value(0).toString();
            c.check = check.join(QLatin1Char('\n'));
            // total() gives 0.0 on an empty table where sum() would give NULL.
            if (q.exec(QStringLiteral("SELECT count(*), total(geliefert), total(Buchungssaldo) FROM "
                                      "LeergutBewegungen")) &&
                q.next()) {
                c.movements = q.value(0).toLongLong();
                c.delivered = q.value(1).toDouble();
                c.balance = q.value(2).toDouble();
            }
            // The number of unused pages in the file; a compaction brings it to 0.
            if (q.exec(QStringLiteral("PRAGMA freelist_count")) && q.next())
                c.freePages = q.value(0).toInt();
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return c;
}

// Overwrites leaf pages of the table with a pattern that no page has: those at the given places in
// the order of the table's keys (0 the first, 1 the last). False when none is found or written.
bool damagePages(const QString& file, const QString& table, const QList<double>& places)
{
    QList<qint64> pages;
    qint64 pageSize = 0;
    const QString name = QStringLiteral("pages_%1").arg(s_connections.fetchAndAddRelaxed(1));
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(file);
        if (db.open()) {
            QSqlQuery q(db);
            // Page numbers are 1-based, so page n starts at byte (n - 1) * page size.
            if (q.exec(QStringLiteral("PRAGMA page_size")) && q.next())
                pageSize = q.value(0).toLongLong();
            // The dbstat table lists each page of the table's tree; ordered by path, the leaves
            // come in the order of the keys.
            q.prepare(QStringLiteral("SELECT pageno FROM dbstat WHERE name = ? AND pagetype = 'leaf' ORDER BY path"));
            q.addBindValue(table);
            if (q.exec())
                while (q.next())
                    pages << q.value(0).toLongLong();
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    QFile f(file);
    if (pages.isEmpty() || pageSize == 0 || !f.open(QIODevice::ReadWrite))
        return false;
    for (const double place : places) {
        // The place scales to an index among the leaves: with 3 leaves, place 1/3 gives
        // qRound(0.667) = 1, the middle one, and 1.0 gives index 2, the last.
        const qint64 page = pages.at(qRound(place * double(pages.size() - 1)));
        // The whole page is overwritten; a short write or a failed seek returns false, with the
        // pages before it already overwritten.
        if (!f.seek((page - 1) * pageSize) || f.write(QByteArray(pageSize, '\xa5')) != pageSize)
            return false;
    }
    return true;
}

// The rows of the file's tables that the tables of the same name in original do not hold, value
// for value; -1 when they cannot be compared.
qint64 rowsNotIn(const QString& file, const QString& original)
{
    qint64 rows = -1;
    const QString name = QStringLiteral("compare_%1").arg(s_connections.fetchAndAddRelaxed(1));
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(file);
        QSqlQuery q(db);
        // The original is attached under the name "original", its path bound as a parameter.
        if (db.open() && q.prepare(QStringLiteral("ATTACH DATABASE ? AS original"))) {
            q.addBindValue(original);
            QStringList tables;
            if (q.exec() && q.exec(QStringLiteral("SELECT name FROM original.sqlite_master WHERE type = 'table'")))
                while (q.next())
                    tables << q.value(0).toString();
            // With no tables in the original the files cannot be compared: -1.
            rows = tables.isEmpty() ? -1 : 0;
            for (const QString& table : std::as_const(tables)) {
                // EXCEPT counts the distinct rows of the file that no row of the original equals;
                // a table missing from the file makes the query fail and the result -1. Tables
                // only the file has are not looked at.
                if (!q.exec(QStringLiteral("SELECT count(*) FROM (SELECT * FROM main.\"%1\" EXCEPT SELECT * FROM "
                                           "original.\"%1\")")
                                .arg(table)) ||
                    !q.next()) {
                    qWarning("%s: %s", qPrintable(table), qPrintable(q.lastError().text()));
                    rows = -1;
                    break;
                }
                rows += q.value(0).toLongLong();
            }
        }
        q = QSqlQuery();
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return rows;
}

// The first value of a query on a database file.
QVariant valueOn(const QString& file, const QString& sql)
{
    QVariant value;
    const QString name = QStringLiteral("value_%1").arg(s_connections.fetchAndAddRelaxed(1));
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(file);
        QSqlQuery q(db);
        // Stays a null QVariant when the file cannot be opened, the query fails or it yields no
        // row.
        if (db.open() && q.exec(sql) && q.next())
            value = q.value(0);
        q = QSqlQuery();
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return value;
}

// An empty book with the program's structure, made once; every test starts from a copy.
QString s_emptyBook;

// Connects a fresh data module to the file and lets the database check build the structure there;
// success is judged by the file having any bytes afterwards.
bool makeEmptyBook(const QString& file)
{
    TDM2 dm;
    ConnectionSettings settings;
    settings.file = file;
    dm.ADOConnection1->setSettings(settings);
    dm.ADOConnection1->open();
    TDatabaseChecker(dm).datenbankcheck();
    dm.ADOConnection1->close();
    return QFileInfo(file).size() > 0;
}

// A program folder with its settings file, held as at start, and a book in a folder of its own
// apart from the program folder.
struct Book
{
    // The members are built in their declared order: the globals scope and folder first, then dm,
    // then checker, connector and admin, which take dm and checker, and the views they report to.
    Book() : checker(dm), connector(dm, checker, view), admin(dm, checker, statuses) {}

    // The order matters: ExePath points at the temporary folder before the settings file is made
    // there, the settings are opened and upgraded, the empty book is copied into "daten", and only
    // then is its path stored and filled with movements.
    bool prepare(int movements = 20)
    {
        if (!dir.isValid())
            return false;
        globals.set(ExePath, dir.path() + QLatin1Char('/'));
        if (!LocalSettings::createFile(ExePath + QStringLiteral("grunddat.mdb")))
            return false;
        LocalSettings::open(dm, ExePath);
        LocalSettings::upgradeColumns(dm);
        // mkdir fails when "daten" already exists, so prepare can run once per Book.
        if (!QDir(ExePath).mkdir(QStringLiteral("daten")) || !QFile::copy(s_emptyBook, file()))
            return false;
        setPath(file());
        return addMovements(movements);
    }
    // Adds 50 customers and 5 kinds (INSERT OR IGNORE: repeated calls add no more) and the
    // movements numbered from..from + count - 1. Movement i books customer 1 + i % 50, kind 1 + i
    // % 5, the date 2020-01-01 plus i % 1500 days, delivered i % 17, returned i % 11 and their
    // difference as the balance; for i = 20: customer 21, kind 1, 3 out, 9 back, balance -6. The
    // recursive anchor always yields i = from, so count must be at least 1.
    bool addMovements(int count, int from = 1)
    {
        // Many movements go in faster with the indexes of their table built once afterwards.
        QStringList dropIndexes;
        QStringList buildIndexes;
        static const QRegularExpression index(
            QStringLiteral("^CREATE INDEX IF NOT EXISTS (\\w+) ON LeergutBewegungen "));
        for (const QString& statement : TDatabaseChecker::scriptStatements(false)) {
            const QRegularExpressionMatch match = index.match(statement);
            // Only for 10000 movements or more are the movement indexes dropped first and built
            // again after the insert.
            if (match.hasMatch() && count >= 10000) {
                dropIndexes << QStringLiteral("DROP INDEX ") + match.captured(1);
                buildIndexes << statement;
            }
        }
        // Every value as the connection step and the structure script leave it, so that neither
        // changes a row.
        return execOn(
            file(),
            dropIndexes +
                QStringList{
                    QStringLiteral(
                        "INSERT OR IGNORE INTO Kunden (Kundennummer, Kundenname) WITH RECURSIVE n(i) AS (SELECT 1 "
                        "UNION ALL SELECT i + 1 FROM n WHERE i < 50) SELECT i, 'Kunde ' || i FROM n"),
                    QStringLiteral(
                        "INSERT OR IGNORE INTO Palettenarten (Palettenart_Referenz, Palettenart, LeergutWert, "
                        "EigenbestandMenge, EigenbestandBetrag, verliehen, verfuegbar) WITH RECURSIVE n(i) AS "
                        "(SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 5) SELECT i, 'Art ' || i, i * 2.5, 0, "
                        "0, 0, 0 FROM n"),
                    QStringLiteral(
                        "INSERT INTO LeergutBewegungen (Kundennummer, Palettenart_Referenz, Datum, geliefert, "
                        "\"zurück\", "
                        "Buchungssaldo, Jahr, Monat, KW, Bemerkung, Tausch) WITH RECURSIVE n(i) AS (SELECT ? UNION ALL "
                        "SELECT i + 1 FROM n WHERE i < ?), d(i, datum) AS (SELECT i, datetime('2020-01-01', '+' || (i "
                        "% "
                        "1500) || ' days') FROM n) SELECT 1 + i % 50, 1 + i % 5, datum, i % 17, i % 11, i % 17 - i % "
                        "11, "
                        "CAST(strftime('%Y', datum) AS INTEGER), CAST(strftime('%m', datum) AS INTEGER), 1, 'Bewegung "
                        "' || "
                        "i, 0 FROM d")} +
                buildIndexes,
            {from, from + count - 1});
    }
    // Stores the book's path and its access string in the local settings row, where the connector
    // and the administration find the book.
    void setPath(const QString& path)
    {
        DataSet& row = *dm.tablelocalsysdat;
        row.open();
        row.edit();
        row.fieldByName(QStringLiteral("Datenbankpfad"))->setValue(path);
        row.fieldByName(QStringLiteral("AccessString"))->setValue(LocalSettings::accessString(path));
        row.post();
    }
    QString file() const { return dir.filePath(QStringLiteral("daten/Leergut.db")); }
    // Only file names, sorted, so two listings compare equal when the folder holds the same files.
    QStringList filesIn(const QString& folder) const
    {
        return QDir(dir.filePath(folder)).entryList(QDir::Files, QDir::Name);
    }

    DataGlobalsScope globals;
    QTemporaryDir dir;
    TDM2 dm;
    TDatabaseChecker checker;
    NoView view;
    DatabaseConnector connector;
    StatusRecorder statuses;
    DatabaseAdministration admin;
};

// QVERIFY returns from the enclosing function on failure, so BOOK belongs directly in a test's
// body.
#define BOOK(var, movements)                                                                                           \
    Book var;                                                                                                          \
    QVERIFY(var.prepare(movements))

// The texts the repair child compares with its stop argument and prints when it gets there; an
// unknown stage gives "".
const char* stageName(Stage stage)
{
    switch (stage) {
    case Stage::Locked:
        return "locked";
    case Stage::Salvaging:
        return "salvaging";
    case Stage::CopyWritten:
        return "copy written";
    case Stage::CopyChecked:
        return "copy checked";
    case Stage::OriginalKept:
        return "original kept";
    case Stage::Replaced:
        return "replaced";
    }
    return "";
}

// The administration of a child process, its messages recorded.
struct ChildAdministration
{
    // prompt is declared before scoped, so it exists when ScopedPrompt installs it; the child's
    // messages land in prompt.messages.
    ChildAdministration() : checker(dm), admin(dm, checker, view), scoped(&prompt) {}

    TDM2 dm;
    TDatabaseChecker checker;
    StatusRecorder view;
    DatabaseAdministration admin;
    RecordingPrompt prompt;
    ScopedPrompt scoped;
};

// The test program as the child that is killed in the middle of a repair: it says when it has
// reached the stage and waits there; "copying" kills itself as soon as the copy is being written.
int repairChild(const QStringList& arguments)
{
    // The arguments after the switch: the program folder, the book, and the stage to stop at.
    const QString exePath = arguments.value(2);
    const QString file = arguments.value(3);
    const QString stop = arguments.value(4);
    DataGlobalsScope globals;
    globals.set(ExePath, exePath);
    ChildAdministration child;
    DatabaseAdministration& admin = child.admin;
    // For "copying" a detached thread polls every 50 microseconds for the repair's work file and
    // kills the whole process the moment it appears, so the kill lands while the copy is being
    // written.
    if (stop == QLatin1String("copying")) {
        const QString copy = file + QStringLiteral(".reparatur");
        std::thread([copy] {
            while (!QFile::exists(copy))
                ::usleep(50);
            ::kill(::getpid(), SIGKILL);
        }).detach();
    }
    // Every other stage passes; at the chosen one the child prints its name, flushes so the
    // parent's waitForLine sees it, and waits in pause() until the parent kills it.
    admin.onStage = [&stop](Stage stage) {
        if (stop != QLatin1String(stageName(stage)))
            return;
        std::printf("%s\n", stageName(stage));
        std::fflush(stdout);
        for (;;)
            ::pause();
    };
    admin.repair(file);
    // Printed only when repair returns, so the parent takes its absence as proof the child died
    // inside the repair.
    std::printf("finished\n");
    return 0;
}

// The test program as the child whose backup to the target is cut off: as soon as the copy has
// begun to fill, it kills itself ("kill") or stops until it is continued ("stop").
int backupChild(const QStringList& arguments)
{
    // The arguments after the switch: the program folder, the book, the backup target, and "kill"
    // or "stop".
    DataGlobalsScope globals;
    globals.set(ExePath, arguments.value(2));
    const QString target = arguments.value(4);
    const bool kill = arguments.value(5) == QLatin1String("kill");
    ChildAdministration child;
    // The work file the backup is expected to write beside the target, named with the child's pid.
    const QByteArray copy = QFile::encodeName(target + QStringLiteral(".kopie-%1").arg(::getpid()));
    std::thread([copy, kill] {
        struct stat info;
        // Waits until the work file exists and holds at least one byte, so the signal catches the
        // copy half done.
        while (::stat(copy.constData(), &info) != 0 || info.st_size == 0)
            ::usleep(50);
        ::kill(::getpid(), kill ? SIGKILL : SIGSTOP);
    }).detach();
    const bool copied = child.admin.backup(arguments.value(3), target);
    // One line: "finished" after a successful copy, otherwise the recorded messages joined with
    // '|'.
    std::printf("%s\n", copied ? "finished" : qPrintable(child.prompt.messages.join(QLatin1Char('|'))));
    return 0;
}

// Waits until the process is stopped by a signal.
bool waitUntilStopped(QProcess& process, int ms = 20000)
{
    // Polls the process's state in /proc/<pid>/stat; 'T' means stopped by a signal. False on
    // timeout or when the process ends first.
    const QDeadlineTimer deadline(ms);
    while (!deadline.hasExpired() && process.state() == QProcess::Running) {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(process.processId()));
        // "<pid> (<name>) <state> …"
        if (stat.open(QIODevice::ReadOnly) && stat.readAll().split(')').value(1).trimmed().startsWith('T'))
            return true;
        // Waits up to 10 ms between looks and notices at the same time when the process has ended.
        process.waitForFinished(10);
    }
    return false;
}

// Every file in the folders named as a work file of a copy or a repair.
QStringList workFilesIn(const QStringList& folders)
{
    // The names only, from every folder given together; a leftover from either kind of work shows
    // up here.
    QStringList found;
    for (const QString& folder : folders)
        for (const QString& name : QDir(folder).entryList(QDir::Files))
            if (name.contains(QLatin1String(".kopie-")) || name.contains(QLatin1String(".reparatur")))
                found << name;
    return found;
}

// The test program as another workstation that books all the time: ten movements and the control
// count in one transaction after the other, until it is stopped.
int writerChild(const QStringList& arguments)
{
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("writer"));
    db.setDatabaseName(arguments.value(2));
    // The busy timeout lets the writer wait up to 20 s for a lock another connection holds,
    // instead of failing with "database is locked".
    db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=20000"));
    if (!db.open())
        return 1;
    QSqlQuery q(db);
    for (int round = 0;; ++round) {
        // BEGIN IMMEDIATE takes the write lock at the start. Each transaction adds ten movements
        // and raises Kontrolle.n by ten, so in any consistent state the movements number the
        // starting count plus n.
        bool ok = q.exec(QStringLiteral("BEGIN IMMEDIATE"));
        for (int i = 0; ok && i < 10; ++i)
            ok = q.exec(QStringLiteral("INSERT INTO LeergutBewegungen (Kundennummer, Palettenart_Referenz, Datum, "
                                       "geliefert, \"zurück\", Buchungssaldo, Jahr, Monat, KW, Tausch) VALUES (1, "
                                       "1, '2025-01-02 00:00:00', 3, 1, 2, 2025, 1, 1, 0)"));
        ok = ok && q.exec(QStringLiteral("UPDATE Kontrolle SET n = n + 10")) && q.exec(QStringLiteral("COMMIT"));
        // A failed step ends the child with exit code 2; otherwise it books until it is killed.
        if (!ok)
            return 2;
        // Said once, after the first commit, so the parent knows at least ten movements are
        // booked.
        if (round == 0) {
            std::printf("started\n");
            std::fflush(stdout);
        }
    }
}

// Reads lines of a child until one equals the expected text.
bool waitForLine(QProcess& process, const QByteArray& line, int ms = 20000)
{
    // Output is gathered across reads and split on newlines, so a line that arrives in pieces is
    // still found whole.
    QByteArray output;
    const QDeadlineTimer deadline(ms);
    while (!deadline.hasExpired() && process.state() == QProcess::Running) {
        process.waitForReadyRead(100);
        output += process.readAllStandardOutput();
        if (output.split('\n').contains(line))
            return true;
    }
    return false;
}

} // namespace

class TestAdministration : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Every test works on SQLite files, not on a server.
        m_globals.set(IsSqlServer, false);
        QVERIFY(m_emptyBookFolder.isValid());
        s_emptyBook = m_emptyBookFolder.filePath(QStringLiteral("Leergut.db"));
        // The empty book is made once; each Book copies it instead of building the structure
        // again.
        QVERIFY(makeEmptyBook(s_emptyBook));
    }
    void init()
    {
        // Each test starts with no recorded messages.
        m_prompt = RecordingPrompt();
        Prompt::install(&m_prompt);
    }
    void cleanup()
    {
        Prompt::install(nullptr);
        // The time a test pinned is replaced by a null date-time before the next test.
        Clock::fix(QDateTime());
    }

    void repairNamesItsFilesByTheClock_data();
    void repairNamesItsFilesByTheClock();
    void takenNamesGetARunningNumber_data();
    void takenNamesGetARunningNumber();
    void repairKeepsEveryRowOfALargeBook();
    void damagedBookKeepsWhatCanBeRead_data();
    void damagedBookKeepsWhatCanBeRead();
    void failedRepairLeavesTheBook_data();
    void failedRepairLeavesTheBook();
    void interruptedRepairLeavesTheBook_data();
    void interruptedRepairLeavesTheBook();
    void leftoversOfEndedProcessesGo_data();
    void leftoversOfEndedProcessesGo();
    void workFilesOfRunningProcessesStay_data();
    void workFilesOfRunningProcessesStay();
    void backupWhileAnotherProgramWrites();
    void backupSaysWhatHappened_data();
    void backupSaysWhatHappened();
    void chosenDatabaseFile_data();
    void chosenDatabaseFile();

private:
    RecordingPrompt m_prompt;
    QTemporaryDir m_emptyBookFolder;
    DataGlobalsScope m_globals;
};

// The expected names follow the pinned time: the safety copy carries hour plus minute (14 + 35 =
// 49, 9 + 7 = 16, 23 + 59 = 82), the file beside the book hour, minute and second without padding
// (14, 35, 7 gives VorRep14357; 9:07:05 gives VorRep975).
void TestAdministration::repairNamesItsFilesByTheClock_data()
{
    QTest::addColumn<QTime>("time");
    QTest::addColumn<QString>("safetyCopy");
    QTest::addColumn<QString>("preRepair");
    QTest::newRow("14:35:07") << QTime(14, 35, 7) << "tavrorep49.mdb"
                              << "VorRep14357.mdb";
    QTest::newRow("09:07:05") << QTime(9, 7, 5) << "tavrorep16.mdb"
                              << "VorRep975.mdb";
    QTest::newRow("midnight") << QTime(0, 0) << "tavrorep0.mdb"
                              << "VorRep000.mdb";
    QTest::newRow("23:59:59") << QTime(23, 59, 59) << "tavrorep82.mdb"
                              << "VorRep235959.mdb";
}

void TestAdministration::repairNamesItsFilesByTheClock()
{
    QFETCH(QTime, time);
    QFETCH(QString, safetyCopy);
    QFETCH(QString, preRepair);
    BOOK(b, 20);
    // The clock is pinned before the repair, since the repair names its files by it.
    Clock::fix(QDateTime(QDate(2025, 3, 4), time));
    const Contents before = contentsOf(b.file());
    QCOMPARE(before.movements, 20);

    QVERIFY(b.admin.repair(b.file()));
    QVERIFY2(m_prompt.messages.isEmpty(), qPrintable(m_prompt.messages.join(QLatin1Char('|'))));
    // The status texts in the order the repair reports them, from cutting the connection to the
    // database check after it.
    QCOMPARE(b.statuses.texts,
             (QStringList{QStringLiteral("Datenbank wurde getrennt"), QStringLiteral("Sicherungskopie wurde erstellt"),
                          QStringLiteral("Datenbank wird geprüft und komprimiert"),
                          QStringLiteral("Datenbank wurde geprüft und komprimiert"),
                          QStringLiteral("Datenbankreparatur erfolgreich ausgeführt"),
                          QStringLiteral("Datenbankcheck wird aufgerufen"),
                          QStringLiteral("Datenbankcheck komplett abgeschlossen")}));
    // The safety copy in the program folder, the state before the repair beside the book, and the
    // repaired book under its own name: all three hold the same rows.
    QCOMPARE(b.admin.safetyCopy(), ExePath + safetyCopy);
    QCOMPARE(b.admin.preRepairFile(), b.dir.filePath(QStringLiteral("daten/") + preRepair));
    // Only the book and the pre-repair file: the repair leaves no work file in the book's folder.
    QCOMPARE(b.filesIn(QStringLiteral("daten")), (QStringList{QStringLiteral("Leergut.db"), preRepair}));
    const Contents after = contentsOf(b.file());
    QCOMPARE(after.check, QStringLiteral("ok"));
    QCOMPARE(after.digest, before.digest);
    QCOMPARE(contentsOf(b.admin.safetyCopy()).digest, before.digest);
    QCOMPARE(contentsOf(b.admin.preRepairFile()).digest, before.digest);
    // The repair leaves the main connection closed.
    QVERIFY(!b.dm.ADOConnection1->isOpen());
}

// Both times of a row give the same names (10 + 15 = 12 + 13 = 25; 1:15:09 and 11:05:09 both give
// 16 and VorRep1159), so the second repair must number its files with "_1".
void TestAdministration::takenNamesGetARunningNumber_data()
{
    QTest::addColumn<QTime>("first");
    QTest::addColumn<QTime>("second");
    QTest::addColumn<QStringList>("safetyCopies");
    QTest::addColumn<QStringList>("preRepairFiles");
    QTest::newRow("10:15 and 12:13") << QTime(10, 15) << QTime(12, 13)
                                     << QStringList{QStringLiteral("tavrorep25.mdb"),
                                                    QStringLiteral("tavrorep25_1.mdb")}
                                     << QStringList{QStringLiteral("VorRep10150.mdb"),
                                                    QStringLiteral("VorRep12130.mdb")};
    QTest::newRow("1:15:09 and 11:05:09")
        << QTime(1, 15, 9) << QTime(11, 5, 9)
        << QStringList{QStringLiteral("tavrorep16.mdb"), QStringLiteral("tavrorep16_1.mdb")}
        << QStringList{QStringLiteral("VorRep1159.mdb"), QStringLiteral("VorRep1159_1.mdb")};
}

void TestAdministration::takenNamesGetARunningNumber()
{
    QFETCH(QTime, first);
    QFETCH(QTime, second);
    QFETCH(QStringList, safetyCopies);
    QFETCH(QStringList, preRepairFiles);
    BOOK(b, 10);
    Clock::fix(QDateTime(QDate(2025, 3, 4), first));
    QVERIFY(b.admin.repair(b.file()));
    const Contents one = contentsOf(b.file());
    // Five more movements, numbered from 100, make the second repair's state differ from the
    // first.
    QVERIFY(b.addMovements(5, 100));
    const Contents two = contentsOf(b.file());
    QCOMPARE(two.movements, 15);

    // Another day with the same clock names, which shows the names depend on the time alone.
    Clock::fix(QDateTime(QDate(2025, 3, 5), second));
    QVERIFY(b.admin.repair(b.file()));
    QVERIFY2(m_prompt.messages.isEmpty(), qPrintable(m_prompt.messages.join(QLatin1Char('|'))));
    QCOMPARE(b.admin.safetyCopy(), ExePath + safetyCopies[1]);
    QCOMPARE(b.admin.preRepairFile(), b.dir.filePath(QStringLiteral("daten/") + preRepairFiles[1]));
    // The files of the first repair are as it left them.
    QCOMPARE(contentsOf(ExePath + safetyCopies[0]).digest, one.digest);
    QCOMPARE(contentsOf(b.dir.filePath(QStringLiteral("daten/") + preRepairFiles[0])).digest, one.digest);
    QCOMPARE(contentsOf(ExePath + safetyCopies[1]).digest, two.digest);
    QCOMPARE(contentsOf(b.dir.filePath(QStringLiteral("daten/") + preRepairFiles[1])).digest, two.digest);
    QCOMPARE(contentsOf(b.file()).digest, two.digest);
}

void TestAdministration::repairKeepsEveryRowOfALargeBook()
{
    // 100000 movements also take the path that drops and rebuilds the indexes.
    BOOK(b, 100000);
    // Room to compact: a table filled and dropped again leaves free pages behind.
    QVERIFY(
        execOn(b.file(), {QStringLiteral("CREATE TABLE Ballast (b BLOB)"),
                          QStringLiteral("INSERT INTO Ballast WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + "
                                         "1 FROM n WHERE i < 2000) SELECT randomblob(2000) FROM n"),
                          QStringLiteral("DROP TABLE Ballast")}));
    const Contents before = contentsOf(b.file());
    QCOMPARE(before.movements, 100000);
    // 2000 blobs of 2000 bytes leave roughly 4 MB of pages free after the drop, well over 500.
    QVERIFY(before.freePages > 500);
    const qint64 sizeBefore = QFileInfo(b.file()).size();

    QElapsedTimer clock;
    clock.start();
    QVERIFY(b.admin.repair(b.file()));
    qInfo("repair of 100000 movements: %lld ms, %lld -> %lld bytes", clock.elapsed(), sizeBefore,
          QFileInfo(b.file()).size());
    QVERIFY2(m_prompt.messages.isEmpty(), qPrintable(m_prompt.messages.join(QLatin1Char('|'))));

    const Contents after = contentsOf(b.file());
    QCOMPARE(after.check, QStringLiteral("ok"));
    QCOMPARE(after.movements, before.movements);
    QCOMPARE(after.delivered, before.delivered);
    QCOMPARE(after.balance, before.balance);
    QCOMPARE(after.digest, before.digest);
    // No free pages and a smaller file prove the book was compacted, not just copied.
    QCOMPARE(after.freePages, 0);
    QVERIFY(QFileInfo(b.file()).size() < sizeBefore);
}

void TestAdministration::damagedBookKeepsWhatCanBeRead_data()
{
    QTest::addColumn<int>("movements");
    QTest::addColumn<QString>("table");
    QTest::addColumn<QList<double>>("places"); // of the overwritten pages, in the order of the keys
    QTest::addColumn<int>("atLeast");          // movements recovered
    QTest::addColumn<int>("customers");        // recovered
    QTest::addColumn<QStringList>("before");   // statements run on the book before the damage
    // Two leaves at a third and two thirds of 200000 movements; at least 198000 must survive.
    QTest::newRow("two pages amid 200000 movements")
        << 200000 << "LeergutBewegungen" << QList<double>{1.0 / 3, 2.0 / 3} << 198000 << 50 << QStringList();
    QTest::newRow("the page of the highest keys")
        << 5000 << "LeergutBewegungen" << QList<double>{1.0} << 4900 << 50 << QStringList();
    // All 50 customers sit on one leaf: it is lost entirely, while all 2000 movements stay.
    QTest::newRow("the customers' only page") << 2000 << "Kunden" << QList<double>{0.0} << 2000 << 0 << QStringList();
    // Nothing counts the movements apart from the table: the keys of the damaged pages tell.
    QStringList dropIndexes;
    static const QRegularExpression movementIndex(
        QStringLiteral("^CREATE INDEX IF NOT EXISTS (\\w+) ON LeergutBewegungen "));
    for (const QString& statement : TDatabaseChecker::scriptStatements(false)) {
        const QRegularExpressionMatch match = movementIndex.match(statement);
        if (match.hasMatch())
            dropIndexes << QStringLiteral("DROP INDEX ") + match.captured(1);
    }
    // Without the indexes, only the table itself holds the movements.
    QTest::newRow("two pages of movements without an index")
        << 20000 << "LeergutBewegungen" << QList<double>{0.25, 0.75} << 19800 << 50 << dropIndexes;
}

void TestAdministration::damagedBookKeepsWhatCanBeRead()
{
    QFETCH(int, movements);
    QFETCH(QString, table);
    QFETCH(QList<double>, places);
    QFETCH(int, atLeast);
    QFETCH(int, customers);
    QFETCH(QStringList, before);
    BOOK(b, movements);
    QVERIFY(before.isEmpty() || execOn(b.file(), before));
    // A copy of the sound book, taken before the damage, is what every recovered row is checked
    // against.
    const QString sound = b.dir.filePath(QStringLiteral("sound.db"));
    QVERIFY(QFile::copy(b.file(), sound));
    QVERIFY(damagePages(b.file(), table, places));
    // Confirms the overwritten pages really damaged the file before the repair runs.
    QVERIFY(valueOn(b.file(), QStringLiteral("PRAGMA quick_check")) != QStringLiteral("ok"));
    // The damaged bytes, to check later that the pre-repair file keeps them unchanged.
    const QByteArray damaged = readFile(b.file());

    QElapsedTimer clock;
    clock.start();
    QVERIFY(b.admin.repair(b.file()));
    qInfo("repair of a damaged book of %d movements: %lld ms", movements, clock.elapsed());
    QCOMPARE(b.statuses.texts,
             (QStringList{QStringLiteral("Datenbank wurde getrennt"), QStringLiteral("Sicherungskopie wurde erstellt"),
                          QStringLiteral("Datenbank wird geprüft und komprimiert"),
                          QStringLiteral("Datenbank ist beschädigt: die lesbaren Daten werden in eine neue Datenbank "
                                         "übernommen"),
                          QStringLiteral("Die lesbaren Daten wurden übernommen und geprüft"),
                          QStringLiteral("Datenbankreparatur erfolgreich ausgeführt"),
                          QStringLiteral("Datenbankcheck wird aufgerufen"),
                          QStringLiteral("Datenbankcheck komplett abgeschlossen")}));

    // Sound, with every row that could be read as it was, and no other.
    QCOMPARE(valueOn(b.file(), QStringLiteral("PRAGMA integrity_check")), QStringLiteral("ok"));
    const int recovered = valueOn(b.file(), QStringLiteral("SELECT count(*) FROM LeergutBewegungen")).toInt();
    QVERIFY2(recovered >= atLeast, qPrintable(QString::number(recovered)));
    QCOMPARE(valueOn(b.file(), QStringLiteral("SELECT count(*) FROM Kunden")).toInt(), customers);
    // 0 means the repair invented or altered no row: each recovered row is in the sound copy.
    QCOMPARE(rowsNotIn(b.file(), sound), 0);
    // The user learns what was recovered and what was lost.
    QCOMPARE(m_prompt.messages.size(), 1);
    const QString message = m_prompt.messages.first();
    QVERIFY2(message.startsWith(QStringLiteral("Die Datenbank \"%1\" war beschädigt.").arg(b.file())),
             qPrintable(message));
    // The message counts the losses against what was booked: movements - recovered, 50 -
    // customers, and all 5 kinds kept.
    for (const QString& line :
         {QStringLiteral("\nBewegungen: %1 gerettet, %2 verloren\n").arg(recovered).arg(movements - recovered),
          QStringLiteral("\nKunden: %1 gerettet, %2 verloren\n").arg(customers).arg(50 - customers),
          QStringLiteral("\nLeergutarten: 5 gerettet, 0 verloren\n")})
        QVERIFY2(message.contains(line), qPrintable(message));
    // The damaged file is kept as it was.
    QCOMPARE(readFile(b.admin.preRepairFile()), damaged);

    // The book opens and books on, under a key that no lost movement had.
    b.connector.datenbankverbinden();
    b.dm.ADOConnection1->execute(
        QStringLiteral("INSERT OR IGNORE INTO Kunden (Kundennummer, Kundenname) VALUES (1, 'Kunde 1')"));
    b.dm.ADOConnection1->execute(
        QStringLiteral("INSERT INTO LeergutBewegungen (Kundennummer, Palettenart_Referenz, Datum, geliefert, zurück, "
                       "Buchungssaldo, Jahr, Monat, KW) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
        {1, 1, QDateTime(QDate(2025, 6, 1), QTime(0, 0)), 4, 0, 4, 2025, 6, 22});
    b.connector.datenbanktrennen();
    QCOMPARE(valueOn(b.file(), QStringLiteral("SELECT count(*) FROM LeergutBewegungen")).toInt(), recovered + 1);
    // max(ID) of movements + 1 means the new key follows the highest key the book had, e.g. 5001
    // after 5000 movements even when the page of the highest keys was lost.
    QCOMPARE(valueOn(b.file(), QStringLiteral("SELECT max(ID) FROM LeergutBewegungen")).toInt(), movements + 1);
}

// An empty message here would expect nothing; each row names how the repair must fail and whether
// a safety copy is still taken.
void TestAdministration::failedRepairLeavesTheBook_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("message"); // <file>: the book
    QTest::addColumn<bool>("safetyCopy");
    const QString impossible = QStringLiteral(
        "Die Datenbankreparatur ist leider nicht möglich; die Datenbank \"<file>\" ist unverändert.\n\n");
    QTest::newRow("copy fails its check")
        << "check"
        << impossible + QStringLiteral("Die komprimierte Kopie \"<file>.reparatur\" hat die Prüfung nicht "
                                       "bestanden: ")
        << true;
    QTest::newRow("another program reads it") << "reading"
                                              << ExclusiveMessage + QStringLiteral("\n\nGeöffnet hat sie: "
                                                                                   "das Programm \"sqlite3\"")
                                              << true;
    QTest::newRow("another program has it open")
        << "open" << ExclusiveMessage + QStringLiteral("\n\nGeöffnet hat sie: das Programm \"sqlite3\"") << true;
    QTest::newRow("another connection of this program")
        << "connection" << ExclusiveMessage + QStringLiteral("\n\nGeöffnet hat sie: dieses Programm selbst.") << true;
    QTest::newRow("missing") << "missing"
                             << impossible + QStringLiteral("Die Datenbankdatei \"<file>\" wurde nicht gefunden.")
                             << false;
    QTest::newRow("table directory destroyed")
        << "directory" << impossible + QStringLiteral("Die Datenbankdatei \"<file>\" ist beschädigt.") << false;
    QTest::newRow("no database") << "text"
                                 << impossible + QStringLiteral("Die Datei \"<file>\" ist keine Datenbank oder sie ist "
                                                                "verschlüsselt.")
                                 << false;
}

// Each kind arranges one reason for the repair to fail; the repair is then called with the file
// the settings name, and the book and its folder must stay as they were.
void TestAdministration::failedRepairLeavesTheBook()
{
    QFETCH(QString, kind);
    QFETCH(QString, message);
    QFETCH(bool, safetyCopy);
    BOOK(b, 50);
    QString file = b.file();
    OtherProgram other;
    QSqlDatabase connection;
    // The guard closes and removes the second connection even when a QVERIFY leaves the test
    // early.
    const auto closeConnection = qScopeGuard([&connection] {
        const QString name = connection.connectionName();
        connection.close();
        connection = QSqlDatabase();
        if (!name.isEmpty())
            QSqlDatabase::removeDatabase(name);
    });
    if (kind == QLatin1String("check")) {
        // At CopyWritten the middle of the work copy is overwritten with 8192 bytes, so the copy
        // fails its check before it can replace the book.
        b.admin.onStage = [&file](Stage stage) {
            if (stage != Stage::CopyWritten)
                return;
            // The copy is damaged on its way to the disk.
            QFile copy(file + QStringLiteral(".reparatur"));
            QVERIFY(copy.open(QIODevice::ReadWrite));
            QVERIFY(copy.seek(copy.size() / 2));
            copy.write(QByteArray(8192, '\xff'));
        };
    } else if (kind == QLatin1String("reading")) {
        // The other program keeps a read transaction open on the book.
        QVERIFY(other.open(file, "BEGIN;\nSELECT count(*) FROM Kunden;\n"));
    } else if (kind == QLatin1String("open")) {
        QVERIFY(other.open(file));
    } else if (kind == QLatin1String("connection")) {
        // A second connection of this process, holding the book open with a query run on it.
        connection = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("other"));
        connection.setDatabaseName(file);
        QVERIFY(connection.open());
        QSqlQuery(connection).exec(QStringLiteral("SELECT count(*) FROM Kunden"));
    } else if (kind == QLatin1String("missing")) {
        file = b.dir.filePath(QStringLiteral("daten/Fehlt.db"));
        // The settings now name a file that does not exist, so databaseFile() returns that path.
        b.setPath(file);
    } else if (kind == QLatin1String("directory")) {
        // Page 1 past the file header: the root of the table directory.
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadWrite));
        QVERIFY(f.seek(100));
        // The 4096 bytes of page 1 past the 100-byte header are overwritten, assuming a page size
        // of 4096.
        QCOMPARE(f.write(QByteArray(4096 - 100, '\xa5')), 4096 - 100);
    } else {
        // The book is replaced by plain text that SQLite cannot open as a database.
        QVERIFY(writeFile(file, QByteArray("no database, only some text\n").repeated(100)));
    }
    const QByteArray bytes = readFile(file);
    const QStringList folder = b.filesIn(QStringLiteral("daten"));

    QVERIFY(!b.admin.repair(b.admin.databaseFile()));
    QCOMPARE(m_prompt.messages.size(), 1);
    // Only the start of the message is compared, with the placeholders replaced by the book's
    // path.
    message.replace(QStringLiteral("<file>"), file);
    QVERIFY2(m_prompt.messages.first().startsWith(message), qPrintable(m_prompt.messages.first()));
    // Nothing of the book has changed, nothing is left beside it.
    QCOMPARE(readFile(file), bytes);
    QCOMPARE(b.filesIn(QStringLiteral("daten")), folder);
    // The safety copy is taken before the file is asked for, as far as it can be read.
    QCOMPARE(!b.admin.safetyCopy().isEmpty(), safetyCopy);
    // The kinds whose file is a sound database must still pass the integrity check.
    if (kind != QLatin1String("missing") && kind != QLatin1String("text") && kind != QLatin1String("directory"))
        QCOMPARE(contentsOf(file).check, QStringLiteral("ok"));
}

void TestAdministration::interruptedRepairLeavesTheBook_data()
{
    QTest::addColumn<QString>("stage");
    QTest::addColumn<int>("movements");
    // A book large enough that the copy takes a while to write.
    QTest::newRow("while the copy is written") << "copying" << 30000;
    QTest::newRow("copy written") << "copy written" << 200;
    QTest::newRow("copy checked") << "copy checked" << 200;
    QTest::newRow("original kept") << "original kept" << 200;
}

void TestAdministration::interruptedRepairLeavesTheBook()
{
    QFETCH(QString, stage);
    QFETCH(int, movements);
    BOOK(b, movements);
    const QByteArray bytes = readFile(b.file());
    const Contents before = contentsOf(b.file());

    QProcess child;
    // The child gets the program folder, the book and the stage it is to stop at.
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--repair-child"), ExePath, b.file(), stage});
    QVERIFY(child.waitForStarted(5000));
    if (stage != QLatin1String("copying")) {
        QVERIFY2(waitForLine(child, stage.toUtf8()), child.readAllStandardError().constData());
        // The child waits in pause() at its stage; kill() ends it with SIGKILL, as a power cut
        // would.
        child.kill();
    }
    QVERIFY(child.waitForFinished(30000));
    // CrashExit and no "finished" prove the child died inside the repair.
    QCOMPARE(child.exitStatus(), QProcess::CrashExit);
    QVERIFY(!child.readAllStandardOutput().contains("finished"));

    // Killed with the copy begun and not yet in the book's place.
    if (stage == QLatin1String("copying"))
        QVERIFY(QFileInfo::exists(b.file() + QStringLiteral(".reparatur")));
    // The book is where it was, as it was, and can be worked with.
    QCOMPARE(readFile(b.file()), bytes);
    QCOMPARE(contentsOf(b.file()).check, QStringLiteral("ok"));
    // Connecting and booking one movement shows the book still works after the interruption.
    b.connector.datenbankverbinden();
    b.dm.ADOConnection1->execute(
        QStringLiteral("INSERT INTO LeergutBewegungen (Kundennummer, Palettenart_Referenz, Datum, geliefert, zurück, "
                       "Buchungssaldo, Jahr, Monat, KW) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
        {1, 1, QDateTime(QDate(2025, 6, 1), QTime(0, 0)), 4, 0, 4, 2025, 6, 22});
    b.connector.datenbanktrennen();
    QCOMPARE(contentsOf(b.file()).movements, before.movements + 1);

    // And the next repair goes through, past what the killed one left.
    QVERIFY(b.admin.repair(b.file()));
    QVERIFY2(m_prompt.messages.isEmpty(), qPrintable(m_prompt.messages.join(QLatin1Char('|'))));
    const Contents after = contentsOf(b.file());
    QCOMPARE(after.check, QStringLiteral("ok"));
    QCOMPARE(after.movements, before.movements + 1);
    QVERIFY(!QFileInfo::exists(b.file() + QStringLiteral(".reparatur")));
}

// Starts the child that backs the book up to target, or repairs it, and cuts it off: killed, or
// stopped where it holds its work file. Returns the work file's path; empty when that failed.
QString startCutOff(QProcess& child, const Book& b, const QString& what, const QString& target, bool kill)
{
    if (what == QLatin1String("backup"))
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--backup-child"), ExePath, b.file(), target,
                     kill ? QStringLiteral("kill") : QStringLiteral("stop")});
    else
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--repair-child"), ExePath, b.file(),
                     kill ? QStringLiteral("copying") : QStringLiteral("copy written")});
    if (!child.waitForStarted(5000))
        return {};
    // Read while the child is running: QProcess reports no process id once the process has ended.
    const qint64 pid = child.processId();
    const bool cutOff =
        kill ? child.waitForFinished(30000) && child.exitStatus() == QProcess::CrashExit
             : (what == QLatin1String("backup") ? waitUntilStopped(child) : waitForLine(child, "copy written"));
    if (!cutOff)
        return {};
    return what == QLatin1String("backup") ? target + QStringLiteral(".kopie-%1").arg(pid)
                                           : b.file() + QStringLiteral(".reparatur");
}

// Runs what comes next: a backup to another file in the folder given, a repair, or the clearing up
// at start.
bool runNext(Book& b, const QString& next, const QString& folder)
{
    // The second backup goes to "Zweite.mdb" in the folder given, next to the killed backup's work
    // file when that is the same folder.
    if (next == QLatin1String("backup"))
        return b.admin.backup(b.file(), QDir(folder).filePath(QStringLiteral("Zweite.mdb")));
    if (next == QLatin1String("repair"))
        return b.admin.repair(b.file());
    // "start" runs the clearing up the program does when it starts.
    DatabaseAdministration::removeLeftovers(b.file());
    return true;
}

void TestAdministration::leftoversOfEndedProcessesGo_data()
{
    QTest::addColumn<QString>("cutOff"); // backup or repair
    QTest::addColumn<QString>("target"); // of the backup, in the test's folder
    QTest::addColumn<QString>("next");
    // The backup targets lie either in "Sicherung" or directly in the program folder, so the
    // clearing up is tested in both.
    QTest::newRow("backup, then a backup to its folder") << "backup"
                                                         << "Sicherung/Datenkopie.mdb"
                                                         << "backup";
    QTest::newRow("backup, then a repair") << "backup"
                                           << "Datenkopie.mdb"
                                           << "repair";
    QTest::newRow("backup, then a start") << "backup"
                                          << "Datenkopie.mdb"
                                          << "start";
    QTest::newRow("repair, then a backup") << "repair"
                                           << "Sicherung/Datenkopie.mdb"
                                           << "backup";
    QTest::newRow("repair, then a start") << "repair"
                                          << "Datenkopie.mdb"
                                          << "start";
}

void TestAdministration::leftoversOfEndedProcessesGo()
{
    QFETCH(QString, cutOff);
    QFETCH(QString, target);
    QFETCH(QString, next);
    // A book large enough that the copy takes a while to write.
    BOOK(b, 30000);
    QVERIFY(QDir(ExePath).mkdir(QStringLiteral("Sicherung")));
    // The folder of the backup target, which the clearing up must search as well.
    const QString folder = QFileInfo(b.dir.filePath(target)).absolutePath();

    QProcess child;
    const QString leftover = startCutOff(child, b, cutOff, b.dir.filePath(target), true);
    QVERIFY2(!leftover.isEmpty(), child.readAllStandardError().constData());
    QVERIFY(QFileInfo::exists(leftover));

    QVERIFY(runNext(b, next, folder));
    const QStringList folders{ExePath, b.dir.filePath(QStringLiteral("daten")), folder};
    // None of the three folders may hold a work file after the next step.
    QCOMPARE(workFilesIn(folders), QStringList());
    QCOMPARE(contentsOf(b.file()).check, QStringLiteral("ok"));
}

void TestAdministration::workFilesOfRunningProcessesStay_data()
{
    QTest::addColumn<QString>("running"); // backup or repair
    QTest::addColumn<QString>("next");
    QTest::newRow("backup, and a backup to its folder") << "backup"
                                                        << "backup";
    QTest::newRow("backup, and a start") << "backup"
                                         << "start";
    QTest::newRow("repair, and a start") << "repair"
                                         << "start";
}

void TestAdministration::workFilesOfRunningProcessesStay()
{
    QFETCH(QString, running);
    QFETCH(QString, next);
    BOOK(b, 30000);
    const Contents book = contentsOf(b.file());
    // The target lies in the program folder, where the next backup also writes.
    const QString target = ExePath + QStringLiteral("Datenkopie.mdb");

    QProcess child;
    // The guard kills a child still running or stopped when the test leaves, so none outlives it.
    const auto stop = qScopeGuard([&child] {
        if (child.state() == QProcess::NotRunning)
            return;
        child.kill();
        child.waitForFinished(5000);
    });
    const QString workFile = startCutOff(child, b, running, target, false);
    QVERIFY2(!workFile.isEmpty(), child.readAllStandardError().constData());
    const QByteArray written = readFile(workFile);

    // Its result is not checked; what counts is that it leaves the running child's work file as it
    // was.
    runNext(b, next, ExePath);
    // What the running one writes is left alone.
    QCOMPARE(readFile(workFile), written);

    if (running == QLatin1String("backup")) {
        // Continued, it completes its copy.
        QVERIFY(child.processId() > 0);
        ::kill(pid_t(child.processId()), SIGCONT);
        QVERIFY(child.waitForFinished(30000));
        QCOMPARE(child.readAllStandardOutput().trimmed(), QByteArray("finished"));
        QCOMPARE(contentsOf(target).digest, book.digest);
    } else {
        // Once it has ended, its work file goes at the next start.
        child.kill();
        QVERIFY(child.waitForFinished(5000));
        DatabaseAdministration::removeLeftovers(b.file());
    }
    QCOMPARE(workFilesIn({ExePath, b.dir.filePath(QStringLiteral("daten"))}), QStringList());
}

void TestAdministration::backupWhileAnotherProgramWrites()
{
    BOOK(b, 1000);
    // Kontrolle counts what the writer books, so a copy's own count shows whether it is
    // consistent.
    QVERIFY(execOn(b.file(), {QStringLiteral("CREATE TABLE Kontrolle (n INTEGER)"),
                              QStringLiteral("INSERT INTO Kontrolle VALUES (0)")}));
    QProcess writer;
    writer.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--writer-child"), b.file()});
    QVERIFY(writer.waitForStarted(5000));
    const auto stop = qScopeGuard([&writer] {
        writer.kill();
        writer.waitForFinished(5000);
    });
    // Waits until the writer has committed at least once before the first backup.
    QVERIFY(waitForLine(writer, "started"));

    const QString target = b.dir.filePath(QStringLiteral("Sicherung.mdb"));
    for (int round = 0; round < 3; ++round) {
        QVERIFY(b.admin.backup(b.file(), target));
        // Taken while the other program was booking, and a consistent state all the same.
        QCOMPARE(writer.state(), QProcess::Running);
        const Contents copy = contentsOf(target);
        QCOMPARE(copy.check, QStringLiteral("ok"));
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("copy"));
        db.setDatabaseName(target);
        QVERIFY(db.open());
        QSqlQuery q(db);
        QVERIFY(q.exec(QStringLiteral("SELECT n FROM Kontrolle")) && q.next());
        const qint64 booked = q.value(0).toLongLong();
        q = QSqlQuery();
        db.close();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("copy"));
        QVERIFY(booked > 0);
        // The 1000 movements of the book plus those the copy's control count says were booked; any
        // other number would mean a transaction was copied only in part.
        QCOMPARE(copy.movements, 1000 + booked);
        // The pause lets the writer commit more between the rounds.
        QTest::qWait(50);
    }
    // One message per backup, three in all.
    QCOMPARE(m_prompt.messages.size(), 3);
    QCOMPARE(m_prompt.messages.last(), QStringLiteral("Die Datei wurde wie folgt kopiert:") + target);
}

void TestAdministration::backupSaysWhatHappened_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("copied");
    QTest::newRow("new file") << "new" << true;
    QTest::newRow("over an older copy") << "older" << true;
    QTest::newRow("folder missing") << "no folder" << false;
    QTest::newRow("the book itself") << "itself" << false;
    QTest::newRow("book no database, older copy kept") << "text" << false;
}

void TestAdministration::backupSaysWhatHappened()
{
    QFETCH(QString, kind);
    QFETCH(bool, copied);
    BOOK(b, 30);
    // The target lies in "Sicherung", which is made only when the row's kind has that folder.
    QString target = b.dir.filePath(QStringLiteral("Sicherung/Datenkopie.mdb"));
    const QByteArray older("die ältere Kopie");
    if (kind != QLatin1String("no folder"))
        QVERIFY(QDir().mkpath(b.dir.filePath(QStringLiteral("Sicherung"))));
    if (kind == QLatin1String("older") || kind == QLatin1String("text"))
        QVERIFY(writeFile(target, older));
    // "itself" backs the book up onto its own file.
    if (kind == QLatin1String("itself"))
        target = b.file();
    // "text" makes the book plain text, so the backup fails and the older copy at the target must
    // survive.
    if (kind == QLatin1String("text"))
        QVERIFY(writeFile(b.file(), QByteArray("no database, only some text\n").repeated(100)));
    const QByteArray book = readFile(b.file());

    QCOMPARE(b.admin.backup(b.file(), target), copied);
    QCOMPARE(m_prompt.messages.size(), 1);
    const QString said = m_prompt.messages.first();
    QCOMPARE(readFile(b.file()), book);
    if (copied) {
        QCOMPARE(said, QStringLiteral("Die Datei wurde wie folgt kopiert:") + target);
        QCOMPARE(contentsOf(target).digest, contentsOf(b.file()).digest);
    } else if (kind == QLatin1String("itself")) {
        QCOMPARE(said, QStringLiteral("Die Datenbank \"%1\" kann nicht auf sich selbst kopiert werden; bitte einen "
                                      "anderen Dateinamen wählen.")
                           .arg(b.file()));
    } else {
        QVERIFY2(
            said.startsWith(QStringLiteral("Die Datenbank konnte nicht nach \"%1\" kopiert werden.\n\n").arg(target)),
            qPrintable(said));
        if (kind == QLatin1String("text"))
            QCOMPARE(readFile(target), older);
        else
            QVERIFY(!QFileInfo::exists(b.dir.filePath(QStringLiteral("Sicherung"))));
    }
    // No half-written file is left anywhere.
    for (const QString& folder : {QStringLiteral("daten"), QStringLiteral("Sicherung")})
        for (const QString& name : b.filesIn(folder))
            QVERIFY2(!name.contains(QStringLiteral(".kopie-")), qPrintable(name));
}

void TestAdministration::chosenDatabaseFile_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("problem"); // <file>: the chosen file
    const QString notOurs = QStringLiteral(
        "Die Datei \"<file>\" ist keine Datenbank dieses Programms; die Einstellung bleibt, wie sie war.");
    // An empty problem means the file is accepted.
    QTest::newRow("a book") << "book" << QString();
    QTest::newRow("a settings file") << "settings" << notOurs;
    QTest::newRow("an empty file, for a new book") << "empty" << QString();
    QTest::newRow("a text") << "text" << notOurs + QStringLiteral("\n\nMeldung der Datenbank: file is not a database");
    QTest::newRow("a new name, for a new book") << "new" << QString();
    QTest::newRow("a new name in a missing folder")
        << "nofolder"
        << QStringLiteral("Die Datei \"<file>\" kann nicht angelegt werden: der Ordner \"<folder>\" wurde nicht "
                          "gefunden.");
}

// Each kind picks the chosen file; databaseFileProblem must name the problem and neither change
// that file nor add any file to "daten".
void TestAdministration::chosenDatabaseFile()
{
    QFETCH(QString, kind);
    QFETCH(QString, problem);
    BOOK(b, 5);
    QString file = b.file();
    if (kind == QLatin1String("settings")) {
        file = b.dir.filePath(QStringLiteral("daten/grunddat.mdb"));
        QVERIFY(LocalSettings::createFile(file));
    } else if (kind == QLatin1String("empty")) {
        file = b.dir.filePath(QStringLiteral("daten/leer.db"));
        QVERIFY(writeFile(file, QByteArray()));
    } else if (kind == QLatin1String("text")) {
        file = b.dir.filePath(QStringLiteral("daten/Text.db"));
        QVERIFY(writeFile(file, QByteArray("no database, only some text\n").repeated(100)));
    } else if (kind == QLatin1String("new")) {
        file = b.dir.filePath(QStringLiteral("daten/Neu.db"));
    } else if (kind == QLatin1String("nofolder")) {
        file = b.dir.filePath(QStringLiteral("daten/fehlt/Neu.db"));
    }
    const QByteArray bytes = readFile(file);
    const QStringList folder = b.filesIn(QStringLiteral("daten"));

    QCOMPARE(NetworkSettings::databaseFileProblem(file),
             problem.replace(QStringLiteral("<file>"), file)
                 .replace(QStringLiteral("<folder>"), b.dir.filePath(QStringLiteral("daten/fehlt"))));
    QCOMPARE(readFile(file), bytes);
    QCOMPARE(b.filesIn(QStringLiteral("daten")), folder);
}

int main(int argc, char** argv)
{
    // The child switches are handled before QTest, so a child runs only its own part and none of
    // the tests.
    QCoreApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.value(1) == QLatin1String("--repair-child"))
        return repairChild(arguments);
    if (arguments.value(1) == QLatin1String("--backup-child"))
        return backupChild(arguments);
    if (arguments.value(1) == QLatin1String("--writer-child"))
        return writerChild(arguments);
    TestAdministration test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_administration.moc"
