#include "BalanceSql.h"

#include "platform/Connection.h"
#include "platform/SqlDialect.h"

#include <initializer_list>

namespace BalanceSql {

namespace {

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
    // Summed over the movements alone and named afterwards, so that the names are joined once
    // per row shown instead of once per movement; the rows are those of the join over every
    // movement. Grouped in the order of the indexes over customers, kinds and periods, which hold
    // all that a statistics per customer and kind reads.
    struct Column
    {
        const char* expression; // over the sums v
        const char* name;
    };
    const Column customer{"v.Kundennummer", "Kundennummer"};
    const Column customerName{"Kunden.Kundenname", "Kundenname"};
    const Column kind{"v.Palettenart_Referenz", "Ref_LG"};
    const Column kindName{"Palettenarten.Palettenart", "Leergutart"};
    // Older books hold an emptied marker as '' beside the NULL of one never set: one group.
    const Column marker{"v.Kennzeichen", "Kennzeichen"};
    const QList<Column> groups[] = {
        {customer, customerName, kind, kindName},
        {kind, kindName},
        {kind, kindName, marker},
        {marker, kind, kindName},
    };
    static const char* const Keys[] = {"Kundennummer, Palettenart_Referenz", "Palettenart_Referenz",
                                       "Palettenart_Referenz, NULLIF(Kennzeichen, '')",
                                       "NULLIF(Kennzeichen, ''), Palettenart_Referenz"};
    static const char* const SummedKeys[] = {Keys[0], Keys[1],
                                             "Palettenart_Referenz, NULLIF(Kennzeichen, '') AS Kennzeichen",
                                             "NULLIF(Kennzeichen, '') AS Kennzeichen, Palettenart_Referenz"};
    static const char* const PeriodColumns[] = {nullptr, "Monat", "KW", "Datum"};
    const int g = qBound(0, grouping, 3);
    const int p = qBound(0, period, 3);

    // Every column named in quotes: the server engine would give the unquoted ones in lower case.
    QStringList selected;
    for (const Column& c : groups[g])
        selected << QStringLiteral("%1 AS \"%2\"").arg(QString::fromLatin1(c.expression), QString::fromLatin1(c.name));
    selected << QStringLiteral("v.Jahr AS \"Jahr\"");

    // The stored Jahr is the calendar year; a week needs the year its Thursday lies in.
    const QString keys = QString::fromLatin1(Keys[g]);
    const QString year = p == 2 ? dialect.isoWeekYearOf(QStringLiteral("Datum")) : QStringLiteral("Jahr");
    QStringList summed{QString::fromLatin1(SummedKeys[g]), year + QStringLiteral(" AS Jahr")};
    QStringList grouped{keys, year};
    if (PeriodColumns[p]) {
        const QString column = QString::fromLatin1(PeriodColumns[p]);
        selected << QStringLiteral("v.%1 AS \"%1\"").arg(column);
        summed << column;
        // A day before its year, in the order of the index over customers, kinds and days.
        if (p == 3)
            grouped.insert(1, column);
        else
            grouped << column;
    }

    SqlStatement s{
        {QStringLiteral("SELECT ") + selected.join(QStringLiteral(", ")) +
             QStringLiteral(", v.SU_Ausgang AS \"SU_Ausgang\", v.SU_Eingang AS \"SU_Eingang\", v.Saldo AS \"Saldo\""),
         QStringLiteral("FROM (SELECT ") + summed.join(QStringLiteral(", ")) +
             QStringLiteral(", Sum(geliefert) AS SU_Ausgang, Sum(zurück) AS SU_Eingang, Sum(Buchungssaldo) AS Saldo"),
         QStringLiteral("FROM LeergutBewegungen GROUP BY ") + grouped.join(QStringLiteral(", ")) +
             QStringLiteral(") v")},
        {}};
    if (g == 0)
        s.lines << QStringLiteral("INNER JOIN Kunden ON Kunden.Kundennummer = v.Kundennummer");
    s.lines << QStringLiteral(
        "INNER JOIN Palettenarten ON Palettenarten.Palettenart_Referenz = v.Palettenart_Referenz");
    return s;
}

SqlStatement kindTotals()
{
    // Summed per customer and kind first, as the balance view does, from the index over the keys,
    // dates and quantities; then named and added up per kind.
    return {{QStringLiteral("SELECT v.Palettenart_Referenz, Palettenarten.Palettenart, Sum(v.SummeGeliefert) AS "
                            "Geliefert, Sum(v.SummeZurueck) AS Zurueck, Sum(v.Saldo) AS Saldo"),
             QStringLiteral("FROM (SELECT Kundennummer, Palettenart_Referenz, Sum(geliefert) AS SummeGeliefert, "
                            "Sum(zurück) AS SummeZurueck, Sum(Buchungssaldo) AS Saldo FROM LeergutBewegungen"),
             QStringLiteral("GROUP BY Kundennummer, Palettenart_Referenz) v"),
             QStringLiteral("INNER JOIN Kunden ON Kunden.Kundennummer = v.Kundennummer INNER JOIN Palettenarten ON "
                            "Palettenarten.Palettenart_Referenz = v.Palettenart_Referenz"),
             QStringLiteral("GROUP BY v.Palettenart_Referenz, Palettenarten.Palettenart")},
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
