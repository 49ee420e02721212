/*
 * Offers a fixed list of exportable names. statement finds the caller's name in that list and
 * builds its select from the list entry. columnTitle gives a result column back the spelling the
 * structure uses, matching without regard to case.
 */
#include "DataExportSql.h"

#include "TDatabaseChecker.h"
#include "platform/Errors.h"

namespace DataExportSql {

QStringList tables()
{
    return {QStringLiteral("Kunden"), QStringLiteral("LeergutBewegungen"), QStringLiteral("LeergutEigenbestand"),
            QStringLiteral("Palettenarten"), QStringLiteral("Summen")};
}

bool isTable(const QString& name)
{
    return tables().contains(name);
}

SqlStatement statement(const QString& table)
{
    // The text takes the name from the list, never from the caller.
    const QStringList names = tables();
    const qsizetype i = names.indexOf(table);
    // A name that is not listed stops here with a UserError, before any SQL is built.
    if (i < 0)
        throw UserError(QStringLiteral("Die Tabelle \"%1\" kann nicht exportiert werden.").arg(table));
    return {{QStringLiteral("select * from ") + names[i]}, {}};
}

QString columnTitle(const QString& table, const QString& column)
{
    // The first case-insensitive match in the structure's column list wins.
    for (const QString& name : TDatabaseChecker::columnNames(table)) {
        if (name.compare(column, Qt::CaseInsensitive) == 0)
            return name;
    }
    return column;
}

} // namespace DataExportSql
