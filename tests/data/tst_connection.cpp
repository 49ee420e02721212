/*
 * Checks how the program opens its local settings file and connects to its main database, on the
 * embedded engine and on a PostgreSQL server, by driving LocalSettings and DatabaseConnector as
 * start-up does. Most tests build a Fixture, which makes a temporary program folder, creates and
 * opens the settings file in it, upgrades its columns and, on the server engine, points the
 * settings row at a fresh test database; the test then calls datenbankverbinden and inspects rows,
 * globals, data-set states, the FakeView's record and the RecordingPrompt's messages and
 * questions. Failure tests rebuild a broken state first (locked, missing, damaged or foreign
 * files, a wrong port, another program at the port) and compare the DbError text word for word.
 * ForeignServer and WithoutPermissionOverride are scoped helpers that such failure tests set up
 * and tear down around the attempt.
 */
#include "DataGlobalsScope.h"
#include "FileContents.h"
#include "OtherProgram.h"
#include "SqlRows.h"
#include "TestDatabase.h"
#include "data/DatabaseConnector.h"
#include "data/Globals.h"
#include "data/LocalSettings.h"
#include "data/TDM2.h"
#include "data/TDatabaseChecker.h"
#include "platform/Errors.h"
#include "platform/Prompt.h"
#include "platform/SqlDialect.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QtTest>
#include <optional>

#include <thread>

#include <arpa/inet.h>
#include <linux/capability.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

// Shown when a second data module opens a settings file that one in this process already holds;
// secondInstanceRefused expects it followed by FailNumber.
const QString InstanceMessage = QStringLiteral("Diese Instanz von Tavro ist bereits gestartet worden");
// Expected as the only prompt message when the server refuses or cannot be reached, and never for
// a port rejected before any attempt.
const QString NetworkMessage = QStringLiteral(
    "Netzwerkbenutzung ist für diese Datenbank nicht aktiviert--->Administration/Netzwerkeinstellungen bearbeiten");
// Joins the program's own error text to the driver's text; the failure tests compare message +
// DriverDetail + driver text exactly.
const QString DriverDetail = QStringLiteral("\n\nMeldung der Datenbank: ");
// The second message of a failed open of the settings file: the error number alone.
const QString FailNumber = QStringLiteral("-2147467259");
// The single prompt message recorded when the settings file is missing or holds no database.
const QString UnexpectedNumber = QStringLiteral("-2147418113");

// Another program at a TCP port of 127.0.0.1: it answers every connection with a line of its own
// protocol and hangs up, as a web server on the port that a database server was expected at does.
class ForeignServer
{
public:
    // Binds to port 0 of the loopback address, so the kernel picks a free port, and getsockname
    // reads it back. Any failing step returns early with m_port left at 0, which tests check with
    // port() > 0 before using it.
    ForeignServer()
    {
        m_socket = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        // The checks short-circuit, so a failed socket() is never passed to bind, and listen only
        // runs on a bound socket.
        if (m_socket < 0 || ::bind(m_socket, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
            ::listen(m_socket, 8) != 0 || ::getsockname(m_socket, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            return;
        // sin_port is in network byte order; ntohs turns it into the number written into the
        // settings row.
        m_port = ntohs(address.sin_port);
        // Loops until accept fails; the destructor's shutdown is what makes that happen, so the
        // thread never outlives the object it captures.
        m_thread = std::thread([this] {
            // The loop's increment closes each client after its one reply, so the peer reads a
            // non-database greeting and then end of stream.
            for (int client; (client = ::accept(m_socket, nullptr, nullptr)) >= 0; ::close(client)) {
                // sizeof counts the terminating NUL, hence the - 1 when sending.
                static const char reply[] = "HTTP/1.1 400 Bad Request\r\nConnection: close\r\n\r\n";
                // MSG_NOSIGNAL turns a write to a peer that already hung up into an error instead
                // of a SIGPIPE that would end the test process; the result is not needed.
                [[maybe_unused]] const ssize_t sent = ::send(client, reply, sizeof reply - 1, MSG_NOSIGNAL);
            }
        });
    }
    // Order matters: shutdown wakes the blocked accept, join waits for the thread, and only then
    // is the descriptor closed, so the thread never uses a closed or reused number.
    ~ForeignServer()
    {
        if (m_socket >= 0)
            ::shutdown(m_socket, SHUT_RDWR); // ends the accept
        if (m_thread.joinable())
            m_thread.join();
        if (m_socket >= 0)
            ::close(m_socket);
    }
    // Zero when setup failed.
    int port() const { return m_port; }

private:
    // -1 until socket() succeeds; the destructor tests it before shutdown and close.
    int m_socket = -1;
    int m_port = 0;
    // Started only when every setup step succeeded; otherwise not joinable and the destructor
    // skips the join.
    std::thread m_thread;
};

// Root may write into any folder; without that right a read-only folder is read-only for it too.
// Capabilities belong to the thread, and the file work of the test runs on this one.
class WithoutPermissionOverride
{
public:
    // Drops CAP_DAC_OVERRIDE from the calling thread's effective set for the lifetime of the
    // object.
    WithoutPermissionOverride() { set(false); }
    // Gives the right back, but only if it is still in the permitted set.
    ~WithoutPermissionOverride() { set(true); }
    // Not copyable, so the restore runs exactly once per drop.
    WithoutPermissionOverride(const WithoutPermissionOverride&) = delete;
    WithoutPermissionOverride& operator=(const WithoutPermissionOverride&) = delete;

private:
    // Reads the thread's capability words, changes only the CAP_DAC_OVERRIDE bit of the effective
    // set, and writes them back. If capget fails nothing is changed; a failing capset is ignored,
    // so for a user without the right both calls change nothing.
    static void set(bool on)
    {
        // Version 3 with pid 0 addresses the calling thread.
        __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
        // Version 3 splits the 64 capability bits over two structs; the other capability bits are
        // written back as read.
        __user_cap_data_struct data[2]{};
        if (syscall(SYS_capget, &header, data) != 0)
            return;
        // CAP_DAC_OVERRIDE is below 32, so its bit lives in the first struct.
        const quint32 bit = 1u << CAP_DAC_OVERRIDE;
        // On restore the bit is ORed in only from the permitted word, so a right the thread never
        // had is not requested.
        data[0].effective = on ? (data[0].effective | (data[0].permitted & bit)) : (data[0].effective & ~bit);
        syscall(SYS_capset, &header, data);
    }
};

// Records what the connector asks of the window instead of showing anything.
class FakeView : public ConnectionView
{
public:
    // The two lists grow in step, one entry per progress call; connect expects the values 25 to 45
    // with an immediate repaint from the third on.
    void setProgress(int value, bool repaintNow) override
    {
        progress << value;
        repainted << repaintNow;
    }
    // Counts calls; one connection is expected to ask for it once.
    void showDatabaseWaitCursor() override { ++waitCursor; }
    // Stays empty until the connector decides, so a test can tell "never set" from "hidden".
    void setEmbeddedAdminActionsVisible(bool visible) override { adminVisible = visible; }

    QList<int> progress;
    QList<bool> repainted;
    int waitCursor = 0;
    std::optional<bool> adminVisible;
};

// A date as either engine's driver returns it.
QDateTime dateTimeOf(const QVariant& value)
{
    // The embedded driver gives the date as text and the server driver as a QDateTime; both end up
    // as one QDateTime so a comparison holds on either engine.
    if (value.typeId() == QMetaType::QDateTime)
        return value.toDateTime();
    return SqlDialect::parseDateTimeText(value.toString());
}

// A movement's Datum, Jahr, Monat, KW and Buchungssaldo as one line, "-" for an empty value; a
// date the engine cannot read as it stands.
QString movementLine(const QVariantList& row)
{
    // A null Datum gives an empty first cell, so a row with nothing set reads "|-|-|-|-"; a row of
    // 2024-12-30, 1999, 7, 1, 1 reads "2024-12-30T00:00:00|1999|7|1|1".
    const QDateTime datum = dateTimeOf(row.value(0));
    QStringList cells{datum.isValid() ? datum.toString(Qt::ISODate) : row.value(0).toString()};
    for (qsizetype i = 1; i < row.size(); ++i)
        cells << (row[i].isNull() ? QStringLiteral("-") : row[i].toString());
    return cells.join(QLatin1Char('|'));
}

// Uses the column list Qt reports for the table; a table that does not exist gives an empty list.
QStringList columnsOf(const QSqlDatabase& db, const QString& table)
{
    QStringList names;
    const QSqlRecord record = db.record(table);
    for (int i = 0; i < record.count(); ++i)
        names << record.fieldName(i);
    return names;
}

// A program folder with its settings file, opened as at start, and the data module on it. On the
// server engine the settings row points at a fresh database of the test cluster.
struct Fixture
{
    // Members are built in declaration order, so dm and view exist before checker and connector
    // take references to them. The program folder is set into the ExePath global with a trailing
    // slash, which settingsFile() and LocalSettings rely on.
    explicit Fixture(Engine kind) : engine(kind), checker(dm), connector(dm, checker, view)
    {
        globals.set(ExePath, dir.path() + QLatin1Char('/'));
        if (engine == Engine::Postgres)
            server = std::make_unique<TestDatabase>(engine);
    }

    // Must run before any connection: it creates the settings file (createFile refuses an existing
    // one), opens and upgrades it, and only then edits its row. Returns false if the folder, the
    // server database or the file could not be made; FIXTURE fails the test then.
    bool prepare()
    {
        if (!dir.isValid() || (server && !server->isValid()))
            return false;
        if (!LocalSettings::createFile(settingsFile()))
            return false;
        LocalSettings::open(dm, ExePath);
        LocalSettings::upgradeColumns(dm);
        if (server) {
            const ConnectionSettings s = server->settings();
            // Host and port go into one field as "host:port"; the password column is FTPPasswort.
            setRow({{"Internetverbindung", true},
                    {"IPAdresse", QStringLiteral("%1:%2").arg(s.host).arg(s.port)},
                    {"SQLDatenbankname", s.database},
                    {"Benutzername", s.user},
                    {"FTPPasswort", s.password}});
        }
        return true;
    }

    QString settingsFile() const { return ExePath + QStringLiteral("grunddat.mdb"); }
    bool isServer() const { return engine == Engine::Postgres; }

    // Edits the current row of the settings table and posts it; each name is looked up as a field,
    // so a misspelt name fails at fieldByName.
    void setRow(const QList<QPair<const char*, QVariant>>& values)
    {
        DataSet& row = *dm.tablelocalsysdat;
        row.open();
        row.edit();
        for (const auto& [name, value] : values)
            row.fieldByName(QString::fromUtf8(name))->setValue(value);
        row.post();
    }
    // Reads the current row of the settings data set, which must be open.
    QVariant rowValue(const char* name) { return dm.tablelocalsysdat->fieldByName(QString::fromUtf8(name))->value(); }

    // Runs on the main connection, so only after datenbankverbinden has opened it.
    QList<QVariantList> rows(const QString& sql, const QVariantList& params = {})
    {
        return rowsOf(*dm.ADOConnection1, sql, params);
    }
    void exec(const QString& sql, const QVariantList& params = {}) { dm.ADOConnection1->execute(sql, params); }
    // Customer 1 and kind 1, which the movements of a test belong to.
    void addCustomerAndKind()
    {
        // Key 1 on both sides, which the movements inserted by the tests refer to.
        exec(QStringLiteral("INSERT INTO Kunden (Kundennummer, Kundenname) VALUES (1, 'A')"));
        exec(QStringLiteral("INSERT INTO Palettenarten (Palettenart_Referenz, Palettenart) VALUES (1, 'EUR')"));
    }
    bool hasTable(const QString& name)
    {
        // Compared without case, since an engine that folds unquoted names may report the table in
        // lower case.
        const QStringList tables = dm.ADOConnection1->tables();
        return tables.contains(name, Qt::CaseInsensitive);
    }

    // Declared first, so it is destroyed last, after the data module and connector that read the
    // globals it set.
    DataGlobalsScope globals;
    Engine engine;
    QTemporaryDir dir;
    // Only made for the server engine; empty for the embedded one.
    std::unique_ptr<TestDatabase> server;
    TDM2 dm;
    TDatabaseChecker checker;
    FakeView view;
    // Declared last because its constructor takes dm, checker and view.
    DatabaseConnector connector;
};

// Skips when the engine is unavailable and fails the test if prepare() fails; QVERIFY returns from
// the enclosing function, so the macro only fits test functions returning void.
#define FIXTURE(var, engine)                                                                                           \
    SKIP_IF_NO_ENGINE(engine);                                                                                         \
    Fixture var(engine);                                                                                               \
    QVERIFY(var.prepare())

// Every value a connection leaves behind that a second run could change.
QStringList snapshot(Fixture& f)
{
    // Null values are written as "<null>" so they differ from empty strings in the comparison of
    // two runs.
    QStringList lines;
    auto add = [&](const QString& sql) {
        for (const QVariantList& row : f.rows(sql)) {
            QStringList cells;
            for (const QVariant& v : row)
                cells << (v.isNull() ? QStringLiteral("<null>") : v.toString());
            lines << cells.join(QLatin1Char('|'));
        }
    };
    add(QStringLiteral("SELECT NameK, BuchungsJahr FROM sysdat"));
    add(QStringLiteral("SELECT * FROM LeergutBewegungen ORDER BY ID"));
    add(QStringLiteral("SELECT DVersion FROM DBVERSION"));
    // Read through the settings connection's raw database, not the data set, so it shows what was
    // posted to the file.
    for (const QVariantList& row : rowsOf(f.dm.localconnect->database(), QStringLiteral("SELECT * FROM localsysdat")))
        for (const QVariant& v : row)
            lines << v.toString();
    // The first arg fills %1 and the three-string arg fills %2 to %4.
    lines << QStringLiteral("%1|%2|%3|%4").arg(IsSqlServer).arg(ConnString, ArchiveDir, SqlProvider);
    // One line per data set with its name and whether it is open, so a second run that leaves
    // another set open or closed shows up.
    for (DataSet* ds : {f.dm.tablelocalsysdat, f.dm.tablesysdat, f.dm.tablekunden, f.dm.tablePalettenarten,
                        f.dm.tablebewegungenNeu, f.dm.queryDBVersion})
        lines << ds->objectName() + QLatin1Char('=') + QString::number(ds->isActive());
    return lines;
}

} // namespace

class TestConnection : public QObject
{
    Q_OBJECT

private slots:
    void settingsFile();
    void upgrades_data();
    void upgrades();
    void upgradeNeverHalfDone();
    void secondInstanceRefused();
    void settingsFileFailures_data();
    void settingsFileFailures();
    // Each engine row comes from TestDatabase::addEngineRows, one per available engine.
    void connect_data() { TestDatabase::addEngineRows(); }
    void connect();
    void gate_data();
    void gate();
    void normalisation_data() { TestDatabase::addEngineRows(); }
    void normalisation();
    void weekOfEveryDay_data() { TestDatabase::addEngineRows(); }
    void weekOfEveryDay();
    void serialDayNumbers_data();
    void serialDayNumbers();
    void existingCompanyRecordKept_data() { TestDatabase::addEngineRows(); }
    void existingCompanyRecordKept();
    void twiceIsOnce_data() { TestDatabase::addEngineRows(); }
    void twiceIsOnce();
    void indexesOfTheCurrentStructure_data() { TestDatabase::addEngineRows(); }
    void indexesOfTheCurrentStructure();
    void mainDatabaseRefused_data();
    void mainDatabaseRefused();
    void embeddedPath_data();
    void embeddedPath();
    void serverAddress_data();
    void serverAddress();
    void fileStorage_data();
    void fileStorage();
    void missingDatabase_data();
    void missingDatabase();
    void lockedDatabase_data() { TestDatabase::addEngineRows(); }
    void lockedDatabase();
    void settingsFileHeldByAnotherProgram();
    void settingsFileUnusable_data();
    void settingsFileUnusable();
    void mainDatabaseUnreadable_data();
    void mainDatabaseUnreadable();
    void foreignKeyRefused_data() { TestDatabase::addEngineRows(); }
    void foreignKeyRefused();
};

// A new settings file may be read and written by its owner only, and no temporary file is left
// beside it.
void TestConnection::settingsFile()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("grunddat.mdb"));
    QVERIFY(LocalSettings::createFile(path));
    // The mask keeps all permission flags, so an extra group, other or execute bit would fail the
    // comparison.
    QCOMPARE(QFile::permissions(path) & 0x7777,
             QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser);
    QVERIFY(!QFile::exists(path + QStringLiteral(".new")));

    {
        // A separate named raw connection, closed by the end of the block so removeDatabase finds
        // no copy still in use.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("settingsFile"));
        db.setDatabaseName(path);
        QVERIFY(db.open());
        // A fresh file lacks Netzwerk, which only upgradeColumns adds, but already has the newer
        // columns.
        const QStringList columns = columnsOf(db, QStringLiteral("localsysdat"));
        QVERIFY(!columns.contains(QStringLiteral("Netzwerk")));
        QVERIFY(columns.contains(QStringLiteral("DateiAblagePfad")));
        QVERIFY(columns.contains(QStringLiteral("SQL-String")));
        // The default row: kind 0, no network, and the database file Leergut.db relative to the
        // program folder.
        const QList<QVariantList> rows = rowsOf(
            db,
            QStringLiteral("SELECT Datenbankart, Internetverbindung, Datenbankpfad, AccessString FROM localsysdat"));
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows[0][0].toInt(), 0);
        QCOMPARE(rows[0][1].toInt(), 0);
        QCOMPARE(rows[0][2].toString(), QStringLiteral("Leergut.db"));
        QVERIFY(rows[0][3].toString().contains(QStringLiteral(";Data Source=Leergut.db;")));
    }
    QSqlDatabase::removeDatabase(QStringLiteral("settingsFile"));

    // An existing file is kept as it is, whatever it holds.
    QFile other(dir.filePath(QStringLiteral("kept.mdb")));
    // createFile refuses a file that already exists and leaves its bytes untouched.
    QVERIFY(other.open(QIODevice::WriteOnly));
    other.write("mine");
    other.close();
    QVERIFY(!LocalSettings::createFile(other.fileName()));
    QVERIFY(other.open(QIODevice::ReadOnly));
    QCOMPARE(other.readAll(), QByteArray("mine"));
}

// Each entry is a column to drop, or with a leading "+" one to add as INTEGER before the upgrade.
// Netzwerk reads true after the upgrade only when the upgrade added it itself.
void TestConnection::upgrades_data()
{
    QTest::addColumn<QStringList>("dropped");
    QTest::addColumn<bool>("netzwerkSet");
    QTest::newRow("as built") << QStringList() << true;
    QTest::newRow("without both columns") << QStringList{QStringLiteral("DateiAblagePfad")} << true;
    QTest::newRow("with both columns") << QStringList{QStringLiteral("+Netzwerk")} << false;
}

void TestConnection::upgrades()
{
    // "+Netzwerk" becomes "ALTER TABLE localsysdat ADD Netzwerk INTEGER"; any other name is
    // dropped.
    QFETCH(QStringList, dropped);
    QFETCH(bool, netzwerkSet);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("grunddat.mdb"));
    QVERIFY(LocalSettings::createFile(path));
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("upgrades"));
        db.setDatabaseName(path);
        QVERIFY(db.open());
        QSqlQuery q(db);
        for (const QString& column : dropped) {
            const QString sql = column.startsWith(QLatin1Char('+'))
                                    ? QStringLiteral("ALTER TABLE localsysdat ADD %1 INTEGER").arg(column.mid(1))
                                    : QStringLiteral("ALTER TABLE localsysdat DROP COLUMN %1").arg(column);
            QVERIFY2(q.exec(sql), qPrintable(q.lastError().text()));
        }
    }
    QSqlDatabase::removeDatabase(QStringLiteral("upgrades"));

    // Runs as start-up does: open, then upgradeColumns.
    TDM2 dm;
    const QString exePath = dir.path() + QLatin1Char('/');
    LocalSettings::open(dm, exePath);
    LocalSettings::upgradeColumns(dm);
    DataSet& row = *dm.tablelocalsysdat;
    // Opened here only if the upgrade left the data set closed.
    if (!row.isActive())
        row.open();
    // An added column gets true in the same step; a column that was already there keeps its null,
    // which reads as false.
    QCOMPARE(row.fieldByName(QStringLiteral("Netzwerk"))->asBoolean(), netzwerkSet);
    QCOMPARE(row.recordCount(), 1);

    // The next start finds both columns and changes nothing.
    row.edit();
    row.fieldByName(QStringLiteral("Netzwerk"))->setValue(false);
    row.post();
    LocalSettings::open(dm, exePath);
    LocalSettings::upgradeColumns(dm);
    row.open();
    QCOMPARE(row.fieldByName(QStringLiteral("Netzwerk"))->asBoolean(), false);
    QCOMPARE(row.recordCount(), 1);
}

// A column added without its first value would pass as upgraded at every later start.
void TestConnection::upgradeNeverHalfDone()
{
    // A trigger aborts every UPDATE of localsysdat, so the upgrade's first-value write fails after
    // the column was added; the column must then be absent, the data set closed and no transaction
    // left open.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("grunddat.mdb"));
    QVERIFY(LocalSettings::createFile(path));
    // Each statement gets its own named raw connection, removed again at once, so it never
    // overlaps the data module's connection.
    auto run = [&path](const QString& sql) {
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("halfdone"));
            db.setDatabaseName(path);
            QVERIFY(db.open());
            QSqlQuery q(db);
            QVERIFY2(q.exec(sql), qPrintable(q.lastError().text()));
        }
        QSqlDatabase::removeDatabase(QStringLiteral("halfdone"));
    };
    run(QStringLiteral(
        "CREATE TRIGGER nochange BEFORE UPDATE ON localsysdat BEGIN SELECT RAISE(ABORT, 'gesperrt'); END"));

    TDM2 dm;
    const QString exePath = dir.path() + QLatin1Char('/');
    LocalSettings::open(dm, exePath);
    QVERIFY_THROWS_EXCEPTION(DbError, LocalSettings::upgradeColumns(dm)); // said at start-up
    // The column is absent although it was added before the failing write, so add and write were
    // undone together.
    QVERIFY(!dm.localconnect->columns(QStringLiteral("localsysdat")).contains(QStringLiteral("Netzwerk")));
    QVERIFY(!dm.tablelocalsysdat->isActive());
    QCOMPARE(dm.localconnect->transactionDepth(), 0);

    // Closed before the trigger is dropped, so the next open starts from a closed connection as at
    // a new start.
    dm.localconnect->close();
    run(QStringLiteral("DROP TRIGGER nochange"));
    LocalSettings::open(dm, exePath);
    LocalSettings::upgradeColumns(dm);
    DataSet& row = *dm.tablelocalsysdat;
    if (!row.isActive())
        row.open();
    // With the trigger gone, the upgrade adds the column and sets its first value.
    QCOMPARE(row.fieldByName(QStringLiteral("Netzwerk"))->asBoolean(), true);
}

// A second data module in the same process must not open a settings file the first one holds: it
// gets an abort, two messages and an end request, while the first carries on.
void TestConnection::secondInstanceRefused()
{
    RecordingPrompt prompt;
    ScopedPrompt scoped(&prompt);
    QTemporaryDir dir;
    const QString exePath = dir.path() + QLatin1Char('/');
    const QString path = exePath + QStringLiteral("grunddat.mdb");
    QVERIFY(LocalSettings::createFile(path));
    // Readable by others beforehand, so the check below shows the open takes group and other read
    // away.
    QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther));

    TDM2 first;
    LocalSettings::open(first, exePath);
    QCOMPARE(QFile::permissions(path) & (QFile::ReadOther | QFile::ReadGroup), QFile::Permissions());

    TDM2 second;
    // AbortError rather than DbError: the second instance is to end, not to report a database
    // fault.
    QVERIFY_THROWS_EXCEPTION(AbortError, LocalSettings::open(second, exePath));
    QCOMPARE(prompt.messages, (QStringList{InstanceMessage, FailNumber}));
    QVERIFY(second.endRequested());
    QVERIFY(!first.endRequested());
    QVERIFY(!second.localconnect->isOpen());

    // Once the first lets go, the file opens again.
    first.localconnect->close();
    // Once the first connection is closed the file opens again for a new data module.
    TDM2 third;
    LocalSettings::open(third, exePath);
    QVERIFY(third.localconnect->isOpen());
}

void TestConnection::settingsFileFailures_data()
{
    // An empty value means no file is written at all.
    QTest::addColumn<QByteArray>("content"); // empty: no file
    QTest::newRow("missing") << QByteArray();
    QTest::newRow("no database")
        << QByteArray("this is not a database file, just some text of enough length\n").repeated(20);
}

// A missing file and a file of plain text both fail with a DbError and one message; neither asks
// the program to end, and a missing file is not created by the open.
void TestConnection::settingsFileFailures()
{
    QFETCH(QByteArray, content);
    RecordingPrompt prompt;
    ScopedPrompt scoped(&prompt);
    QTemporaryDir dir;
    const QString exePath = dir.path() + QLatin1Char('/');
    const QString path = exePath + QStringLiteral("grunddat.mdb");
    // Text of 20 repeated lines, long enough to be taken as a file and read, not as an empty one.
    if (!content.isEmpty()) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
    }

    TDM2 dm;
    try {
        LocalSettings::open(dm, exePath);
        QFAIL("opened");
    } catch (const DbError& e) {
        QVERIFY(!e.text().isEmpty());
    }
    QCOMPARE(prompt.messages, QStringList{UnexpectedNumber});
    QVERIFY(!dm.endRequested());
    QCOMPARE(QFile::exists(path), !content.isEmpty());
}

// A first connection on a freshly prepared fixture: it runs all progress steps, shows the wait
// cursor once, sets the connection globals and opens the data sets.
void TestConnection::connect()
{
    QFETCH(Engine, engine);
    RecordingPrompt prompt;
    ScopedPrompt scoped(&prompt);
    FIXTURE(f, engine);
    if (f.isServer())
        f.setRow({{"FTPPasswort", QStringLiteral("ge;heim")}}); // the test cluster takes any password

    // The password holds a ";" so the test sees it kept whole in SqlPasswort while ConnString
    // carries no password at all.
    f.connector.datenbankverbinden();

    QCOMPARE(f.view.progress, (QList<int>{25, 30, 35, 40, 45}));
    QCOMPARE(f.view.repainted, (QList<bool>{false, false, true, true, true}));
    QCOMPARE(f.view.waitCursor, 1);
    QVERIFY(f.view.adminVisible.has_value());
    // The admin actions for the embedded file are shown only when not on a server.
    QCOMPARE(*f.view.adminVisible, !f.isServer());
    QVERIFY(prompt.messages.isEmpty());
    QCOMPARE(IsSqlServer, f.isServer());
    // Both engines set SqlProvider to the same value.
    QCOMPARE(SqlProvider, QStringLiteral("SQLOLEDB"));
    if (f.isServer()) {
        const ConnectionSettings s = f.server->settings();
        QCOMPARE(SqlPasswort, QStringLiteral("ge;heim"));
        QCOMPARE(ConnString, QStringLiteral("Provider=SQLOLEDB.1;Persist Security Info=True;User ID=%1;Initial "
                                            "Catalog=%2;Data Source=%3:%4")
                                 .arg(s.user, s.database, s.host)
                                 .arg(s.port));
    } else {
        // On the embedded engine the default database file is created in the program folder.
        QCOMPARE(ConnString, LocalSettings::accessString(QStringLiteral("Leergut.db")));
        QVERIFY(QFile::exists(f.dir.filePath(QStringLiteral("Leergut.db"))));
    }

    // A new book gets the default company record and the version stamp at midnight of Schemadatum.
    QCOMPARE(f.rows(QStringLiteral("SELECT NameK, BuchungsJahr FROM sysdat")),
             (QList<QVariantList>{{QStringLiteral("xxx"), 2015}}));
    QCOMPARE(dateTimeOf(f.rows(QStringLiteral("SELECT DVersion FROM DBVERSION")).value(0).value(0)),
             QDateTime(Schemadatum, QTime(0, 0)));
    for (DataSet* ds :
         {f.dm.tablelocalsysdat, f.dm.tablesysdat, f.dm.tablekunden, f.dm.tablePalettenarten, f.dm.tablebewegungenNeu})
        QVERIFY2(ds->isActive(), qPrintable(ds->objectName()));
    // The version query is closed again once the stamp was read.
    QVERIFY(!f.dm.queryDBVersion->isActive());
    QVERIFY(f.dm.tablekunden->isEmpty());

    // Disconnecting closes the main connection and its data sets but leaves the settings table
    // open; a second disconnect on a closed connection must not throw.
    f.connector.datenbanktrennen();
    QVERIFY(!f.dm.ADOConnection1->isOpen());
    QVERIFY(!f.dm.tablebewegungenNeu->isActive());
    QVERIFY(f.dm.tablelocalsysdat->isActive());
    f.connector.datenbanktrennen();
}

// A stamp of exactly midnight on Schemadatum counts as current; the same day at 08:30 does not,
// and the structure script runs again.
void TestConnection::gate_data()
{
    QTest::addColumn<Engine>("engine");
    QTest::addColumn<QTime>("stampTime");
    QTest::addColumn<bool>("scriptRuns");
    for (Engine engine : TestDatabase::engines()) {
        const QByteArray name = TestDatabase::engineName(engine);
        QTest::newRow((name + " exact stamp").constData()) << engine << QTime(0, 0) << false;
        QTest::newRow((name + " stamp with time").constData()) << engine << QTime(8, 30) << true;
    }
}

// TempBestand is dropped first; only a run of the script brings it back and rewrites the stamp to
// midnight, otherwise the table stays gone and the stamp keeps its time.
void TestConnection::gate()
{
    QFETCH(Engine, engine);
    QFETCH(QTime, stampTime);
    QFETCH(bool, scriptRuns);
    FIXTURE(f, engine);
    f.connector.datenbankverbinden();
    f.exec(QStringLiteral("DROP TABLE TempBestand"));
    f.exec(QStringLiteral("UPDATE DBVERSION SET DVersion = ?"), {QDateTime(Schemadatum, stampTime)});

    f.connector.datenbankverbinden();

    QCOMPARE(f.hasTable(QStringLiteral("TempBestand")), scriptRuns);
    QCOMPARE(dateTimeOf(f.rows(QStringLiteral("SELECT DVersion FROM DBVERSION")).value(0).value(0)),
             QDateTime(Schemadatum, scriptRuns ? QTime(0, 0) : stampTime));
}

// Movements inserted without Jahr, Monat, KW or Buchungssaldo get them at the next connection, and
// set values are kept.
void TestConnection::normalisation()
{
    QFETCH(Engine, engine);
    FIXTURE(f, engine);
    f.connector.datenbankverbinden();
    f.addCustomerAndKind();
    const QString insert = QStringLiteral("INSERT INTO LeergutBewegungen (Kundennummer, Palettenart_Referenz, Datum, "
                                          "geliefert, zurück, Jahr, Monat, KW) VALUES (1, 1, ?, ?, ?, ?, ?, ?)");
    const QVariant none;
    // 5 delivered, 2 returned gives a balance of 3; on the embedded engine the time of day is
    // dropped from Datum, on the server it stays.
    f.exec(insert, {QDateTime(QDate(2025, 1, 1), QTime(14, 30)), 5.0, 2.0, none, none, none});
    // Set values stay even where they no longer match the date.
    f.exec(insert, {QDateTime(QDate(2024, 12, 30), QTime(0, 0)), 1.0, 0.0, 1999, 7, none});
    // A Sunday that belongs to the last week of the year before.
    f.exec(insert, {QDateTime(QDate(2021, 1, 3), QTime(0, 0)), 0.0, 4.0, none, none, 9});
    // Nothing to derive anything from.
    f.exec(insert, {none, none, 1.0, none, none, none});
    // The fourth row has no date and no delivered amount, so nothing is derived: even with 1
    // returned its balance stays empty. The Sunday row keeps its set KW 9 and gets 0 - 4 = -4.
    QStringList expected{
        QStringLiteral("2025-01-01T%1|2025|1|1|3").arg(QLatin1String(f.isServer() ? "14:30:00" : "00:00:00")),
        QStringLiteral("2024-12-30T00:00:00|1999|7|1|1"), QStringLiteral("2021-01-03T00:00:00|2021|1|9|-4"),
        QStringLiteral("|-|-|-|-")};
    // Only the embedded engine's column takes text; such a date stays as written and derives no
    // Jahr, Monat or KW, but its balance 2 - 2 = 0 is still set.
    if (!f.isServer()) {
        // A date the embedded engine cannot read is kept as it stands.
        f.exec(insert, {QStringLiteral("31.12.2024"), 2.0, 2.0, none, none, none});
        expected << QStringLiteral("31.12.2024|-|-|-|0");
    }

    // This connection does the normalisation.
    f.connector.datenbankverbinden();

    auto stored = [&f] {
        QStringList lines;
        for (const QVariantList& row : f.rows(QStringLiteral("SELECT Datum, Jahr, Monat, KW, Buchungssaldo FROM "
                                                             "LeergutBewegungen ORDER BY ID")))
            lines << movementLine(row);
        return lines;
    };
    QCOMPARE(stored(), expected);

    // A book already in order is not written at all.
    f.exec(QStringLiteral("CREATE TABLE Writes (ID INTEGER)"));
    // The server needs a trigger function; the embedded engine takes the statement body directly.
    if (f.isServer()) {
        f.exec(QStringLiteral("CREATE FUNCTION count_write() RETURNS trigger LANGUAGE plpgsql AS "
                              "$$BEGIN INSERT INTO Writes VALUES (NEW.ID); RETURN NEW; END$$"));
        f.exec(QStringLiteral("CREATE TRIGGER counted AFTER UPDATE ON LeergutBewegungen FOR EACH ROW EXECUTE "
                              "FUNCTION count_write()"));
    } else {
        f.exec(QStringLiteral("CREATE TRIGGER counted AFTER UPDATE ON LeergutBewegungen "
                              "BEGIN INSERT INTO Writes VALUES (NEW.ID); END"));
    }
    f.connector.datenbankverbinden();
    QCOMPARE(f.rows(QStringLiteral("SELECT COUNT(*) FROM Writes")).value(0).value(0).toInt(), 0);
    QCOMPARE(stored(), expected);
}

// Every day of years that begin on each day of the week, two leap years among them, gets the
// calendar's week: weeks begin on Monday, and week 1 is the one with the year's first Thursday.
void TestConnection::weekOfEveryDay()
{
    QFETCH(Engine, engine);
    FIXTURE(f, engine);
    f.connector.datenbankverbinden();
    f.addCustomerAndKind();
    // Nine years, 2020 and 2024 among them as leap years: 9 * 365 + 2 = 3287 days, the count
    // checked below.
    const QDate first(2019, 1, 1);
    const QDate last(2027, 12, 31);
    {
        QSqlDatabase db = f.dm.ADOConnection1->database(); // let go before the step closes it
        // One transaction around all 3287 inserts, committed at once.
        QVERIFY(db.transaction());
        // The hour is three times the weekday, Monday 03:15 to Sunday 21:15, so every day carries
        // a time that must not shift it to another date.
        for (QDate d = first; d <= last; d = d.addDays(1))
            f.exec(QStringLiteral("INSERT INTO LeergutBewegungen (Kundennummer, Palettenart_Referenz, Datum, "
                                  "geliefert, zurück) VALUES (1, 1, ?, 1, 0)"),
                   {QDateTime(d, QTime(d.dayOfWeek() * 3, 15))});
        QVERIFY(db.commit());
    }

    // This connection derives Jahr, Monat and KW for every day.
    f.connector.datenbankverbinden();

    QStringList wrong;
    int days = 0;
    for (const QVariantList& row : f.rows(QStringLiteral("SELECT Datum, Jahr, Monat, KW FROM LeergutBewegungen"))) {
        ++days;
        const QDate d = dateTimeOf(row[0]).date();
        // QDate::weekNumber gives the ISO week, the rule named above, and is the reference.
        const QString expected = QStringLiteral("%1 %2 %3").arg(d.year()).arg(d.month()).arg(d.weekNumber());
        const QString stored = QStringLiteral("%1 %2 %3").arg(row[1].toString(), row[2].toString(), row[3].toString());
        // Mismatches are collected so one failure reports how many days are wrong and the first
        // three.
        if (stored != expected)
            wrong << QStringLiteral("%1: %2 instead of %3").arg(d.toString(Qt::ISODate), stored, expected);
    }
    QCOMPARE(days, int(first.daysTo(last)) + 1);
    QVERIFY2(wrong.isEmpty(), qPrintable(QStringLiteral("%1 days wrong, among them %2")
                                             .arg(wrong.size())
                                             .arg(wrong.mid(0, 3).join(QStringLiteral("; ")))));
}

// 45657 days after 30 December 1899 is 31 December 2024; 45658.75 is 1 January 2025 at 18:00;
// -1.25 counts back into 29 December.
void TestConnection::serialDayNumbers_data()
{
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<QDate>("day");
    QTest::newRow("whole day") << QVariant(45657) << QDate(2024, 12, 31);
    QTest::newRow("with time of day") << QVariant(45658.75) << QDate(2025, 1, 1);
    QTest::newRow("first day") << QVariant(0) << QDate(1899, 12, 30);
    QTest::newRow("before the first day") << QVariant(-1.25) << QDate(1899, 12, 29);
}

// Other tools write a date into the file as its number of days since 30 December 1899, the
// fraction being the time of day. The server's column is a timestamp and holds no such number.
void TestConnection::serialDayNumbers()
{
    // Embedded only. The typeof check makes sure the value was stored as a number, as such a tool
    // writes it, not turned into text on insert.
    QFETCH(QVariant, stored);
    QFETCH(QDate, day);
    FIXTURE(f, Engine::Sqlite);
    f.connector.datenbankverbinden();
    f.addCustomerAndKind();
    f.exec(QStringLiteral("INSERT INTO LeergutBewegungen (Kundennummer, Palettenart_Referenz, Datum, geliefert, "
                          "zurück) VALUES (1, 1, ?, 4, 1)"),
           {stored});
    const QString type =
        f.rows(QStringLiteral("SELECT typeof(Datum) FROM LeergutBewegungen")).value(0).value(0).toString();
    QVERIFY2(type == QLatin1String("integer") || type == QLatin1String("real"), qPrintable(type));

    // This connection turns the number into the program's date text at midnight of that day.
    f.connector.datenbankverbinden();

    const QList<QVariantList> rows =
        f.rows(QStringLiteral("SELECT Datum, Jahr, Monat, KW, Buchungssaldo FROM LeergutBewegungen"));
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows[0][0].toString(), SqlDialect::dateTimeText(QDateTime(day, QTime(0, 0))));
    // Jahr, Monat and KW follow the day, and the balance is 4 - 1 = 3.
    QCOMPARE((QList<int>{rows[0][1].toInt(), rows[0][2].toInt(), rows[0][3].toInt(), rows[0][4].toInt()}),
             (QList<int>{day.year(), day.month(), day.weekNumber(), 3}));
}

// A company record that is no longer the default survives a further connection unchanged.
void TestConnection::existingCompanyRecordKept()
{
    QFETCH(Engine, engine);
    FIXTURE(f, engine);
    f.connector.datenbankverbinden();
    f.exec(QStringLiteral("UPDATE sysdat SET NameK = 'Firma', BuchungsJahr = 2020"));
    f.connector.datenbankverbinden();
    QCOMPARE(f.rows(QStringLiteral("SELECT NameK, BuchungsJahr FROM sysdat")),
             (QList<QVariantList>{{QStringLiteral("Firma"), 2020}}));
}

// After the book is normalised once, a further connection changes nothing that snapshot sees yet
// runs every progress step again.
void TestConnection::twiceIsOnce()
{
    QFETCH(Engine, engine);
    FIXTURE(f, engine);
    f.connector.datenbankverbinden();
    f.exec(QStringLiteral("INSERT INTO Kunden (Kundennummer, Kundenname) VALUES (1, 'A')"));
    f.exec(QStringLiteral("INSERT INTO Palettenarten (Palettenart_Referenz, Palettenart) VALUES (1, 'EUR')"));
    f.exec(QStringLiteral("INSERT INTO LeergutBewegungen (Kundennummer, Palettenart_Referenz, Datum, geliefert, "
                          "zurück) VALUES (1, 1, ?, 3, 1)"),
           {QDateTime(QDate(2025, 3, 4), QTime(9, 15))});
    f.connector.datenbankverbinden();
    const QStringList once = snapshot(f);
    // Cleared so only the last connection's steps are compared.
    f.view.progress.clear();

    f.connector.datenbankverbinden();
    QCOMPARE(snapshot(f), once);
    QCOMPARE(f.view.progress, (QList<int>{25, 30, 35, 40, 45}));
}

// A book of the current structure from before its latest indexes gets them at its next
// connection, and loses the one they replace.
void TestConnection::indexesOfTheCurrentStructure()
{
    QFETCH(Engine, engine);
    FIXTURE(f, engine);
    f.connector.datenbankverbinden();
    // Index names come from each engine's own catalogue, sorted so the lists compare directly.
    const QString names = f.isServer()
                              ? QStringLiteral("SELECT indexname FROM pg_indexes WHERE schemaname = "
                                               "current_schema() ORDER BY 1")
                              : QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'index' ORDER BY 1");
    const QList<QVariantList> current = f.rows(names);
    f.exec(QStringLiteral("DROP INDEX LeergutBewegungen_Tagessalden"));
    f.exec(QStringLiteral("CREATE INDEX LeergutBewegungen_Salden ON LeergutBewegungen (Kundennummer, "
                          "Palettenart_Referenz, Datum, geliefert, zurück, Buchungssaldo)"));
    // Makes sure the swap is visible before the connection is asked to undo it.
    QVERIFY(f.rows(names) != current);

    f.connector.datenbankverbinden();
    QCOMPARE(f.rows(names), current);
    QCOMPARE(dateTimeOf(f.rows(QStringLiteral("SELECT DVersion FROM DBVERSION")).value(0).value(0)),
             QDateTime(Schemadatum, QTime(0, 0)));
}

// "row" holds the settings columns to set; "<dir>" and "<foreign>" are replaced by the program
// folder and the ForeignServer's port. "networkMessage" says whether NetworkMessage must be shown.
void TestConnection::mainDatabaseRefused_data()
{
    QTest::addColumn<Engine>("engine");
    QTest::addColumn<QVariantMap>("row");
    QTest::addColumn<QString>("textPart"); // the error's text holds it
    QTest::addColumn<bool>("networkMessage");
    const Engine sqlite = Engine::Sqlite;
    const Engine server = Engine::Postgres;
    // The access string as LocalSettings writes it for a database path.
    const auto source = [](const QString& path) { return LocalSettings::accessString(path); };
    QTest::newRow("sqlite configured file missing")
        << sqlite
        << QVariantMap{{QStringLiteral("AccessString"), source(QStringLiteral("<dir>/elsewhere/Leergut2.db"))}}
        << QStringLiteral("Leergut2.db") << false;
    QTest::newRow("sqlite relative file missing")
        << sqlite << QVariantMap{{QStringLiteral("AccessString"), source(QStringLiteral("Anders.db"))}}
        << QStringLiteral("Anders.db") << false;
    QTest::newRow("sqlite default name in another folder")
        << sqlite << QVariantMap{{QStringLiteral("AccessString"), source(QStringLiteral("<dir>/sub/Leergut.db"))}}
        << QStringLiteral("sub/Leergut.db") << false;
    // Datenbankart 1 is a kind the connector does not take, and the error points to the network
    // settings.
    QTest::newRow("unknown kind of database") << sqlite << QVariantMap{{QStringLiteral("Datenbankart"), 1}}
                                              << QStringLiteral("Netzwerkeinstellungen") << false;
    // Whatever makes the server refuse or miss the attempt is a matter of the network settings.
    QTest::newRow("postgres unknown database")
        << server << QVariantMap{{QStringLiteral("SQLDatenbankname"), QStringLiteral("gibtesnicht")}}
        << QStringLiteral("Die Datenbank \"gibtesnicht\" gibt es auf dem Server \"") << true;
    QTest::newRow("postgres login refused") << server
                                            << QVariantMap{{QStringLiteral("Benutzername"), QStringLiteral("niemand")},
                                                           {QStringLiteral("FTPPasswort"), QStringLiteral("x")}}
                                            << QStringLiteral("niemand") << true;
    // An empty part, which any text contains, so only the prompt and the unchanged folder are
    // checked.
    QTest::newRow("postgres unreachable")
        << server << QVariantMap{{QStringLiteral("IPAdresse"), QStringLiteral("/nonexistent-socket-folder:5432")}}
        << QString() << true;
    QTest::newRow("postgres another program at the port")
        << server << QVariantMap{{QStringLiteral("IPAdresse"), QStringLiteral("127.0.0.1:<foreign>")}}
        << QStringLiteral("\" antwortet kein PostgreSQL-Datenbankserver, sondern ein anderes Programm.") << true;
    // Each port is rejected before any connection attempt, so no network message is shown.
    for (const char* port : {"0", "70000", "abc", ""}) {
        const QString address = QStringLiteral("127.0.0.1:%1").arg(QString::fromLatin1(port));
        QTest::newRow(qPrintable(QStringLiteral("postgres port \"%1\"").arg(QString::fromLatin1(port))))
            << server << QVariantMap{{QStringLiteral("IPAdresse"), address}}
            << QStringLiteral("Der Port \"%1\" in der Serveradresse \"%2\" ist ungültig: erlaubt sind die Zahlen 1 bis "
                              "65535 (PostgreSQL nutzt meist den Port 5432).")
                   .arg(QString::fromLatin1(port), address)
            << false;
    }
}

// A refused main database leaves everything as it was: no open connection or data set, at most one
// progress step and no new file or folder anywhere.
void TestConnection::mainDatabaseRefused()
{
    QFETCH(Engine, engine);
    QFETCH(QVariantMap, row);
    QFETCH(QString, textPart);
    QFETCH(bool, networkMessage);
    RecordingPrompt prompt;
    ScopedPrompt scoped(&prompt);
    FIXTURE(f, engine);
    // The folder exists so that a missing "sub/Leergut.db" is shown not to be created inside it.
    QVERIFY(QDir(f.dir.path()).mkdir(QStringLiteral("sub")));
    // Started for every row, though only the row with "<foreign>" points at it.
    ForeignServer foreign;
    QVERIFY(foreign.port() > 0);
    DataSet& settings = *f.dm.tablelocalsysdat;
    settings.edit();
    for (auto it = row.cbegin(); it != row.cend(); ++it) {
        QVariant value = it.value();
        // Only strings carry placeholders; numbers such as Datenbankart pass through unchanged.
        if (value.typeId() == QMetaType::QString)
            value = value.toString()
                        .replace(QStringLiteral("<dir>"), f.dir.path())
                        .replace(QStringLiteral("<foreign>"), QString::number(foreign.port()));
        settings.fieldByName(it.key())->setValue(value);
    }
    settings.post();
    // Listing taken after the settings row was posted, so only files the connection attempt would
    // make can differ.
    const QStringList filesBefore = QDir(f.dir.path()).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot);

    try {
        f.connector.datenbankverbinden();
        QFAIL("connected");
    } catch (const DbError& e) {
        QVERIFY2(e.text().contains(textPart), qPrintable(e.text()));
    }
    QCOMPARE(prompt.messages, networkMessage ? QStringList{NetworkMessage} : QStringList());
    QVERIFY(!f.dm.ADOConnection1->isOpen());
    QVERIFY(!f.dm.tablekunden->isActive());
    QVERIFY(f.view.progress.size() <= 1);
    QCOMPARE(QDir(f.dir.path()).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot), filesBefore);
    QVERIFY(QDir(f.dir.filePath(QStringLiteral("sub"))).isEmpty());
}

// Only the default name directly in the program folder may be created when missing; "./" is
// dropped from it, and any other name or folder must already exist.
void TestConnection::embeddedPath_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("file"); // relative to the program folder
    QTest::addColumn<bool>("mayCreate");
    QTest::newRow("bare default name") << "Leergut.db"
                                       << "Leergut.db" << true;
    QTest::newRow("default name with ./") << "./Leergut.db"
                                          << "Leergut.db" << true;
    QTest::newRow("other name") << "Anders.db"
                                << "Anders.db" << false;
    QTest::newRow("default name below") << "daten/Leergut.db"
                                        << "daten/Leergut.db" << false;
}

// Text appended after the access string does not change the file found; an absolute path is kept
// as it is rather than joined to the program folder.
void TestConnection::embeddedPath()
{
    QFETCH(QString, source);
    QFETCH(QString, file);
    QFETCH(bool, mayCreate);
    const QString exePath = QStringLiteral("/opt/programm/");
    const ConnectionSettings s =
        DatabaseConnector::embeddedSettings(LocalSettings::accessString(source) + QStringLiteral("pw"), exePath);
    QCOMPARE(s.engine, Engine::Sqlite);
    QCOMPARE(s.file, exePath + file);
    QCOMPARE(s.createFile, mayCreate);
    QCOMPARE(
        DatabaseConnector::embeddedSettings(LocalSettings::accessString(QStringLiteral("/srv/db/Leergut.db")), exePath)
            .file,
        QStringLiteral("/srv/db/Leergut.db"));
}

// Without a port the address uses 5432. A path is taken as a socket folder; brackets are taken off
// an IPv6 address with a port, and a bare IPv6 address is kept whole.
void TestConnection::serverAddress_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("host");
    QTest::addColumn<int>("port");
    QTest::newRow("host") << "db.firma.local"
                          << "db.firma.local" << 5432;
    QTest::newRow("host and port") << "10.0.0.5:5433"
                                   << "10.0.0.5" << 5433;
    QTest::newRow("socket folder") << "/var/run/postgresql"
                                   << "/var/run/postgresql" << 5432;
    QTest::newRow("socket folder and port") << "/tmp/pg:5443"
                                            << "/tmp/pg" << 5443;
    QTest::newRow("IPv6 with port") << "[::1]:5440"
                                    << "::1" << 5440;
    QTest::newRow("IPv6 bare") << "fe80::1"
                               << "fe80::1" << 5432;
}

// The password holds ";", "=" and "'" and must come through unchanged.
void TestConnection::serverAddress()
{
    QFETCH(QString, address);
    QFETCH(QString, host);
    QFETCH(int, port);
    const ConnectionSettings s = DatabaseConnector::serverSettings(address, QStringLiteral("leergut"),
                                                                   QStringLiteral("anna"), QStringLiteral("a;b=c'd"));
    QCOMPARE(s.engine, Engine::Postgres);
    QCOMPARE(s.host, host);
    QCOMPARE(s.port, port);
    QCOMPARE(s.database, QStringLiteral("leergut"));
    QCOMPARE(s.user, QStringLiteral("anna"));
    QCOMPARE(s.password, QStringLiteral("a;b=c'd"));
}

// "ablage" is DateiAblagePfad before the connection and "expectedAblage" after it; an empty
// "archive" means no archive folder must be made.
void TestConnection::fileStorage_data()
{
    QTest::addColumn<QString>("datenbankpfad");
    QTest::addColumn<QString>("ablage");         // before
    QTest::addColumn<QString>("expectedAblage"); // after
    QTest::addColumn<QString>("archive");        // the folder that exists afterwards; empty: none made
    QTest::newRow("default from the database's folder") << "<dir>/share/Leergut.db"
                                                        << ""
                                                        << "<dir>/share/"
                                                        << "<dir>/share/archive/";
    QTest::newRow("set storage kept") << "<dir>/share/Leergut.db"
                                      << "<dir>/store/"
                                      << "<dir>/store/"
                                      << "<dir>/store/archive/";
    QTest::newRow("bare database name") << "Leergut.db"
                                        << ""
                                        << ""
                                        << "<dir>/archive/";
    QTest::newRow("parent missing") << ""
                                    << "<dir>/gibtesnicht/tief/"
                                    << "<dir>/gibtesnicht/tief/"
                                    << "";
}

// An empty storage path is filled from the folder of the database path and written back to the
// file; a set one is kept, and a missing folder is neither created nor reported.
void TestConnection::fileStorage()
{
    QFETCH(QString, datenbankpfad);
    QFETCH(QString, ablage);
    QFETCH(QString, expectedAblage);
    QFETCH(QString, archive);
    RecordingPrompt prompt;
    ScopedPrompt scoped(&prompt);
    FIXTURE(f, Engine::Sqlite);
    const QString dir = f.dir.path();
    QVERIFY(QDir(dir).mkpath(QStringLiteral("share")));
    QVERIFY(QDir(dir).mkpath(QStringLiteral("store")));
    // replace changes the fetched copies in place, so the same strings are used below.
    f.setRow({{"Datenbankpfad", datenbankpfad.replace(QStringLiteral("<dir>"), dir)},
              {"DateiAblagePfad", ablage.replace(QStringLiteral("<dir>"), dir)}});

    f.connector.datenbankverbinden();

    expectedAblage.replace(QStringLiteral("<dir>"), dir);
    QCOMPARE(f.rowValue("DateiAblagePfad").toString(), expectedAblage);
    // Read straight from the settings file, so the value was posted, not only set in the data set.
    QCOMPARE(rowsOf(f.dm.localconnect->database(), QStringLiteral("SELECT DateiAblagePfad FROM localsysdat"))
                 .value(0)
                 .value(0)
                 .toString(),
             expectedAblage);
    // ArchiveDir is the storage folder followed by "archive/".
    QCOMPARE(ArchiveDir, DatabaseConnector::folderPart(expectedAblage) + QStringLiteral("archive/"));
    if (!archive.isEmpty())
        QVERIFY(QFileInfo(archive.replace(QStringLiteral("<dir>"), dir)).isDir());
    // Covers the "parent missing" row: the folder in the stored path is not created.
    QVERIFY(!QFileInfo::exists(dir + QStringLiteral("/gibtesnicht")));
    QVERIFY(prompt.messages.isEmpty());
}

void TestConnection::missingDatabase_data()
{
    // "used" means the file was connected to and then removed; "answer" is the reply to the
    // question whether to make a new database.
    QTest::addColumn<bool>("used"); // connected once before, then the file went
    QTest::addColumn<bool>("emptyFile");
    QTest::addColumn<bool>("answer");
    QTest::newRow("first start") << false << false << false;
    QTest::newRow("used, made anew") << true << false << true;
    QTest::newRow("used, ended") << true << false << false;
    QTest::newRow("used, empty file, ended") << true << true << false;
}

// A first start makes the database file without asking. After use, a missing or empty file leads
// to one question: yes makes a new empty book, no ends the program through AbortError and leaves
// the file as it was.
void TestConnection::missingDatabase()
{
    QFETCH(bool, used);
    QFETCH(bool, emptyFile);
    QFETCH(bool, answer);
    RecordingPrompt prompt;
    // The queued answer is given to the first question asked.
    prompt.answers << answer;
    ScopedPrompt scoped(&prompt);
    FIXTURE(f, Engine::Sqlite);
    const QString file = f.dir.filePath(QStringLiteral("Leergut.db"));
    if (used) {
        f.connector.datenbankverbinden();
        f.exec(QStringLiteral("INSERT INTO Kunden (Kundennummer, Kundenname) VALUES (1, 'A')"));
        f.connector.datenbanktrennen();
        QVERIFY(QFile::remove(file));
        // An empty file in its place must be treated like a missing one, with its own wording.
        if (emptyFile)
            QVERIFY(writeFile(file, QByteArray()));
    }

    // Connecting is expected on a first start, or after use only when the answer is yes.
    const bool connects = !used || answer;
    try {
        f.connector.datenbankverbinden();
        QVERIFY(connects);
    } catch (const AbortError&) {
        QVERIFY(!connects);
    }

    if (used)
        QCOMPARE(prompt.questions,
                 QStringList{
                     QStringLiteral("Die Datenbankdatei \"%1\" %2, obwohl auf diesem Arbeitsplatz schon mit ihr "
                                    "gearbeitet wurde. Wurde sie verschoben, umbenannt oder gelöscht, bitte das "
                                    "Programm beenden und die Datei zurückholen.\n\nSoll eine neue, leere "
                                    "Datenbank angelegt werden? Mit \"Nein\" wird das Programm beendet.")
                         .arg(file, emptyFile ? QStringLiteral("ist leer") : QStringLiteral("wurde nicht gefunden"))});
    else
        QCOMPARE(prompt.questions, QStringList());
    QVERIFY(prompt.messages.isEmpty());
    QCOMPARE(f.dm.endRequested(), !connects);
    QCOMPARE(f.dm.ADOConnection1->isOpen(), connects);
    if (connects) {
        QVERIFY(f.dm.tablekunden->isEmpty());
        // The settings now record that this workstation has worked with the database, which is
        // what makes the next missing file a question.
        QVERIFY(LocalSettings::databaseUsed(f.dm));
    } else {
        QCOMPARE(QFile::exists(file), emptyFile);
        QCOMPARE(readFile(file), QByteArray());
    }
}

// Another process holds the database while the structure script would run: the connection must
// fail at once as Busy, and the script must have changed nothing.
void TestConnection::lockedDatabase()
{
    QFETCH(Engine, engine);
    FIXTURE(f, engine);
    f.connector.datenbankverbinden();
    // With an old stamp the structure script would run at the next connection.
    f.exec(QStringLiteral("DROP TABLE TempBestand"));
    // A stamp with a time of day makes the next connection run the script, so the lock is hit
    // there.
    f.exec(QStringLiteral("UPDATE DBVERSION SET DVersion = ?"), {QDateTime(Schemadatum, QTime(8, 30))});
    f.connector.datenbanktrennen();
    const QString file = f.dir.filePath(QStringLiteral("Leergut.db"));
    OtherProgram lock;
    // On the server a lock on the version table, on the embedded engine a lock on the whole file.
    QVERIFY(f.isServer() ? lock.lockTable(f.server->settings(), QStringLiteral("dbversion")) : lock.lockFile(file));

    QElapsedTimer clock;
    clock.start();
    try {
        f.connector.datenbankverbinden();
        QFAIL("connected");
    } catch (const DbError& e) {
        QCOMPARE(e.fault(), DbFault::Busy);
        const ConnectionSettings s = f.isServer() ? f.server->settings() : ConnectionSettings();
        // The embedded message names the other program and its process; the part after the process
        // number is not compared.
        const QString expected =
            f.isServer() ? QStringLiteral("Die Datenbank \"%1\" auf dem Server \"%2:%3\" ist gerade gesperrt: ein "
                                          "anderer Benutzer arbeitet mit denselben Daten. Bitte es später erneut "
                                          "versuchen.")
                                   .arg(s.database, s.host)
                                   .arg(s.port) +
                               DriverDetail
                         : QStringLiteral("Die Datenbankdatei \"%1\" ist gerade gesperrt: das Programm \"sqlite3\" "
                                          "(Prozess ")
                               .arg(file);
        QVERIFY2(e.text().startsWith(expected), qPrintable(e.text()));
        QVERIFY(e.text().contains(DriverDetail));
    }
    // Told at once, not after the whole structure script has waited on the lock statement by
    // statement.
    QVERIFY2(clock.elapsed() < 12000, qPrintable(QString::number(clock.elapsed())));
    lock.release();
    // Opened directly, not through the connector, so the script does not run now and TempBestand
    // is still missing from the failed attempt.
    f.dm.ADOConnection1->open();
    QVERIFY(!f.hasTable(QStringLiteral("TempBestand")));
}

// A lock held by another process on the settings file gives the locked message, not the one for a
// second instance, and does not end the program.
void TestConnection::settingsFileHeldByAnotherProgram()
{
    RecordingPrompt prompt;
    ScopedPrompt scoped(&prompt);
    QTemporaryDir dir;
    const QString exePath = dir.path() + QLatin1Char('/');
    const QString path = exePath + QStringLiteral("grunddat.mdb");
    QVERIFY(LocalSettings::createFile(path));
    OtherProgram lock;
    QVERIFY(lock.lockFile(path));

    TDM2 dm;
    try {
        LocalSettings::open(dm, exePath);
        QFAIL("opened");
    } catch (const DbError& e) {
        QVERIFY2(e.text().startsWith(
                     QStringLiteral("Die Datenbankdatei \"%1\" ist gerade gesperrt: das Programm \"sqlite3\" (Prozess ")
                         .arg(path)),
                 qPrintable(e.text()));
    }
    // Not the message of a second instance of this program, and no end of it.
    QCOMPARE(prompt.messages, QStringList{FailNumber});
    QVERIFY(!dm.endRequested());
}

void TestConnection::settingsFileUnusable_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("message"); // <file>: the settings file, <dir>: its folder
    QTest::addColumn<QString>("detail");
    QTest::addColumn<QStringList>("messages"); // before the error: the number of a failed open
    QTest::newRow("empty file") << "empty"
                                << "Die Datenbankdatei \"<file>\" ist leer: die Tabelle \"localsysdat\" fehlt."
                                << "no such table: localsysdat" << QStringList();
    QTest::newRow("no database") << "text"
                                 << "Die Datei \"<file>\" ist keine Datenbank oder sie ist verschlüsselt."
                                 << "file is not a database" << QStringList{UnexpectedNumber};
    QTest::newRow("read-only program folder")
        << "read-only"
        << "Die Datenbankdatei \"<file>\" kann nicht geändert werden: ihr Ordner \"<dir>\" ist schreibgeschützt."
        << "attempt to write a readonly database" << QStringList();
}

// Each unusable settings file must stop start-up with its exact message and the driver's text, and
// must not be written.
void TestConnection::settingsFileUnusable()
{
    QFETCH(QString, kind);
    QFETCH(QString, message);
    QFETCH(QString, detail);
    QFETCH(QStringList, messages);
    RecordingPrompt prompt;
    ScopedPrompt scoped(&prompt);
    // Without prepare(), so the settings file is made here in the state each row needs.
    Fixture f(Engine::Sqlite);
    const QString file = f.settingsFile();
    if (kind == QLatin1String("empty"))
        QVERIFY(writeFile(file, QByteArray()));
    else if (kind == QLatin1String("text"))
        QVERIFY(writeFile(file, QByteArray("this is no database, only some text\n").repeated(40)));
    else
        QVERIFY(LocalSettings::createFile(file));
    const QByteArray before = readFile(file);
    // Only built for the read-only row, so root loses the right to write into a read-only folder
    // only there.
    std::optional<WithoutPermissionOverride> readOnly;
    // Runs even when a check returns early: the right comes back and the folder is writable again,
    // so the temporary folder can be removed.
    const auto restore = qScopeGuard([&] {
        readOnly.reset();
        QFile::setPermissions(f.dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    });
    if (kind == QLatin1String("read-only")) {
        // Read and execute only: files can be opened but nothing can be created in the folder.
        QVERIFY(QFile::setPermissions(f.dir.path(), QFile::ReadOwner | QFile::ExeOwner));
        readOnly.emplace();
    }

    // As the start-up sequence goes on to the connection step.
    QString text;
    try {
        // The same three steps as start-up, so whichever step meets the fault reports it.
        LocalSettings::open(f.dm, ExePath);
        LocalSettings::upgradeColumns(f.dm);
        f.connector.datenbankverbinden();
        QFAIL("connected");
    } catch (const DbError& e) {
        text = e.text();
    }
    // The right comes back as soon as the attempt is over; the guard's later reset then does
    // nothing.
    readOnly.reset();

    message.replace(QStringLiteral("<file>"), file).replace(QStringLiteral("<dir>"), f.dir.path());
    QCOMPARE(text, message + DriverDetail + detail);
    QCOMPARE(readFile(file), before);
    QCOMPARE(prompt.messages, messages);
    QVERIFY(!f.dm.endRequested());
}

// false writes plain text in place of the database file, true damages one page of a real one.
void TestConnection::mainDatabaseUnreadable_data()
{
    QTest::addColumn<bool>("damaged"); // false: no database at all
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("detail");
    QTest::newRow("no database") << false << "Die Datei \"<file>\" ist keine Datenbank oder sie ist verschlüsselt."
                                 << "file is not a database";
    QTest::newRow("damaged") << true
                             << "Die Datenbankdatei \"<file>\" ist beschädigt. Bitte die Datenbankpflege /-Reparatur "
                                "ausführen oder eine Datensicherung zurückspielen."
                             << "database disk image is malformed";
}

// A database file that is not a database, or has a damaged page, stops the connection with a
// message and is left as it was, with no question or message shown.
void TestConnection::mainDatabaseUnreadable()
{
    QFETCH(bool, damaged);
    QFETCH(QString, message);
    QFETCH(QString, detail);
    RecordingPrompt prompt;
    ScopedPrompt scoped(&prompt);
    FIXTURE(f, Engine::Sqlite);
    f.connector.datenbankverbinden();
    const QString file = f.dir.filePath(QStringLiteral("Leergut.db"));
    // Page size and root page of the movements table are read while the file is still good.
    const qsizetype pageSize = f.rows(QStringLiteral("PRAGMA page_size")).value(0).value(0).toInt();
    const qsizetype root = f.rows(QStringLiteral("SELECT rootpage FROM sqlite_master WHERE name = 'LeergutBewegungen'"))
                               .value(0)
                               .value(0)
                               .toInt();
    // root > 1 keeps page 1, which holds the file header, untouched, so the file still opens and
    // only the table is damaged.
    QVERIFY(pageSize > 0 && root > 1);
    f.connector.datenbanktrennen();
    QByteArray content = readFile(file);
    if (damaged)
        content.replace((root - 1) * pageSize, 8, QByteArray(8, '\xff')); // the movements' first page
    else
        content = QByteArray("this is no database, only some text\n").repeated(200);
    QVERIFY(writeFile(file, content));

    QString text;
    try {
        f.connector.datenbankverbinden();
        QFAIL("connected");
    } catch (const DbError& e) {
        text = e.text();
    }
    QCOMPARE(text, message.replace(QStringLiteral("<file>"), file) + DriverDetail + detail);
    // The failed connection does not try to repair or rewrite the file.
    QCOMPARE(readFile(file), content);
    QVERIFY(prompt.questions.isEmpty());
    QVERIFY(prompt.messages.isEmpty());
}

// A movement for customer 99, which does not exist, must be refused as a foreign-key fault with
// the program's text before the driver's.
void TestConnection::foreignKeyRefused()
{
    QFETCH(Engine, engine);
    FIXTURE(f, engine);
    f.connector.datenbankverbinden();
    f.exec(QStringLiteral("INSERT INTO Palettenarten (Palettenart_Referenz, Palettenart) VALUES (1, 'EUR')"));
    // A movement for a customer that another workstation has deleted meanwhile.
    DataSet& movements = *f.dm.tablebewegungenNeu;
    movements.append();
    movements.fieldByName(QStringLiteral("Kundennummer"))->setValue(99);
    movements.fieldByName(QStringLiteral("Palettenart_Referenz"))->setValue(1);
    movements.fieldByName(QStringLiteral("Datum"))->setValue(QDateTime(QDate(2025, 3, 4), QTime(0, 0)));
    try {
        movements.post();
        QFAIL("posted");
    } catch (const DbError& e) {
        QCOMPARE(e.fault(), DbFault::ForeignKey);
        QVERIFY2(e.text().startsWith(QStringLiteral("Der Datensatz der Tabelle \"LeergutBewegungen\" kann nicht "
                                                    "gespeichert werden: er verweist auf einen Datensatz, den es nicht "
                                                    "(mehr) gibt.") +
                                     DriverDetail),
                 qPrintable(e.text()));
        // The driver's text differs by engine: the server gives its error code in parentheses, the
        // embedded engine its own wording.
        QVERIFY2(e.text().contains(f.isServer() ? QStringLiteral("(23503)")
                                                : QStringLiteral("FOREIGN KEY constraint failed")),
                 qPrintable(e.text()));
    }
    // Cancelling drops the appended row, and the table stays empty.
    movements.cancel();
    QCOMPARE(f.rows(QStringLiteral("SELECT COUNT(*) FROM LeergutBewegungen")).value(0).value(0).toInt(), 0);
}

// No GUI application is needed for these tests.
QTEST_GUILESS_MAIN(TestConnection)
#include "tst_connection.moc"
