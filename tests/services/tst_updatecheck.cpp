/*
 * Tests UpdateCheck in two ways: parsing description text into an offer, and a whole check against
 * a LocalHttpServer. The data-driven description test gives UpdateCheck::parse a text and the
 * installed version. It then compares the offered files, rewritten as name=CRC in uppercase hex,
 * along with the first file's URL and the what's-new text. offerFoundOnServer follows one
 * successful check from the request to the log line. nothingOfferedIsSilent covers bad statuses,
 * unusable bodies, time-outs and no server address. For each it expects a quick false, no prompt,
 * and either a given log fragment or no log file at all.
 */
#include "FileContents.h"
#include "LocalHttpServer.h"
#include "TestSupport.h"

#include "platform/Prompt.h"
#include "services/UpdateCheck.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QtTest>

namespace {
// Where the check looks below the update address.
const QByteArray descriptionPath = "/secure/VovozIdizada.INF";
} // namespace

class TestUpdateCheck : public QObject
{
    Q_OBJECT

private slots:
    // The expected log fragments below are German, so the locale is set once before any test runs.
    void initTestCase() { TestSupport::useGermanLocale(); }

    void description_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("current");
        // Name and CRC-32 of each file; empty: nothing offered.
        QTest::addColumn<QStringList>("files");
        // Empty means the first file's URL is not compared.
        QTest::addColumn<QString>("firstUrl");
        // Expected text of the what's-new section; empty when there is none.
        QTest::addColumn<QString>("whatsNew");

        // The CRCs are given in lowercase and read back in uppercase, and FFFFFFFF checks that the
        // top 32-bit value is kept.
        const QByteArray files = "[Files]\nvovozidizada=0a1b2c3d\nDiverov.fr3=FFFFFFFF\n";
        const QStringList both{QStringLiteral("vovozidizada=0A1B2C3D"), QStringLiteral("Diverov.fr3=FFFFFFFF")};
        // The file URL is the description's folder plus VovozIdizada-<version>/<name>, so 1.2.3
        // and vovozidizada give base/secure/VovozIdizada-1.2.3/vovozidizada.
        QTest::newRow("newer") << "[Update]\nVersion=1.2.3\n" + files << QStringLiteral("1.2.2") << both
                               << QStringLiteral(
                                      "http://updates.example.org/base/secure/VovozIdizada-1.2.3/vovozidizada")
                               << QString();
        // A missing segment counts as lower, so 1.0 is older than 1.0.1.
        QTest::newRow("newer by a segment")
            << "[Update]\nVersion=1.0.1\n" + files << QStringLiteral("1.0") << both << QString() << QString();
        // Segments compare as numbers, not as text: 10 > 9, although "1.10" sorts before "1.9" as
        // a string.
        QTest::newRow("10 after 9") << "[Update]\nVersion=1.10\n" + files << QStringLiteral("1.9") << both << QString()
                                    << QString();
        QTest::newRow("same") << "[Update]\nVersion=1.2.3\n" + files << QStringLiteral("1.2.3") << QStringList()
                              << QString() << QString();
        // A trailing zero segment makes no difference, so 1.2.0 equals 1.2 and nothing is offered.
        QTest::newRow("same, trailing zero")
            << "[Update]\nVersion=1.2.0\n" + files << QStringLiteral("1.2") << QStringList() << QString() << QString();
        QTest::newRow("older") << "[Update]\nVersion=1.1.9\n" + files << QStringLiteral("1.2") << QStringList()
                               << QString() << QString();
        // Covers a byte-order mark, CRLF line ends, section and key names in any case, blanks
        // around keys and values, and ';' comment lines. Only one file is listed here.
        QTest::newRow("Windows text, other case, comments")
            << QByteArray("\xef\xbb\xbf; made by hand\r\n[update]\r\n  VERSION = 2.0 \r\n[FILES]\r\n; the program\r\n"
                          " vovozidizada = 0A1B2C3D \r\n")
            << QStringLiteral("1.0") << QStringList{QStringLiteral("vovozidizada=0A1B2C3D")}
            << QStringLiteral("http://updates.example.org/base/secure/VovozIdizada-2.0/vovozidizada") << QString();
        // The section body is kept as written, except that blank lines at its start and end are
        // dropped. Indentation, inner blank lines and even a ';' line stay, and the next section
        // header ends it.
        QTest::newRow("what is new, kept as written")
            << "[Update]\nVersion=2\n" + files +
                   "[WhatsNew]\n\n- Neue Berichte\n  ; eingerückt\n\n- Schneller\n\n[Other]\nx=1\n"
            << QStringLiteral("1.0") << both << QString()
            << QStringLiteral("- Neue Berichte\n  ; eingerückt\n\n- Schneller");
        // The blank and the '#' in a file name are percent-encoded in the URL, so '#' is not taken
        // as a fragment.
        QTest::newRow("name with blank and hash")
            << QByteArray("[Update]\nVersion=2\n[Files]\nmein Bericht#1.fr3=00000000\n") << QStringLiteral("1.0")
            << QStringList{QStringLiteral("mein Bericht#1.fr3=00000000")}
            << QStringLiteral("http://updates.example.org/base/secure/VovozIdizada-2/mein%20Bericht%231.fr3")
            << QString();
        // Keys count only inside their own section.
        QTest::newRow("keys in another section") << QByteArray("[Other]\nVersion=9\n") + files << QStringLiteral("1.0")
                                                 << QStringList() << QString() << QString();
        // A version with letters is not accepted, so nothing is offered.
        QTest::newRow("version with words") << "[Update]\nVersion=2.0beta\n" + files << QStringLiteral("1.0")
                                            << QStringList() << QString() << QString();
        // Without a [Files] section there is no offer; a Download key does not replace it.
        QTest::newRow("no files") << QByteArray("[Update]\nVersion=2.0\nDownload=https://example.org/a\n")
                                  << QStringLiteral("1.0") << QStringList() << QString() << QString();
        // A [Files] section holding only a comment counts as empty.
        QTest::newRow("empty file list") << QByteArray("[Update]\nVersion=2.0\n[Files]\n; none yet\n")
                                         << QStringLiteral("1.0") << QStringList() << QString() << QString();
        // One unsound line and nothing of the update is offered.
        for (const char* line : {"../vovozidizada=0A1B2C3D", "sub/vovozidizada=0A1B2C3D", "a\\b=0A1B2C3D",
                                 ".hidden=0A1B2C3D", "vovozidizada.old=0A1B2C3D", "Diverov.fr3=0A1B2C3D", "kurz=123ABC",
                                 "lang=0A1B2C3D4", "nicht hex=0A1B2C3G", "ohne Prüfsumme", "=0A1B2C3D"})
            QTest::addRow("unsound: %s", line) << "[Update]\nVersion=2\n" + files + QByteArray(line) + '\n'
                                               << QStringLiteral("1.0") << QStringList() << QString() << QString();
        QTest::newRow("an HTML page") << QByteArray("<html><body>Version=9</body></html>") << QStringLiteral("1.0")
                                      << QStringList() << QString() << QString();
        // The length is given so the embedded NUL bytes stay in the array.
        QTest::newRow("binary") << QByteArray("\x00\x01\xff[Update]\x00", 10) << QStringLiteral("1.0") << QStringList()
                                << QString() << QString();
        // An empty installed version means nothing is offered, even against a newer one on the
        // server.
        QTest::newRow("own version unknown")
            << "[Update]\nVersion=2.0\n" + files << QString() << QStringList() << QString() << QString();
    }

    void description()
    {
        QFETCH(QByteArray, text);
        QFETCH(QString, current);
        QFETCH(QStringList, files);
        QFETCH(QString, firstUrl);
        QFETCH(QString, whatsNew);

        UpdateCheck::Offer offer;
        const QUrl from(QStringLiteral("http://updates.example.org/base/secure/VovozIdizada.INF"));
        // parse gets the description's own URL so that file URLs are resolved next to it. It
        // returns true only when there is an offer, and then nothing more is compared.
        QCOMPARE(UpdateCheck::parse(text, from, UpdateCheck::toVersion(current), &offer), !files.isEmpty());
        if (files.isEmpty())
            return;
        // Each file is written as name=CRC with eight uppercase hex digits. For example,
        // 0x0a1b2c3d becomes "a1b2c3d", then "0A1B2C3D" after padding and upper-casing.
        QStringList read;
        for (const UpdateCheck::File& file : std::as_const(offer.files))
            read << file.name + QLatin1Char('=') +
                        QString::number(file.crc32, 16).rightJustified(8, QLatin1Char('0')).toUpper();
        // The comparison also checks that files keep the order of the [Files] section.
        QCOMPARE(read, files);
        if (!firstUrl.isEmpty())
            QCOMPARE(offer.files.first().url, QUrl(firstUrl));
        // whatsNew is compared even when empty, so no text is invented.
        QCOMPARE(offer.whatsNew, whatsNew);
    }

    // A full check against a server whose base has a path prefix: the description is requested
    // below that prefix, and the file URLs are resolved under it too.
    void offerFoundOnServer()
    {
        LocalHttpServer server;
        server.bodies.insert("/mirror" + descriptionPath, "[Update]\nVersion=1.4.0\n[Files]\nvovozidizada=CBF43926\n");
        QTemporaryDir folder;
        const QString log = folder.filePath(QStringLiteral("WUPDATE.LOG"));

        // The trailing slash matters for resolving relative to /mirror/, so that the request goes
        // to /mirror/secure/....
        UpdateCheck check(server.base(QStringLiteral("/mirror/")), QStringLiteral("1.3.7"));
        check.setLogFile(log);
        // The check returns its answer only after the request has ended, so the server's records
        // can be read right after it.
        QVERIFY(check.NewVersionAvailable());
        // Exactly one request: the description only, no files.
        QCOMPARE(server.paths, QList<QByteArray>{"/mirror/secure/VovozIdizada.INF"});
        // Only the last request's user agent is checked.
        QCOMPARE(server.userAgents.value(server.userAgents.size() - 1), QByteArray("TWebUpdate"));
        QCOMPARE(check.offer().version, QStringLiteral("1.4.0"));
        QCOMPARE(check.offer().files.size(), 1);
        QCOMPARE(check.offer().files.first().crc32, 0xCBF43926u);
        // The file URL is built from the mirror base, not from the server root.
        QCOMPARE(check.offer().files.first().url,
                 server.base(QStringLiteral("/mirror/secure/VovozIdizada-1.4.0/vovozidizada")));
        // Only the end of the log is compared, so whatever comes before the text on that line is
        // left open. The line must end with CRLF.
        QVERIFY2(readFile(log).endsWith(" Versionspr\xFC"
                                        "fung: installiert 1.3.7, auf dem Server 1.4.0, neuer\r\n"),
                 readFile(log).constData());
    }

    // Each row holds a status line, a body, whether the server stays silent, whether the check
    // runs without an address, and a log fragment.
    void nothingOfferedIsSilent_data()
    {
        QTest::addColumn<QByteArray>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("silent");
        QTest::addColumn<bool>("offline");
        // Empty: nothing noted.
        QTest::addColumn<QByteArray>("logged");
        const QByteArray newer = "[Update]\nVersion=9.0\n[Files]\nvovozidizada=CBF43926\n";
        // Same version: the description was read, and the log names the server's version.
        QTest::newRow("same version") << QByteArray("200 OK")
                                      << QByteArray("[Update]\nVersion=1.3.7\n[Files]\nvovozidizada=CBF43926\n")
                                      << false << false << QByteArray("auf dem Server 1.3.7\r\n");
        // The body offers a newer version, but the status alone decides.
        QTest::newRow("404") << QByteArray("404 Not Found") << newer << false << false << QByteArray("nicht geladen: ");
        QTest::newRow("server error") << QByteArray("500 Internal Server Error") << newer << false << false
                                      << QByteArray("nicht geladen: ");
        // A body that is not a description is logged as having no version number.
        QTest::newRow("garbage") << QByteArray("200 OK") << QByteArray("\x89PNG\r\n\x1a\n") << false << false
                                 << QByteArray("unbrauchbar: keine Versionsnummer");
        // The server accepts the request and never answers, so only the time-out ends the check;
        // it is logged like a failed load.
        QTest::newRow("time-out") << QByteArray("200 OK") << newer << true << false << QByteArray("nicht geladen: ");
        // Without an address nothing is requested and nothing is written, not even an empty log.
        QTest::newRow("offline") << QByteArray("200 OK") << newer << false << true << QByteArray();
    }

    void nothingOfferedIsSilent()
    {
        QFETCH(QByteArray, status);
        QFETCH(QByteArray, body);
        QFETCH(bool, silent);
        QFETCH(bool, offline);
        QFETCH(QByteArray, logged);

        LocalHttpServer server;
        server.bodies.insert(descriptionPath, body);
        server.statuses.insert(descriptionPath, status);
        if (silent)
            server.modes.insert(descriptionPath, LocalHttpServer::Silent);
        // Messages go to the recording prompt while scoped is alive, so any message shown to the
        // user would be caught.
        RecordingPrompt prompt;
        ScopedPrompt scoped(&prompt);
        QTemporaryDir folder;
        const QString log = folder.filePath(QStringLiteral("WUPDATE.LOG"));

        UpdateCheck check(offline ? QUrl() : server.base(), QStringLiteral("1.3.7"));
        // A short time-out keeps the silent case well inside the 5 second bound checked below.
        check.setTimeoutMs(300);
        check.setLogFile(log);
        QElapsedTimer clock;
        clock.start();
        QVERIFY(!check.NewVersionAvailable());
        QVERIFY2(clock.elapsed() < 5000, qPrintable(QString::number(clock.elapsed())));
        QVERIFY(check.offer().files.isEmpty());
        // Offline means no request at all; every other row makes exactly one.
        QCOMPARE(server.paths.size(), offline ? 0 : 1);
        QVERIFY(prompt.messages.isEmpty());
        // An empty fragment demands that the log file was never created.
        QVERIFY2(logged.isEmpty() ? !QFile::exists(log) : readFile(log).contains(logged), readFile(log).constData());
    }
};

QTEST_GUILESS_MAIN(TestUpdateCheck)
#include "tst_updatecheck.moc"
