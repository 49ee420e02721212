/*
 * Hands a finished PDF report to the desktop's mail program in one of two ways. SendMail checks
 * the attachment, builds an xdg-email command line, runs the client through ProgramHandOff, maps
 * its exit status to a Result code and shows that code's message. SendOutlookMail instead writes a
 * MIME draft next to the PDF with draftMessage, which builds its headers through the encoding
 * helpers in the anonymous namespace, and then opens that draft. The program name, hand-off
 * timeout and draft opener are file-wide statics that the setters replace and every later call
 * reads.
 */
#include "Mail.h"

#include "LogAndWeb.h"
#include "ServicesGlobals.h"
#include "platform/Clock.h"
#include "platform/ProgramHandOff.h"
#include "platform/Prompt.h"

#include <QDesktopServices>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <QUrl>
#include <QUuid>

namespace {

// Empty means the default client; mailProgram() resolves it to xdg-email.
QString s_program;
// 20000 ms, that is 20 seconds, before a client that is still running counts as having taken the
// mail.
int s_handOffTimeoutMs = 20000;
// Empty until setDraftOpener is called; SendOutlookMail then falls back to QDesktopServices.
Mail::DraftOpener s_draftOpener;

// MIME lines end in CR LF, in the headers and in the base64 bodies alike.
const QByteArray crlf = "\r\n";

// True only for printable ASCII, 0x20 to 0x7e; any control character, DEL or non-ASCII character
// forces encoding.
bool isPlainAscii(const QString& text)
{
    for (QChar c : text) {
        if (c.unicode() < 0x20 || c.unicode() > 0x7e)
            return false;
    }
    return true;
}

// A header text is one line whatever the caller typed.
QString oneLine(const QString& text)
{
    QString line = text;
    // Tabs, CR, LF and DEL each become one blank, so the length stays the same and a header text
    // can never start a new header line.
    for (QChar& c : line) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            c = QLatin1Char(' ');
    }
    return line;
}

// RFC 2047 encoded-words on lines of at most 76 characters, never splitting a character's UTF-8
// bytes; `used` is what stands before them on the first line.
QByteArray encodedWords(const QString& text, qsizetype used)
{
    constexpr qsizetype lineRoom = 76;
    constexpr qsizetype overhead = 12; // =?UTF-8?B? and ?=
    // Payload bytes per word: the room left after the 12 marker characters, rounded down to whole
    // 4-character base64 groups of 3 bytes. For Subject (used 9) that is (67 - 12) / 4 * 3 = 39
    // bytes, or 52 base64 characters. Continuation lines start with one blank, so they get (75 -
    // 12) / 4 * 3 = 45 bytes.
    auto bytesFor = [](qsizetype room) { return (room - overhead) / 4 * 3; };
    QList<QByteArray> words;
    QByteArray chunk;
    qsizetype limit = bytesFor(lineRoom - used);
    for (qsizetype i = 0; i < text.size(); ++i) {
        // A surrogate pair is converted together, so a character outside the BMP becomes its four
        // UTF-8 bytes instead of two invalid halves.
        const qsizetype n = text.at(i).isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        const QByteArray bytes = text.mid(i, n).toUtf8();
        i += n - 1;
        // A new word starts only when the chunk already holds something, so a character is never
        // split and no word is empty. Every word after the first gets the continuation-line limit.
        if (chunk.size() + bytes.size() > limit && !chunk.isEmpty()) {
            words << chunk;
            chunk.clear();
            limit = bytesFor(lineRoom - 1);
        }
        chunk += bytes;
    }
    // An empty text still gives one word, so the header keeps a value.
    if (!chunk.isEmpty() || words.isEmpty())
        words << chunk;
    QByteArray out;
    for (const QByteArray& word : std::as_const(words)) {
        // Each further word is folded onto its own line starting with a blank, which keeps it part
        // of the same header.
        if (!out.isEmpty())
            out += crlf + ' ';
        out += "=?UTF-8?B?" + word.toBase64() + "?=";
    }
    return out;
}

// The header's value as it goes on the wire: plain when it fits on the line, else encoded-words.
QByteArray headerValue(const QByteArray& name, const QString& text)
{
    const QString line = oneLine(text);
    // The header name plus ": ". "Subject" uses 9, so a plain subject of up to 67 characters stays
    // as typed.
    const qsizetype used = name.size() + 2;
    if (isPlainAscii(line) && used + line.size() <= 76)
        return line.toLatin1();
    return encodedWords(line, used);
}

// A recipient: a display name before "<address>" is encoded on its own, so the address stays readable.
QByteArray addressValue(const QString& text)
{
    // Group 1 is the display name up to its last non-blank character; group 2 is the text between
    // the final angle brackets.
    static const QRegularExpression named(QStringLiteral("^(.*\\S)\\s*<([^<>]*)>\\s*$"));
    const QString line = oneLine(text).trimmed();
    const QRegularExpressionMatch m = named.match(line);
    // With no name, or with an ASCII name, the whole line goes through headerValue. That keeps it
    // plain when it fits in 76 characters and otherwise encodes all of it, address included.
    if (!m.hasMatch() || isPlainAscii(m.captured(1)))
        return headerValue("To", line);
    // 4 is the length of "To: ".
    QByteArray value = encodedWords(m.captured(1), 4);
    const QByteArray address = '<' + m.captured(2).toUtf8() + '>';
    // The length of the last encoded line, counted after its LF, decides whether the blank and the
    // address still fit within 76 characters or go on a folded line of their own.
    const qsizetype lastLine = value.size() - (value.lastIndexOf('\n') + 1);
    value += (lastLine + 1 + address.size() <= 76 ? QByteArray(" ") : crlf + ' ') + address;
    return value;
}

// Quoted ASCII, or the RFC 2231 form (with an encoded-word name for the older readers) when the name
// has other characters.
QByteArray fileNameParameters(const QString& fileName, QByteArray* typeName)
{
    const QString name = oneLine(fileName);
    // A quote or a backslash would need escaping inside the quoted string, so such names take the
    // encoded path as well.
    if (isPlainAscii(name) && !name.contains(QLatin1Char('"')) && !name.contains(QLatin1Char('\\'))) {
        *typeName = "name=\"" + name.toLatin1() + '"';
        return "filename=\"" + name.toLatin1() + '"';
    }
    *typeName = "name=\"" + encodedWords(name, 7) + '"';
    // The UTF-8 bytes are percent-encoded and unreserved characters are left as they are: a blank
    // becomes %20, "ä" becomes %C3%A4.
    return "filename*=UTF-8''" + QUrl::toPercentEncoding(name);
}

QByteArray base64Lines(const QByteArray& data)
{
    const QByteArray encoded = data.toBase64();
    QByteArray out;
    // Room for the text plus one CR LF for each full 76-character line, and one more for a short
    // last line.
    out.reserve(encoded.size() + encoded.size() / 76 * 2 + 2);
    // Empty data gives no lines at all.
    for (qsizetype i = 0; i < encoded.size(); i += 76)
        out += encoded.mid(i, 76) + crlf;
    return out;
}

// Shows the message for the code; a code without a message shows nothing.
void showResult(int code)
{
    const QString text = Mail::resultMessage(code);
    if (text.isEmpty())
        return;
    // Only the hand-off is good news; every other outcome is a failure and looks like one.
    if (code == Mail::Success)
        Prompt::current().message(text);
    else
        Prompt::current().error(text);
}

// Runs the client; -1 when it did not start. A failure leaves the client's own words in the log.
int runClient(const QStringList& arguments)
{
    const ProgramHandOff::Result run =
        ProgramHandOff::run(Mail::mailProgram(), arguments, s_handOffTimeoutMs, ProgramHandOff::ErrorOutput::Keep);
    int code = 0;
    switch (run.outcome) {
    case ProgramHandOff::Outcome::StillRunning:
        // Some clients keep xdg-email waiting until their window closes; the mail is with them by now.
        return Mail::Success;
    case ProgramHandOff::Outcome::NotStarted:
        // -1 is the value fromXdgEmailExit maps to UserAbort.
        code = -1;
        break;
    case ProgramHandOff::Outcome::Crashed:
        // A crash counts as exit 255, which fromXdgEmailExit turns into Failure.
        code = 255;
        break;
    case ProgramHandOff::Outcome::Exited:
        code = run.exitCode;
        break;
    }
    // Only non-zero codes are logged; a clean exit and a client that is still running leave no
    // entry.
    if (code != 0)
        LogAndWeb::writelogentry(
            QStringLiteral("%1 exit %2: %3").arg(Mail::mailProgram()).arg(code).arg(run.errorOutput.simplified()));
    return code;
}

} // namespace

// Any code outside Result gives an empty text, which showResult takes as "show nothing".
QString Mail::resultMessage(int code)
{
    switch (code) {
    case Success:
        return QStringLiteral(
            "Erfolgreich! (Aber Absenden nicht garantiert.) - Successful! (but send-off not guaranteed)");
    case UserAbort:
        return QStringLiteral(
            "Benutzer hat Senden abgebrochen oder kein Mailprogramm eingerichtet - User cancelled sending or no mail "
            "program is set up.");
    case Failure:
        return QStringLiteral("Unbekannter Fehler - Unknown Error.");
    case LoginFailure:
        return QStringLiteral(
            "Benutzerlogin (z.B. im Mailprogramm) fehlgeschlagen - User-Login missed (f.e. in the mail "
            "program).");
    case InsufficientMemory:
        return QStringLiteral("Nicht genug Speicher - Not enough Memory.");
    case TooManyFiles:
        return QStringLiteral("Zu viele Dateien zum Anhängen - To many files for Appendix.");
    case TooManyRecipients:
        return QStringLiteral("Zu viele Empfänger angegeben - Too many Recipients.");
    case AttachmentNotFound:
        return QStringLiteral("Datei zum Anhängen nicht gefunden - File to the appendix not found.");
    case AttachmentOpenFailure:
        return QStringLiteral(
            "Datei zum Anhängen konnte nicht geöffnet werden - File for appendix could not be opened.");
    case UnknownRecipient:
        return QStringLiteral(
            "Empfänger nicht in Adressbuch gefunden. (Nur möglich, wenn Emailadresse nicht angegeben.) - Recipient "
            "not found in address-book (only possible if email-address is not specified.)");
    case BadRecipType:
        return QStringLiteral("Empfängertyp nicht An, Cc oder Bcc - Receiver-type is not To, Cc or Bcc.");
    case TextTooLarge:
        return QStringLiteral("Text zu groß - Text too large.");
    case AmbiguousRecipient:
        return QStringLiteral(
            "Empfänger nicht eindeutig. (Nur möglich, wenn Emailadresse nicht angegeben.) - Receiver not clearly "
            "(only possible if emailaddress not indicated)");
    default:
        return {};
    }
}

QString Mail::draftFailureMessage()
{
    return QStringLiteral(
        "Tavro kann Ihr Mailprogramm nicht starten, bitte öffnen Sie das Programm manuell und erteilen "
        "Sie dann den Befehl zur Emailerstellung erneut");
}

// 2 and 5 are xdg-email's "file not found" and "no permission" statuses. Every other status, such
// as 1 for a syntax error, 4 for a failed action or 255 for a crash, becomes Failure.
int Mail::fromXdgEmailExit(int exitCode)
{
    switch (exitCode) {
    case 0:
        return Success;
    case 2:
        return AttachmentNotFound;
    case 5:
        return AttachmentOpenFailure;
    // No mail client to hand the mail to, or xdg-email itself missing.
    case 3:
    case -1:
        return UserAbort;
    default:
        return Failure;
    }
}

// --utf8 always comes first. Each option is added only with its text, and the recipient, a bare
// argument, goes last after all options.
QStringList Mail::xdgEmailArguments(const QString& subject, const QString& body, const QString& recipient,
                                    const QString& attachment)
{
    // Without --utf8 xdg-email converts from the locale's character set, which breaks umlauts under C.
    QStringList args{QStringLiteral("--utf8")};
    if (!subject.isEmpty())
        args << QStringLiteral("--subject") << subject;
    if (!body.isEmpty())
        args << QStringLiteral("--body") << body;
    if (!attachment.isEmpty())
        args << QStringLiteral("--attach") << attachment;
    if (!recipient.isEmpty()) {
        // xdg-email takes a bare argument only as an address with "@", and one with a leading "-" as
        // an option; anything else (the "bitte noch eintragen" placeholder) goes as a mailto address
        // for the user to correct in the compose window.
        if (recipient.contains(QLatin1Char('@')) && !recipient.startsWith(QLatin1Char('-')))
            args << recipient;
        else
            args << QStringLiteral("mailto:") + QString::fromLatin1(QUrl::toPercentEncoding(recipient, "@"));
    }
    return args;
}

int Mail::SendMail(const QString& Subject, const QString& Mailtext, const QString& FromName, const QString& FromAdress,
                   const QString& ToName, const QString& ToAdress, const QString& AttachedFileName,
                   const QString& DisplayFileName, bool ShowDialog)
{
    Q_UNUSED(FromName)
    Q_UNUSED(FromAdress)
    Q_UNUSED(DisplayFileName)
    Q_UNUSED(ShowDialog)

    if (!AttachedFileName.isEmpty()) {
        const QFileInfo info(AttachedFileName);
        int code = Success;
        // A directory or a missing path counts as not found. An existing file that cannot be
        // opened for reading counts as not openable, and the test file closes again when the if
        // statement ends.
        if (!info.exists() || !info.isFile())
            code = AttachmentNotFound;
        else if (QFile file(AttachedFileName); !file.open(QIODevice::ReadOnly))
            code = AttachmentOpenFailure;
        // An attachment error is reported without starting the client.
        if (code != Success) {
            showResult(code);
            return code;
        }
    }

    // Blank means blank after trimming, so an address of only spaces falls back to the name.
    const QString recipient = ToAdress.trimmed().isEmpty() ? ToName.trimmed() : ToAdress.trimmed();
    // An absolute path, so the attachment does not depend on the working directory of the client
    // it is handed to.
    const QString attachment = AttachedFileName.isEmpty() ? QString() : QFileInfo(AttachedFileName).absoluteFilePath();
    const int code = fromXdgEmailExit(runClient(xdgEmailArguments(Subject, Mailtext, recipient, attachment)));
    showResult(code);
    return code;
}

QString Mail::draftPath(const QString& pdfPath)
{
    QString base = pdfPath;
    // Only a trailing .pdf, in any case, is dropped: "Bericht.PDF" gives "Bericht.eml", and
    // "Bericht.txt" gives "Bericht.txt.eml".
    if (base.endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive))
        base.chop(4);
    return base + QStringLiteral(".eml");
}

QByteArray Mail::draftMessage(const QString& to, const QString& subject, const QString& body,
                              const QString& attachmentName, const QByteArray& attachment)
{
    // "_" is not in the base64 alphabet, so no line of the base64 parts can contain the boundary.
    // The UUID makes each draft's boundary different.
    const QByteArray boundary = "=_vovozidizada_" + QUuid::createUuid().toByteArray(QUuid::Id128);

    QString text = body;
    // Order matters: CR LF becomes LF first, then each lone CR becomes LF, and only then does
    // every LF become CR LF. So "a\r\nb\rc" ends as "a\r\nb\r\nc", where turning LF into CR LF
    // first would have doubled the CR.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    text.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));

    QByteArray typeName;
    const QByteArray fileName = fileNameParameters(attachmentName, &typeName);

    QByteArray m;
    // X-Unsent: 1 asks a mail program that honours it to open the file as a draft to edit and
    // send.
    m += "X-Unsent: 1" + crlf;
    m += "Date: " + Clock::now().toString(Qt::RFC2822Date).toLatin1() + crlf;
    m += "To: " + addressValue(to) + crlf;
    m += "Subject: " + headerValue("Subject", subject) + crlf;
    m += "MIME-Version: 1.0" + crlf;
    // The boundary parameter is folded onto its own line, which begins with a blank.
    m += "Content-Type: multipart/mixed;" + crlf + " boundary=\"" + boundary + '"' + crlf;
    m += crlf;
    m += "--" + boundary + crlf;
    m += "Content-Type: text/plain; charset=UTF-8" + crlf;
    m += "Content-Transfer-Encoding: base64" + crlf;
    m += crlf;
    // The body is base64, so any UTF-8 text and any line length travel unchanged.
    m += base64Lines(text.toUtf8());
    m += "--" + boundary + crlf;
    m += "Content-Type: application/pdf;" + crlf + ' ' + typeName + crlf;
    m += "Content-Transfer-Encoding: base64" + crlf;
    m += "Content-Disposition: attachment;" + crlf + ' ' + fileName + crlf;
    m += crlf;
    m += base64Lines(attachment);
    // The closing delimiter ends in "--" and marks the end of the multipart body.
    m += "--" + boundary + "--" + crlf;
    return m;
}

bool Mail::SendOutlookMail(const QString& pdfPath)
{
    QFile pdf(pdfPath);
    const QString path = draftPath(pdfPath);
    bool ok = pdf.open(QIODevice::ReadOnly);
    if (ok) {
        // QSaveFile writes to a temporary file and only commit() puts it in place, so a failed
        // write leaves any earlier draft at that path as it was.
        QSaveFile draft(path);
        // The && chain writes nothing if open fails and does not commit after a failed write.
        ok = draft.open(QIODevice::WriteOnly) &&
             draft.write(draftMessage(MailEmpfaenger, MailBetreff, MailInhalt, QFileInfo(pdfPath).fileName(),
                                      pdf.readAll())) >= 0 &&
             draft.commit();
    }
    if (ok)
        ok = s_draftOpener ? s_draftOpener(path) : QDesktopServices::openUrl(QUrl::fromLocalFile(path));
    // One message covers all three failures: a PDF that cannot be read, a draft that is not
    // written and a draft that is not opened.
    if (!ok)
        Prompt::current().error(draftFailureMessage());
    return ok;
}

void Mail::setMailProgram(const QString& program)
{
    s_program = program;
}

QString Mail::mailProgram()
{
    // An empty name, also after setMailProgram with an empty text, means xdg-email.
    return s_program.isEmpty() ? QStringLiteral("xdg-email") : s_program;
}

void Mail::setHandOffTimeoutMs(int ms)
{
    s_handOffTimeoutMs = ms;
}

int Mail::handOffTimeoutMs()
{
    return s_handOffTimeoutMs;
}

void Mail::setDraftOpener(DraftOpener opener)
{
    s_draftOpener = std::move(opener);
}
