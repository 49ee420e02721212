#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>

// Hands a report, already written as a PDF, to the desktop's mail program. Sending itself stays the
// user's action there: both ways only show the prepared mail.
class Mail
{
public:
    // The outcome of SendMail, in the codes of the Simple MAPI send call that the program's messages
    // were written for.
    enum Result : int
    {
        Success = 0,
        UserAbort = 1,
        Failure = 2,
        LoginFailure = 3,
        InsufficientMemory = 5,
        TooManyFiles = 9,
        TooManyRecipients = 10,
        AttachmentNotFound = 11,
        AttachmentOpenFailure = 12,
        UnknownRecipient = 14,
        BadRecipType = 15,
        TextTooLarge = 18,
        AmbiguousRecipient = 21,
    };

    // Opens the mail client's compose window through xdg-email with subject, body, recipient and the
    // attachment (none when AttachedFileName is empty), tells the user the outcome and returns its
    // code. A missing or unreadable attachment is reported without starting the client.
    //
    // The desktop client writes from its own account, so the sender is not passed on; the attachment
    // keeps its file name, so DisplayFileName should be that name. The recipient is ToAdress, or
    // ToName when the address is blank. ShowDialog is always in effect: xdg-email only ever opens a
    // compose window.
    static int SendMail(const QString& Subject, const QString& Mailtext, const QString& FromName,
                        const QString& FromAdress, const QString& ToName, const QString& ToAdress,
                        const QString& AttachedFileName, const QString& DisplayFileName, bool ShowDialog = true);

    // Writes an unsent draft of MailEmpfaenger, MailBetreff and MailInhalt with the PDF attached
    // beside the PDF (draftPath) and opens it in the desktop's mail program. False, after the
    // message, when the PDF cannot be read, the draft not written or not opened.
    static bool SendOutlookMail(const QString& pdfPath);

    // The message shown for a SendMail code; empty for a code that shows none.
    static QString resultMessage(int code);
    // The message shown when the draft cannot be made or opened.
    static QString draftFailureMessage();

    // The code for an exit status of xdg-email; -1 for a client that did not start.
    static int fromXdgEmailExit(int exitCode);
    // The command line after the program name; empty texts are left out, as xdg-email refuses them.
    static QStringList xdgEmailArguments(const QString& subject, const QString& body, const QString& recipient,
                                         const QString& attachment);

    // "<the PDF's path without .pdf>.eml".
    static QString draftPath(const QString& pdfPath);
    // The draft as RFC 5322/MIME text: UTF-8 throughout, "X-Unsent: 1", the attachment as
    // application/pdf. Line breaks in header texts become blanks.
    static QByteArray draftMessage(const QString& to, const QString& subject, const QString& body,
                                   const QString& attachmentName, const QByteArray& attachment);

    // The client program, found on PATH; "xdg-email" unless a test replaces it. Empty restores it.
    static void setMailProgram(const QString& program);
    static QString mailProgram();
    // A client that has not returned after this long (it may keep the compose window open until the
    // user closes it) counts as having taken the mail; it runs on on its own.
    static void setHandOffTimeoutMs(int ms);
    static int handOffTimeoutMs();
    // Opens the draft; by default the desktop's program for it. Tests replace it; nullptr restores.
    using DraftOpener = std::function<bool(const QString& path)>;
    static void setDraftOpener(DraftOpener opener);
};
