#pragma once

#include "ProgramIni.h"

#include <QString>
#include <QUrl>

// The addresses of the links to the maker's web sites, below the base addresses of the program
// INI. Each is empty when its base is not configured.
namespace WebLinks {

// The customer portal; with an e-mail it carries the query key "Email" with the address encoded as
// a query value, so that "+" and "&" arrive as they are.
QUrl portal(const QUrl& base, const QString& email);
// The root page "/" of a web site.
QUrl siteRoot(const QUrl& base);
// The remote-help tool, to download from the maker's site.
QUrl remoteHelpDownload(const QUrl& makerBase);

// The one message for a link whose base address is not configured.
QString notConfigured(ProgramIni::Server server);

} // namespace WebLinks
