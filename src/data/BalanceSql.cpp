#include "BalanceSql.h"

#include "platform/Connection.h"
#include "platform/SqlDialect.h"

#include <initializer_list>

namespace BalanceSql {

namespace {

// Flat inner joins: SQLite reads the nested join of the old texts as a subquery and renames the
// first column "Kundennummer:1". The rows are the same.
const QString JoinKindsAndCustomers =
    QStringLiteral("FROM Palettenarten INNER JOIN LeergutBewegungen ON Palettenarten.Palettenart_Referenz = "
                   "LeergutBewegungen.Palettenart_Referenz INNER JOIN Kunden ON Kunden.Kundennummer = "
                   "LeergutBewegungen.Kundennummer");
const QString JoinKinds = QStringLiteral("FROM Palettenarten INNER JOIN LeergutBewegungen ON "
                                         "Palettenarten.Palettenart_Referenz = LeergutBewegungen.Palettenart_Referenz");

QDateTime startOf(const QDate& day)
{
    return QDateTime(day, QTime(0, 0));
}

// The midnight after the last day: the end bound is exclusive, so times of day stay inside.
QDateTime endOf(const QDate& day)
{
    return QDateTime(day.addDays(1), QTime(0, 0));
}

bool isOneOf(const QString& column, std::initializer_list<const char*> names)
{
    for (const char* name : names) {
        if (column.compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

} // namespace

SqlStatement carriedForward(const QDate& from)
{
    // Summed by key first and named afterwards: the sums come straight from the index over the
    // keys, dates and quantities, and the names are joined once per customer and kind instead of
    // once per movement. The rows are those of the join over every movement.
    return {{QStringLiteral("SELECT v.Kundennummer, v.Palettenart_Referenz, v.Summegeliefert, v.Summezurueck, "
                            "v.Saldovortrag, Kunden.Kundenname, Palettenarten.Palettenart, Kunden.Email"),
             QStringLiteral("FROM (SELECT Kundennummer, Palettenart_Referenz, Sum(geliefert) AS Summegeliefert, "
                            "Sum(zurück) AS Summezurueck, Sum(Buchungssaldo) AS Saldovortrag FROM LeergutBewegungen"),
             QStringLiteral("WHERE Datum < ?"), QStringLiteral("GROUP BY Kundennummer, Palettenart_Referenz) v"),
             QStringLiteral("INNER JOIN Kunden ON Kunden.Kundennummer = v.Kundennummer INNER JOIN Palettenarten ON "
                            "Palettenarten.Palettenart_Referenz = v.Palettenart_Referenz")},
            {startOf(from)}};
}

SqlStatement movements(const Filter& filter)
{
    SqlStatement s{
        {QStringLiteral("Select * from LeergutBewegungen"), QStringLiteral("WHERE Datum >= ? AND Datum < ?")},
        {startOf(filter.from), endOf(filter.to)}};
    if (!filter.customer.isNull()) {
        s.lines << QStringLiteral("AND Kundennummer = ?");
        s.values << filter.customer;
    }
    if (!filter.kind.isNull()) {
        s.lines << QStringLiteral("AND Palettenart_Referenz = ?");
        s.values << filter.kind;
    }
    // ID last: movements of one day keep the order they were booked in.
    s.lines << QStringLiteral("ORDER BY Kundennummer, Palettenart_Referenz, Datum, ID");
    return s;
}

SqlStatement groupedBalances(const Filter& filter, bool onlyNonZero)
{
    // Summed by key first and named afterwards, as the sums carried forward.
    SqlStatement s{{QStringLiteral("SELECT v.Kundennummer, v.Palettenart_Referenz, v.SummeGeliefert, v.SummeZurueck, "
                                   "v.Saldo, v.zuletzt, Kunden.Kundenname, Kunden.Email, Palettenarten.Palettenart"),
                    QStringLiteral("FROM (SELECT Kundennummer, Palettenart_Referenz, Sum(geliefert) AS SummeGeliefert, "
                                   "Sum(zurück) AS SummeZurueck, Sum(Buchungssaldo) AS Saldo, Max(Datum) AS zuletzt "
                                   "FROM LeergutBewegungen")},
                   {}};
    // Every customer is every customer number above -1: the numbers below are kept out of sight.
    if (filter.customer.isNull()) {
        s.lines << QStringLiteral("WHERE Kundennummer > ?");
        s.values << -1.0;
    } else {
        s.lines << QStringLiteral("WHERE Kundennummer = ?");
        s.values << filter.customer;
    }
    if (!filter.kind.isNull()) {
        s.lines << QStringLiteral("AND Palettenart_Referenz = ?");
        s.values << filter.kind;
    }
    s.lines << QStringLiteral("AND Datum >= ? AND Datum < ?");
    s.values << startOf(filter.from) << endOf(filter.to);
    s.lines << QStringLiteral("GROUP BY Kundennummer, Palettenart_Referenz");
    if (onlyNonZero)
        s.lines << QStringLiteral("HAVING Sum(Buchungssaldo) <> 0");
    s.lines << QStringLiteral(") v INNER JOIN Kunden ON Kunden.Kundennummer = v.Kundennummer INNER JOIN Palettenarten "
                              "ON Palettenarten.Palettenart_Referenz = v.Palettenart_Referenz")
            << QStringLiteral("ORDER BY v.Kundennummer, v.Palettenart_Referenz");
    return s;
}

SqlStatement statistics(int grouping, int period, const SqlDialect& dialect)
{
    struct Column
    {
        const char* expression;
        const char* name;
    };
    const Column customer{"LeergutBewegungen.Kundennummer", "Kundennummer"};
    const Column customerName{"Kunden.Kundenname", "Kundenname"};
    const Column kind{"LeergutBewegungen.Palettenart_Referenz", "Ref_LG"};
    const Column kindName{"Palettenarten.Palettenart", "Leergutart"};
    // Older books hold an emptied marker as '' beside the NULL of one never set: one group.
    const Column marker{"NULLIF(LeergutBewegungen.Kennzeichen, '')", "Kennzeichen"};
    const QList<Column> groups[] = {
        {customer, customerName, kind, kindName},
        {kind, kindName},
        {kind, kindName, marker},
        {marker, kind, kindName},
    };
    static const char* const PeriodColumns[] = {nullptr, "Monat", "KW", "Datum"};
    const int g = qBound(0, grouping, 3);
    const int p = qBound(0, period, 3);

    // The stored Jahr is the calendar year; a week needs the year its Thursday lies in.
    QList<std::pair<QString, QString>> columns;
    for (const Column& c : groups[g])
        columns.append({QString::fromLatin1(c.expression), QString::fromLatin1(c.name)});
    columns.append({p == 2 ? dialect.isoWeekYearOf(QStringLiteral("LeergutBewegungen.Datum"))
                           : QStringLiteral("LeergutBewegungen.Jahr"),
                    QStringLiteral("Jahr")});
    if (PeriodColumns[p])
        columns.append({QStringLiteral("LeergutBewegungen.") + QString::fromLatin1(PeriodColumns[p]),
                        QString::fromLatin1(PeriodColumns[p])});

    // Every column named in quotes: the server engine would give the unquoted ones in lower case.
    QStringList selected;
    QStringList grouped;
    for (const auto& [expression, name] : std::as_const(columns)) {
        selected << QStringLiteral("%1 AS \"%2\"").arg(expression, name);
        grouped << expression;
    }
    return {{QStringLiteral("SELECT ") + selected.join(QStringLiteral(", ")) +
                 QStringLiteral(", Sum(LeergutBewegungen.geliefert) AS \"SU_Ausgang\","),
             QStringLiteral(" Sum(LeergutBewegungen.zurück) AS \"SU_Eingang\", Sum(LeergutBewegungen.Buchungssaldo) "
                            "AS \"Saldo\""),
             g == 0 ? JoinKindsAndCustomers : JoinKinds,
             QStringLiteral("GROUP BY ") + grouped.join(QStringLiteral(", "))},
            {}};
}

bool isPeriodColumn(const QString& column)
{
    return isOneOf(column, {"Jahr", "Monat", "KW"});
}

bool isKeyColumn(const QString& column)
{
    return isOneOf(column, {"Kundennummer", "Ref_LG"});
}

SqlStatement customerExists(const QVariant& key)
{
    return {{QStringLiteral("SELECT 1 FROM Kunden WHERE Kundennummer = ?")}, {key}};
}

SqlStatement kindExists(const QVariant& key)
{
    return {{QStringLiteral("SELECT 1 FROM Palettenarten WHERE Palettenart_Referenz = ?")}, {key}};
}

bool returnsRow(Connection& connection, const SqlStatement& statement)
{
    return !connection.select(statement).isEmpty();
}

} // namespace BalanceSql
