#pragma once

#include "SqliteSalvage.h"

#include <QMap>
#include <QString>
#include <QStringList>
#include <functional>

struct sqlite3;

// Work on an embedded database file as a whole. A file that others may use is copied only through
// SQLite's online backup, never byte by byte; a file is replaced only by a complete copy, by a
// rename, so that its name never stands for half a database.
namespace SqliteMaintenance {

// Copies the database at source to target through the online backup: a consistent state of it,
// also while other connections write. The copy is written beside target and moved there once it
// is complete, so that an existing target stays as it was when anything fails. False with the
// reason (German, naming the file) in error.
bool copyDatabase(const QString& source, const QString& target, QString* error);

// As copyDatabase, but nothing is ever replaced: where target is taken, the first free of
// "name_1.ext", "name_2.ext", … is written instead. Returns the path written; empty on failure.
QString copyToFreeName(const QString& source, const QString& target, QString* error);

// The path with the running number put before the extension; 0 gives the path itself.
QString numberedName(const QString& path, int number);

// Removes from the folders what copies and repairs left behind that no process writes any more:
// "<name>.kopie-<process>" and "<name>.reparatur", with their journals. A file that a running
// process writes is held by it and stays. Returns the files removed.
QStringList removeLeftovers(const QStringList& folders);

// The lines of PRAGMA integrity_check: {"ok"} for a sound database. Empty with error set when the
// file cannot be read as a database at all.
QStringList integrityCheck(const QString& path, QString* error);

} // namespace SqliteMaintenance

// Compacts an embedded database file in place, holding it for this program alone: the compacted
// copy is written beside it and checked, the original is kept under a name of its own where one
// is asked for, and only then does the copy take the file's name. Any failure before that leaves the
// file as it was, and so does a process killed at any point.
class SqliteCompaction
{
public:
    enum class Stage
    {
        Locked,       // the file is held
        Salvaging,    // the file failed its integrity check: what can be read goes into a new file
        CopyWritten,  // the compacted copy is complete on disk
        CopyChecked,  // the copy has passed its checks
        OriginalKept, // the original is also under the name of the file before the repair
        Replaced      // the copy stands under the file's name
    };
    enum class Failure
    {
        None,
        Missing,      // no file under the name
        NotExclusive, // another process, or another connection of this one, has it open or locked
        NotADatabase, // unreadable as a database
        CopyFailed,   // the copy or the kept original could not be written
        CheckFailed,  // the copy is not sound or lacks rows or tables
        ReplaceFailed // the copy could not take the file's name
    };

    explicit SqliteCompaction(const QString& databaseFile);
    // Releases the file.
    ~SqliteCompaction();
    SqliteCompaction(const SqliteCompaction&) = delete;
    SqliteCompaction& operator=(const SqliteCompaction&) = delete;

    // Takes the file for this program alone. False (failure() and error() say why) when it is
    // missing, no database, or open or locked elsewhere: by another program or workstation, or by
    // another connection of this program, whose writes would land in the file the copy replaces.
    bool lock();
    // Writes the compacted (or salvaged) copy to copyPath (a leftover there is removed first), checks it, keeps
    // the original under the first free name from keepPath (nothing kept when empty) and puts the
    // copy in the file's place. Locks first where lock() was not called. False: the file is as it
    // was, and nothing of the run is left but what a kill left (a copy that SqliteMaintenance::
    // removeLeftovers and the next run remove).
    bool compact(const QString& copyPath, const QString& keepPath);

    // The statements that build the current structure. Where they are given, a file that fails its
    // integrity check is not compacted but salvaged: its readable rows go into a new file built by
    // them (SqliteSalvage), which then passes the same checks as a compacted copy.
    void setStructure(const QStringList& statements) { m_structure = statements; }

    Failure failure() const { return m_failure; }
    QString error() const { return m_error; }
    // Where the original was kept.
    QString keptAs() const { return m_keptAs; }
    // What the integrity check found in the original: {"ok"} when it was sound.
    QStringList originalCheck() const { return m_originalCheck; }
    // What was read of each table where the file was salvaged; empty where it was compacted.
    QList<SalvagedTable> salvaged() const { return m_salvaged; }

    // Called at each stage reached; for tests that stop the process there.
    std::function<void(Stage)> onStage;

private:
    bool fail(Failure failure, const QString& error);
    void release();
    bool keepOriginal(const QString& keepPath);
    void stage(Stage reached);

    QString m_file;
    sqlite3* m_db = nullptr;
    Failure m_failure = Failure::None;
    QString m_error;
    QString m_keptAs;
    QStringList m_originalCheck;
    QStringList m_structure;
    QList<SalvagedTable> m_salvaged;
};
