#include "FileContents.h"
#include "GlobalsScope.h"
#include "platform/Prompt.h"
#include "services/Mail.h"
#include "services/ServicesGlobals.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Records its arguments NUL-separated and exits with the code in the file "exitcode" beside it;
// "sleep" there keeps it running like a client that holds its window open.
const char StandIn[] = R"sh(#!/bin/sh
here=$(dirname "$0")
for a in "$@"; do printf '%s\0' "$a"; done > "$here/args"
if [ -e "$here/sleep" ]; then sleep "$(cat "$here/sleep")"; fi
exit "$(cat "$here/exitcode")"
)sh";

// Parses a message the way mail programs do and says what they would show.
const char ParserScript[] = R"py(
import base64, email, email.policy, json, sys
msg = email.message_from_bytes(open(sys.argv[1], 'rb').read(), policy=email.policy.default)
parts = list(msg.iter_parts()) if msg.is_multipart() else []
defects = [str(d) for d in msg.defects] + [str(d) for p in parts for d in p.defects]
out = {"defects": defects, "type": msg.get_content_type(), "unsent": msg.get("X-Unsent"),
       "to": str(msg.get("To")), "subject": str(msg.get("Subject")), "bcc": msg.get("Bcc"),
       "keys": list(msg.keys()), "parts": []}
for p in parts:
    part = {"type": p.get_content_type(), "charset": p.get_content_charset(), "filename": p.get_filename(),
            "disposition": p.get_content_disposition()}
    if p.get_content_maintype() == "text":
        part["text"] = p.get_content()
    else:
        part["data"] = base64.b64encode(p.get_payload(decode=True)).decode()
    out["parts"].append(part)
print(json.dumps(out))
)py";

// Tries the absolute path first, then the one found on PATH, and keeps the first that can import
// email.policy within 30 s. It returns an empty string when neither works.
QString python()
{
    for (const QString& candidate : {QStringLiteral("/usr/bin/python3"), QStringLiteral("python3")}) {
        QProcess p;
        p.start(candidate, {QStringLiteral("-c"), QStringLiteral("import email.policy")});
        if (p.waitForFinished(30000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0)
            return candidate;
    }
    return {};
}

QJsonObject parseMessage(const QString& path)
{
    // Static, so the interpreter is probed once per process. An empty interpreter makes the wait
    // fail, and the result is an empty object.
    static const QString interpreter = python();
    QProcess p;
    // The script runs through "-c", so the path arrives as sys.argv[1].
    p.start(interpreter, {QStringLiteral("-c"), QString::fromLatin1(ParserScript), path});
    if (!p.waitForFinished(60000) || p.exitCode() != 0) {
        qWarning().noquote() << p.readAllStandardError();
        return {};
    }
    // Standard output holds one JSON object with the keys defects, type, unsent, to, subject, bcc,
    // keys and parts.
    return QJsonDocument::fromJson(p.readAllStandardOutput()).object();
}

// Something that looks like a PDF and has every byte value in it.
QByteArray pdfBytes()
{
    // A PDF-like header followed by 7000 random bytes. Each call gives new bytes, so
    // draftReadsBack compares against the very array it wrote.
    QByteArray data("%PDF-1.4\n%\xe2\xe3\xcf\xd3\n");
    for (int i = 0; i < 7000; ++i)
        data += char(QRandomGenerator::global()->bounded(256));
    return data + "\n%%EOF\n";
}

// As xdg-email writes a text into its mailto address.
QString xdgEncoded(const QByteArray& text)
{
    // ASCII letters and digits and "@.-\/" are kept, and every other byte becomes "%XX" in
    // upper-case hex. For example, a blank becomes "%20" and '_' becomes "%5F". The check below
    // 0x80 matters because a UTF-8 name reaches here byte by byte and each non-ASCII byte must be
    // escaped.
    QString out;
    for (char c : text) {
        if (QChar::isLetterOrNumber(uchar(c)) && uchar(c) < 0x80)
            out += QLatin1Char(c);
        else if (QByteArray("@.-\\/").contains(c))
            out += QLatin1Char(c);
        else
            out += QLatin1Char('%') + QStringLiteral("%1").arg(uchar(c), 2, 16, QLatin1Char('0')).toUpper();
    }
    return out;
}

// A recipient with blanks and no '@'. The tests expect it to be passed as a mailto: URL with "%20"
// for each blank.
const QString Placeholder = QStringLiteral("bitte noch eintragen");

} // namespace

class TestMail : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_bin;
    QString m_pdf;
    QByteArray m_path;
    RecordingPrompt m_prompt;

    void setExit(int code) { QVERIFY(writeFile(m_bin + QStringLiteral("/exitcode"), QByteArray::number(code))); }
    QStringList recordedArguments() const
    {
        const QByteArray raw = readFile(m_bin + QStringLiteral("/args"));
        QStringList args;
        for (const QByteArray& arg : raw.split('\0'))
            args << QString::fromUtf8(arg);
        if (!args.isEmpty())
            args.removeLast();
        return args;
    }
    // init deletes "args", so its presence means the client ran during this test.
    bool clientRan() const { return QFile::exists(m_bin + QStringLiteral("/args")); }
    // Uses the same text as both recipient name and address, and names the attachment
    // "Bericht.pdf".
    int send(const QString& attachment, const QString& toAdress = QStringLiteral("kunde@example.de"))
    {
        return Mail::SendMail(QStringLiteral("Bericht"), QStringLiteral("Anbei"), QStringLiteral(" "),
                              QStringLiteral(" "), toAdress, toAdress, attachment, QStringLiteral("Bericht.pdf"), true);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_bin = m_dir.filePath(QStringLiteral("bin"));
        QVERIFY(QDir().mkpath(m_bin));
        const QString standIn = m_bin + QStringLiteral("/xdg-email");
        QVERIFY(writeFile(standIn, StandIn));
        QVERIFY(QFile::setPermissions(standIn, QFile::permissions(standIn) | QFile::ExeOwner | QFile::ExeUser));
        m_path = qgetenv("PATH");
        qputenv("PATH", QFile::encodeName(m_bin) + ':' + m_path);
        m_pdf = m_dir.filePath(QStringLiteral("Einzelbewegungen.pdf"));
        QVERIFY(writeFile(m_pdf, pdfBytes()));
        // Stays installed for the whole case and is removed first in cleanupTestCase.
        Prompt::install(&m_prompt);
    }

    void cleanupTestCase()
    {
        Prompt::install(nullptr);
        qputenv("PATH", m_path);
    }

    void init()
    {
        m_prompt.messages.clear();
        m_prompt.errors.clear();
        QFile::remove(m_bin + QStringLiteral("/args"));
        QFile::remove(m_bin + QStringLiteral("/sleep"));
        Mail::setMailProgram({});
        Mail::setDraftOpener({});
        setExit(0);
    }

    void messages_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("message");
        // resultMessage maps a code to German and English text. The codes listed in the loop
        // below, and -1, give an empty string.
        QTest::newRow("0") << 0
                           << "Erfolgreich! (Aber Absenden nicht garantiert.) - Successful! (but send-off not "
                              "guaranteed)";
        QTest::newRow("1") << 1
                           << "Benutzer hat Senden abgebrochen oder kein Mailprogramm eingerichtet - User cancelled "
                              "sending or no mail program is set up.";
        QTest::newRow("2") << 2 << "Unbekannter Fehler - Unknown Error.";
        QTest::newRow("3")
            << 3
            << "Benutzerlogin (z.B. im Mailprogramm) fehlgeschlagen - User-Login missed (f.e. in the mail "
               "program).";
        QTest::newRow("5") << 5 << "Nicht genug Speicher - Not enough Memory.";
        QTest::newRow("9") << 9 << "Zu viele Dateien zum Anhängen - To many files for Appendix.";
        QTest::newRow("10") << 10 << "Zu viele Empfänger angegeben - Too many Recipients.";
        QTest::newRow("11") << 11 << "Datei zum Anhängen nicht gefunden - File to the appendix not found.";
        QTest::newRow("12")
            << 12 << "Datei zum Anhängen konnte nicht geöffnet werden - File for appendix could not be opened.";
        QTest::newRow("14") << 14
                            << "Empfänger nicht in Adressbuch gefunden. (Nur möglich, wenn Emailadresse nicht "
                               "angegeben.) - Recipient not found in address-book (only possible if email-address is "
                               "not specified.)";
        QTest::newRow("15") << 15 << "Empfängertyp nicht An, Cc oder Bcc - Receiver-type is not To, Cc or Bcc.";
        QTest::newRow("18") << 18 << "Text zu groß - Text too large.";
        QTest::newRow("21")
            << 21
            << "Empfänger nicht eindeutig. (Nur möglich, wenn Emailadresse nicht angegeben.) - Receiver "
               "not clearly (only possible if emailaddress not indicated)";
        for (int silent : {4, 6, 7, 8, 13, 16, 17, 19, 20, 22, 26, -1})
            QTest::newRow(qPrintable(QStringLiteral("%1 silent").arg(silent))) << silent << QString();
    }

    void messages()
    {
        QFETCH(int, code);
        QFETCH(QString, message);
        QCOMPARE(Mail::resultMessage(code), message);
    }

    void clientOutcome_data()
    {
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<int>("code");
        // Exit codes of xdg-email map to Mail codes: 0 is Success, 2 is AttachmentNotFound, 3 is
        // UserAbort and 5 is AttachmentOpenFailure. Codes 1, 4 and any unknown code are Failure.
        QTest::newRow("handed over") << 0 << int(Mail::Success);
        QTest::newRow("syntax error") << 1 << int(Mail::Failure);
        QTest::newRow("file not found") << 2 << int(Mail::AttachmentNotFound);
        QTest::newRow("no mail client") << 3 << int(Mail::UserAbort);
        QTest::newRow("client failed") << 4 << int(Mail::Failure);
        QTest::newRow("no permission") << 5 << int(Mail::AttachmentOpenFailure);
        QTest::newRow("unknown status") << 42 << int(Mail::Failure);
    }

    void clientOutcome()
    {
        QFETCH(int, exitCode);
        QFETCH(int, code);
        setExit(exitCode);
        QCOMPARE(send(m_pdf), code);
        QVERIFY(clientRan());
        // The result text always reaches messages, and it also reaches errors unless the result is
        // Success.
        QCOMPARE(m_prompt.messages, QStringList{Mail::resultMessage(code)});
        // Failures come as error boxes, the hand-off as information.
        QCOMPARE(m_prompt.errors, code == Mail::Success ? QStringList() : QStringList{Mail::resultMessage(code)});
    }

    void clientArguments_data()
    {
        QTest::addColumn<QString>("subject");
        QTest::addColumn<QString>("body");
        QTest::addColumn<QString>("toName");
        QTest::addColumn<QString>("toAdress");
        QTest::addColumn<bool>("attach");
        QTest::addColumn<QStringList>("expected");

        // "--utf8" always comes first. Subject and body are passed only when non-empty, then
        // "--attach" and the path when there is an attachment, and the recipient last.
        const QString umlauts = QStringLiteral("Bewegungen März – Größe");
        const QString lines = QStringLiteral("Sehr geehrte Damen und Herren,\n\nanbei Ihre Übersicht.\n");
        QTest::newRow("everything") << umlauts << lines << "kunde@example.de"
                                    << "kunde@example.de" << true
                                    << QStringList{QStringLiteral("--utf8"),
                                                   QStringLiteral("--subject"),
                                                   umlauts,
                                                   QStringLiteral("--body"),
                                                   lines,
                                                   QStringLiteral("--attach"),
                                                   QStringLiteral("PDF"),
                                                   QStringLiteral("kunde@example.de")};
        QTest::newRow("no attachment") << "Bericht"
                                       << "Text"
                                       << "a@b.de"
                                       << "a@b.de" << false
                                       << QStringList{QStringLiteral("--utf8"),  QStringLiteral("--subject"),
                                                      QStringLiteral("Bericht"), QStringLiteral("--body"),
                                                      QStringLiteral("Text"),    QStringLiteral("a@b.de")};
        QTest::newRow("empty texts left out") << ""
                                              << ""
                                              << "a@b.de"
                                              << "a@b.de" << true
                                              << QStringList{QStringLiteral("--utf8"), QStringLiteral("--attach"),
                                                             QStringLiteral("PDF"), QStringLiteral("a@b.de")};
        // A recipient that is not a plain address, such as the placeholder or one starting with
        // '-', is passed as a percent-encoded mailto: URL, where it cannot be taken for an option.
        QTest::newRow("placeholder as address")
            << "S"
            << "B" << Placeholder << Placeholder << false
            << QStringList{QStringLiteral("--utf8"), QStringLiteral("--subject"),
                           QStringLiteral("S"),      QStringLiteral("--body"),
                           QStringLiteral("B"),      QStringLiteral("mailto:bitte%20noch%20eintragen")};
        QTest::newRow("leading hyphen") << "S"
                                        << "B"
                                        << "-x@y.de"
                                        << "-x@y.de" << false
                                        << QStringList{QStringLiteral("--utf8"), QStringLiteral("--subject"),
                                                       QStringLiteral("S"),      QStringLiteral("--body"),
                                                       QStringLiteral("B"),      QStringLiteral("mailto:-x@y.de")};
        // When the address is a blank, the name is used as the recipient instead.
        QTest::newRow("blank address, name used")
            << "S"
            << "B"
            << "name@example.de"
            << " " << false
            << QStringList{QStringLiteral("--utf8"), QStringLiteral("--subject"), QStringLiteral("S"),
                           QStringLiteral("--body"), QStringLiteral("B"),         QStringLiteral("name@example.de")};
        // With an empty name and address, no recipient argument is passed at all.
        QTest::newRow("no recipient") << "S"
                                      << "B"
                                      << ""
                                      << "" << false
                                      << QStringList{QStringLiteral("--utf8"), QStringLiteral("--subject"),
                                                     QStringLiteral("S"), QStringLiteral("--body"),
                                                     QStringLiteral("B")};
    }

    void clientArguments()
    {
        QFETCH(QString, subject);
        QFETCH(QString, body);
        QFETCH(QString, toName);
        QFETCH(QString, toAdress);
        QFETCH(bool, attach);
        QFETCH(QStringList, expected);
        // The anchored pattern replaces only the element that is exactly "PDF" with the real
        // attachment path.
        expected.replaceInStrings(QRegularExpression(QStringLiteral("^PDF$")), m_pdf);

        // Passes an empty attachment when the row has none, which drops "--attach" from the
        // arguments.
        QCOMPARE(Mail::SendMail(subject, body, QStringLiteral(" "), QStringLiteral(" "), toName, toAdress,
                                attach ? m_pdf : QString(), QStringLiteral("Einzelbewegungen.pdf"), true),
                 int(Mail::Success));
        QCOMPARE(recordedArguments(), expected);
    }

    // The real xdg-email, up to the hook it offers in place of a mail client, takes our arguments
    // as we mean them, also without a UTF-8 locale.
    void realClientTakesArguments_data()
    {
        QTest::addColumn<QString>("recipient");
        QTest::addColumn<QString>("mailto");
        QTest::newRow("address") << "kunde@example.de"
                                 << "mailto:kunde@example.de?";
        QTest::newRow("placeholder") << Placeholder << "mailto:bitte%20noch%20eintragen?";
    }

    void realClientTakesArguments()
    {
        QFETCH(QString, recipient);
        QFETCH(QString, mailto);
        const QString real = QStandardPaths::findExecutable(QStringLiteral("xdg-email"),
                                                            QString::fromLocal8Bit(m_path).split(QLatin1Char(':')));
        if (real.isEmpty())
            QSKIP("xdg-utils is not installed (scripts/build.sh installs it)");
        const QString hook = m_bin + QStringLiteral("/xdg-email-hook.sh");
        // The hook writes its first argument, the mailto URL built by xdg-email, into "args".
        QVERIFY(writeFile(hook, "#!/bin/sh\nprintf '%s' \"$1\" > \"$(dirname \"$0\")/args\"\n"));
        QVERIFY(QFile::setPermissions(hook, QFile::permissions(hook) | QFile::ExeOwner | QFile::ExeUser));
        const QByteArray lcAll = qgetenv("LC_ALL");
        // Runs the client under a non-UTF-8 locale to show the arguments still arrive intact.
        qputenv("LC_ALL", "C");
        Mail::setMailProgram(real);
        const int code = Mail::SendMail(QStringLiteral("Größe März"), QStringLiteral("Zeile 1\nZeile 2"),
                                        QStringLiteral(" "), QStringLiteral(" "), recipient, recipient, m_pdf,
                                        QStringLiteral("Einzelbewegungen.pdf"), true);
        // The locale and the hook are restored before any QCOMPARE, because a failing compare
        // returns from the test and would leave them in place.
        qputenv("LC_ALL", lcAll);
        QFile::remove(hook);
        QCOMPARE(code, int(Mail::Success));
        // xdg-email puts "?" after the recipient, encodes subject and body as UTF-8 and turns the
        // body's "\n" into "%0D%0A". The attachment is its canonical path, encoded as xdgEncoded
        // does.
        QCOMPARE(QString::fromUtf8(readFile(m_bin + QStringLiteral("/args"))),
                 mailto + QStringLiteral("subject=Gr%C3%B6%C3%9Fe%20M%C3%A4rz&body=Zeile%201%0D%0AZeile%202&attach=") +
                     xdgEncoded(QFile::encodeName(QFileInfo(m_pdf).canonicalFilePath())));
    }

    void attachmentCheckedFirst_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("code");
        // The attachment is checked before the client starts. A missing file or a folder gives
        // AttachmentNotFound, and an unreadable file gives AttachmentOpenFailure.
        QTest::newRow("missing") << "missing" << int(Mail::AttachmentNotFound);
        QTest::newRow("a folder") << "folder" << int(Mail::AttachmentNotFound);
        QTest::newRow("unreadable") << "unreadable" << int(Mail::AttachmentOpenFailure);
    }

    void attachmentCheckedFirst()
    {
        QFETCH(QString, kind);
        QFETCH(int, code);
        QString path = m_dir.filePath(QStringLiteral("Fehlt.pdf"));
        if (kind == QLatin1String("folder")) {
            path = m_dir.filePath(QStringLiteral("Ordner.pdf"));
            QVERIFY(QDir().mkpath(path));
        } else if (kind == QLatin1String("unreadable")) {
            path = m_dir.filePath(QStringLiteral("Gesperrt.pdf"));
            QVERIFY(writeFile(path, "%PDF"));
            // Leaves only the owner's write permission. The test is skipped when the file can
            // still be opened, for example when running as root.
            QVERIFY(QFile::setPermissions(path, QFile::WriteOwner));
            if (QFile file(path); file.open(QIODevice::ReadOnly))
                QSKIP("the file stays readable for this user");
        }
        QCOMPARE(send(path), code);
        // The client never ran, and the failure is shown as an error.
        QVERIFY(!clientRan());
        QCOMPARE(m_prompt.errors, QStringList{Mail::resultMessage(code)});
    }

    void clientMissing()
    {
        // A program that does not exist counts as UserAbort, the same as "no mail client".
        Mail::setMailProgram(m_dir.filePath(QStringLiteral("nirgends/xdg-email")));
        QCOMPARE(send(m_pdf), int(Mail::UserAbort));
        QCOMPARE(m_prompt.errors, QStringList{Mail::resultMessage(Mail::UserAbort)});
    }

    void clientKeepingItsWindowCountsAsHandedOver()
    {
        QVERIFY(writeFile(m_bin + QStringLiteral("/sleep"), "3"));
        setExit(4);
        const int timeout = Mail::handOffTimeoutMs();
        Mail::setHandOffTimeoutMs(300);
        QElapsedTimer clock;
        clock.start();
        const int code = send(m_pdf);
        // The default time-out is restored before any check can leave the test early.
        Mail::setHandOffTimeoutMs(timeout);
        QVERIFY2(clock.elapsed() < 2500, qPrintable(QString::number(clock.elapsed())));
        QCOMPARE(code, int(Mail::Success));
        QCOMPARE(m_prompt.messages, QStringList{Mail::resultMessage(Mail::Success)});
        // The client runs on and is cleaned up once it ends.
        QVERIFY(!qApp->findChildren<QProcess*>().isEmpty());
        QTRY_VERIFY_WITH_TIMEOUT(qApp->findChildren<QProcess*>().isEmpty(), 10000);
    }

    void draftPath_data()
    {
        QTest::addColumn<QString>("pdf");
        QTest::addColumn<QString>("eml");
        // The last extension is replaced by ".eml" regardless of its case, or ".eml" is appended
        // when there is none. Dots in the folder name and earlier in the file name are kept.
        QTest::newRow("pdf") << "/p/Kundenliste.pdf"
                             << "/p/Kundenliste.eml";
        QTest::newRow("upper case") << "/p/Kundenliste.PDF"
                                    << "/p/Kundenliste.eml";
        QTest::newRow("dots in the name") << "/p.q/Bericht 1.2.pdf"
                                          << "/p.q/Bericht 1.2.eml";
        QTest::newRow("no extension") << "/p/Bericht"
                                      << "/p/Bericht.eml";
    }

    void draftPath()
    {
        QFETCH(QString, pdf);
        QFETCH(QString, eml);
        QCOMPARE(Mail::draftPath(pdf), eml);
    }

    void draftReadsBack_data()
    {
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QString>("to");
        QTest::addColumn<QString>("subject");
        QTest::addColumn<QString>("body");
        // The subject and recipient as a mail program reads them.
        QTest::addColumn<QString>("shownSubject");
        QTest::addColumn<QString>("shownTo");

        QTest::newRow("plain") << "Einzelbewegungen.pdf"
                               << "kunde@example.de"
                               << "Bericht"
                               << "Anbei der Bericht."
                               << "Bericht"
                               << "kunde@example.de";
        const QString longSubject =
            QStringLiteral("Leergutbewegungen März bis Dezember – Übersicht für Müller & Söhne GmbH, Größe ½ 𝄞");
        // Checks that a long subject with umlauts and a character outside the BMP comes back
        // whole, while no file line exceeds the length limit checked below.
        QTest::newRow("umlauts everywhere")
            << "Übersicht März.pdf"
            << "Jörg Kühn <joerg@example.de>" << longSubject
            << QStringLiteral("Sehr geehrter Herr Kühn,\r\n\r\nanbei die Übersicht.\nMit freundlichen Grüßen\n")
            << longSubject << "Jörg Kühn <joerg@example.de>";
        // The CR and LF in the subject each become one blank, giving two blanks before "Bcc", so
        // no Bcc header can be injected.
        QTest::newRow("line break in the subject")
            << "Bericht.pdf" << Placeholder << "Bericht\r\nBcc: dritter@example.de"
            << "Text"
            << "Bericht  Bcc: dritter@example.de"
            // A name without an address, for the user to correct.
            << "\"bitte noch eintragen\"";
        QTest::newRow("empty texts") << "Bericht.pdf"
                                     << ""
                                     << ""
                                     << ""
                                     << ""
                                     << "";
    }

    void draftReadsBack()
    {
        QFETCH(QString, fileName);
        QFETCH(QString, to);
        QFETCH(QString, subject);
        QFETCH(QString, body);
        QFETCH(QString, shownSubject);
        QFETCH(QString, shownTo);
        // Missing Python skips the test locally but fails it under CI, where the interpreter must
        // be present.
        if (python().isEmpty()) {
            if (qEnvironmentVariable("CI") == QLatin1String("true"))
                QFAIL("python3 is missing");
            QSKIP("python3 is not installed");
        }

        const QString pdf = m_dir.filePath(fileName);
        const QByteArray bytes = pdfBytes();
        QVERIFY(writeFile(pdf, bytes));
        GlobalsScope globals;
        // The draft takes its recipient, subject and body from these globals, not from parameters.
        globals.set(MailEmpfaenger, to).set(MailBetreff, subject).set(MailInhalt, body);
        QStringList opened;
        // The opener only records the path and reports success, so nothing is launched.
        Mail::setDraftOpener([&opened](const QString& path) {
            opened << path;
            return true;
        });

        QVERIFY(Mail::SendOutlookMail(pdf));
        const QString eml = Mail::draftPath(pdf);
        QCOMPARE(opened, QStringList{eml});
        // A successful draft shows no message.
        QVERIFY(m_prompt.messages.isEmpty());

        const QByteArray raw = readFile(eml);
        // Every line ends in CRLF and holds at most 78 characters before it. Only the piece after
        // the final LF may lack the CR, and it must be empty.
        for (const QByteArray& line : raw.split('\n'))
            QVERIFY2(line.endsWith('\r') ? line.size() <= 79 : line.isEmpty(), line.constData());
        const QJsonObject msg = parseMessage(eml);
        QVERIFY(!msg.isEmpty());
        // The parser found nothing malformed in the message or any of its parts.
        QCOMPARE(msg[QStringLiteral("defects")].toArray(), QJsonArray());
        QCOMPARE(msg[QStringLiteral("type")].toString(), QStringLiteral("multipart/mixed"));
        // The draft carries "X-Unsent: 1".
        QCOMPARE(msg[QStringLiteral("unsent")].toString(), QStringLiteral("1"));
        QCOMPARE(msg[QStringLiteral("to")].toString(), shownTo);
        QCOMPARE(msg[QStringLiteral("subject")].toString(), shownSubject);
        // No Bcc header, even for the subject row that tries to add one.
        QVERIFY(msg[QStringLiteral("bcc")].isNull());

        const QJsonArray parts = msg[QStringLiteral("parts")].toArray();
        QCOMPARE(parts.size(), 2);
        const QJsonObject text = parts[0].toObject();
        QCOMPARE(text[QStringLiteral("type")].toString(), QStringLiteral("text/plain"));
        QCOMPARE(text[QStringLiteral("charset")].toString(), QStringLiteral("utf-8"));
        // Lines end in CRLF, as MIME has text, whatever the caller used.
        QString expectedBody = body;
        // CRLF is first folded to LF and then every LF is made CRLF, so existing CRLFs do not
        // become CR CR LF.
        expectedBody.replace(QStringLiteral("\r\n"), QStringLiteral("\n"))
            .replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
        QCOMPARE(text[QStringLiteral("text")].toString(), expectedBody);
        const QJsonObject attachment = parts[1].toObject();
        QCOMPARE(attachment[QStringLiteral("type")].toString(), QStringLiteral("application/pdf"));
        QCOMPARE(attachment[QStringLiteral("disposition")].toString(), QStringLiteral("attachment"));
        QCOMPARE(attachment[QStringLiteral("filename")].toString(), fileName);
        // The attachment decodes back to exactly the bytes written to the PDF.
        QCOMPARE(QByteArray::fromBase64(attachment[QStringLiteral("data")].toString().toLatin1()), bytes);
    }

    void draftFailure_data()
    {
        QTest::addColumn<bool>("pdfThere");
        QTest::addColumn<bool>("opens");
        // Without the PDF the opener is never called and no draft is written. When the opener
        // fails, it was called once and the draft stays on disk. In both cases the call returns
        // false and shows the same error and message.
        QTest::newRow("no PDF") << false << true;
        QTest::newRow("no program for it") << true << false;
    }

    void draftFailure()
    {
        QFETCH(bool, pdfThere);
        QFETCH(bool, opens);
        const QString pdf = pdfThere ? m_pdf : m_dir.filePath(QStringLiteral("Fehlt.pdf"));
        int calls = 0;
        Mail::setDraftOpener([&calls, opens](const QString&) {
            ++calls;
            return opens;
        });
        QVERIFY(!Mail::SendOutlookMail(pdf));
        QCOMPARE(m_prompt.errors, QStringList{Mail::draftFailureMessage()});
        QCOMPARE(m_prompt.messages.first(),
                 QStringLiteral("Tavro kann Ihr Mailprogramm nicht starten, bitte öffnen Sie das Programm manuell und "
                                "erteilen Sie dann den Befehl zur Emailerstellung erneut"));
        // The opener is called only once the draft has been written.
        QCOMPARE(calls, pdfThere ? 1 : 0);
        QCOMPARE(QFile::exists(Mail::draftPath(pdf)), pdfThere);
    }
};

// Creates a full application object, which the hand-off test searches for child processes.
QTEST_MAIN(TestMail)
#include "tst_mail.moc"
