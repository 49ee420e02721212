#pragma once

#include <QDate>
#include <QString>

class TDM2;
class TDatabaseChecker;

// The program's shared globals, under the names the rest of the program knows them by.
// Set at start and by the connection step; read everywhere.

inline TDM2* DM2 = nullptr;
inline TDatabaseChecker* DatabaseChecker = nullptr;

// Engine of the main database: true for the server engine.
inline bool IsSqlServer = false;
// Lower-case login name that stamps the audit columns.
inline QString WindowsUser;
// The date that the schema stamp DBVERSION.DVersion must hold.
inline const QDate Schemadatum{2015, 5, 11};
// The program folder, with a trailing "/".
inline QString ExePath;
// The folder of the daily log files, with a trailing "/"; empty until start-up has set it.
inline QString LogDir;

// A folder reached through the network ("//" or "\\\\" at its start). The program refuses to start
// from one, and writes nothing there before it refuses.
inline bool isNetworkPath(const QString& path)
{
    return path.startsWith(QLatin1String("//")) || path.startsWith(QLatin1String("\\\\"));
}

// The main database's settings as the connection step read them from the settings row.
inline QString SqlServerAdresse;
inline QString SqlDatenbankname;
inline QString SqlBenutzername;
inline QString SqlPasswort;
inline QString SqlProvider;
// The main connection's text as last built, for display; a server password is not in it.
inline QString ConnString;
// The archive folder below the file storage, with a trailing "/".
inline QString ArchiveDir;
