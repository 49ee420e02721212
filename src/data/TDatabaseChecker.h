#pragma once

#include "platform/DataSet.h"

#include <QObject>

class TDM2;

// Brings the main database to the current structure: a fixed list of single statements, each of
// which may fail harmlessly (an existing table or column), then the schema stamp.
class TDatabaseChecker : public QObject
{
    Q_OBJECT
public:
    explicit TDatabaseChecker(TDM2& dm, QObject* parent = nullptr);

    // Runs the whole structure script on the main database and writes the stamp. Reports nothing
    // but a database that gives no answer (DbError), which ends the script before the stamp.
    void datenbankcheck();
    // Whether the database has the indexes of the current structure, and none that it retired.
    // A database that gives no answer throws; any other failure to tell counts as current.
    bool indexesCurrent();
    // Makes the indexes of the current structure and drops the retired ones, as the structure
    // script does; each statement's own error is ignored.
    void updateIndexes();
    // Runs one statement; its own error is ignored, a database that gives no answer throws.
    void dbbefehl(const QString& tempsql);
    // Makes every text column of every user table accept the empty string (embedded engine).
    void datenbankpflege();

    // The statements of the script for one engine, in their order (without the stamp).
    static QStringList scriptStatements(bool sqlServer);
    // The columns of a table or of the view "Summen" as the script spells them, in its order;
    // empty for a name it does not create (compared without regard to case).
    static QStringList columnNames(const QString& table);

    DataSet* ADOQuery1 = nullptr;

private:
    TDM2& m_dm;
};
