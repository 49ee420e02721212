/*
 * Tests UpdateInstaller driven by offers from UpdateCheck against a LocalHttpServer set up through
 * UpdateServer. The stages are always called in the order download(), install(), restart(). Before
 * each test, init() gives a new temporary folder with an executable program, a layout file and an
 * ini file. The tests check a file's CRC-32, a complete update with restart, and that every kind
 * of failure leaves the folder byte for byte as it was. They also cover removing staging folders
 * of ended updates while a locked one stays, and spotting the after-update argument. m_folder is
 * the only state the tests share, and it is replaced for every test.
 */
#include "FileContents.h"
#include "LocalHttpServer.h"
#include "TestSupport.h"
#include "UpdateServer.h"

#include "platform/FileLocks.h"
#include "services/UpdateCheck.h"
#include "services/UpdateInstaller.h"

#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QtTest>

namespace {
// A shell script, so the program file can be made executable; its contents show whether it was
// replaced.
const QByteArray OldProgram = "#!/bin/sh\necho 1.3.7\n";
const QByteArray OldLayout = "<report name=\"Diverov\" version=\"1\"/>";
const QByteArray NewLayout = "<report name=\"Diverov\" version=\"2\"/>";
const QByteArray NewChangelog = "1.4.0: neue Berichte\n";

// One value per way an update can fail. With the first three the check offers nothing; with the
// rest the installer is reached and fails.
enum Fault
{
    SameVersion,
    OlderVersion,
    SilentDescription,
    WrongCrc,
    FileMissing,
    TransferCut,
    SilentFile,
    Cancelled,
    FolderInTheWay,
    StartFails,
};
} // namespace

class TestUpdateInstaller : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { TestSupport::useGermanLocale(); }

    // Runs before each test; replacing the unique_ptr deletes the previous test's folder.
    void init()
    {
        m_folder = std::make_unique<QTemporaryDir>();
        QVERIFY(writeFile(program(), OldProgram));
        QVERIFY(QFile::setPermissions(program(), QFile::permissions(program()) | QFileDevice::ExeOwner));
        QVERIFY(writeFile(m_folder->filePath(QStringLiteral("Diverov.fr3")), OldLayout));
        QVERIFY(writeFile(m_folder->filePath(QStringLiteral("VOVOZIDIZADA.INI")), "[Server]\n"));
    }

    void crcOfFile()
    {
        // The check value of CRC-32.
        QVERIFY(writeFile(m_folder->filePath(QStringLiteral("check")), "123456789"));
        bool ok = false;
        // The result is reported through ok; a readable file gives the value and ok = true.
        QCOMPARE(UpdateInstaller::fileCrc32(m_folder->filePath(QStringLiteral("check")), &ok), 0xCBF43926u);
        QVERIFY(ok);
        // A missing file sets ok to false; the value returned is not checked.
        UpdateInstaller::fileCrc32(m_folder->filePath(QStringLiteral("missing")), &ok);
        QVERIFY(!ok);
    }

    void newerVersionIsInstalledAndStarted()
    {
        // Left aside by the update before.
        QVERIFY(writeFile(program() + QStringLiteral(".old"), "#!/bin/sh\necho 1.2\n"));
        LocalHttpServer server;
        const QString marker = m_folder->filePath(QStringLiteral("started.txt"));
        // When run, the served program writes its working folder and its arguments into marker,
        // which is read back at the end.
        const QByteArray newProgram = UpdateServer::standInProgram(marker);
        // Three files in this order; the progress indices 0, 1, 2 below follow it.
        UpdateServer::serve(
            server, "1.4.0",
            {{"vovozidizada", newProgram}, {"Diverov.fr3", NewLayout}, {"changelog.txt", NewChangelog}});

        {
            UpdateCheck check(server.base(), QStringLiteral("1.3.7"));
            QVERIFY(check.NewVersionAvailable());
            UpdateInstaller installer(m_folder->path(), program(), check.offer());
            // These arguments are passed on at restart, and --after-update is added after them.
            installer.setArguments({QStringLiteral("--program-dir"), m_folder->path()});
            QCOMPARE(installer.program(), program());
            QList<int> progressFiles;
            // Called with the file index and two byte counts; each index is recorded only once.
            installer.setProgress([&](int file, qint64, qint64) {
                if (!progressFiles.contains(file))
                    progressFiles << file;
            });
            QVERIFY2(installer.download(), qPrintable(installer.error()));
            QCOMPARE(progressFiles, (QList<int>{0, 1, 2}));
            // Nothing is replaced before all files are in.
            QCOMPARE(readFile(program()), OldProgram);
            // Replacing starts only here, after every file was downloaded and checked.
            QVERIFY2(installer.install(), qPrintable(installer.error()));
            QVERIFY2(installer.restart(), qPrintable(installer.error()));
        }
        // The downloads' folder went with the installer.
        QVERIFY(QDir(m_folder->path()).entryList({QStringLiteral(".update-*")}, QDir::Dirs | QDir::Hidden).isEmpty());
        // The installer was destroyed at the end of the block above, which took its .update-*
        // folder with it.
        QCOMPARE(readFile(program()), newProgram);
        QVERIFY(QFileInfo(program()).isExecutable());
        QCOMPARE(readFile(m_folder->filePath(QStringLiteral("Diverov.fr3"))), NewLayout);
        QCOMPARE(readFile(m_folder->filePath(QStringLiteral("changelog.txt"))), NewChangelog);
        // The running program stays aside, what else was replaced is gone.
        QCOMPARE(readFile(program() + QStringLiteral(".old")), OldProgram);
        QVERIFY(!QFile::exists(m_folder->filePath(QStringLiteral("Diverov.fr3.old"))));
        // Four requests: the description, then the three files, each with the same user agent.
        QCOMPARE(server.userAgents, QList<QByteArray>(4, "TWebUpdate"));

        // The program is started apart from the test process, so the marker is waited for.
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(marker), 10000);
        // The first line is the canonical program folder, which is the working folder; then come
        // the given arguments and finally --after-update.
        QCOMPARE(readFile(marker), QDir(m_folder->path()).canonicalPath().toLocal8Bit() + "\n--program-dir\n" +
                                       m_folder->path().toLocal8Bit() + "\n--after-update\n");
        const QByteArray log = readFile(m_folder->filePath(QStringLiteral("WUPDATE.LOG")));
        for (const char* line : {"Datei vovozidizada geladen, CRC-32 ", "Update auf Version 1.4.0 installiert\r\n",
                                 "vovozidizada gestartet\r\n"})
            QVERIFY2(log.contains(line), log.constData());
    }

    void failedUpdateChangesNothing_data()
    {
        QTest::addColumn<int>("fault");
        QTest::newRow("same version") << int(SameVersion);
        QTest::newRow("older version") << int(OlderVersion);
        QTest::newRow("silent server, description") << int(SilentDescription);
        QTest::newRow("wrong CRC-32") << int(WrongCrc);
        QTest::newRow("file missing") << int(FileMissing);
        QTest::newRow("transfer cut") << int(TransferCut);
        QTest::newRow("silent server, file") << int(SilentFile);
        QTest::newRow("cancelled") << int(Cancelled);
        QTest::newRow("a folder where a file goes") << int(FolderInTheWay);
        QTest::newRow("new program does not start") << int(StartFails);
    }

    void failedUpdateChangesNothing()
    {
        QFETCH(int, fault);
        // Leftovers from an earlier update must also survive a failed one unchanged.
        QVERIFY(writeFile(program() + QStringLiteral(".old"), "#!/bin/sh\necho 1.2\n"));
        // The log folder with a file in it is the obstacle for FolderInTheWay, and otherwise it
        // must stay untouched.
        QVERIFY(QDir(m_folder->path()).mkpath(QStringLiteral("log")));
        QVERIFY(writeFile(m_folder->filePath(QStringLiteral("log/2024_01_02.txt")), "x"));
        // Every file's contents are recorded, so the end state can be compared in full.
        const auto before = UpdateServer::snapshot(m_folder->path());

        LocalHttpServer server;
        const QByteArray version = fault == SameVersion ? "1.3.7" : fault == OlderVersion ? "1.3.6" : "1.4.0";
        // The program comes first, so that it is put back when a later file fails.
        const UpdateServer::Files files{
            {"vovozidizada", UpdateServer::standInProgram(m_folder->filePath(QStringLiteral("started.txt")))},
            {"Diverov.fr3", NewLayout},
            {fault == FolderInTheWay ? "log" : "changelog.txt", NewChangelog}};
        // For WrongCrc the last argument names the second file.
        UpdateServer::serve(server, version, files, {}, fault == WrongCrc ? "Diverov.fr3" : "");
        // Faults in the installer target the second file, so that the program is already
        // downloaded when it fails.
        const QByteArray second = UpdateServer::filePath(version, "Diverov.fr3");
        if (fault == SilentDescription)
            server.modes.insert("/secure/VovozIdizada.INF", LocalHttpServer::Silent);
        if (fault == FileMissing)
            server.modes.insert(second, LocalHttpServer::NotFound);
        if (fault == TransferCut)
            server.modes.insert(second, LocalHttpServer::Cut);
        if (fault == SilentFile)
            server.modes.insert(second, LocalHttpServer::Silent);

        QElapsedTimer clock;
        clock.start();
        UpdateCheck check(server.base(), QStringLiteral("1.3.7"));
        check.setTimeoutMs(300);
        const bool offered = check.NewVersionAvailable();
        // Same or older version, or a description that never arrives, means no offer.
        QCOMPARE(offered, fault != SameVersion && fault != OlderVersion && fault != SilentDescription);
        if (offered) {
            UpdateInstaller installer(m_folder->path(), program(), check.offer());
            installer.setTimeoutMs(300);
            int starts = 0;
            // Replaces the real start of the program: it counts calls and fails only for
            // StartFails.
            installer.setStarter([&](const QString&, const QStringList&, const QString&) {
                ++starts;
                return fault != StartFails;
            });
            if (fault == Cancelled)
                server.onRequest = [&] {
                    if (server.paths.last() == second)
                        installer.cancel();
                };
            // The callback captures the installer by reference, so it is cleared before the
            // installer goes out of scope.
            const auto noMoreCancel = qScopeGuard([&] { server.onRequest = {}; });
            // && makes each stage run only if the one before succeeded.
            const bool done = installer.download() && installer.install() && installer.restart();
            QVERIFY(!done);
            QVERIFY(!installer.error().isEmpty());
            // intact() must hold after every failure: the folder is as it was.
            QVERIFY(installer.intact());
            QCOMPARE(installer.cancelled(), fault == Cancelled);
            QCOMPARE(starts, fault == StartFails ? 1 : 0);
            // A file that failed ends the update: the files after it are not asked for.
            QCOMPARE(server.paths.size(), fault == FolderInTheWay || fault == StartFails ? 4 : 3);
        } else {
            // Without an offer no file is asked for.
            QCOMPARE(server.paths, QList<QByteArray>{"/secure/VovozIdizada.INF"});
        }
        QVERIFY2(clock.elapsed() < 5000, qPrintable(QString::number(clock.elapsed())));
        // Keys first, so that an added or lost file shows before any difference in content.
        QCOMPARE(UpdateServer::snapshot(m_folder->path()).keys(), before.keys());
        QCOMPARE(UpdateServer::snapshot(m_folder->path()), before);
    }

    // What updates cut off with their process left goes before the next one downloads; the folder
    // of an update still running stays, the next one's own too.
    void leftoversOfEndedUpdatesGo()
    {
        const QDir folder(m_folder->path());
        const auto updateFolders = [&folder] {
            return folder.entryList({QStringLiteral(".update-*")}, QDir::Dirs | QDir::Hidden);
        };
        // The lock file's path inside a staging folder.
        const QString lock = QLatin1Char('/') + UpdateInstaller::stagingLockName();
        // Cut off before its lock was taken, and after, with its process gone.
        QVERIFY(folder.mkpath(QStringLiteral(".update-Ab12Cd")));
        QVERIFY(folder.mkpath(QStringLiteral(".update-Ef34Gh")));
        QVERIFY(writeFile(folder.filePath(QStringLiteral(".update-Ef34Gh/Diverov.fr3")), "<rep"));
        {
            // The lock is taken and then released at the end of this block, like a process that
            // has ended.
            WorkFileLock ended;
            QVERIFY(ended.create(folder.filePath(QStringLiteral(".update-Ef34Gh") + lock)));
        }
        // Another one running.
        QVERIFY(folder.mkpath(QStringLiteral(".update-Ij56Kl")));
        // Held until released near the end, as for an update still running.
        WorkFileLock running;
        QVERIFY(running.create(folder.filePath(QStringLiteral(".update-Ij56Kl") + lock)));

        LocalHttpServer server;
        UpdateServer::serve(server, "1.4.0", {{"Diverov.fr3", NewLayout}, {"changelog.txt", NewChangelog}});
        UpdateCheck check(server.base(), QStringLiteral("1.3.7"));
        QVERIFY(check.NewVersionAvailable());
        UpdateInstaller installer(m_folder->path(), program(), check.offer());
        // Starts nothing and reports success.
        installer.setStarter([](const QString&, const QStringList&, const QString&) { return true; });
        QStringList during;
        // removeLeftovers runs in the middle of the download, as a start meanwhile would.
        installer.setProgress([&](int, qint64, qint64) {
            // A start meanwhile leaves this download alone.
            UpdateInstaller::removeLeftovers(m_folder->path());
            during = updateFolders();
        });
        QVERIFY2(installer.download(), qPrintable(installer.error()));
        // Only the download's own folder and the locked one are left; both unlocked ones are gone.
        QCOMPARE(during.size(), 2);
        QVERIFY(during.contains(QStringLiteral(".update-Ij56Kl")));
        QVERIFY2(installer.install() && installer.restart(), qPrintable(installer.error()));
        QCOMPARE(readFile(m_folder->filePath(QStringLiteral("Diverov.fr3"))), NewLayout);
        // The own folder went with the finished installer; the locked one stays.
        QCOMPARE(updateFolders(), QStringList{QStringLiteral(".update-Ij56Kl")});

        // Once released, the next removeLeftovers also takes the formerly running folder.
        running.release();
        UpdateInstaller::removeLeftovers(m_folder->path());
        QVERIFY(updateFolders().isEmpty());
    }

    void startedAfterUpdate_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<bool>("after");
        QTest::newRow("plain") << QStringList{QStringLiteral("vovozidizada")} << false;
        QTest::newRow("after an update") << QStringList{QStringLiteral("vovozidizada"), QStringLiteral("--program-dir"),
                                                        QStringLiteral("/p"), QStringLiteral("--after-update")}
                                         << true;
        QTest::newRow("program named so") << QStringList{QStringLiteral("--after-update")} << false;
    }

    void startedAfterUpdate()
    {
        QFETCH(QStringList, arguments);
        QFETCH(bool, after);
        // The first entry is the program name; --after-update counts only after it.
        QCOMPARE(UpdateInstaller::startedAfterUpdate(arguments), after);
    }

private:
    // The program's path inside the current test folder.
    QString program() const { return m_folder->filePath(QStringLiteral("vovozidizada")); }

    // Replaced in init() before each test, so each test starts from the same files.
    std::unique_ptr<QTemporaryDir> m_folder;
};

QTEST_GUILESS_MAIN(TestUpdateInstaller)
#include "tst_updateinstaller.moc"
