/*
 * Builds the quick entry's statements as SQL lines plus positional values. Each ? is matched, in
 * order, by one entry of the value list.
 */
#include "QuickEntrySql.h"

namespace QuickEntrySql {

SqlStatement passRows(const QVariant& customer, const QDate& date, const QDateTime& createdAfter)
{
    // Datum is bound as midnight of the date, the same value open() writes into new rows. The
    // creation time excludes rows that already existed.
    return {{QStringLiteral("Select * from LeergutBewegungen"), QStringLiteral("where Kundennummer = ?"),
             QStringLiteral("and Datum = ?"), QStringLiteral("and ErstelltAm > ?"),
             QStringLiteral("order by Datum DESC, ID")},
            {customer, QDateTime(date, QTime(0, 0)), createdAfter}};
}

SqlStatement kinds()
{
    // The kinds of the balance view Summen, without adding up the whole book: one movement of the
    // kind with its customer is enough.
    return {{QStringLiteral("SELECT Palettenart_Referenz FROM Palettenarten"),
             QStringLiteral("WHERE EXISTS (SELECT 1 FROM LeergutBewegungen INNER JOIN Kunden ON Kunden.Kundennummer "
                            "= LeergutBewegungen.Kundennummer"),
             QStringLiteral("WHERE LeergutBewegungen.Palettenart_Referenz = Palettenarten.Palettenart_Referenz)"),
             QStringLiteral("ORDER BY Palettenart_Referenz")},
            {}};
}

SqlStatement removeZeroMovements(const QVariant& customer)
{
    // A NULL quantity fails = 0, so such a row is kept.
    return {{QStringLiteral("delete from LeergutBewegungen"), QStringLiteral("where Kundennummer = ?"),
             QStringLiteral("AND geliefert = 0 AND zurück = 0")},
            {customer}};
}

SqlStatement movement(const QVariant& id)
{
    // Used by the pass guard: no row means the movement was deleted.
    return {{QStringLiteral("SELECT ID FROM LeergutBewegungen WHERE ID = ?")}, {id}};
}

SqlStatement customer(const QVariant& customer)
{
    return {{QStringLiteral("SELECT Kundennummer FROM Kunden WHERE Kundennummer = ?")}, {customer}};
}

} // namespace QuickEntrySql
