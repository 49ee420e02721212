#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>
#include <QVersionNumber>

#include <functional>

// Asks the update server whether a newer version of the program is offered. The running program is
// never replaced: the user is told and may open the download address in the browser.
//
// The update description, "/secure/VovozIdizada.INF" below the update address, is a small INI text
// (UTF-8, ";" starts a comment line, names without regard to case):
//
//   [Update]
//   Version=1.2.3
//   Download=https://example.org/vovozidizada-1.2.3.tar.gz
//
// Version: dotted numbers; trailing zeros do not count (1.2 is 1.2.0). Download: an http or https
// address; a relative one is taken relative to the description. A description without both, or with
// anything else in them, offers nothing.
class UpdateCheck
{
public:
    using UrlOpener = std::function<void(const QUrl&)>;

    struct Offer
    {
        // As written in the description.
        QString version;
        QUrl download;
    };

    // `currentVersion` is the program's own, e.g. QCoreApplication::applicationVersion(); when it is
    // not a version number, nothing is ever offered. An empty `updateBase` keeps the check offline.
    UpdateCheck(const QUrl& updateBase, const QString& currentVersion);

    static QString descriptionPath() { return QStringLiteral("/secure/VovozIdizada.INF"); }
    QUrl descriptionUrl() const;

    int timeoutMs() const { return m_timeoutMs; }
    void setTimeoutMs(int ms) { m_timeoutMs = ms; }
    // Replaces the browser, for tests.
    void setUrlOpener(UrlOpener opener) { m_urlOpener = std::move(opener); }

    // Reads the description; true when it offers a version newer than the current one. Silent: an
    // unreachable server, a time-out or an unreadable description just give false.
    bool NewVersionAvailable();
    // What the last NewVersionAvailable() found offered.
    const Offer& offer() const { return m_offer; }
    // Tells the user of the offer found and opens its download address when the user wants it.
    void Execute();

    // The offer in a description, when it is newer than `current`.
    static bool parse(const QByteArray& description, const QUrl& descriptionUrl, const QVersionNumber& current,
                      Offer* offer);
    // The whole text as a version, or a null version.
    static QVersionNumber toVersion(const QString& text);

private:
    QUrl m_updateBase;
    QString m_currentText;
    QVersionNumber m_current;
    int m_timeoutMs = 10000;
    QByteArray m_userAgent = "TWebUpdate";
    UrlOpener m_urlOpener;
    Offer m_offer;
};
