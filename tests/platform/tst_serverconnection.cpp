#include "ServerProxy.h"
#include "TestDatabase.h"
#include "platform/Connection.h"
#include "platform/Errors.h"
#include "platform/Transaction.h"

#include <QDir>
#include <QElapsedTimer>
#include <QLocalServer>
#include <QLocalSocket>
#include <QSqlQuery>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <condition_variable>
#include <csignal>
#include <mutex>
#include <thread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

namespace {

// This process's socket whose other end is the given port on 127.0.0.1.
int socketTo(int port)
{
    const QDir fds(QStringLiteral("/proc/self/fd"));
    for (const QString& entry : fds.entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::System)) {
        const int fd = entry.toInt();
        sockaddr_in peer{};
        socklen_t length = sizeof peer;
        if (::getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &length) == 0 && peer.sin_family == AF_INET &&
            ntohs(peer.sin_port) == port)
            return fd;
    }
    return -1;
}

int socketOption(int fd, int level, int option)
{
    int value = -1;
    socklen_t length = sizeof value;
    return ::getsockopt(fd, level, option, &value, &length) == 0 ? value : -1;
}

// Sends SIGCONT to a stopped process when the object goes, and after at most 20 s in any case, so
// that a statement that would wait for the process for ever ends as well.
class Thaw
{
public:
    explicit Thaw(qint64 pid) : m_pid(pid)
    {
        m_thread = std::thread([this] {
            std::unique_lock lock(m_mutex);
            m_wake.wait_for(lock, std::chrono::seconds(20), [this] { return m_done; });
            ::kill(pid_t(m_pid), SIGCONT);
        });
    }
    ~Thaw()
    {
        {
            std::lock_guard lock(m_mutex);
            m_done = true;
        }
        m_wake.notify_all();
        m_thread.join();
    }

private:
    qint64 m_pid;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_done = false;
    std::thread m_thread;
};

QString noAnswerText(const ConnectionSettings& s)
{
    return QStringLiteral("Der Datenbankserver \"%1:%2\" antwortet nicht (Datenbank \"%3\"): er ist nicht erreichbar, "
                          "angehalten oder die Netzwerkverbindung ist unterbrochen.\n\nMeldung der Datenbank: ")
        .arg(s.host)
        .arg(s.port)
        .arg(s.database);
}

} // namespace

// A server connection ends a call within seconds when the server stops answering or cannot be
// reached, with a German message that names the server; a statement the server works on runs to
// its end however long it takes, and a wait for another user's lock ends soon.
class TestServerConnection : public QObject
{
    Q_OBJECT

private slots:
    void timeoutsReachTheConnection();
    void longStatementCompletes_data();
    void longStatementCompletes();
    void lockWaitEndsSoon();
    void frozenServer_data();
    void frozenServer();

private:
    // The test database through the proxy, with a time-out of one second.
    static ConnectionSettings viaProxy(const TestDatabase& db, const ServerProxy& proxy)
    {
        ConnectionSettings s = db.settings();
        s.host = QStringLiteral("127.0.0.1");
        s.port = proxy.port();
        s.timeoutMs = 1000;
        return s;
    }
};

void TestServerConnection::timeoutsReachTheConnection()
{
    TEST_DATABASE(db, Engine::Postgres);
    ServerProxy proxy(db.settings(), true);
    Connection connection;
    connection.setSettings(viaProxy(db, proxy));
    connection.open();

    QSqlQuery q(connection.database());
    // No statement is cancelled for its time, whatever the server is set to.
    QVERIFY(q.exec(QStringLiteral("SHOW statement_timeout")) && q.next());
    QCOMPARE(q.value(0).toString(), QStringLiteral("0"));
    QVERIFY(q.exec(QStringLiteral("SHOW lock_timeout")) && q.next());
    QCOMPARE(q.value(0).toString(), QStringLiteral("333ms"));

    // A dead line or a vanished server machine is noticed by the socket itself.
    const int fd = socketTo(proxy.port());
    QVERIFY(fd >= 0);
    QCOMPARE(socketOption(fd, SOL_SOCKET, SO_KEEPALIVE), 1);
    QCOMPARE(socketOption(fd, IPPROTO_TCP, TCP_KEEPIDLE), 5);
    QCOMPARE(socketOption(fd, IPPROTO_TCP, TCP_KEEPINTVL), 2);
    QCOMPARE(socketOption(fd, IPPROTO_TCP, TCP_KEEPCNT), 3);
    QCOMPARE(socketOption(fd, IPPROTO_TCP, TCP_USER_TIMEOUT), 1000);

    // Answers that come at once, and a pause longer than the wait for an answer, are no frozen
    // server.
    connection.execute(QStringLiteral("CREATE TABLE quick (id integer)"));
    for (int i = 0; i < 50; ++i)
        connection.execute(QStringLiteral("INSERT INTO quick (id) VALUES (?)"), {i});
    QTest::qWait(5000);
    QVERIFY(q.exec(QStringLiteral("SELECT COUNT(*) FROM quick")) && q.next());
    QCOMPARE(q.value(0).toInt(), 50);
}

void TestServerConnection::longStatementCompletes_data()
{
    QTest::addColumn<bool>("socketFolder"); // false: over TCP
    QTest::newRow("TCP") << false;
    QTest::newRow("socket folder") << true;
}

void TestServerConnection::longStatementCompletes()
{
    QFETCH(bool, socketFolder);
    TEST_DATABASE(db, Engine::Postgres);
    ServerProxy proxy(db.settings(), true);
    ConnectionSettings settings = viaProxy(db, proxy);
    if (socketFolder) {
        settings.host = db.settings().host;
        settings.port = db.settings().port;
    }
    Connection connection;
    connection.setSettings(settings);
    connection.open();
    connection.execute(QStringLiteral("CREATE TABLE long_work (id integer)"));

    // Three times the time-out: the server is asked more than once whether it still works.
    QElapsedTimer clock;
    clock.start();
    try {
        QCOMPARE(connection.execute(QStringLiteral("INSERT INTO long_work (id) SELECT 1 FROM pg_sleep(3)")), 1);
    } catch (const DbError& e) {
        QFAIL(qPrintable(e.text()));
    }
    QVERIFY2(clock.elapsed() >= 3000, qPrintable(QString::number(clock.elapsed())));
    QVERIFY(!connection.isLost());
    QCOMPARE(connection.scalar({{QStringLiteral("SELECT count(*) FROM long_work")}, {}}).toInt(), 1);
}

void TestServerConnection::lockWaitEndsSoon()
{
    TEST_DATABASE(db, Engine::Postgres);
    ServerProxy proxy(db.settings(), true);
    const ConnectionSettings settings = viaProxy(db, proxy);
    Connection holder;
    holder.setSettings(db.settings());
    holder.open();
    holder.execute(QStringLiteral("CREATE TABLE held (id integer)"));
    holder.execute(QStringLiteral("INSERT INTO held (id) VALUES (1)"));
    Transaction transaction(holder);
    holder.execute(QStringLiteral("UPDATE held SET id = 2"));

    Connection connection;
    connection.setSettings(settings);
    connection.open();
    QElapsedTimer clock;
    clock.start();
    try {
        connection.execute(QStringLiteral("UPDATE held SET id = 3"));
        QFAIL("the row was written past the other user's lock");
    } catch (const DbError& e) {
        QCOMPARE(e.fault(), DbFault::Busy);
        QVERIFY2(e.text().startsWith(QStringLiteral("Die Datenbank \"%1\" auf dem Server \"%2:%3\" ist gerade "
                                                    "gesperrt: ein anderer Benutzer arbeitet mit denselben Daten. "
                                                    "Bitte es später erneut versuchen.\n\nMeldung der Datenbank: ")
                                         .arg(settings.database, settings.host)
                                         .arg(settings.port)),
                 qPrintable(e.text()));
    }
    // A third of the time-out, not as long as the other user holds the row.
    QVERIFY2(clock.elapsed() < 3000, qPrintable(QString::number(clock.elapsed())));
    QVERIFY(!connection.isLost());
}

void TestServerConnection::frozenServer_data()
{
    QTest::addColumn<bool>("connected");    // false: frozen before the connection is made
    QTest::addColumn<bool>("socketFolder"); // false: over TCP
    QTest::addColumn<int>("timeoutMs");     // 0: the time-out the program works with
    QTest::addColumn<bool>("whileWorking"); // stopped after it took the statement in
    // The way to the server freezes rather than one server process: a second connection that asks
    // whether the server still works gets no answer either.
    QTest::addColumn<bool>("wholeServer");
    QTest::newRow("server process stopped during a statement") << true << false << 1000 << false << false;
    QTest::newRow("server never answers the connection") << false << false << 1000 << false << false;
    QTest::newRow("stopped during a statement, TCP, program's time-out") << true << false << 0 << false << false;
    QTest::newRow("stopped during a statement, socket folder, program's time-out")
        << true << true << 0 << false << false;
    QTest::newRow("never answers the connection, TCP, program's time-out") << false << false << 0 << false << false;
    QTest::newRow("never answers the connection, socket folder, program's time-out")
        << false << true << 0 << false << false;
    QTest::newRow("stopped while it works, TCP, program's time-out") << true << false << 0 << true << false;
    QTest::newRow("stopped while it works, socket folder, program's time-out") << true << true << 0 << true << false;
    QTest::newRow("whole server frozen while it works, TCP") << true << false << 1000 << true << true;
    QTest::newRow("whole server frozen while it works, TCP, program's time-out") << true << false << 0 << true << true;
}

void TestServerConnection::frozenServer()
{
    QFETCH(bool, connected);
    QFETCH(bool, socketFolder);
    QFETCH(int, timeoutMs);
    QFETCH(bool, whileWorking);
    QFETCH(bool, wholeServer);
    TEST_DATABASE(db, Engine::Postgres);
    ServerProxy proxy(db.settings(), connected);
    ConnectionSettings settings = viaProxy(db, proxy);
    // A socket folder whose server takes connections and never reads them.
    QTemporaryDir silentFolder;
    QLocalServer silentServer;
    if (socketFolder) {
        settings.host = connected ? db.settings().host : silentFolder.path();
        settings.port = connected ? db.settings().port : 5432;
        if (!connected)
            QVERIFY(silentServer.listen(silentFolder.filePath(QStringLiteral(".s.PGSQL.5432"))));
    }
    settings.timeoutMs = timeoutMs ? timeoutMs : ConnectionSettings().timeoutMs;
    Connection connection;
    connection.setSettings(settings);
    std::thread stopper;
    const auto joinStopper = qScopeGuard([&stopper] {
        if (stopper.joinable())
            stopper.join();
    });
    std::unique_ptr<Thaw> thaw;
    if (connected) {
        connection.open();
        QSqlQuery q(connection.database());
        QVERIFY(q.exec(QStringLiteral("SELECT pg_backend_pid()")) && q.next());
        const qint64 backend = q.value(0).toLongLong();
        QVERIFY(backend > 0);
        // The server process of this connection alone; the others of the test cluster go on.
        if (whileWorking) {
            // Once it works on the statement; thawed in any case before the statement could end
            // by itself, so that a watchdog that misses it fails the test rather than hangs it.
            stopper = std::thread([backend, wholeServer, &proxy] {
                std::this_thread::sleep_for(std::chrono::milliseconds(300));
                if (wholeServer) {
                    proxy.freeze();
                    return;
                }
                ::kill(pid_t(backend), SIGSTOP);
                std::this_thread::sleep_for(std::chrono::seconds(11));
                ::kill(pid_t(backend), SIGCONT);
            });
        } else {
            QCOMPARE(::kill(pid_t(backend), SIGSTOP), 0);
        }
        thaw = std::make_unique<Thaw>(backend);
    }

    QElapsedTimer clock;
    clock.start();
    try {
        if (whileWorking)
            connection.execute(QStringLiteral("SELECT pg_sleep(3)"));
        else if (connected)
            connection.execute(QStringLiteral("CREATE TABLE frozen (id integer)"));
        else
            connection.open();
        QFAIL("the server answered");
    } catch (const DbError& e) {
        QCOMPARE(e.fault(), DbFault::NoAnswer);
        QVERIFY2(e.text().startsWith(noAnswerText(connection.settings())), qPrintable(e.text()));
    }
    qInfo("no answer said after %lld ms", qint64(clock.elapsed()));
    // The time-out and the watchdog's margin and round, but not as long as the server is frozen,
    // and never more than ten seconds.
    QVERIFY2(clock.elapsed() < (timeoutMs ? 8000 : 10000), qPrintable(QString::number(clock.elapsed())));
    if (connected)
        QVERIFY(connection.isLost());
}

QTEST_GUILESS_MAIN(TestServerConnection)
#include "tst_serverconnection.moc"
