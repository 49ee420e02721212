/*
 * Builds the addresses of the maker's web links from the base addresses configured in the program
 * INI, through WebFetch::underBase, plus the one message shown when a link's base is missing.
 */
#include "WebLinks.h"

#include "platform/WebFetch.h"

namespace WebLinks {

QUrl portal(const QUrl& base, const QString& email)
{
    QUrl url = WebFetch::underBase(base, QStringLiteral("/kundenportal/index.html"));
    // An empty URL from an unconfigured base is returned as it is, and an empty e-mail gives the
    // portal page without any query.
    if (url.isEmpty() || email.isEmpty())
        return url;
    // Encoded by hand: QUrlQuery leaves "+" as it is, which a server reads as a blank.
    url.setQuery(QStringLiteral("Email=") + QString::fromLatin1(QUrl::toPercentEncoding(email)), QUrl::StrictMode);
    return url;
}

QUrl siteRoot(const QUrl& base)
{
    return WebFetch::underBase(base, QStringLiteral("/"));
}

QUrl remoteHelpDownload(const QUrl& makerBase)
{
    return WebFetch::underBase(makerBase, QStringLiteral("/AnyDesk.exe"));
}

QString notConfigured(ProgramIni::Server server)
{
    return QStringLiteral("Die Internetadresse für diese Funktion ist nicht eingerichtet.\n"
                          "Sie wird in der Datei %1 im Abschnitt [Server] unter \"%2\" eingetragen.")
        .arg(ProgramIni::fileName(), ProgramIni::serverKey(server));
}

} // namespace WebLinks
