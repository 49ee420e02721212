#pragma once

#include <QObject>
#include <QString>
#include <QUrl>

#include <functional>

class FocusHelper;
class QWidget;

// Fetches a page and cuts one value out of it between markers.
class TWebData : public QObject
{
    Q_OBJECT
public:
    explicit TWebData(QObject* parent = nullptr);

    QByteArray userAgent() const { return m_userAgent; }
    int timeoutMs() const { return m_timeoutMs; }
    void setTimeoutMs(int ms) { m_timeoutMs = ms; }

    // The text after the first `first`, then after the next `from`, up to the next `to`; empty when
    // the page cannot be read or a marker is missing.
    QString scan(const QUrl& url, const QString& first, const QString& from, const QString& to) const;
    static QString cut(const QString& page, const QString& first, const QString& from, const QString& to);

private:
    QByteArray m_userAgent = "WebData";
    int m_timeoutMs = 5000;
};

class TGF : public QObject
{
    Q_OBJECT
public:
    using UrlOpener = std::function<void(const QUrl&)>;

    explicit TGF(QObject* parent = nullptr);

    // Needs no instance: the main window logs before the services module exists.
    static void writelogentry(const QString& entrytext);
    static QString getuserfromwindows();
    // The value for WindowsUser.
    static QString windowsUserName() { return lowerAZ(getuserfromwindows()); }
    // Lower case for the letters A to Z only, as the stored user names and help pages have it.
    static QString lowerAZ(const QString& text);

    // Fits a window to the user's scale, centred in the work area of its screen, and gives it and
    // its controls the font, row colour and settings of the run.
    static void translation(QWidget* formname);

    void hilfeaufruf(const QString& urlpart);
    QUrl helpUrl(const QString& urlpart) const;
    bool checkinternetconnection();

    // Base addresses of the maker's help site and web server, from the program INI; empty keeps
    // the program offline.
    void setHelpBaseUrl(const QString& url) { m_helpBaseUrl = QUrl(url); }
    void setWebBaseUrl(const QString& url) { m_webBaseUrl = QUrl(url); }
    QUrl helpBaseUrl() const { return m_helpBaseUrl; }
    QUrl webBaseUrl() const { return m_webBaseUrl; }

    // Replaces the browser, for tests.
    void setUrlOpener(UrlOpener opener) { m_urlOpener = std::move(opener); }

    TWebData* WebData1 = nullptr;
    // Highlights the focused input control while active.
    FocusHelper* AdvFocusHelper1 = nullptr;

    // Whether the maker's servers are to be asked: at least one of their addresses is configured.
    bool WebConnect1Connected() const;

private:
    QUrl m_helpBaseUrl;
    QUrl m_webBaseUrl;
    UrlOpener m_urlOpener;
};
