/*
 * Tests the daily log writer, the ASCII-only case folding, the help and portal addresses, and the
 * public-address check, using a temporary log folder and a local HTTP server. Before each test,
 * init gives the test a fresh GlobalsScope whose LogDir points under a QTemporaryDir. A fixed
 * Clock then picks the day file and the timestamp of each entry. The web tests get a base address
 * from answerAs, which sets up one LocalHttpServer path per mode, then check both the return of
 * checkinternetconnection and the global OeffentlicheIP it leaves behind. The help tests catch
 * URLs through an injected opener, so no browser starts.
 */
#include "GlobalsScope.h"
#include "LocalHttpServer.h"
#include "TestSupport.h"

#include "data/Globals.h"
#include "platform/Clock.h"
#include "platform/Prompt.h"
#include "platform/WebFetch.h"
#include "services/LogAndWeb.h"
#include "services/ServicesGlobals.h"
#include "services/TGF.h"
#include "services/TWebData.h"
#include "services/UpdateLog.h"
#include "services/WebLinks.h"

#include <QElapsedTimer>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrlQuery>
#include <QtTest>
#include <optional>

namespace {
// Sets how `server` answers the address check below /<mode>: "page" with `body`, "missing" with
// `body` as a 404, "late" well after the client's time-out, "silent" never, "garbage" with something
// that is not HTTP. Returns the base address for that mode.
QString answerAs(LocalHttpServer& server, const QString& mode, const QByteArray& body = {})
{
    // The path is "/<mode>/myip.php", for example "/late/myip.php" for mode "late". publicAddress
    // checks that this is the path the client requests under the returned base.
    const QByteArray path = '/' + mode.toUtf8() + "/myip.php";
    // The body is stored for every mode. A mode not named below, such as "page", gets only the
    // body, so it is served as a normal answer.
    server.bodies.insert(path, body);
    if (mode == QLatin1String("missing"))
        server.statuses.insert(path, "404 Not Found");
    else if (mode == QLatin1String("late"))
        server.modes.insert(path, LocalHttpServer::Late);
    else if (mode == QLatin1String("silent"))
        server.modes.insert(path, LocalHttpServer::Silent);
    else if (mode == QLatin1String("garbage"))
        server.modes.insert(path, LocalHttpServer::Garbage);
    // The base carries the "/<mode>" prefix, so the client's own "myip.php" suffix lands on the
    // path registered above.
    return server.base(QLatin1Char('/') + mode).toString();
}
} // namespace

// QtTest runs each private slot as a test. init and cleanup wrap every one of them, and each
// "_data" slot supplies the rows for the slot of the same name.
class TestLogAndWeb : public QObject
{
    Q_OBJECT

private:
    // Builds the name as "yyyy_MM_dd.txt" under LogDir, so 7 March 2024 gives "2024_03_07.txt". A
    // file that cannot be opened reads as an empty array, so a missing file matches an empty
    // expectation.
    QByteArray readLog(const QDate& day) const
    {
        QFile f(LogDir + day.toString(QStringLiteral("yyyy_MM_dd")) + QStringLiteral(".txt"));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    // Lives for the whole test case. Only its "log" subfolder is created and removed around each
    // test.
    QTemporaryDir m_dir;
    // Held in an optional so init can build a fresh scope and cleanup can destroy it. The tests
    // read and set LogDir and OeffentlicheIP through this scope.
    std::optional<GlobalsScope> m_globals;

private slots:
    void initTestCase()
    {
        // The expected timestamps below are in the "dd.MM.yyyy HH:mm:ss" form.
        TestSupport::useGermanLocale();
        QVERIFY(m_dir.isValid());
    }

    void init()
    {
        // LogDir ends in a slash because file names are appended to it directly, as in readLog and
        // the LogFileName check.
        m_globals.emplace().set(LogDir, m_dir.path() + QStringLiteral("/log/"));
        // The folder has to exist beforehand: logFailuresAreSilent shows the writer does not
        // create a missing one.
        QDir().mkpath(LogDir);
    }

    void cleanup()
    {
        Clock::fix(QDateTime());
        // Removes the folder through m_dir rather than LogDir, because logFailuresAreSilent
        // changes LogDir to another folder or to empty.
        QDir(m_dir.path() + QStringLiteral("/log")).removeRecursively();
        // The scope goes last, after the folder it pointed at is gone.
        m_globals.reset();
    }

    void logCreatesDayFileThenAppends()
    {
        // Each entry is written as "dd.MM.yyyy HH:mm:ss <text>\r\n".
        Clock::fix(QDateTime(QDate(2024, 3, 7), QTime(9, 5, 3)));
        TGF::writelogentry(QStringLiteral("first"));
        // Writing an entry also updates the global LogFileName to the day file it used.
        QCOMPARE(LogFileName, LogDir + QStringLiteral("2024_03_07.txt"));
        QCOMPARE(readLog(QDate(2024, 3, 7)), QByteArray("07.03.2024 09:05:03 first\r\n"));

        Clock::fix(QDateTime(QDate(2024, 3, 7), QTime(17, 0, 0)));
        TGF::writelogentry(QStringLiteral("second"));
        // The same day reuses the file, so the second entry is appended after the first.
        QCOMPARE(readLog(QDate(2024, 3, 7)), QByteArray("07.03.2024 09:05:03 first\r\n07.03.2024 17:00:00 second\r\n"));

        // The next day starts its own file and leaves the old one alone.
        Clock::fix(QDateTime(QDate(2024, 12, 31), QTime(23, 59, 59)));
        // An empty entry still writes the timestamp, one blank and CRLF.
        TGF::writelogentry(QString());
        QCOMPARE(readLog(QDate(2024, 12, 31)), QByteArray("31.12.2024 23:59:59 \r\n"));
        // The March file still holds exactly its two lines.
        QCOMPARE(readLog(QDate(2024, 3, 7)).count('\n'), 2);
        // Exactly one file per day that was written, and nothing else in the folder.
        QCOMPARE(QDir(LogDir).entryList(QDir::Files).size(), 2);
    }

    // Each row gives an entry and the bytes expected after the timestamp, one byte per character.
    void logWritesTheWindowsCodePage_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("umlauts") << QStringLiteral("Workarea-Höhe: 1080 ÄÖÜäöüß")
                                 << QByteArray("Workarea-H\xf6he: 1080 \xc4\xd6\xdc\xe4\xf6\xfc\xdf");
        // Latin-1 has none of these; Windows-1252 has each in one byte.
        QTest::newRow("euro, dash, quotes") << QStringLiteral("Wert 5 € – „Pfand“ ‚x‘ …")
                                            << QByteArray("Wert 5 \x80 \x96 \x84Pfand\x93 \x82x\x91 \x85");
        // Characters the code page lacks each become one '?'. The literal is split because a 'd'
        // right after a hex escape would be read as another hex digit of that escape.
        QTest::newRow("outside the code page") << QStringLiteral("Łódź α")
                                               << QByteArray("?\xf3"
                                                             "d? ?");
    }

    void logWritesTheWindowsCodePage()
    {
        QFETCH(QString, entry);
        QFETCH(QByteArray, bytes);
        // Every row uses the same fixed time, so only the text part of the line differs.
        Clock::fix(QDateTime(QDate(2024, 3, 7), QTime(8, 0, 0)));
        TGF::writelogentry(entry);
        QCOMPARE(readLog(QDate(2024, 3, 7)), QByteArray("07.03.2024 08:00:00 ") + bytes + "\r\n");
    }

    void entryWithLineBreaksIsOneLine_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QByteArray>("line");
        // LF, CRLF and lone CR each become " | ", and a trailing break is dropped. The last row
        // shows that "\n\n" collapses to a single separator, not two.
        QTest::newRow("LF") << QStringLiteral("erste\nzweite") << QByteArray("erste | zweite");
        QTest::newRow("CR LF") << QStringLiteral("erste\r\nzweite\r\ndritte") << QByteArray("erste | zweite | dritte");
        QTest::newRow("CR") << QStringLiteral("erste\rzweite") << QByteArray("erste | zweite");
        QTest::newRow("trailing break") << QStringLiteral("erste\r\n") << QByteArray("erste");
        // The literal is split after the hex escape for the same reason as above: "digt" starts
        // with a hex digit.
        QTest::newRow("driver detail after a blank line")
            << QStringLiteral("Die Datenbankdatei \"/daten/Leergut.db\" ist beschädigt.\n\nMeldung der Datenbank: "
                              "database disk image is malformed")
            << QByteArray("Die Datenbankdatei \"/daten/Leergut.db\" ist besch\xe4"
                          "digt. | Meldung der Datenbank: "
                          "database disk image is malformed");
    }

    // One entry, one line: the daily log and the update's log alike.
    void entryWithLineBreaksIsOneLine()
    {
        QFETCH(QString, entry);
        QFETCH(QByteArray, line);
        Clock::fix(QDateTime(QDate(2024, 3, 7), QTime(8, 0, 0)));
        // Both logs must produce this same line for the same entry.
        const QByteArray expected = QByteArray("07.03.2024 08:00:00 ") + line + "\r\n";
        TGF::writelogentry(entry);
        QCOMPARE(readLog(QDate(2024, 3, 7)), expected);

        // Placed in LogDir so cleanup removes it together with the day files.
        const QString updateLog = LogDir + UpdateLog::fileName();
        UpdateLog(updateLog).write(entry);
        QFile f(updateLog);
        QVERIFY(f.open(QIODevice::ReadOnly));
        // Byte for byte the same as the daily log: timestamp, folded line and CRLF.
        QCOMPARE(f.readAll(), expected);
    }

    void logFailuresAreSilent()
    {
        Clock::fix(QDateTime(QDate(2024, 3, 7), QTime(8, 0, 0)));
        const QString fileName = QStringLiteral("2024_03_07.txt");

        // Points LogDir at a folder that does not exist. The writer must neither create it nor
        // report anything.
        m_globals->set(LogDir, m_dir.path() + QStringLiteral("/nolog/"));
        TGF::writelogentry(QStringLiteral("lost"));
        QVERIFY(!QFileInfo::exists(m_dir.path() + QStringLiteral("/nolog")));

        // A folder where the day file should be: cannot be opened for writing.
        init();
        // A directory named exactly like the day file blocks the file from being opened.
        QVERIFY(QDir().mkpath(LogDir + fileName));
        TGF::writelogentry(QStringLiteral("lost"));
        // The write left the directory in place, and the test goes on without any failure being
        // raised.
        QVERIFY(QFileInfo(LogDir + fileName).isDir());

        // Not yet set: nothing goes to the current folder.
        m_globals->set(LogDir, {});
        // With an empty LogDir the day file's name would be the bare "2024_03_07.txt", relative to
        // the working folder. The check below makes sure no such file appears.
        TGF::writelogentry(QStringLiteral("lost"));
        QVERIFY(!QFileInfo::exists(fileName));
    }

    void userName()
    {
        // Reads the real account of the running user, so the result depends on the machine. The
        // test only checks that it is neither empty nor "Unknown".
        const QString name = TGF::getuserfromwindows();
        QVERIFY(!name.isEmpty());
        QVERIFY(name != QStringLiteral("Unknown"));
        // windowsUserName is the same name passed through lowerAZ.
        QCOMPARE(TGF::windowsUserName(), LogAndWeb::lowerAZ(name));
    }

    void lowerAZ_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("lowered");
        // Only ASCII A–Z are lowered. Umlauts, accented and Greek capitals keep their case, and
        // "@", "[" and "`", which sit just outside A–Z, stay as they are.
        QTest::newRow("capitals") << "Administrator"
                                  << "administrator";
        QTest::newRow("failed query") << "Unknown"
                                      << "unknown";
        QTest::newRow("umlauts keep case") << "ÄRGER-Öl_Über"
                                           << "Ärger-Öl_Über";
        QTest::newRow("other letters") << "ÉCOLE ΣΙΓΜΑ"
                                       << "École ΣΙΓΜΑ";
        QTest::newRow("digits and signs") << "A1@[Z]`"
                                          << "a1@[z]`";
    }

    void lowerAZ()
    {
        QFETCH(QString, text);
        QFETCH(QString, lowered);
        QCOMPARE(LogAndWeb::lowerAZ(text), lowered);
    }

    void helpAddress_data()
    {
        QTest::addColumn<QString>("base");
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("address");
        // hilfeaufruf appends "hilfe4/" and the page name to the base. The name is folded like
        // lowerAZ, so "Übersicht" keeps its capital.
        QTest::newRow("page name lowered") << "https://help.example"
                                           << "Bestandsbewertung.htm"
                                           << "https://help.example/hilfe4/bestandsbewertung.htm";
        QTest::newRow("umlauts keep case, encoded") << "https://help.example"
                                                    << "Übersicht-Äpfel.HTM"
                                                    << "https://help.example/hilfe4/%C3%9Cbersicht-%C3%84pfel.htm";
        // Blank, '#', '%' and '?' are percent-encoded, so the name stays one path segment instead
        // of starting a fragment or a query.
        QTest::newRow("blank, hash, percent, question mark")
            << "https://help.example"
            << "Neu Anlegen#2 100%?.htm"
            << "https://help.example/hilfe4/neu%20anlegen%232%20100%25%3F.htm";
        // A base that ends in a slash does not produce a double slash, and its folder is kept
        // before "hilfe4".
        QTest::newRow("base with folder and slash") << "http://127.0.0.1:8080/docs/"
                                                    << "A.htm"
                                                    << "http://127.0.0.1:8080/docs/hilfe4/a.htm";
        // An empty page name opens the "hilfe4/" folder itself.
        QTest::newRow("start page") << "https://help.example"
                                    << ""
                                    << "https://help.example/hilfe4/";
        QTest::newRow("statistics page") << "https://help.example"
                                         << "sonstigeStatistik.htm"
                                         << "https://help.example/hilfe4/sonstigestatistik.htm";
    }

    void helpAddress()
    {
        QFETCH(QString, base);
        QFETCH(QString, page);
        QFETCH(QString, address);
        TGF gf;
        QList<QUrl> opened;
        // The opener replaces launching a browser and only records each URL it is given.
        gf.logAndWeb().setUrlOpener([&](const QUrl& url) { opened << url; });
        gf.logAndWeb().setHelpBaseUrl(base);
        gf.hilfeaufruf(page);
        QCOMPARE(opened.size(), 1);
        // FullyEncoded shows the percent-escapes that the expected strings spell out.
        QCOMPARE(opened.first().toString(QUrl::FullyEncoded), address);
    }

    // Without a help site configured the user is told so, once, and nothing opens.
    void helpWithoutBaseSaysSo()
    {
        // Collects the texts that would be shown to the user, so they can be compared.
        RecordingPrompt prompt;
        ScopedPrompt installed(&prompt);
        TGF gf;
        QCOMPARE(gf.objectName(), QStringLiteral("GF"));
        int opened = 0;
        gf.logAndWeb().setUrlOpener([&](const QUrl&) { ++opened; });
        gf.hilfeaufruf(QStringLiteral("Bestandsbewertung.htm"));
        // With no base set, the opener is never called.
        QCOMPARE(opened, 0);
        QCOMPARE(prompt.messages,
                 QStringList{QStringLiteral("Die Internetadresse für diese Funktion ist nicht eingerichtet.\n"
                                            "Sie wird in der Datei VOVOZIDIZADA.INI im Abschnitt [Server] unter "
                                            "\"Help\" eingetragen.")});
    }

    void portalAddress_data()
    {
        QTest::addColumn<QString>("base");
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("decoded");
        // WebLinks::portal appends "kundenportal/index.html" to the base and adds an "Email" query
        // item only when the address is non-empty.
        QTest::newRow("without e-mail") << "https://portal.example"
                                        << ""
                                        << "https://portal.example/kundenportal/index.html"
                                        << "";
        QTest::newRow("plain e-mail") << "https://portal.example/"
                                      << "info@firma.de"
                                      << "https://portal.example/kundenportal/index.html?Email=info%40firma.de"
                                      << "info@firma.de";
        // '@', '+', '&', '=' and blanks in the address are all percent-encoded, so decoding gives
        // back the exact input.
        QTest::newRow("plus sign stays a plus") << "https://portal.example"
                                                << "a+b@x.de"
                                                << "https://portal.example/kundenportal/index.html?Email=a%2Bb%40x.de"
                                                << "a+b@x.de";
        QTest::newRow("ampersand does not cut it")
            << "https://portal.example"
            << "x&y=z@x.de"
            << "https://portal.example/kundenportal/index.html?Email=x%26y%3Dz%40x.de"
            << "x&y=z@x.de";
        QTest::newRow("umlaut and blank")
            << "http://127.0.0.1:8080/p"
            << "Jürgen M@x.de"
            << "http://127.0.0.1:8080/p/kundenportal/index.html?Email=J%C3%BCrgen%20M%40x.de"
            << "Jürgen M@x.de";
        // An empty base gives an empty URL, whatever the address.
        QTest::newRow("no base") << ""
                                 << "a@x.de"
                                 << ""
                                 << "";
    }
    void portalAddress()
    {
        QFETCH(QString, base);
        QFETCH(QString, email);
        QFETCH(QString, address);
        QFETCH(QString, decoded);
        const QUrl url = WebLinks::portal(QUrl(base), email);
        QCOMPARE(url.toString(QUrl::FullyEncoded), address);
        // What the portal reads; a "+" left in the query would arrive as a blank.
        QCOMPARE(QUrlQuery(url).queryItemValue(QStringLiteral("Email"), QUrl::FullyDecoded), decoded);
        // The encoded form contains no '+' at all, because a literal '+' in a query would be read
        // back as a blank.
        QVERIFY(!url.toString(QUrl::FullyEncoded).contains(QLatin1Char('+')));
    }

    void publicAddress_data()
    {
        QTest::addColumn<QByteArray>("page");
        QTest::addColumn<QString>("address");
        QTest::newRow("address in a tag")
            << QByteArray("<html><body>Your IP<p>ADR203.0.113.7</p></body></html>") << "203.0.113.7";
        // Nothing is trimmed: the colon and blank right after "ADR" stay in the result.
        QTest::newRow("colon and blank kept") << QByteArray("IP ADR: 203.0.113.7</b>") << ": 203.0.113.7";
        QTest::newRow("first of each marker") << QByteArray("xIPyIPADR1.2.3.4</a>ADR5.6.7.8</b>") << "1.2.3.4";
        QTest::newRow("utf-8 decoded") << QByteArray("IP ADRüber</p>") << "über";
        // Both markers are case-sensitive and must appear in the order IP, then ADR. The closing
        // tag must come after "ADR". If any of these is missing, or the address between them is
        // empty, no address is found.
        QTest::newRow("IP only after ADR") << QByteArray("ADR1.2.3.4</p> IP") << "";
        QTest::newRow("no IP") << QByteArray("ADR1.2.3.4</p>") << "";
        QTest::newRow("lower-case ip") << QByteArray("ip ADR1.2.3.4</p>") << "";
        QTest::newRow("lower-case adr") << QByteArray("IP adr1.2.3.4</p>") << "";
        QTest::newRow("no closing tag") << QByteArray("IP ADR1.2.3.4") << "";
        QTest::newRow("closing tag only before ADR") << QByteArray("IP</p>ADR1.2.3.4") << "";
        QTest::newRow("empty address") << QByteArray("IP ADR</p>") << "";
        QTest::newRow("empty page") << QByteArray() << "";
    }

    void publicAddress()
    {
        QFETCH(QByteArray, page);
        QFETCH(QString, address);
        LocalHttpServer server;
        TGF gf;
        // A generous time-out, since the local server answers at once in "page" mode.
        gf.logAndWeb().WebData1->setTimeoutMs(3000);
        gf.logAndWeb().setWebBaseUrl(answerAs(server, QStringLiteral("page"), page));
        // Seeded with "stale" to show that the global is overwritten on every outcome, and emptied
        // when no address is found.
        m_globals->set(OeffentlicheIP, QStringLiteral("stale"));
        // Returns true exactly when an address was found.
        QCOMPARE(gf.checkinternetconnection(), !address.isEmpty());
        QCOMPARE(OeffentlicheIP, address);
        // Checks the path and User-Agent of the last request the server saw.
        QCOMPARE(server.paths.value(server.paths.size() - 1), QByteArray("/page/myip.php"));
        QCOMPARE(server.userAgents.value(server.userAgents.size() - 1), QByteArray("WebData"));
    }

    void offline_data()
    {
        QTest::addColumn<QString>("mode");
        // An empty mode leaves the base empty, so no request is made at all.
        QTest::newRow("no base address") << "";
        QTest::newRow("answers late") << "late";
        QTest::newRow("never answers") << "silent";
        QTest::newRow("garbage") << "garbage";
        QTest::newRow("error status") << "missing";
        // For "closed", the probe takes a free port and is destroyed at the end of its block,
        // which closes it. Nothing is listening there when the client connects.
        QTest::newRow("nobody listening") << "closed";
    }

    void offline()
    {
        QFETCH(QString, mode);
        LocalHttpServer server;
        // The late answer comes at 3000 ms, well past the 300 ms time-out below. Its body would be
        // a valid answer, so any failure comes from the mode alone.
        server.lateMs = 3000;
        QString base;
        if (mode == QLatin1String("closed")) {
            QTcpServer probe;
            QVERIFY(probe.listen(QHostAddress::LocalHost));
            base = QStringLiteral("http://127.0.0.1:%1").arg(probe.serverPort());
        } else if (!mode.isEmpty()) {
            base = answerAs(server, mode, "IP ADR203.0.113.7</p>");
        }
        TGF gf;
        gf.logAndWeb().WebData1->setTimeoutMs(300);
        gf.logAndWeb().setWebBaseUrl(base);
        m_globals->set(OeffentlicheIP, QStringLiteral("stale"));
        QElapsedTimer clock;
        clock.start();
        QVERIFY(!gf.checkinternetconnection());
        QCOMPARE(OeffentlicheIP, QString());
        // The bound of 2500 ms lies below the late answer's 3000 ms, so the client must give up
        // near its own time-out instead of waiting for the answer.
        QVERIFY2(clock.elapsed() < 2500, qPrintable(QString::number(clock.elapsed())));
    }

    void nestedFetchFailsInsteadOfWaiting()
    {
        LocalHttpServer server;
        TGF gf;
        gf.logAndWeb().WebData1->setTimeoutMs(500);
        gf.logAndWeb().setWebBaseUrl(answerAs(server, QStringLiteral("silent")));
        bool nestedRan = false;
        WebFetchResult nested;
        // Fires about 50 ms into the outer fetch, which waits 500 ms on a silent path. The timer
        // can only run inside the outer fetch's wait, which is why busy() must be true here. The
        // nested get, though allowed 5000 ms, has to fail at once.
        QTimer::singleShot(50, this, [&] {
            QVERIFY(WebFetch::busy());
            nested = WebFetch::get(server.base(QStringLiteral("/page")), 5000);
            nestedRan = true;
        });
        QVERIFY(!gf.checkinternetconnection());
        QVERIFY(nestedRan);
        QVERIFY(!nested.ok);
        // Once the outer fetch has returned, busy() is false again.
        QVERIFY(!WebFetch::busy());
    }
};

// Runs the tests without a GUI application object.
QTEST_GUILESS_MAIN(TestLogAndWeb)
#include "tst_logandweb.moc"
