#pragma once

#include <QString>

class TDM2;

// The workstation's local settings file "grunddat.mdb": an SQLite file in the program folder with
// the one-row table localsysdat, held by the running instance alone.
namespace LocalSettings {

inline constexpr const char* FileName = "grunddat.mdb";
// The embedded main database that a new settings row points at, in the program folder.
inline constexpr const char* DefaultDatabase = "Leergut.db";
// Set once the main database has been connected from this workstation: from then on a missing
// default database is a lost one, not one still to be made.
inline constexpr const char* UsedColumn = "DatenbankGenutzt";

// The embedded connection text for a database file, "Key=Value;…" up to the password, which
// follows it directly.
QString accessString(const QString& databaseFile);

// Makes a new settings file at path whose row points at the default database by its bare name.
// It has every column of the settings row but Netzwerk, which the start-up upgrade adds and sets.
// An existing file is never touched: returns false then, and on failure with error set.
bool createFile(const QString& path, QString* error = nullptr);

// Closes dm.localconnect and opens it again on exePath + "grunddat.mdb", for this instance alone.
// Throws AbortError when another instance holds the file (the connect-complete handler has said
// so and asked for the end), DbError with its text for any other failure.
void open(TDM2& dm, const QString& exePath);

// The column upgrades of the settings table; each is skipped where its column exists. Netzwerk is
// set true on the run that adds it. Throws DbError when the file cannot take a column (it is
// empty, no database, or cannot be written).
void upgradeColumns(TDM2& dm);

// Whether the main database has been connected from this workstation before (needs localconnect
// open and upgraded), and the record of it.
bool databaseUsed(TDM2& dm);
void markDatabaseUsed(TDM2& dm);

} // namespace LocalSettings
