/*
 * Links the program to the workstation and the web: the daily log file, the login name from the
 * user database, help and web addresses built from the INI's base addresses, and programs, files
 * and URLs handed to the desktop. Opening URLs, files and programs each go through a replaceable
 * function object, and the built-in desktop call is used whenever that object is empty.
 */
#include "LogAndWeb.h"

#include "ProgramIni.h"
#include "ServicesGlobals.h"
#include "TWebData.h"
#include "WebLinks.h"

#include "data/Globals.h"
#include "platform/Clock.h"
#include "platform/DesktopOpen.h"
#include "platform/Log.h"
#include "platform/Prompt.h"
#include "platform/WebFetch.h"

#include <QDesktopServices>
#include <QDir>
#include <QProcess>

#include <pwd.h>
#include <unistd.h>

#include <vector>

LogAndWeb::LogAndWeb(QObject* parent) : QObject(parent), WebData1(new TWebData(this))
{
    // Only the URL opener gets a default here; the file opener and program starter stay empty, so
    // their methods fall back to the desktop calls.
    m_urlOpener = [](const QUrl& url) { QDesktopServices::openUrl(url); };
    // The web servers are set in the program INI; without them the program works offline.
    if (IniFile) {
        m_helpBaseUrl = IniFile->serverBase(ProgramIni::Server::Help);
        m_webBaseUrl = IniFile->serverBase(ProgramIni::Server::PublicAddress);
    }
}

void LogAndWeb::writelogentry(const QString& entrytext)
{
    // A lost entry must never stop the caller.
    try {
        // Without a log folder the entry would land in whatever the current folder is.
        if (LogDir.isEmpty())
            return;
        // Built again for every entry, so entries after midnight go to the next day's file; LogDir
        // is joined without a separator, so it must end with one.
        LogFileName = LogDir + Clock::today().toString(QStringLiteral("yyyy_MM_dd")) + QStringLiteral(".txt");
        Log::appendLine(LogFileName, entrytext);
    } catch (...) {
    }
}

QString LogAndWeb::getuserfromwindows()
{
    const QString unknown = QStringLiteral("Unknown");
    // sysconf returns -1 when the system sets no limit, hence the fallback buffer size.
    long size = sysconf(_SC_GETPW_R_SIZE_MAX);
    if (size <= 0)
        size = 16384;
    std::vector<char> buffer(static_cast<std::size_t>(size));
    passwd pw{};
    passwd* found = nullptr;
    // An error, a missing entry and a missing name all give "Unknown".
    if (getpwuid_r(geteuid(), &pw, buffer.data(), buffer.size(), &found) != 0 || !found || !found->pw_name)
        return unknown;
    const QString name = QString::fromLocal8Bit(found->pw_name);
    // The name has to fit the 255 characters the stamps were made for, terminator included.
    if (name.isEmpty() || name.size() > 254)
        return unknown;
    return name;
}

QString LogAndWeb::lowerAZ(const QString& text)
{
    QString result = text;
    // Other letters stay as they are: "MÜLLER" becomes "mÜller".
    for (QChar& c : result) {
        if (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
            c = QChar(c.unicode() + ('a' - 'A'));
    }
    return result;
}

QUrl LogAndWeb::helpUrl(const QString& urlpart) const
{
    return WebFetch::underBase(m_helpBaseUrl, QStringLiteral("/hilfe4/") + lowerAZ(urlpart));
}

void LogAndWeb::hilfeaufruf(const QString& urlpart)
{
    const QUrl url = helpUrl(urlpart);
    // An empty URL stands for a help site that is not configured.
    if (url.isEmpty()) {
        Prompt::current().message(WebLinks::notConfigured(ProgramIni::Server::Help));
        return;
    }
    openUrl(url);
}

void LogAndWeb::openUrl(const QUrl& url)
{
    if (m_urlOpener && !url.isEmpty())
        m_urlOpener(url);
}

bool LogAndWeb::startProgram(const QString& program)
{
    if (m_programStarter)
        return m_programStarter(program);
    // No arguments are passed; the program folder becomes the working directory.
    return QProcess::startDetached(program, {}, ExePath);
}

bool LogAndWeb::checkinternetconnection()
{
    const QUrl url = WebFetch::underBase(m_webBaseUrl, QStringLiteral("/myip.php"));
    // Cleared when no web server is configured, so an address from an earlier check never lingers.
    OeffentlicheIP = url.isEmpty()
                         ? QString()
                         : WebData1->scan(url, QStringLiteral("IP"), QStringLiteral("ADR"), QStringLiteral("</"));
    return !OeffentlicheIP.isEmpty();
}

QString LogAndWeb::notOpenedMessage(const QString& path)
{
    return QStringLiteral("Die Datei wurde gespeichert unter:\n%1\n\nSie konnte nicht geöffnet werden, weil kein "
                          "Programm für diese Dateiart eingerichtet ist. Öffnen Sie sie bitte von dort aus.")
        .arg(QDir::toNativeSeparators(path));
}

bool LogAndWeb::openWrittenFile(const QString& path)
{
    const bool opened = m_fileOpener ? m_fileOpener(path) : DesktopOpen::openFile(path);
    if (!opened)
        Prompt::current().message(notOpenedMessage(path));
    return opened;
}

bool LogAndWeb::WebConnect1Connected() const
{
    // The maker's servers are reachable only where they are configured; whether they answer is
    // left to each request and its time-out.
    if (!IniFile)
        return false;
    // The help server is not among these, so a configured help site alone does not count; a valid
    // address is enough, and no request is made.
    for (auto server : {ProgramIni::Server::Update, ProgramIni::Server::Downloads, ProgramIni::Server::PublicAddress}) {
        if (IniFile->serverBase(server).isValid())
            return true;
    }
    return false;
}
