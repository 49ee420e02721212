#pragma once

#include "SqliteMaintenance.h"

#include <QString>
#include <QTime>
#include <functional>

class TDM2;
class TDatabaseChecker;

// What the repair and the backup need of the main window.
class AdministrationView
{
public:
    virtual ~AdministrationView() = default;
    // A status text in the status bar's database panel, painted before this returns.
    virtual void showDatabaseStatus(const QString& text) = 0;
};

// The repair and the backup of the embedded database file, with the main connection closed. The
// caller asks first, closes the connection, and runs the start-up sequence afterwards, whatever
// the outcome; these say every outcome but success themselves.
class DatabaseAdministration
{
public:
    DatabaseAdministration(TDM2& dm, TDatabaseChecker& checker, AdministrationView& view);

    // Datenbankpfad of the settings row as a full path: a relative one is in the program folder.
    // Throws DbError when the row cannot be read.
    QString databaseFile();

    // Datenbankpfad as a full path: a relative one is in the program folder.
    static QString fullPath(const QString& datenbankpfad);
    // Removes what backups and repairs of processes that have ended left behind in the program
    // folder, beside the database file (where one is given) and in the further folder; never what
    // a running one is writing. Says nothing; the log names what went.
    static void removeLeftovers(const QString& databaseFile, const QString& folder = QString());

    // The safety copy in the program folder: "tavrorep" and the sum of hour and minute.
    static QString safetyCopyName(const QTime& time);
    // The database as it was before the repair, in its folder: "VorRep", hour, minute and second.
    static QString preRepairName(const QTime& time);

    // What a salvage read, for the user: recovered and lost movements, customers and kinds, and
    // every other table that lost rows.
    static QString salvageReport(const QList<SalvagedTable>& tables);

    // Takes a safety copy into the program folder, then compacts the file in place through SQLite:
    // the file is replaced only by a copy that has passed its checks, and the original stays beside
    // it under the pre-repair name. A file that fails its integrity check is salvaged instead: what
    // can be read goes into a new file with the current structure, and the user is told how many
    // rows were recovered and lost. Then the structure script runs on the result. A name that is
    // taken gets a running number. What ended backups and repairs left behind goes first. False when the repair could
    // not be done; it has said why, and the file is as it was. Throws DbError when the structure script finds no
    // database.
    bool repair(const QString& databaseFile);
    // Copies the database to target (replacing a file there only once the copy is complete) and
    // says where, or what failed. What ended backups and repairs left behind goes first.
    bool backup(const QString& databaseFile, const QString& target);

    // Where the last repair put its files.
    QString safetyCopy() const { return m_safetyCopy; }
    QString preRepairFile() const { return m_preRepairFile; }

    // Called at each stage of the compaction; for tests.
    std::function<void(SqliteCompaction::Stage)> onStage;

private:
    TDM2& m_dm;
    TDatabaseChecker& m_checker;
    AdministrationView& m_view;
    QString m_safetyCopy;
    QString m_preRepairFile;
};
