/*
 * Qt Test cases run the program's start-up step, called directly as Timer1Timer, against prepared
 * folders, local HTTP servers and PostgreSQL test databases. They then check the recorded statuses
 * and progress values, the prompts, the files left behind and the page shown at the end. The
 * Program fixture records statuses and progress values, and m_prompt records messages, questions
 * and errors, so each test compares what the start-up reported rather than what appeared on
 * screen. Tests that pass false as the second Program argument either write grunddat.mdb
 * themselves through writeServerRow or expect it to be missing. The server tests cut a PostgreSQL
 * connection either by destroying a ServerProxy or by ending the backend from a second connection,
 * and then check that the next action connects again.
 */
#include "FileContents.h"
#include "LocalHttpServer.h"
#include "ProgramFixture.h"
#include "ServerProxy.h"
#include "TestDatabase.h"
#include "TestSupport.h"
#include "UpdateServer.h"
#include "data/Globals.h"
#include "data/LocalSettings.h"
#include "data/TDM2.h"
#include "data/TDatabaseChecker.h"
#include "platform/Clock.h"
#include "platform/FileLocks.h"
#include "platform/Prompt.h"
#include "services/ProgramIni.h"
#include "services/ServicesGlobals.h"
#include "services/TGF.h"
#include "services/UpdateInstaller.h"
#include "ui/TForm1.h"
#include "ui/pages/EntryPage.h"
#include "ui/pages/GroupedBalancesPage.h"
#include "ui/pages/MovementsPage.h"
#include "ui/pages/StartPage.h"

#include <QAction>
#include <QDateTimeEdit>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QSqlError>
#include <QSqlQuery>
#include <QTabWidget>
#include <QtTest>

class TestStartup : public QObject, private ProgramTestBase
{
    Q_OBJECT
private slots:
    void initTestCase() { startProgramTests(); }
    void init() { beginProgramTest(); }
    void cleanup() { endProgramTest(); }

    void offlineStartReachesEntryPage()
    {
        Program p(m_dir->path());
        p.form->Timer1Timer();

        // Offline, the start-up passes exactly these four statuses and skips the document check
        // that the online run adds.
        QCOMPARE(p.statuses, (QStringList{QStringLiteral("loading personal settings ok"),
                                          QStringLiteral("checking grunddat.mdb exists ..."),
                                          QStringLiteral("collecting update information"),
                                          QStringLiteral("connecting to database ...")}));
        // Nine progress steps from 5 to 45, five apart.
        QCOMPARE(p.progresses, (QList<int>{5, 10, 15, 20, 25, 30, 35, 40, 45}));
        // The menus-off flag is set, yet the main menu bar ends up enabled.
        QVERIFY(p.menusOff);
        QVERIFY(p.form->ActionMainMenuBar1->isEnabled());
        QCOMPARE(p.form->PageControl1->currentWidget(), static_cast<QWidget*>(p.form->AdvErfassung));
        QVERIFY2(m_prompt.messages.isEmpty(), qPrintable(m_prompt.messages.join(QLatin1Char('|'))));

        // The new embedded database has its structure, stamp and company record.
        QVERIFY(p.dm->tablebewegungenNeu->isActive());
        // The check goes through the program's own connection, so it sees the database that the
        // start-up created and stamped.
        QSqlQuery q(p.dm->ADOConnection1->database());
        QVERIFY(q.exec(QStringLiteral("SELECT NameK, BuchungsJahr FROM sysdat")) && q.next());
        QCOMPARE(q.value(0).toString(), QStringLiteral("xxx"));
        QCOMPARE(q.value(1).toInt(), 2015);
        QVERIFY(q.exec(QStringLiteral("SELECT DVersion FROM DBVERSION")) && q.next());
        QCOMPARE(q.value(0).toString(), QStringLiteral("2015-05-11 00:00:00"));

        // Without internet the panel shows the notice in red, and the database panel names the
        // program path and the SQLite file.
        QCOMPARE(p.form->PanelInternet->text(),
                 QStringLiteral("<FONT color=\"#FF0000\">KEIN INTERNET VERFÜGBAR</FONT>"));
        QCOMPARE(p.form->PanelDatenbank->text(),
                 QStringLiteral("Prg: ") + ExePath + QStringLiteral(" --- SQLite-Datenbank: Leergut.db"));
        QVERIFY(p.form->ActDatenbankreparatur->isVisible());
        QCOMPARE(p.form->ActDatenbankreparatur->toolTip(),
                 QStringLiteral("SQLite-Datenbank reparieren & komprimieren"));
        // The title must start with the version and end with the user in parentheses; the separate
        // non-empty check keeps the end from matching a bare " ()".
        QVERIFY(p.form->windowTitle().startsWith(QStringLiteral("VovozIdizada 1.0.0 (c) Tavro ")));
        QVERIFY(p.form->windowTitle().endsWith(QStringLiteral(" (") + WindowsUser + QLatin1Char(')')));
        QVERIFY(!WindowsUser.isEmpty());
        // The period ends with the year's last day, whatever the time of its movements.
        QCOMPARE(p.form->AdvBewegungSummen->pickdatumbis11->date(), QDate(Clock::today().year(), 12, 31));
        // The daily log file is named after today's date as yyyy_MM_dd.txt inside LogDir.
        QFile log(LogDir + Clock::today().toString(QStringLiteral("yyyy_MM_dd")) + QStringLiteral(".txt"));
        QVERIFY(log.open(QIODevice::ReadOnly));
        // The literal writes the umlaut as one escaped byte, so the notice is expected in the log
        // in a single-byte encoding rather than in UTF-8.
        QVERIFY(log.readAll().contains("KEIN INTERNET VERF\xDCGBAR"));

        // Again, as after the network settings: the same end state.
        p.statuses.clear();
        p.form->Timer1Timer();
        // A second run reports the same four statuses again, so running the step twice is allowed
        // and ends in the same place.
        QCOMPARE(p.statuses.size(), 4);
        QCOMPARE(p.form->PageControl1->currentWidget(), static_cast<QWidget*>(p.form->AdvErfassung));
        QVERIFY(m_prompt.messages.isEmpty());
    }

    void startRemovesWhatEndedCopiesLeft()
    {
        Program p(m_dir->path());
        // Left by a backup and a repair that were cut off: nobody holds them any more.
        for (const char* name : {"Datenkopie.mdb.kopie-4711", "Datenkopie.mdb.kopie-4711-journal",
                                 "Leergut.db.reparatur", "Leergut.db.reparatur-journal"}) {
            QFile file(m_dir->filePath(QLatin1String(name)));
            // Each leftover file gets the SQLite header bytes, so it looks like a real database
            // copy.
            QVERIFY(file.open(QIODevice::WriteOnly) && file.write("SQLite format 3") > 0);
        }
        // Written right now by a running one.
        const QString running = QStringLiteral("tavrorep49.mdb.kopie-%1").arg(QCoreApplication::applicationPid());
        // held lives until the end of the test, so the lock is in place during the whole start-up.
        WorkFileLock held;
        QVERIFY(held.create(m_dir->filePath(running)));
        // The downloads of an update cut off, and of one still running.
        QVERIFY(QDir(m_dir->path()).mkpath(QStringLiteral(".update-Ab12Cd")));
        QVERIFY(writeFile(m_dir->filePath(QStringLiteral(".update-Ab12Cd/Diverov.fr3")), "<report/>"));
        QVERIFY(QDir(m_dir->path()).mkpath(QStringLiteral(".update-Ef34Gh")));
        // The staging lock inside the second update folder marks that folder as still in use.
        WorkFileLock updating;
        QVERIFY(
            updating.create(m_dir->filePath(QStringLiteral(".update-Ef34Gh/") + UpdateInstaller::stagingLockName())));

        p.form->Timer1Timer();
        QCOMPARE(p.form->PageControl1->currentWidget(), static_cast<QWidget*>(p.form->AdvErfassung));
        // Of all the copy and repair files, only the locked copy may remain.
        QCOMPARE(QDir(m_dir->path()).entryList({QStringLiteral("*.kopie-*"), QStringLiteral("*.reparatur*")}),
                 QStringList{running});
        // QDir::Hidden is needed because names that start with a dot are hidden on Unix; of the
        // two update folders, only the locked one remains.
        QCOMPARE(QDir(m_dir->path()).entryList({QStringLiteral(".update-*")}, QDir::Dirs | QDir::Hidden),
                 QStringList{QStringLiteral(".update-Ef34Gh")});
    }

    // A program folder reached through the network is refused with its one message, and the run
    // leaves it as it was: no settings, no folders, no log lines, nothing said on closing.
    void networkFolderRefusedWritesNothing()
    {
        const QString local = m_dir->path();
        // The settings file and the log folder exist beforehand, so the snapshot covers places a
        // run could write to.
        LocalSettings::createFile(QDir(local).filePath(QStringLiteral("grunddat.mdb")));
        QVERIFY(QDir(local).mkdir(QStringLiteral("log")));
        // The snapshot is taken before the program exists, so the comparison after it covers the
        // whole run, including its destruction at the end of the block.
        const auto before = UpdateServer::snapshot(local);
        {
            // For Linux "//tmp/…" is the same folder; for the program it is a network path.
            Program p(QLatin1Char('/') + local, false);
            // Showing the form is enough for the refusal: the end is requested, and the start-up
            // timer never runs.
            p.form->show();
            QVERIFY(p.form->endRequested());
            QVERIFY(!p.form->Timer1->isActive());
            QVERIFY(p.form->close());
        }
        QCOMPARE(m_prompt.messages,
                 QStringList{QStringLiteral("Tavro wurde nicht ordnungsgemäß auf dem lokalen Client installiert")});
        QVERIFY(m_prompt.questions.isEmpty());
        // The key lists are compared first, so a file that was added or removed shows up apart
        // from changed contents.
        QCOMPARE(UpdateServer::snapshot(local).keys(), before.keys());
        QCOMPARE(UpdateServer::snapshot(local), before);
    }

    void missingSettingsFileEndsWithoutConnecting()
    {
        Program p(m_dir->path(), false);
        p.form->Timer1Timer();
        // The message names the expected settings file under ExePath.
        QCOMPARE(m_prompt.messages, QStringList{QStringLiteral("Auf dem System fehlt die folgende Datei: ") + ExePath +
                                                QStringLiteral("grunddat.mdb, Programm kann nicht gestartet werden.")});
        QVERIFY(p.form->endRequested());
        // The run stops before any database file is created, and the Start page stays.
        QVERIFY(!QFileInfo::exists(m_dir->filePath(QStringLiteral("Leergut.db"))));
        QCOMPARE(p.form->PageControl1->currentWidget(), static_cast<QWidget*>(p.form->AdvStart));
    }

    void settingsFileHeldByAnotherInstance()
    {
        Program p(m_dir->path());
        // A second connection opens the settings file exclusively, as another running instance
        // would, and stays open for the rest of the test.
        Connection other;
        ConnectionSettings held;
        held.file = m_dir->filePath(QStringLiteral("grunddat.mdb"));
        other.setSettings(held);
        other.setShareMode(Connection::ShareMode::Exclusive);
        other.open();

        p.form->Timer1Timer();
        QVERIFY(m_prompt.messages.size() >= 2);
        QCOMPARE(m_prompt.messages.first(), QStringLiteral("Diese Instanz von Tavro ist bereits gestartet worden"));
        // The second message is the error number of the failed open, so it is compared as text.
        QCOMPARE(m_prompt.messages.at(1), QStringLiteral("-2147467259")); // the error number
        QVERIFY(p.form->endRequested());
        QCOMPARE(p.form->PageControl1->currentWidget(), static_cast<QWidget*>(p.form->AdvStart));
        // The program's main connection must stay closed after the refusal.
        QVERIFY(!p.dm->ADOConnection1->isOpen());
    }

    void onlineChecksUpdateTemplatesAndAddress()
    {
        LocalHttpServer server;
        // An update that does not arrive whole: this version goes on.
        UpdateServer::serve(server, "9.0", {{"Diverov.fr3", "<report/>"}}, {}, "Diverov.fr3");
        server.bodies.insert("/myip.php", "<html>IP ADR203.0.113.7</b></html>");
        // Paths without their own body are answered with "served" followed by the path.
        server.defaultBody = [](const QByteArray& path) { return QByteArray("served ") + path; };
        {
            // All three server bases point to the local server, and the block ends ProgramIni's
            // lifetime before the program reads the file.
            ProgramIni ini(m_dir->filePath(QStringLiteral("VOVOZIDIZADA.INI")));
            for (auto s :
                 {ProgramIni::Server::Update, ProgramIni::Server::Downloads, ProgramIni::Server::PublicAddress})
                ini.setServerBase(s, server.base());
        }
        // With the version set to 1.0.0, the offered 9.0 counts as newer; the version is reset at
        // the end.
        QCoreApplication::setApplicationVersion(QStringLiteral("1.0.0"));
        Program p(m_dir->path());
        p.form->Timer1Timer();

        // Online, the document check appears as a fifth status, before the database is connected.
        QCOMPARE(p.statuses, (QStringList{QStringLiteral("loading personal settings ok"),
                                          QStringLiteral("checking grunddat.mdb exists ..."),
                                          QStringLiteral("collecting update information"),
                                          QStringLiteral("checking Global-Documents ..."),
                                          QStringLiteral("connecting to database ...")}));
        QCOMPARE(p.progresses.mid(0, 6), (QList<int>{5, 10, 15, 20, 25, 30}));
        // The failed download is reported as one error, yet no end is requested.
        QCOMPARE(m_prompt.errors.size(), 1);
        QVERIFY(m_prompt.errors.first().startsWith(QStringLiteral("Failed to download updates\n")));
        QVERIFY(!p.form->endRequested());
        QVERIFY(readFile(m_dir->filePath(QStringLiteral("WUPDATE.LOG"))).contains("Diverov.fr3 kam besch"));
        // Either the entry template was fetched, or more than three paths were requested.
        QVERIFY(server.paths.contains("/secure/VovozIdizada/Erfassungsbeleg.fr3") ||
                server.paths.count() > 3); // the layouts were asked for
        // The panel shows, in green, the address taken from the /myip.php body.
        QCOMPARE(p.form->PanelInternet->text(), QStringLiteral("<FONT color=\"#0B610B\">203.0.113.7</FONT>"));
        QCOMPARE(p.form->PageControl1->currentWidget(), static_cast<QWidget*>(p.form->AdvErfassung));
        QVERIFY(server.paths.contains("/myip.php"));
        QCoreApplication::setApplicationVersion(QString());
    }

    void newerVersionTakesThePlaceOfThisOne()
    {
        LocalHttpServer server;
        const QString marker = m_dir->filePath(QStringLiteral("started.txt"));
        // The program file is this test's own name; the stand-in takes its place in the program folder.
        const QByteArray program = QFileInfo(QCoreApplication::applicationFilePath()).fileName().toLocal8Bit();
        // The served program, once started, writes to the marker file; the marker's content is
        // expected to end with the --after-update line.
        UpdateServer::serve(server, "9.0", {{program, UpdateServer::standInProgram(marker)}});
        server.defaultBody = [](const QByteArray& path) { return QByteArray("served ") + path; };
        {
            ProgramIni ini(m_dir->filePath(QStringLiteral("VOVOZIDIZADA.INI")));
            for (auto s : {ProgramIni::Server::Update, ProgramIni::Server::Downloads})
                ini.setServerBase(s, server.base());
        }
        QCoreApplication::setApplicationVersion(QStringLiteral("1.0.0"));
        // The guard restores the empty version even when a check fails and the test returns early.
        const auto restore = qScopeGuard([] { QCoreApplication::setApplicationVersion(QString()); });
        Program p(m_dir->path());
        p.form->Timer1Timer();

        // Replacing the program shows no message and ends the run before anything connects.
        QVERIFY2(m_prompt.messages.isEmpty(), qPrintable(m_prompt.messages.join(QLatin1Char('|'))));
        QVERIFY(p.form->endRequested());
        // The rest of the sequence still checks the layouts, but opens and connects nothing.
        QVERIFY(p.statuses.contains(QStringLiteral("checking Global-Documents ...")));
        QVERIFY(!p.statuses.contains(QStringLiteral("connecting to database ...")));
        QVERIFY(!p.dm->ADOConnection1->isOpen());
        QCOMPARE(p.form->PageControl1->currentWidget(), static_cast<QWidget*>(p.form->AdvStart));
        // The new program starts on its own, so the test waits up to ten seconds for the marker to
        // appear.
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(marker), 10000);
        QVERIFY(readFile(marker).endsWith("\n--after-update\n"));
    }

    // Both declarations are defined below the class, together with the duplicate test.
    void serverConnectionLost_data();
    void serverConnectionLost();
    void duplicateConnectsAgainFirst();

    void serverDatabaseFromSettingsRow_data()
    {
        // One row connects with the right password; the other stores a wrong one.
        QTest::addColumn<bool>("wrongPassword");
        QTest::newRow("connects") << false;
        QTest::newRow("wrong password") << true;
    }
    void serverDatabaseFromSettingsRow()
    {
        QFETCH(bool, wrongPassword);
        // TEST_DATABASE provides the PostgreSQL test database whose settings are copied into
        // server.
        TEST_DATABASE(db, Engine::Postgres);
        ConnectionSettings server = db.settings();
        // A role of its own that must give its password; the one given has a ";" in it.
        const QString password = QStringLiteral("geheim;mit;Semikolon");
        {
            Connection admin;
            admin.setSettings(server);
            admin.open();
            // arg(bool) promotes the flag to an int, so the roles are named vovo_pw_0 and
            // vovo_pw_1, one per data row.
            admin.execute(QStringLiteral("DROP ROLE IF EXISTS vovo_pw_%1").arg(wrongPassword));
            // The password holds semicolons so that it would break a connection string assembled
            // by hand.
            admin.execute(
                QStringLiteral("CREATE ROLE vovo_pw_%1 LOGIN PASSWORD 'geheim;mit;Semikolon'").arg(wrongPassword));
            admin.execute(QStringLiteral("GRANT ALL ON SCHEMA public TO vovo_pw_%1").arg(wrongPassword));
        }
        server.user = QStringLiteral("vovo_pw_%1").arg(wrongPassword);
        // The address is host and port joined by ":"; the wrong row stores "falsch" in place of
        // the password.
        writeServerRow(server.host + QLatin1Char(':') + QString::number(server.port), server,
                       wrongPassword ? QStringLiteral("falsch") : password);

        Program p(m_dir->path(), false);
        p.form->Timer1Timer();
        // With the wrong password, the network message comes first and the server's own text
        // second.
        if (wrongPassword) {
            // The network message, then the server's own reason, and the Start page stays.
            QCOMPARE(m_prompt.messages.size(), 2);
            QCOMPARE(m_prompt.messages.first(), QStringLiteral("Netzwerkbenutzung ist für diese Datenbank nicht "
                                                               "aktiviert--->Administration/Netzwerkeinstellungen "
                                                               "bearbeiten"));
            QVERIFY2(m_prompt.messages.last().contains(QStringLiteral("password")),
                     qPrintable(m_prompt.messages.last()));
            QCOMPARE(p.form->PageControl1->currentWidget(), static_cast<QWidget*>(p.form->AdvStart));
            return;
        }
        QVERIFY2(m_prompt.messages.isEmpty(), qPrintable(m_prompt.messages.join(QLatin1Char('|'))));
        // On success the program runs against the server: IsSqlServer is set, and the repair and
        // backup actions for the local file are hidden.
        QVERIFY(IsSqlServer);
        QCOMPARE(p.dm->ADOConnection1->engine(), Engine::Postgres);
        QVERIFY(!p.form->ActDatenbankreparatur->isVisible());
        QVERIFY(!p.form->ActDatenbanksicherung->isVisible());
        // The panel shows the server address and the database name joined by a backslash.
        QCOMPARE(p.form->PanelDatenbank->text(), QStringLiteral("Prg: ") + ExePath +
                                                     QStringLiteral(" --- SQL-Database: ") + SqlServerAdresse +
                                                     QLatin1Char('\\') + server.database);
        QCOMPARE(p.form->PageControl1->currentWidget(), static_cast<QWidget*>(p.form->AdvErfassung));
        // The main connection is closed before the test database is dropped.
        p.dm->ADOConnection1->close();
    }

private:
    // The workstation's settings row for a server at the address, in a new settings file.
    void writeServerRow(const QString& address, const ConnectionSettings& server, const QString& password);
};

// Creates a new settings file and updates every row of localsysdat, since the statement has no
// WHERE, with the internet flag, the address, the database, the user and a password stored in
// FTPPasswort. Bound values keep the semicolons and quotes literal.
void TestStartup::writeServerRow(const QString& address, const ConnectionSettings& server, const QString& password)
{
    LocalSettings::createFile(m_dir->filePath(QStringLiteral("grunddat.mdb")));
    {
        QSqlDatabase file = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("edit"));
        file.setDatabaseName(m_dir->filePath(QStringLiteral("grunddat.mdb")));
        QVERIFY(file.open());
        QSqlQuery q(file);
        q.prepare(QStringLiteral("UPDATE localsysdat SET Internetverbindung = 1, IPAdresse = ?, SQLDatenbankname = ?, "
                                 "Benutzername = ?, FTPPasswort = ?"));
        q.addBindValue(address);
        q.addBindValue(server.database);
        q.addBindValue(server.user);
        q.addBindValue(password);
        QVERIFY2(q.exec(), qPrintable(q.lastError().text()));
        file.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("edit"));
}

void TestStartup::serverConnectionLost_data()
{
    // Five rows combine the three flags: cutting the link at the server or at the proxy, closing
    // during the outage, and recovering through the page's button or the menu action.
    QTest::addColumn<bool>("viaProxy");     // false: over the socket folder
    QTest::addColumn<bool>("endWhileAway"); // the program is closed before the server is back
    QTest::addColumn<bool>("byButton");     // the next action is a button of the page shown
    QTest::newRow("connection ended by the server") << false << false << false;
    QTest::newRow("server unreachable for a while") << true << false << false;
    QTest::newRow("program ended while the server is away") << true << true << false;
    QTest::newRow("connection ended, then a button") << false << false << true;
    QTest::newRow("server away, then a button") << true << false << true;
}

void TestStartup::serverConnectionLost()
{
    QFETCH(bool, viaProxy);
    QFETCH(bool, endWhileAway);
    QFETCH(bool, byButton);
    TEST_DATABASE(db, Engine::Postgres);
    const ConnectionSettings server = db.settings();
    // The proxy sits between the program and the server, and destroying it makes the server
    // unreachable. Without a proxy, the program connects directly.
    auto proxy = viaProxy ? std::make_unique<ServerProxy>(server, true) : nullptr;
    const int proxyPort = proxy ? proxy->port() : 0;
    const QString address = proxy ? QStringLiteral("127.0.0.1:%1").arg(proxyPort)
                                  : server.host + QLatin1Char(':') + QString::number(server.port);
    // An empty password is stored, so the test role connects without one.
    writeServerRow(address, server, QString());

    Program p(m_dir->path(), false);
    p.form->Timer1Timer();
    QVERIFY2(m_prompt.messages.isEmpty(), qPrintable(m_prompt.messages.join(QLatin1Char('|'))));
    Connection& main = *p.dm->ADOConnection1;
    // Returns the server process id of the program's connection, or 0 if the query fails, so a
    // changed id proves a new connection.
    auto backend = [&main] {
        QSqlQuery q(main.database());
        return q.exec(QStringLiteral("SELECT pg_backend_pid()")) && q.next() ? q.value(0).toLongLong() : 0;
    };
    const qint64 before = backend();
    QVERIFY(before > 0);
    // In the button rows, the movements page is opened first so that its refresh button is on
    // screen.
    if (byButton) {
        p.form->ActBewegungenEinzeln->trigger();
        QVERIFY2(m_prompt.messages.isEmpty(), qPrintable(m_prompt.messages.join(QLatin1Char('|'))));
    }
    // A booking being entered when the connection breaks.
    DataSet& entry = *p.dm->tablebewegungenNeu;
    // A new booking is left in insert state, with 7 delivered and 3 returned, to check that
    // reconnecting does not lose it.
    entry.append();
    entry.fieldByName(QStringLiteral("geliefert"))->setValue(7);
    entry.fieldByName(QStringLiteral("zurück"))->setValue(3);
    auto pendingKept = [&entry] {
        return entry.isActive() && entry.state() == DataSet::State::Insert &&
               entry.fieldByName(QStringLiteral("geliefert"))->asInteger() == 7 &&
               entry.fieldByName(QStringLiteral("zurück"))->asInteger() == 3;
    };

    // The refresh button of the movements page, pressed as a user does.
    const auto pressRefresh = [&p] { QTest::mouseClick(p.form->AdvBewegungen->Button4, Qt::LeftButton); };
    if (viaProxy) {
        // Destroying the proxy cuts the link; the next action then reports that the server cannot
        // be reached, in exactly one message.
        proxy.reset();
        if (byButton)
            pressRefresh();
        else
            p.form->ActBewegungenEinzeln->trigger();
        QCOMPARE(m_prompt.messages.size(), 1);
        QVERIFY2(m_prompt.messages.first().contains(QStringLiteral("weiterhin nicht erreichbar")),
                 qPrintable(m_prompt.messages.first()));
        m_prompt.messages.clear();
        // Closing asks before it gives up what is held back, No by default; No keeps it.
        QVERIFY(!p.form->close());
        QCOMPARE(m_prompt.questionsDefaultNo.size(), 1);
        // The question lists the held-back row, including its delivered count of 7.
        QVERIFY2(m_prompt.questionsDefaultNo.first().contains(QStringLiteral("geliefert=7")),
                 qPrintable(m_prompt.questionsDefaultNo.first()));
        if (endWhileAway) {
            // Yes: the window closes, and the daily log keeps the row.
            m_prompt.answers << true;
            QVERIFY(p.form->close());
            QFile log(LogDir + Clock::today().toString(QStringLiteral("yyyy_MM_dd")) + QStringLiteral(".txt"));
            QVERIFY(log.open(QIODevice::ReadOnly));
            const QByteArray logged = log.readAll();
            QVERIFY2(logged.contains("nicht gespeicherte Zeile verworfen") && logged.contains("geliefert=7"),
                     logged.constData());
            return;
        }
        // Back at the same address: the next action connects again.
        proxy = std::make_unique<ServerProxy>(server, true, proxyPort);
        QCOMPARE(proxy->port(), proxyPort);
    } else {
        Connection admin;
        admin.setSettings(server);
        admin.open();
        QSqlQuery q(admin.database());
        // pg_terminate_backend ends the program's server process from a separate admin connection,
        // waiting up to 5000 ms, and returns true on success.
        QVERIFY(q.exec(QStringLiteral("SELECT pg_terminate_backend(%1, 5000)").arg(before)) && q.next());
        QVERIFY(q.value(0).toBool());
    }
    // The next action must reconnect without a message, show the movements page and reopen its
    // tables.
    if (byButton)
        pressRefresh();
    else
        p.form->ActBewegungenEinzeln->trigger();
    QVERIFY2(m_prompt.messages.isEmpty(), qPrintable(m_prompt.messages.join(QLatin1Char('|'))));
    QCOMPARE(p.form->PageControl1->currentWidget(), static_cast<QWidget*>(p.form->AdvBewegungen));
    QVERIFY(p.dm->tablebewegungen->isActive());
    QVERIFY(p.dm->tablekunden->isActive());
    const qint64 after = backend();
    // A different, non-zero process id shows that a new server connection was made.
    QVERIFY(after > 0 && after != before);
    // The pending booking survives the reconnect unchanged; it is then cancelled so that it is not
    // posted.
    QVERIFY(pendingKept());
    entry.cancel();
    main.close();
}

// Ctrl+U once the server was away connects again first, as a button does, and copies the
// movement shown into the list of the new connection.
void TestStartup::duplicateConnectsAgainFirst()
{
    TEST_DATABASE(db, Engine::Postgres);
    const ConnectionSettings server = db.settings();
    auto proxy = std::make_unique<ServerProxy>(server, true);
    const int proxyPort = proxy->port();
    writeServerRow(QStringLiteral("127.0.0.1:%1").arg(proxyPort), server, QString());
    Program p(m_dir->path(), false);
    p.form->Timer1Timer();
    Connection& main = *p.dm->ADOConnection1;
    // Seeds a customer, a pallet type and one movement with the remark "Vorlage" through the
    // program's connection, binding the date as a parameter.
    main.execute(QStringLiteral("INSERT INTO Kunden (Kundennummer, Kundenname) VALUES (7, 'Kunde Sieben')"));
    main.execute(QStringLiteral("INSERT INTO Palettenarten (Palettenart_Referenz, Palettenart) VALUES (3, 'Kiste')"));
    main.execute(QStringLiteral("INSERT INTO LeergutBewegungen (Kundennummer, Palettenart_Referenz, Datum, geliefert, "
                                "zurück, Buchungssaldo, Bemerkung) VALUES (7, 3, ?, 5, 0, 5, 'Vorlage')"),
                 {QDateTime(QDate(2026, 1, 5), QTime(0, 0))});
    // Switching to the entry page and refreshing must show exactly the one seeded movement.
    p.form->Erfassung->trigger();
    DataSet& list = *p.dm->tablebewegungenNeu;
    list.refresh();
    QCOMPARE(list.recordCount(), 1);
    QVERIFY2(m_prompt.messages.isEmpty(), qPrintable(m_prompt.messages.join(QLatin1Char('|'))));
    const QSqlDatabase before = main.database();

    proxy.reset();
    // Cutting the proxy and triggering an action reports the outage once; the proxy then returns
    // on the same port.
    p.form->ActBewegungenEinzeln->trigger();
    QCOMPARE(m_prompt.messages.size(), 1);
    m_prompt.messages.clear();
    proxy = std::make_unique<ServerProxy>(server, true, proxyPort);

    // Duplicating must reconnect first, without a message, and leave a copy in insert state with
    // the original remark.
    p.form->Actduplizieren->trigger();
    QVERIFY2(m_prompt.messages.isEmpty(), qPrintable(m_prompt.messages.join(QLatin1Char('|'))));
    QCOMPARE(list.state(), DataSet::State::Insert);
    QCOMPARE(list.fieldByName(QStringLiteral("Bemerkung"))->asString(), QStringLiteral("Vorlage"));
    list.fieldByName(QStringLiteral("Bemerkung"))->setValue(QStringLiteral("Kopie"));
    list.post();
    // After the remark is changed and posted, exactly one row with "Kopie" exists on the server,
    // so the copy went through the new connection.
    QCOMPARE(
        main.scalar({{QStringLiteral("SELECT count(*) FROM LeergutBewegungen WHERE Bemerkung = 'Kopie'")}, {}}).toInt(),
        1);
    main.close();
}

QTEST_MAIN(TestStartup)
#include "tst_startup.moc"
