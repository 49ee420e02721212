// The balance pages' steps of bench_pages: each shows a page through its own code on the book of
// the data module, reads every field the grid shows in every row (lookups and running balance
// included), and is set against one bare statement walked with QSqlQuery that reads the same
// rows. Each returns the seconds of both, the rows and the rows the step wrote.

#pragma once

#include "data/BalanceSql.h"
#include "data/Globals.h"
#include "data/TDM2.h"
#include "platform/Connection.h"
#include "platform/DataSet.h"
#include "platform/gui/DataGrid.h"
#include "platform/gui/GridLayoutIni.h"
#include "platform/gui/LookupCombo.h"
#include "ui/pages/GroupedBalancesPage.h"
#include "ui/pages/KindTotalsPage.h"
#include "ui/pages/MovementsPage.h"
#include "ui/pages/StatisticsPage.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QString>
#include <algorithm>
#include <functional>
#include <memory>

namespace PageSteps {

struct Result
{
    double seconds = 0;   // the page
    double reference = 0; // the bare statement
    int rows = 0;
    qint64 written = 0;
    QString detail; // which variant, where a step tries several
};

// The period the movements step shows, and the span of the book.
struct Book
{
    int year = 2024;
    QDate first{2010, 1, 1};
    QDate last{2024, 12, 31};
};

inline double secondsOf(const std::function<void()>& work)
{
    QElapsedTimer timer;
    timer.start();
    work();
    return double(timer.nsecsElapsed()) / 1e9;
}

// The page and its reference in turn, twice, each the better of its two runs: the first run may
// pay for reading the book into the caches, and neither side gets only warm ones.
inline void timeBoth(Result& r, const std::function<void()>& page, const std::function<void()>& reference)
{
    r.seconds = secondsOf(page);
    r.reference = secondsOf(reference);
    r.seconds = std::min(r.seconds, secondsOf(page));
    r.reference = std::min(r.reference, secondsOf(reference));
}

// What a grid does to show its rows: every shown field of every row as display text.
inline int readGrid(DataGrid* grid)
{
    QAbstractItemModel* model = grid->model();
    const int rows = model->rowCount();
    const int columns = model->columnCount();
    qsizetype characters = 0;
    for (int row = 0; row < rows; ++row) {
        for (int column = 1; column < columns; ++column)
            characters += model->data(model->index(row, column)).toString().size();
    }
    return characters < 0 ? -1 : rows;
}

// Every value of every row of one statement, as a program would read it.
inline int walk(Connection& connection, const SqlStatement& statement)
{
    QSqlQuery q(connection.database());
    q.setForwardOnly(true);
    q.prepare(statement.text());
    const SqlDialect dialect = connection.dialect();
    for (const QVariant& value : statement.values)
        q.addBindValue(dialect.bindValue(value));
    if (!q.exec())
        qFatal("reference statement failed: %s", qPrintable(q.lastError().text()));
    const int columns = q.record().count();
    int rows = 0;
    qsizetype characters = 0;
    while (q.next()) {
        for (int c = 0; c < columns; ++c)
            characters += q.value(c).toString().size();
        ++rows;
    }
    return characters < 0 ? -1 : rows;
}

// Rows of the movements inserted, changed or deleted since the mark.
class WriteCounter
{
public:
    explicit WriteCounter(Connection& connection) : m_connection(connection) { m_mark = counter(); }
    qint64 written() const { return counter() - m_mark; }

private:
    qint64 counter() const
    {
        QSqlQuery q(m_connection.database());
        if (m_connection.engine() == Engine::Sqlite) {
            q.exec(QStringLiteral("SELECT total_changes()"));
            return q.next() ? q.value(0).toLongLong() : 0;
        }
        // Every row written since gets a newer transaction id; the id taken here is one of them.
        if (m_mark < 0) {
            q.exec(QStringLiteral("SELECT txid_current() % 4294967296"));
            return q.next() ? q.value(0).toLongLong() : 0;
        }
        q.prepare(QStringLiteral("SELECT count(*) FROM LeergutBewegungen WHERE xmin::text::bigint > ?"));
        q.addBindValue(m_mark);
        q.exec();
        return m_mark + (q.next() ? q.value(0).toLongLong() : 0);
    }

    Connection& m_connection;
    qint64 m_mark = -1;
};

// The movements with their running balances as one statement: the window sum of the period on
// top of the sums carried forward to its start.
inline SqlStatement movementsReference(const QDate& from, const QDate& to)
{
    return {
        {QStringLiteral("SELECT m.*, Kunden.Kundenname, Palettenarten.Palettenart, v.Saldovortrag, v.Summezurueck, "
                        "v.Summegeliefert, COALESCE(v.Saldovortrag, 0) + SUM(m.Buchungssaldo) OVER (PARTITION BY "
                        "m.Kundennummer, m.Palettenart_Referenz ORDER BY m.Datum RANGE BETWEEN UNBOUNDED PRECEDING AND "
                        "CURRENT ROW) AS LaufenderSaldo "
                        "FROM LeergutBewegungen m "
                        "LEFT JOIN Kunden ON Kunden.Kundennummer = m.Kundennummer "
                        "LEFT JOIN Palettenarten ON Palettenarten.Palettenart_Referenz = m.Palettenart_Referenz "
                        "LEFT JOIN (SELECT Kundennummer, Palettenart_Referenz, Sum(geliefert) AS Summegeliefert, "
                        "Sum(zurück) AS Summezurueck, Sum(Buchungssaldo) AS Saldovortrag FROM LeergutBewegungen "
                        "WHERE Datum < ? GROUP BY Kundennummer, Palettenart_Referenz) v "
                        "ON v.Kundennummer = m.Kundennummer AND v.Palettenart_Referenz = m.Palettenart_Referenz "
                        "WHERE m.Datum >= ? AND m.Datum < ? "
                        "ORDER BY m.Kundennummer, m.Palettenart_Referenz, m.Datum, m.ID")},
        {QDateTime(from, QTime(0, 0)), QDateTime(from, QTime(0, 0)), QDateTime(to.addDays(1), QTime(0, 0))}};
}

// The grouped balances as the old program wrote them, dates compared inclusive.
inline SqlStatement groupedReference(const QDate& from, const QDate& to)
{
    return {{QStringLiteral(
                "SELECT LeergutBewegungen.Kundennummer, LeergutBewegungen.Palettenart_Referenz, "
                "Sum(LeergutBewegungen.geliefert) AS SummeGeliefert, Sum(LeergutBewegungen.zurück) AS SummeZurueck, "
                "Sum(LeergutBewegungen.Buchungssaldo) AS Saldo, Max(LeergutBewegungen.Datum) AS zuletzt, "
                "Kunden.Kundenname, Kunden.Email, Palettenarten.Palettenart "
                "FROM Palettenarten INNER JOIN LeergutBewegungen ON Palettenarten.Palettenart_Referenz = "
                "LeergutBewegungen.Palettenart_Referenz INNER JOIN Kunden ON Kunden.Kundennummer = "
                "LeergutBewegungen.Kundennummer "
                "WHERE LeergutBewegungen.Kundennummer > -1 AND LeergutBewegungen.Datum >= ? AND "
                "LeergutBewegungen.Datum <= ? "
                "GROUP BY LeergutBewegungen.Kundennummer, LeergutBewegungen.Palettenart_Referenz, Kunden.Kundenname, "
                "Kunden.Email, Palettenarten.Palettenart "
                "ORDER BY LeergutBewegungen.Kundennummer, LeergutBewegungen.Palettenart_Referenz")},
            {QDateTime(from, QTime(0, 0)), QDateTime(to, QTime(0, 0))}};
}

// The statistics as the old program wrote them: the stored Jahr in every variant.
inline SqlStatement statisticsReference(int grouping, int period)
{
    static const char* const Selected[] = {
        "LeergutBewegungen.Kundennummer, Kunden.Kundenname, LeergutBewegungen.Palettenart_Referenz AS Ref_LG, "
        "Palettenarten.Palettenart AS Leergutart",
        "LeergutBewegungen.Palettenart_Referenz AS Ref_LG, Palettenarten.Palettenart AS Leergutart",
        "LeergutBewegungen.Palettenart_Referenz AS Ref_LG, Palettenarten.Palettenart AS Leergutart, "
        "LeergutBewegungen.Kennzeichen",
        "LeergutBewegungen.Kennzeichen, LeergutBewegungen.Palettenart_Referenz AS Ref_LG, Palettenarten.Palettenart "
        "AS Leergutart"};
    static const char* const Grouped[] = {
        "LeergutBewegungen.Kundennummer, Kunden.Kundenname, LeergutBewegungen.Palettenart_Referenz, "
        "Palettenarten.Palettenart",
        "LeergutBewegungen.Palettenart_Referenz, Palettenarten.Palettenart",
        "LeergutBewegungen.Palettenart_Referenz, Palettenarten.Palettenart, LeergutBewegungen.Kennzeichen",
        "LeergutBewegungen.Kennzeichen, LeergutBewegungen.Palettenart_Referenz, Palettenarten.Palettenart"};
    static const char* const Period[] = {"", ", LeergutBewegungen.Monat", ", LeergutBewegungen.KW",
                                         ", LeergutBewegungen.Datum"};
    const QString join =
        grouping == 0 ? QStringLiteral("FROM Palettenarten INNER JOIN LeergutBewegungen ON "
                                       "Palettenarten.Palettenart_Referenz = LeergutBewegungen.Palettenart_Referenz "
                                       "INNER JOIN Kunden ON Kunden.Kundennummer = LeergutBewegungen.Kundennummer")
                      : QStringLiteral("FROM Palettenarten INNER JOIN LeergutBewegungen ON "
                                       "Palettenarten.Palettenart_Referenz = LeergutBewegungen.Palettenart_Referenz");
    return {{QStringLiteral("SELECT %1, LeergutBewegungen.Jahr%2, Sum(LeergutBewegungen.geliefert) AS SU_Ausgang, "
                            "Sum(LeergutBewegungen.zurück) AS SU_Eingang, Sum(LeergutBewegungen.Buchungssaldo) AS "
                            "Saldo %3 GROUP BY %4, LeergutBewegungen.Jahr%2")
                 .arg(QString::fromLatin1(Selected[grouping]), QString::fromLatin1(Period[period]), join,
                      QString::fromLatin1(Grouped[grouping]))},
            {}};
}

inline SqlStatement totalsReference()
{
    return {{QStringLiteral("Select Palettenart_Referenz, Palettenart, Sum(SummeGeliefert) AS Geliefert, "
                            "Sum(SummeZurueck) AS Zurueck, SUM (Saldo) AS Saldo from Summen group by "
                            "Palettenart_Referenz, Palettenart")},
            {}};
}

// `movements`: one year of every customer and kind.
inline Result movements(TDM2& dm, const Book& book)
{
    ProgramParts parts;
    parts.dm = &dm;
    MovementsPage page(parts, nullptr);
    page.attachData();
    page.wwDBDateTimePicker1->setDate(QDate(book.year, 1, 1));
    page.wwDBDateTimePicker2->setDate(QDate(book.year, 12, 31));
    Connection& connection = *dm.ADOConnection1;
    Result r;
    const WriteCounter writes(connection);
    timeBoth(
        r,
        [&] {
            page.Button4Click();
            r.rows = readGrid(page.wwDBGrid5);
        },
        [&] { walk(connection, movementsReference(QDate(book.year, 1, 1), QDate(book.year, 12, 31))); });
    r.written = writes.written();
    return r;
}

// `switch`: the movements page shown again by its action on a book whose balances are in order.
inline Result pageSwitch(TDM2& dm, const Book& book)
{
    ProgramParts parts;
    parts.dm = &dm;
    MovementsPage page(parts, nullptr);
    page.attachData();
    page.wwDBDateTimePicker1->setDate(QDate(book.year, 1, 1));
    page.wwDBDateTimePicker2->setDate(QDate(book.year, 12, 31));
    Connection& connection = *dm.ADOConnection1;
    Result r;
    const WriteCounter writes(connection);
    timeBoth(
        r,
        [&] {
            page.prepare();
            r.rows = readGrid(page.wwDBGrid5);
        },
        [&] { walk(connection, movementsReference(QDate(book.year, 1, 1), QDate(book.year, 12, 31))); });
    r.written = writes.written();
    return r;
}

// `grouped`: every customer and kind over the whole span of the book.
inline Result grouped(TDM2& dm, const Book& book)
{
    ProgramParts parts;
    parts.dm = &dm;
    GroupedBalancesPage page(parts, nullptr);
    page.attachData();
    page.pickdatumvon11->setDate(book.first);
    page.pickdatumbis11->setDate(book.last);
    Connection& connection = *dm.ADOConnection1;
    Result r;
    const WriteCounter writes(connection);
    timeBoth(
        r,
        [&] {
            page.Button1Click();
            r.rows = readGrid(page.wwDBGrid4);
        },
        [&] { walk(connection, groupedReference(book.first, book.last)); });
    r.written = writes.written();
    return r;
}

// `totals`: the totals per kind.
inline Result totals(TDM2& dm, const Book&)
{
    ProgramParts parts;
    parts.dm = &dm;
    KindTotalsPage page(parts, nullptr);
    page.attachData();
    Connection& connection = *dm.ADOConnection1;
    Result r;
    const WriteCounter writes(connection);
    timeBoth(
        r,
        [&] {
            page.prepare();
            r.rows = readGrid(page.wwDBGrid6);
        },
        [&] { walk(connection, totalsReference()); });
    r.written = writes.written();
    return r;
}

// `statistics`: the slowest of the sixteen combinations, against the old statement of the same.
inline Result statistics(TDM2& dm, const Book&)
{
    ProgramParts parts;
    parts.dm = &dm;
    StatisticsPage page(parts, nullptr);
    page.attachData();
    Connection& connection = *dm.ADOConnection1;
    Result slowest;
    slowest.seconds = -1;
    const WriteCounter writes(connection);
    for (int grouping = 0; grouping < 4; ++grouping) {
        for (int period = 0; period < 4; ++period) {
            page.wwRadioGroup2Items->button(grouping)->setChecked(true);
            page.wwRadioGroup1Items->button(period)->setChecked(true);
            Result r;
            timeBoth(
                r,
                [&] {
                    page.wwRadioGroup1Click();
                    r.rows = readGrid(page.wwDBGrid7);
                },
                [&] { walk(connection, statisticsReference(grouping, period)); });
            r.detail = GridLayoutIni::statistik(grouping, period);
            if (r.seconds > slowest.seconds)
                slowest = r;
        }
    }
    slowest.written = writes.written();
    return slowest;
}

// The steps of the balance pages, in the order they run.
inline const std::pair<const char*, Result (*)(TDM2&, const Book&)> Steps[] = {
    {"movements", &movements},   {"grouped", &grouped},   {"totals", &totals},
    {"statistics", &statistics}, {"switch", &pageSwitch},
};

} // namespace PageSteps
