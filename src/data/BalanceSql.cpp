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

SqlStatement movements(const Filter& filter, const SqlDialect& dialect)
{
    // The customer and kind chosen narrow the sums as well as the movements.
    QString keys;
    QVariantList keyValues;
    if (!filter.customer.isNull()) {
        keys += QStringLiteral(" AND Kundennummer = ?");
        keyValues << filter.customer;
    }
    if (!filter.kind.isNull()) {
        keys += QStringLiteral(" AND Palettenart_Referenz = ?");
        keyValues << filter.kind;
    }
    const QVariant from = startOf(filter.from);
    const QVariant to = endOf(filter.to);
    // The sums carried forward are shown for a customer and kind that are still there, as the
    // carried-forward query joins them; a running balance builds on the movements before the
    // period whoever they belong to. A movement without customer or kind has neither.
    const QString shown = QStringLiteral("CASE WHEN v.Benannt THEN v.%1 END AS %1");
    const QString carried = shown.arg(QStringLiteral("Summegeliefert")) + QStringLiteral(", ") +
                            shown.arg(QStringLiteral("Summezurueck")) + QStringLiteral(", ") +
                            shown.arg(QStringLiteral("Saldovortrag"));
    const QString named = QStringLiteral("%1.Kundennummer IS NOT NULL AND %1.Palettenart_Referenz IS NOT NULL");
    SqlStatement s;
    if (!dialect.isServer()) {
        // The running balance as one window sum over the movements of the period, each customer's
        // and kind's led by the sum of its movements before (no date, so first); the rows are
        // then read by their key, in the order shown.
        s.lines << QStringLiteral("WITH v AS (SELECT s.*, EXISTS (SELECT 1 FROM Kunden WHERE Kunden.Kundennummer = "
                                  "s.Kundennummer) AND EXISTS (SELECT 1 FROM Palettenarten WHERE "
                                  "Palettenarten.Palettenart_Referenz = s.Palettenart_Referenz) AS Benannt")
                << QStringLiteral("FROM (SELECT Kundennummer, Palettenart_Referenz, Sum(geliefert) AS Summegeliefert, "
                                  "Sum(zurück) AS Summezurueck, Sum(Buchungssaldo) AS Saldovortrag FROM "
                                  "LeergutBewegungen")
                << QStringLiteral("WHERE Datum < ?%1 GROUP BY Kundennummer, Palettenart_Referenz) s),").arg(keys)
                << QStringLiteral("l AS (SELECT ID, Sum(Buchungssaldo) OVER (PARTITION BY Kundennummer, "
                                  "Palettenart_Referenz ORDER BY Datum RANGE BETWEEN UNBOUNDED PRECEDING AND CURRENT "
                                  "ROW) AS Laufend")
                << QStringLiteral("FROM (SELECT NULL AS ID, Kundennummer, Palettenart_Referenz, NULL AS Datum, "
                                  "Saldovortrag AS Buchungssaldo FROM v UNION ALL")
                << QStringLiteral("SELECT ID, Kundennummer, Palettenart_Referenz, Datum, Buchungssaldo FROM "
                                  "LeergutBewegungen WHERE Datum >= ? AND Datum < ?%1))")
                       .arg(keys)
                << QStringLiteral("SELECT m.*, %1, CASE WHEN %2 THEN COALESCE(l.Laufend, 0) END AS LaufenderSaldo")
                       .arg(carried, named.arg(QLatin1Char('m')))
                << QStringLiteral("FROM l INNER JOIN LeergutBewegungen m ON m.ID = l.ID LEFT JOIN v ON v.Kundennummer "
                                  "= m.Kundennummer AND v.Palettenart_Referenz = m.Palettenart_Referenz")
                << QStringLiteral("ORDER BY m.Kundennummer, m.Palettenart_Referenz, m.Datum, m.ID");
        s.values << from << keyValues << from << to << keyValues;
        return s;
    }
    // Per customer and kind with movements in the period, in the order shown: the sums before it,
    // then its movements, found by the index over customers, kinds and dates, with the running
    // balance summed over them. Only the few movements of one customer and kind are ever sorted, so
    // that the server never writes a sort of the whole period to disk, and sends the first rows
    // while it is still at work on the others. Movements without a customer or kind, grouped as
    // such, are found by the empty key.
    const QString before = QStringLiteral("Sum(CASE WHEN Datum < ? THEN %1 END) AS %2");
    s.lines << QStringLiteral("WITH s AS (SELECT Kundennummer, Palettenart_Referenz, %1, %2, %3 FROM LeergutBewegungen")
                   .arg(before.arg(QStringLiteral("geliefert"), QStringLiteral("Summegeliefert")),
                        before.arg(QStringLiteral("zurück"), QStringLiteral("Summezurueck")),
                        before.arg(QStringLiteral("Buchungssaldo"), QStringLiteral("Saldovortrag")))
            << QStringLiteral("WHERE Datum < ?%1 GROUP BY Kundennummer, Palettenart_Referenz HAVING Max(Datum) >= ?),")
                   .arg(keys)
            << QStringLiteral(
                   "v AS (SELECT s.*, Kunden.Kundennummer IS NOT NULL AND Palettenarten.Palettenart_Referenz "
                   "IS NOT NULL AS Benannt FROM s LEFT JOIN Kunden ON Kunden.Kundennummer = "
                   "s.Kundennummer LEFT JOIN Palettenarten ON Palettenarten.Palettenart_Referenz = "
                   "s.Palettenart_Referenz ORDER BY s.Kundennummer, s.Palettenart_Referenz)")
            << QStringLiteral("SELECT m.* FROM v CROSS JOIN LATERAL (")
            << QStringLiteral(
                   "SELECT b.*, %1, CASE WHEN %2 THEN COALESCE(v.Saldovortrag, 0) + COALESCE(Sum(b.Buchungssaldo) "
                   "OVER (ORDER BY b.Datum RANGE BETWEEN UNBOUNDED PRECEDING AND CURRENT ROW), 0) END AS "
                   "LaufenderSaldo")
                   .arg(carried, named.arg(QLatin1Char('v')))
            << QStringLiteral("FROM LeergutBewegungen b WHERE b.Kundennummer = v.Kundennummer AND "
                              "b.Palettenart_Referenz = v.Palettenart_Referenz AND b.Datum >= ? AND b.Datum < ?")
            << QStringLiteral("UNION ALL SELECT b.*, NULL, NULL, NULL, NULL FROM LeergutBewegungen b WHERE "
                              "v.Kundennummer IS NULL AND b.Kundennummer IS NULL AND b.Palettenart_Referenz IS NOT "
                              "DISTINCT FROM v.Palettenart_Referenz AND b.Datum >= ? AND b.Datum < ?")
            << QStringLiteral("UNION ALL SELECT b.*, NULL, NULL, NULL, NULL FROM LeergutBewegungen b WHERE "
                              "v.Palettenart_Referenz IS NULL AND b.Kundennummer = v.Kundennummer AND "
                              "b.Palettenart_Referenz IS NULL AND b.Datum >= ? AND b.Datum < ?) m")
            << QStringLiteral("ORDER BY v.Kundennummer, v.Palettenart_Referenz, m.Datum, m.ID");
    s.values << from << from << from << to << keyValues << from << from << to << from << to << from << to;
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

QString staleBalance(const SqlDialect& dialect)
{
    return dialect.isDistinctFrom(QStringLiteral("Buchungssaldo"), QStringLiteral("geliefert - zurück"));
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
