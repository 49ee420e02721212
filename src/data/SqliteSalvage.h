#pragma once

#include <QList>
#include <QString>
#include <QStringList>

struct sqlite3;

// What could be read of one table of a damaged database.
struct SalvagedTable
{
    QString name;
    qint64 recovered = 0;
    // The rows left out. Counted in one of the table's indexes where one can be read to its end
    // (its rows less those recovered); otherwise the keys of the unreadable ranges, where each has
    // a readable row on both sides; -1 when neither tells.
    qint64 lost = 0;
};

// Reads what can still be read of a damaged database into a new file with the current structure.
// Each table is read in the order of its key (rowid); where a read runs into a damaged page, the
// smallest key from which reading works again is searched, so that only the rows of the damaged
// pages are left out. The rows keep their keys and values. The damaged database is only read.
class SqliteSalvage
{
public:
    // source: an open connection to the damaged database; it is switched to reading only.
    // structure: the statements that build the current structure, each of which may fail.
    SqliteSalvage(sqlite3* source, const QStringList& structure);

    // Writes the new database into target, an empty file, in one transaction: the structure, the
    // tables of the source it lacks, the rows, then the source's indexes, views and triggers it
    // lacks. False with the reason (German) in error.
    bool write(const QString& target, QString* error);

    // Every table of the source, in the order of its table directory.
    QList<SalvagedTable> tables() const { return m_tables; }

private:
    sqlite3* m_source;
    QStringList m_structure;
    QList<SalvagedTable> m_tables;
};
