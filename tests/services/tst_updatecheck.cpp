#include "LocalHttpServer.h"
#include "TestSupport.h"

#include "platform/Prompt.h"
#include "services/UpdateCheck.h"

#include <QElapsedTimer>
#include <QtTest>

namespace {
// Where the check looks below the update address.
const QByteArray descriptionPath = "/secure/VovozIdizada.INF";
} // namespace

class TestUpdateCheck : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { TestSupport::useGermanLocale(); }

    void description_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("current");
        // Empty: nothing offered.
        QTest::addColumn<QString>("download");

        const QString site = QStringLiteral("https://example.org/v2.tar.gz");
        QTest::newRow("newer") << QByteArray("[Update]\nVersion=1.2.3\nDownload=https://example.org/v2.tar.gz\n")
                               << QStringLiteral("1.2.2") << site;
        QTest::newRow("newer by a segment")
            << QByteArray("[Update]\nVersion=1.0.1\nDownload=https://example.org/v2.tar.gz") << QStringLiteral("1.0")
            << site;
        QTest::newRow("10 after 9") << QByteArray("[Update]\nVersion=1.10\nDownload=https://example.org/v2.tar.gz")
                                    << QStringLiteral("1.9") << site;
        QTest::newRow("same") << QByteArray("[Update]\nVersion=1.2.3\nDownload=https://example.org/v2.tar.gz")
                              << QStringLiteral("1.2.3") << QString();
        QTest::newRow("same, trailing zero") << QByteArray("[Update]\nVersion=1.2.0\nDownload=https://example.org/a")
                                             << QStringLiteral("1.2") << QString();
        QTest::newRow("older") << QByteArray("[Update]\nVersion=1.1.9\nDownload=https://example.org/v2.tar.gz")
                               << QStringLiteral("1.2") << QString();
        QTest::newRow("Windows text, other case, comments")
            << QByteArray("\xef\xbb\xbf; made by hand\r\n[update]\r\n  VERSION = 2.0 \r\ndownload=https://example.org/"
                          "v2.tar.gz\r\n")
            << QStringLiteral("1.0") << site;
        QTest::newRow("relative address")
            << QByteArray("[Update]\nVersion=2\nDownload=files/v2.tar.gz") << QStringLiteral("1.0")
            << QStringLiteral("http://updates.example.org/base/secure/files/v2.tar.gz");
        QTest::newRow("keys in another section")
            << QByteArray("[Other]\nVersion=9\nDownload=https://example.org/a") << QStringLiteral("1.0") << QString();
        QTest::newRow("no section") << QByteArray("Version=9\nDownload=https://example.org/a") << QStringLiteral("1.0")
                                    << QString();
        QTest::newRow("version with words") << QByteArray("[Update]\nVersion=2.0beta\nDownload=https://example.org/a")
                                            << QStringLiteral("1.0") << QString();
        QTest::newRow("no download") << QByteArray("[Update]\nVersion=2.0\n") << QStringLiteral("1.0") << QString();
        QTest::newRow("download not on the web")
            << QByteArray("[Update]\nVersion=2.0\nDownload=file:///etc/passwd") << QStringLiteral("1.0") << QString();
        QTest::newRow("an HTML page") << QByteArray("<html><body>Version=9</body></html>") << QStringLiteral("1.0")
                                      << QString();
        QTest::newRow("binary") << QByteArray("\x00\x01\xff[Update]\x00", 10) << QStringLiteral("1.0") << QString();
        QTest::newRow("own version unknown")
            << QByteArray("[Update]\nVersion=2.0\nDownload=https://example.org/a") << QString() << QString();
    }

    void description()
    {
        QFETCH(QByteArray, text);
        QFETCH(QString, current);
        QFETCH(QString, download);

        UpdateCheck::Offer offer;
        const QUrl from(QStringLiteral("http://updates.example.org/base/secure/VovozIdizada.INF"));
        QCOMPARE(UpdateCheck::parse(text, from, UpdateCheck::toVersion(current), &offer), !download.isEmpty());
        if (!download.isEmpty())
            QCOMPARE(offer.download, QUrl(download));
    }

    void offeredVersionIsAskedAndOpened_data()
    {
        QTest::addColumn<bool>("yes");
        QTest::newRow("open") << true;
        QTest::newRow("not now") << false;
    }

    void offeredVersionIsAskedAndOpened()
    {
        QFETCH(bool, yes);
        LocalHttpServer server;
        server.bodies.insert("/mirror" + descriptionPath,
                             "[Update]\nVersion=1.4.0\nDownload=https://example.org/vovozidizada-1.4.0.tar.gz\n");
        RecordingPrompt prompt;
        prompt.answers << yes;
        ScopedPrompt scoped(&prompt);
        QList<QUrl> opened;

        UpdateCheck check(server.base(QStringLiteral("/mirror/")), QStringLiteral("1.3.7"));
        check.setUrlOpener([&](const QUrl& url) { opened << url; });
        QVERIFY(check.NewVersionAvailable());
        QCOMPARE(server.paths, QList<QByteArray>{"/mirror/secure/VovozIdizada.INF"});
        QCOMPARE(server.userAgents.value(server.userAgents.size() - 1), QByteArray("TWebUpdate"));
        QCOMPARE(check.offer().version, QStringLiteral("1.4.0"));
        QVERIFY(prompt.questions.isEmpty());

        check.Execute();
        QCOMPARE(prompt.questions, QStringList{QStringLiteral(
                                       "Eine neuere Version von Tavro ist verfügbar: 1.4.0 (installiert: 1.3.7).\n\n"
                                       "Möchten Sie die Download-Seite jetzt öffnen?\n"
                                       "https://example.org/vovozidizada-1.4.0.tar.gz")});
        QCOMPARE(opened, yes ? QList<QUrl>{QUrl(QStringLiteral("https://example.org/vovozidizada-1.4.0.tar.gz"))}
                             : QList<QUrl>());
        QVERIFY(prompt.messages.isEmpty());
    }

    void nothingOfferedIsSilent_data()
    {
        QTest::addColumn<QByteArray>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("silent");
        QTest::addColumn<bool>("offline");
        const QByteArray newer = "[Update]\nVersion=9.0\nDownload=https://example.org/a";
        QTest::newRow("same version") << QByteArray("200 OK")
                                      << QByteArray("[Update]\nVersion=1.3.7\nDownload=https://example.org/a") << false
                                      << false;
        QTest::newRow("404") << QByteArray("404 Not Found") << newer << false << false;
        QTest::newRow("server error") << QByteArray("500 Internal Server Error") << newer << false << false;
        QTest::newRow("garbage") << QByteArray("200 OK") << QByteArray("\x89PNG\r\n\x1a\n") << false << false;
        QTest::newRow("time-out") << QByteArray("200 OK") << newer << true << false;
        QTest::newRow("offline") << QByteArray("200 OK") << newer << false << true;
    }

    void nothingOfferedIsSilent()
    {
        QFETCH(QByteArray, status);
        QFETCH(QByteArray, body);
        QFETCH(bool, silent);
        QFETCH(bool, offline);

        LocalHttpServer server;
        server.bodies.insert(descriptionPath, body);
        server.statuses.insert(descriptionPath, status);
        if (silent)
            server.modes.insert(descriptionPath, LocalHttpServer::Silent);
        RecordingPrompt prompt;
        prompt.answers << true;
        ScopedPrompt scoped(&prompt);
        QList<QUrl> opened;

        UpdateCheck check(offline ? QUrl() : server.base(), QStringLiteral("1.3.7"));
        check.setTimeoutMs(300);
        check.setUrlOpener([&](const QUrl& url) { opened << url; });
        QElapsedTimer clock;
        clock.start();
        QVERIFY(!check.NewVersionAvailable());
        QVERIFY2(clock.elapsed() < 5000, qPrintable(QString::number(clock.elapsed())));
        check.Execute();
        QCOMPARE(server.paths.size(), offline ? 0 : 1);
        QVERIFY(prompt.questions.isEmpty());
        QVERIFY(prompt.messages.isEmpty());
        QVERIFY(opened.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestUpdateCheck)
#include "tst_updatecheck.moc"
