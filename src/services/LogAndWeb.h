#pragma once

#include <QObject>
#include <QString>
#include <QUrl>

#include <functional>

class TWebData;

// What ties the program to the workstation and the web: the daily log, the login name, the help
// pages and other addresses in the browser, programs and files handed to the desktop, and the
// public address from the maker's web server.
class LogAndWeb : public QObject
{
    Q_OBJECT
public:
    // Reads the maker's base addresses from the program INI when it is open.
    explicit LogAndWeb(QObject* parent = nullptr);

    // Needs no instance: the main window logs before the services module exists.
    static void writelogentry(const QString& entrytext);
    static QString getuserfromwindows();
    // The value for WindowsUser.
    static QString windowsUserName() { return lowerAZ(getuserfromwindows()); }
    // Lower case for the letters A to Z only, as the stored user names and help pages have it.
    static QString lowerAZ(const QString& text);

    // Without a help site configured it says so and opens nothing.
    void hilfeaufruf(const QString& urlpart);
    QUrl helpUrl(const QString& urlpart) const;
    bool checkinternetconnection();

    // Base addresses of the maker's help site and web server, from the program INI; empty keeps
    // the program offline.
    void setHelpBaseUrl(const QString& url) { m_helpBaseUrl = QUrl(url); }
    void setWebBaseUrl(const QString& url) { m_webBaseUrl = QUrl(url); }
    QUrl helpBaseUrl() const { return m_helpBaseUrl; }
    QUrl webBaseUrl() const { return m_webBaseUrl; }

    // Whether the maker's servers are to be asked: at least one of their addresses is configured.
    bool WebConnect1Connected() const;

    // Replaces the browser, for tests.
    using UrlOpener = std::function<void(const QUrl&)>;
    void setUrlOpener(UrlOpener opener) { m_urlOpener = std::move(opener); }
    // Opens an address in the browser.
    void openUrl(const QUrl& url);

    // Starts a program of the workstation, not waiting for it; false when it cannot be started.
    // By default a detached process in the program folder; tests replace it.
    using ProgramStarter = std::function<bool(const QString& program)>;
    void setProgramStarter(ProgramStarter starter) { m_programStarter = std::move(starter); }
    bool startProgram(const QString& program);

    // Opens an exported file; by default the desktop's program for it. Tests replace it. False when
    // no program took the file.
    using FileOpener = std::function<bool(const QString& path)>;
    void setFileOpener(FileOpener opener) { m_fileOpener = std::move(opener); }
    // Opens a file the program has just written; when no program opens it, tells the user where it
    // is. False in that case.
    bool openWrittenFile(const QString& path);
    static QString notOpenedMessage(const QString& path);

    TWebData* WebData1 = nullptr;

private:
    QUrl m_helpBaseUrl;
    QUrl m_webBaseUrl;
    UrlOpener m_urlOpener;
    FileOpener m_fileOpener;
    ProgramStarter m_programStarter;
};
