/*
 * Tests TemplateDownload against a local HTTP server, each test in a fresh temporary folder. The
 * tests check which report files a check fetches, in what order and under which date rules. They
 * also check that failures, time-outs and cancels leave the folder as it was, and what the
 * progress dialog shows. FileServer answers every path with a body that names the path, so each
 * written file shows which request produced it. Per-path modes make requests fail. onRequest hooks
 * run while a download waits, so they can click the progress dialog's Cancel or read its text.
 */
#include "LocalHttpServer.h"
#include "TestSupport.h"

#include "platform/WebFetch.h"
#include "ui/TemplateDownload.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QProgressDialog>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

// Serves every path with the body "served <path>", unless a path is set to fail.
class FileServer : public LocalHttpServer
{
public:
    // Without a mode set, every request is answered with bodyFor(path).
    FileServer() { defaultBody = bodyFor; }
    // The body embeds the full requested path: "/x" is answered with "served /x".
    static QByteArray bodyFor(const QByteArray& path) { return "served " + path; }
};

class TestTemplateDownload : public QObject
{
    Q_OBJECT

private:
    // The path the server sees for a file when the base address has no folder of its own.
    static QByteArray servedPath(const QString& name) { return (TemplateDownload::serverFolder() + name).toUtf8(); }

    QString path(const QString& name) const { return m_dir->filePath(name); }

    void writeFile(const QString& name, const QByteArray& content, const QDateTime& modified)
    {
        // Each test has its own temporary folder, so writing here never touches another test's
        // files.
        QFile file(path(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
        // Written later, the buffer would set the time to now.
        QVERIFY(file.flush());
        // Sets the modification time that the date rules compare against the reference date.
        QVERIFY(file.setFileTime(modified, QFileDevice::FileModificationTime));
    }

    QByteArray readFile(const QString& name) const
    {
        QFile file(path(name));
        // A missing file reads as empty.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    QStringList folderEntries() const
    {
        // Hidden and system entries are included, sorted by name, so a leftover partial or
        // temporary file would show up in comparisons.
        return QDir(m_dir->path())
            .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot | QDir::System, QDir::Name);
    }

    // Created in init() and removed in cleanup(), so every test starts with an empty folder.
    std::unique_ptr<QTemporaryDir> m_dir;

private slots:
    void initTestCase() { TestSupport::useGermanLocale(); }

    // Runs before every test function.
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
    }

    void cleanup() { m_dir.reset(); }

    void checkFetchesEveryMissingFileInOrder()
    {
        FileServer server;
        // The user's own layouts are never compared or written.
        QVERIFY(QDir(m_dir->path()).mkdir(QStringLiteral("EigeneBerichte")));
        writeFile(QStringLiteral("EigeneBerichte/Diverov.fr3"), "mine", QDateTime(QDate(2001, 1, 1), QTime(8, 0)));

        // A base address with a folder of its own keeps it.
        TemplateDownload download(m_dir->path(), server.base(QStringLiteral("/mirror/")));
        // Fixes the build date, so the changelog rule does not depend on the day the test runs.
        download.setBuildDate(QDate(2025, 6, 1));
        download.Berichtsvorlagencheck();

        // The exact order in which a check must request the files, changelog first.
        const QStringList names = {
            QStringLiteral("changelog.txt"),         QStringLiteral("Einzelbewegungen.fr3"),
            QStringLiteral("Einzelbewegungen2.fr3"), QStringLiteral("BewegungenSummen.fr3"),
            QStringLiteral("Diverov.fr3"),           QStringLiteral("Kundenliste.fr3"),
            QStringLiteral("Erfassungsbeleg.fr3"),   QStringLiteral("Schnellerfassung.fr3"),
            QStringLiteral("grunddat.mdb"),
        };
        QList<QByteArray> expected;
        for (const QString& name : names)
            expected << "/mirror" + servedPath(name);
        QCOMPARE(server.paths, expected);
        for (const QByteArray& line : std::as_const(server.requestLines))
            QVERIFY2(line.startsWith("GET "), line.constData());
        // The first request must identify itself with this user agent.
        QCOMPARE(server.userAgents.value(0), QByteArray("WebCopy"));

        for (const QString& name : names)
            QCOMPARE(readFile(name), FileServer::bodyFor("/mirror" + servedPath(name)));
        QStringList expectedEntries = QStringList(names) << QStringLiteral("EigeneBerichte");
        expectedEntries.sort();
        // The folder holds exactly the fetched files plus the user's folder, with no temporary
        // files left behind.
        QCOMPARE(folderEntries(), expectedEntries);
        QCOMPARE(readFile(QStringLiteral("EigeneBerichte/Diverov.fr3")), QByteArray("mine"));
        // Owner, group and others; the "user" bits only repeat the owner's for us.
        const int mode = int(QFile::permissions(path(QStringLiteral("grunddat.mdb")))) & 0xF0FF;
        // Only the owner may read and write the settings file; group and others get nothing.
        QCOMPARE(mode, int(QFileDevice::ReadOwner | QFileDevice::WriteOwner));

        // Everything now carries today's date: the next check fetches nothing.
        server.paths.clear();
        download.Berichtsvorlagencheck();
        // An empty list: the second check made no request at all.
        QCOMPARE(server.paths, QList<QByteArray>());
    }

    void dateRule_data()
    {
        QTest::addColumn<QString>("name");
        // Invalid: no such file.
        QTest::addColumn<QDateTime>("modified");
        QTest::addColumn<QDate>("reference");
        QTest::addColumn<bool>("fetched");

        // Rows for the report layout use this reference date; the settings file rows use their
        // own.
        const QDate ref(2013, 8, 10);
        const QString diverov = QStringLiteral("Diverov.fr3");
        QTest::newRow("missing") << diverov << QDateTime() << QDate(1990, 1, 1) << true;
        // One second before the reference day starts is still old enough to fetch.
        QTest::newRow("day before, late") << diverov << QDateTime(ref.addDays(-1), QTime(23, 59, 59)) << ref << true;
        // A file changed exactly at the reference midnight is current, so only a time strictly
        // before it triggers a fetch.
        QTest::newRow("reference day, midnight") << diverov << QDateTime(ref, QTime(0, 0)) << ref << false;
        QTest::newRow("reference day, 09:00") << diverov << QDateTime(ref, QTime(9, 0)) << ref << false;
        QTest::newRow("years newer") << diverov << QDateTime(QDate(2024, 5, 1), QTime(12, 0)) << ref << false;
        QTest::newRow("settings file missing")
            << QStringLiteral("grunddat.mdb") << QDateTime() << QDate(2010, 2, 11) << true;
        // The settings file is fetched only when missing: even a file older than its reference is
        // kept.
        QTest::newRow("settings file old, kept")
            << QStringLiteral("grunddat.mdb") << QDateTime(QDate(2009, 1, 1), QTime(8, 0)) << QDate(2010, 2, 11)
            << false;
    }

    void dateRule()
    {
        QFETCH(QString, name);
        QFETCH(QDateTime, modified);
        QFETCH(QDate, reference);
        QFETCH(bool, fetched);

        FileServer server;
        // An invalid time stands for the "missing" rows, where no local file is written.
        if (modified.isValid())
            writeFile(name, "local", modified);
        TemplateDownload download(m_dir->path(), server.base());
        // The reference is the start of the reference day.
        download.Berichtsvorlagendownload(name, QDateTime(reference, QTime(0, 0)));

        QCOMPARE(server.paths.size(), fetched ? 1 : 0);
        // A fetched file holds the served body; a kept file still holds "local".
        QCOMPARE(readFile(name), fetched ? FileServer::bodyFor(servedPath(name)) : QByteArray("local"));
    }

    void changelogGoesWithBuildDate_data()
    {
        QTest::addColumn<QDate>("buildDate");
        QTest::addColumn<bool>("fetched");
        QTest::newRow("built later") << QDate(2025, 3, 2) << true;
        QTest::newRow("built that day") << QDate(2025, 3, 1) << false;
    }

    void changelogGoesWithBuildDate()
    {
        QFETCH(QDate, buildDate);
        QFETCH(bool, fetched);

        FileServer server;
        const QDateTime recent(QDate(2030, 1, 1), QTime(0, 0));
        // Dated far ahead, so every report file counts as current and only the changelog is left
        // to decide.
        for (const TemplateDownload::Entry& entry : TemplateDownload::entries(buildDate))
            writeFile(entry.name, "local", recent);
        // The changelog was changed at 17:30 on 1 March: a build on 2 March fetches it, but a
        // build on 1 March keeps it.
        writeFile(QStringLiteral("changelog.txt"), "local", QDateTime(QDate(2025, 3, 1), QTime(17, 30)));

        TemplateDownload download(m_dir->path(), server.base());
        download.setBuildDate(buildDate);
        download.Berichtsvorlagencheck();
        QCOMPARE(server.paths,
                 fetched ? QList<QByteArray>{servedPath(QStringLiteral("changelog.txt"))} : QList<QByteArray>());
    }

    void failedCopyKeepsOldFile_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("existing");
        QTest::addColumn<bool>("cancel");
        // Four failure kinds, each with and without an earlier copy: eight rows in all.
        for (const bool existing : {true, false}) {
            const char* state = existing ? "old file" : "no file";
            QTest::addRow("404, %s", state) << int(FileServer::NotFound) << existing << false;
            QTest::addRow("cut connection, %s", state) << int(FileServer::Cut) << existing << false;
            QTest::addRow("time-out, %s", state) << int(FileServer::Silent) << existing << false;
            // The server stays silent, so only the click can end the wait before the time-out.
            QTest::addRow("cancelled, %s", state) << int(FileServer::Silent) << existing << true;
        }
    }

    void failedCopyKeepsOldFile()
    {
        QFETCH(int, mode);
        QFETCH(bool, existing);
        QFETCH(bool, cancel);

        const QString name = QStringLiteral("Kundenliste.fr3");
        const QDateTime old(QDate(2007, 12, 24), QTime(10, 0));
        if (existing)
            writeFile(name, "old layout", old);
        const QStringList before = folderEntries();

        FileServer server;
        server.modes.insert(servedPath(name), FileServer::Mode(mode));
        QWidget window;
        bool cancelClicked = false;
        if (cancel) {
            server.onRequest = [&] {
                // Deferred to the event loop, so the click happens while the download waits for
                // its answer, not inside the server's handler.
                QTimer::singleShot(0, &window, [&] {
                    // The dialog is found by its object name among the window's children.
                    auto* progress = window.findChild<QProgressDialog*>(TemplateDownload::progressWindowName());
                    QVERIFY(progress);
                    auto* button = progress->findChild<QPushButton*>();
                    QVERIFY(button);
                    QCOMPARE(button->text(), QStringLiteral("Cancel"));
                    button->click();
                    cancelClicked = true;
                });
            };
        }
        TemplateDownload download(m_dir->path(), server.base(), &window);
        // Long enough that a cancel is not mistaken for the time-out.
        download.setTimeoutMs(cancel ? 20000 : 300);
        QElapsedTimer clock;
        clock.start();
        download.Berichtsvorlagendownload(name, QDateTime(QDate(2008, 2, 5), QTime(0, 0)));

        QCOMPARE(server.paths.size(), 1);
        QCOMPARE(cancelClicked, cancel);
        // Under 10 s with a 20 s time-out shows that the cancel, not the time-out, ended the wait.
        QVERIFY2(clock.elapsed() < 10000, qPrintable(QString::number(clock.elapsed())));
        // Nothing was added: no partial file, and no empty file when none existed.
        QCOMPARE(folderEntries(), before);
        if (existing) {
            QCOMPARE(readFile(name), QByteArray("old layout"));
            // The old file keeps its date as well as its content, so the next check still sees it
            // as old.
            QCOMPARE(QFileInfo(path(name)).lastModified(), old);
        }
        // No fetch may stay open after a failure.
        QVERIFY(!WebFetch::busy());
    }

    void cancelEndsTheCheck()
    {
        FileServer server;
        // The changelog is requested first, so cancelling it must end the whole check.
        server.modes.insert(servedPath(QStringLiteral("changelog.txt")), FileServer::Silent);
        QWidget window;
        server.onRequest = [&] {
            QTimer::singleShot(0, &window, [&] {
                auto* progress = window.findChild<QProgressDialog*>(TemplateDownload::progressWindowName());
                QVERIFY(progress);
                QVERIFY(progress->findChild<QPushButton*>());
                progress->findChild<QPushButton*>()->click();
            });
        };
        TemplateDownload download(m_dir->path(), server.base(), &window);
        download.setTimeoutMs(20000);
        download.Berichtsvorlagencheck();
        // Only the first request was made.
        QCOMPARE(server.paths, QList<QByteArray>{servedPath(QStringLiteral("changelog.txt"))});
        QCOMPARE(folderEntries(), QStringList());

        // Cancelled once is not cancelled for good.
        server.modes.clear();
        server.onRequest = nullptr;
        download.Berichtsvorlagencheck();
        // The second run fetches as many files as entries() lists.
        QCOMPARE(folderEntries().size(), TemplateDownload::entries(QDate(2025, 1, 1)).size());
    }

    void unansweredServerEndsTheCheck_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("goesOn");
        QTest::newRow("time-out") << int(FileServer::Silent) << false;
        QTest::newRow("connection cut") << int(FileServer::Cut) << false;
        // A 404 answers, so the check moves on and asks for every file; silence or a cut stops
        // after the first request.
        QTest::newRow("not found is an answer") << int(FileServer::NotFound) << true;
    }

    void unansweredServerEndsTheCheck()
    {
        QFETCH(int, mode);
        QFETCH(bool, goesOn);
        const QList<TemplateDownload::Entry> entries = TemplateDownload::entries(QDate(2025, 6, 1));
        FileServer server;
        for (const TemplateDownload::Entry& entry : entries)
            server.modes.insert(servedPath(entry.name), FileServer::Mode(mode));

        TemplateDownload download(m_dir->path(), server.base());
        download.setBuildDate(QDate(2025, 6, 1));
        download.setTimeoutMs(300);
        download.Berichtsvorlagencheck();

        // A server that does not answer is not asked file by file, each waiting as long again.
        QCOMPARE(server.paths.size(), goesOn ? entries.size() : 1);
        // In all three modes nothing is written.
        QCOMPARE(folderEntries(), QStringList());
        QVERIFY(!WebFetch::busy());

        // The next check asks again.
        server.modes.clear();
        download.Berichtsvorlagencheck();
        // With the server healthy again, every listed file arrives.
        QCOMPARE(folderEntries().size(), entries.size());
    }

    void offlineFetchesNothing_data()
    {
        QTest::addColumn<QUrl>("base");
        QTest::newRow("no address") << QUrl();
        // The unclosed IPv6 bracket makes the address unusable.
        QTest::newRow("unusable address") << QUrl(QStringLiteral("http://[::1"));
    }

    void offlineFetchesNothing()
    {
        QFETCH(QUrl, base);
        // No server is started; neither call may write anything.
        TemplateDownload download(m_dir->path(), base);
        download.Berichtsvorlagencheck();
        download.Berichtsvorlagendownload(QStringLiteral("Diverov.fr3"), QDateTime(QDate(2013, 8, 10), QTime(0, 0)));
        QCOMPARE(folderEntries(), QStringList());
    }

    void progressWindowWhileCopying()
    {
        FileServer server;
        QWidget window;
        QStringList seen;
        // Runs while the server handles each request, so it records the dialog as the user sees it
        // during the copy.
        server.onRequest = [&] {
            auto* progress = window.findChild<QProgressDialog*>(TemplateDownload::progressWindowName());
            if (!progress || !progress->isVisible()) {
                seen << QStringLiteral("no window");
                return;
            }
            const QString label = progress->findChild<QLabel*>()->text();
            seen << progress->windowTitle() + QLatin1Char('|') + progress->findChild<QPushButton*>()->text() +
                        QLatin1Char('|') + label.section(QLatin1Char('\n'), 0, 2);
        };
        TemplateDownload download(m_dir->path(), server.base(), &window);
        download.Berichtsvorlagendownload(QStringLiteral("Diverov.fr3"), QDateTime(QDate(2013, 8, 10), QTime(0, 0)));
        download.Berichtsvorlagendownload(QStringLiteral("Kundenliste.fr3"), QDateTime(QDate(2008, 2, 5), QTime(0, 0)));

        QCOMPARE(seen.size(), 2);
        // The first line names the file, the second the full source address and the third the
        // local target path.
        QCOMPARE(seen.first(),
                 QStringLiteral("Downloading|Cancel|File : Diverov.fr3\nfrom %1\nto %2")
                     .arg(server.base(QString::fromUtf8(servedPath(QStringLiteral("Diverov.fr3")))).toDisplayString(),
                          path(QStringLiteral("Diverov.fr3"))));
        QVERIFY(seen.last().startsWith(QStringLiteral("Downloading|Cancel|File : Kundenliste.fr3\n")));
        auto* progress = window.findChild<QProgressDialog*>(TemplateDownload::progressWindowName());
        QVERIFY(progress);
        // Closes itself: nothing waits for the user. A complete copy has nothing left to cancel.
        QVERIFY(!progress->isVisible());
        // After a complete copy the button reads "Close" and the label shows completion.
        QCOMPARE(progress->findChild<QPushButton*>()->text(), QStringLiteral("Close"));
        const QString label = progress->findChild<QLabel*>()->text();
        QVERIFY2(label.contains(QStringLiteral("(100 % completed)")), qPrintable(label));
    }
};

QTEST_MAIN(TestTemplateDownload)
#include "tst_templatedownload.moc"
