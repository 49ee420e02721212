#pragma once

#include <QString>

class Connection;
class DataSet;

// The work of the network settings dialog on the workstation's settings row (localsysdat) that
// needs no window: the row into the shared globals, the embedded connection text, the folder as
// stored, the check of a chosen database file and the connection test of the server settings.
namespace NetworkSettings {

// How long the connection test waits for the server in all before it gives up (milliseconds).
inline constexpr int TestTimeoutMs = 9000;

// Copies the row into IsSqlServer, SqlServerAdresse, SqlDatenbankname, SqlBenutzername,
// SqlPasswort and SqlProvider; withDefaultProvider: an empty provider becomes the default one.
void copyRowToGlobals(DataSet& row, bool withDefaultProvider);

// AccessString rebuilt from Datenbankpfad, in the row, which is being edited.
void rebuildAccessString(DataSet& row);

// A chosen folder as it is stored: ending in "/".
QString storedFolder(const QString& folder);

// Empty when the file at path can be this program's book: a database of this program (an SQLite
// file with its tables), or a new book, that is a new name in an existing folder or an empty file;
// otherwise what is wrong with it, for the user. The file is only read.
QString databaseFileProblem(const QString& path);

// Makes the empty file of a new book at path, which names no file yet; the connection step builds
// the book's structure in it. Empty on success, otherwise what failed, for the user.
QString createEmptyBook(const QString& path);

enum class TestOutcome
{
    NotTried, // the server switch is off
    Connected,
    Failed
};

// The connection test on the dialog's own connection, from the globals the row was copied into:
// nothing when the switch is off; otherwise the provider defaulted, ConnString built, and the
// connection opened with every value on its own and closed again. On failure the reason (German)
// goes to error. The main connection is not touched.
TestOutcome testServer(Connection& connection, QString* error);

} // namespace NetworkSettings
