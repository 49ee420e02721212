#pragma once

#include "platform/SqlStatement.h"

#include <QDate>
#include <QVariant>

class Connection;
class SqlDialect;

// The statements of the balance pages: the movements of a period with the sums carried forward,
// the balances per customer and kind, and the statistics. Keys and dates are bound; a period runs
// from the first day's midnight to before the midnight after the last day, so movements stored
// with a time of day count on their day. A period that starts after it ends selects nothing.
namespace BalanceSql {

struct Filter
{
    QDate from;
    QDate to;
    QVariant customer; // Kundennummer; null: every customer
    QVariant kind;     // Palettenart_Referenz; null: every kind
};

// Per customer and kind the sums of every movement dated before `from`, of every customer and kind.
SqlStatement carriedForward(const QDate& from);
// The movements of the period, by customer, kind, date and booking, each with its running balance
// ("LaufenderSaldo": the sum of Buchungssaldo of its customer and kind up to and including its
// date) and the sums carried forward to the period's start ("Summegeliefert", "Summezurueck",
// "Saldovortrag", as carriedForward has them: empty for a customer or kind that has gone, or
// without movements before the period). One statement: the movements are read once.
SqlStatement movements(const Filter& filter, const SqlDialect& dialect);
// Per customer and kind the sums of the period and its last date; onlyNonZero leaves out the
// pairs whose balance in the period is 0. Customers below 0 only when chosen.
SqlStatement groupedBalances(const Filter& filter, bool onlyNonZero);

// The statistics: grouping 0 "pro Kunde und pro Leergutart", 1 "pro Leergutart", 2 "pro Leergutart
// pro Kennzeichen", 3 "pro Kennzeichen pro Leergutart"; period 0 "Jahr", 1 "Monat", 2
// "Kalenderwoche", 3 "Tag". By week the year is the week's own year, computed from Datum, so that
// the days of one week at the turn of a year form one row.
SqlStatement statistics(int grouping, int period, const SqlDialect& dialect);
// The totals per kind over every customer and date, as the balance view Summen has them: one row
// per kind with a movement of an existing customer, with "Geliefert", "Zurueck" and "Saldo".
SqlStatement kindTotals();

// The columns of the statistics that count periods: whole numbers, whatever type the engine gives
// a computed column.
bool isPeriodColumn(const QString& column);
// The columns of the statistics that hold customer and kind numbers.
bool isKeyColumn(const QString& column);

// The condition of a movement whose stored Buchungssaldo is not geliefert - zurück (an empty
// quantity gives an empty balance), as the index over such movements has it.
QString staleBalance(const SqlDialect& dialect);

// Whether the customer (the kind) of the key is still there.
SqlStatement customerExists(const QVariant& key);
SqlStatement kindExists(const QVariant& key);
// Whether the statement returns a row; DbError with the driver's text when it fails.
bool returnsRow(Connection& connection, const SqlStatement& statement);

} // namespace BalanceSql
