// The balance pages' steps of bench_pages: each shows a page through its own code on the book of
// the data module and reads every field the grid shows in every row (lookups and running balance
// included). Beside it stand the best single statement for the same rows that we know, read by
// the engine's own command-line tool and walked with QSqlQuery, and the old program's statements
// for them. A step is a Trial: the calls, which the runner times, and the tool's statements.

#pragma once

#include "EngineTool.h"
#include "data/BalanceSql.h"
#include "data/Globals.h"
#include "data/TDM2.h"
#include "platform/Connection.h"
#include "platform/DataSet.h"
#include "platform/SqlStatement.h"
#include "platform/gui/DataGrid.h"
#include "platform/gui/GridLayoutIni.h"
#include "platform/gui/LookupCombo.h"
#include "ui/ProgramParts.h"
#include "ui/pages/GroupedBalancesPage.h"
#include "ui/pages/KindTotalsPage.h"
#include "ui/pages/MovementsPage.h"
#include "ui/pages/StatisticsPage.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QString>
#include <functional>
#include <memory>

// What the main window hands its pages: here the data module the benchmark opened.
inline ProgramParts& benchParts()
{
    static ProgramParts parts;
    parts.dm = DM2;
    return parts;
}

namespace PageSteps {

// One step: the page's work, which gives the rows shown; the best statement for the same rows;
// the old program's statements (may be empty). `before` readies each run of the page, untimed.
// `tool` is the best statement as the engine's tool runs it.
struct Trial
{
    QString name;
    std::function<void()> before;
    std::function<int()> page;
    std::function<void()> best;
    std::function<void()> old;
    std::shared_ptr<QObject> owner; // what the calls work on
    QList<ToolStatement> tool;
};

// The period the movements steps show, and the span of the book.
struct Book
{
    int year = 2024;
    QDate first{2010, 1, 1};
    QDate last{2024, 12, 31};
};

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
        qFatal("reference statement failed: %s\n%s", qPrintable(q.lastError().text()), qPrintable(statement.text()));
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

inline QDateTime midnight(const QDate& day)
{
    return QDateTime(day, QTime(0, 0));
}

// The movements with their running balances and the sums carried forward to the period's start
// as one statement: the page's own, the fastest we know that reads the period's movements once.
inline SqlStatement movementsBest(const QDate& from, const QDate& to, const SqlDialect& dialect)
{
    return BalanceSql::movements({from, to, QVariant(), QVariant()}, dialect);
}

// The old program's two statements of the movements page: the sums carried forward of everyone
// with the names joined to every movement, and the movements of the period. It then asked for the
// running balance with one more statement per row shown, which is left out here.
inline QList<SqlStatement> movementsOld(const QDate& from, const QDate& to)
{
    return {{{QStringLiteral(
                 "SELECT LeergutBewegungen.Kundennummer, LeergutBewegungen.Palettenart_Referenz, "
                 "Sum(LeergutBewegungen.geliefert) AS Summegeliefert, Sum(LeergutBewegungen.zurück) AS Summezurueck, "
                 "Sum(LeergutBewegungen.Buchungssaldo) AS Saldovortrag, Kunden.Kundenname, Palettenarten.Palettenart, "
                 "Kunden.Email FROM Palettenarten INNER JOIN LeergutBewegungen ON Palettenarten.Palettenart_Referenz "
                 "= LeergutBewegungen.Palettenart_Referenz INNER JOIN Kunden ON Kunden.Kundennummer = "
                 "LeergutBewegungen.Kundennummer WHERE Datum < ? GROUP BY LeergutBewegungen.Kundennummer, "
                 "LeergutBewegungen.Palettenart_Referenz, Kunden.Kundenname, Palettenarten.Palettenart, Kunden.Email")},
             {midnight(from)}},
            {{QStringLiteral("Select * from LeergutBewegungen WHERE datum >= ? and datum <= ? ORDER BY Kundennummer, "
                             "Palettenart_Referenz, Datum")},
             {midnight(from), midnight(to)}}};
}

// Per customer and kind the sums of the period, summed first and named afterwards.
inline SqlStatement groupedBest(const QDate& from, const QDate& to)
{
    return {{QStringLiteral(
                "SELECT v.Kundennummer, v.Palettenart_Referenz, v.SummeGeliefert, v.SummeZurueck, v.Saldo, v.zuletzt, "
                "Kunden.Kundenname, Kunden.Email, Palettenarten.Palettenart FROM (SELECT Kundennummer, "
                "Palettenart_Referenz, Sum(geliefert) AS SummeGeliefert, Sum(zurück) AS SummeZurueck, "
                "Sum(Buchungssaldo) AS Saldo, Max(Datum) AS zuletzt FROM LeergutBewegungen WHERE Kundennummer > ? "
                "AND Datum >= ? AND Datum < ? GROUP BY Kundennummer, Palettenart_Referenz) v "
                "INNER JOIN Kunden ON Kunden.Kundennummer = v.Kundennummer "
                "INNER JOIN Palettenarten ON Palettenarten.Palettenart_Referenz = v.Palettenart_Referenz "
                "ORDER BY v.Kundennummer, v.Palettenart_Referenz")},
            {-1.0, midnight(from), midnight(to.addDays(1))}};
}

// The grouped balances as the old program wrote them, dates compared inclusive.
inline SqlStatement groupedOld(const QDate& from, const QDate& to)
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
            {midnight(from), midnight(to)}};
}

// The totals per kind over the customers that exist, as the balance view has them: summed per
// customer and kind first, named and added up per kind afterwards.
inline SqlStatement totalsBest()
{
    return {{QStringLiteral(
                "SELECT v.Palettenart_Referenz, Palettenarten.Palettenart, Sum(v.SummeGeliefert) AS Geliefert, "
                "Sum(v.SummeZurueck) AS Zurueck, Sum(v.Saldo) AS Saldo FROM (SELECT Kundennummer, "
                "Palettenart_Referenz, Sum(geliefert) AS SummeGeliefert, Sum(zurück) AS SummeZurueck, "
                "Sum(Buchungssaldo) AS Saldo FROM LeergutBewegungen GROUP BY Kundennummer, Palettenart_Referenz) v "
                "INNER JOIN Kunden ON Kunden.Kundennummer = v.Kundennummer "
                "INNER JOIN Palettenarten ON Palettenarten.Palettenart_Referenz = v.Palettenart_Referenz "
                "GROUP BY v.Palettenart_Referenz, Palettenarten.Palettenart")},
            {}};
}

inline SqlStatement totalsOld()
{
    return {{QStringLiteral("Select Palettenart_Referenz, Palettenart, Sum(SummeGeliefert) AS Geliefert, "
                            "Sum(SummeZurueck) AS Zurueck, SUM (Saldo) AS Saldo from Summen group by "
                            "Palettenart_Referenz, Palettenart")},
            {}};
}

// The statistics summed over the movements alone, then named. By week the year is that of the
// week, as the page has it.
inline SqlStatement statisticsBest(int grouping, int period, const SqlDialect& dialect)
{
    static const char* const Keys[] = {"Kundennummer, Palettenart_Referenz", "Palettenart_Referenz",
                                       "Palettenart_Referenz, Kennzeichen", "Kennzeichen, Palettenart_Referenz"};
    static const char* const Named[] = {
        "v.Kundennummer, Kunden.Kundenname, v.Palettenart_Referenz AS Ref_LG, Palettenarten.Palettenart AS Leergutart",
        "v.Palettenart_Referenz AS Ref_LG, Palettenarten.Palettenart AS Leergutart",
        "v.Palettenart_Referenz AS Ref_LG, Palettenarten.Palettenart AS Leergutart, v.Kennzeichen",
        "v.Kennzeichen, v.Palettenart_Referenz AS Ref_LG, Palettenarten.Palettenart AS Leergutart"};
    static const char* const Periods[] = {"", "Monat", "KW", "Datum"};
    const QString year = period == 2 ? dialect.isoWeekYearOf(QStringLiteral("Datum")) : QStringLiteral("Jahr");
    const QString column = QString::fromLatin1(Periods[period]);
    const QString inner = column.isEmpty() ? QString() : QStringLiteral(", ") + column;
    const QString outer = column.isEmpty() ? QString() : QStringLiteral(", v.") + column;
    // By day the day comes before the year, in the order of the index that holds both.
    const QString grouped = period == 3 ? QStringLiteral("Datum, Jahr") : year + inner;
    QString text = QStringLiteral("SELECT %1, v.Jahr%2, v.SU_Ausgang, v.SU_Eingang, v.Saldo FROM (SELECT %3, %4 AS "
                                  "Jahr%5, Sum(geliefert) AS SU_Ausgang, Sum(zurück) AS SU_Eingang, "
                                  "Sum(Buchungssaldo) AS Saldo FROM LeergutBewegungen GROUP BY %3, %6) v ")
                       .arg(QString::fromLatin1(Named[grouping]), outer, QString::fromLatin1(Keys[grouping]), year,
                            inner, grouped);
    if (grouping == 0)
        text += QStringLiteral("INNER JOIN Kunden ON Kunden.Kundennummer = v.Kundennummer ");
    text += QStringLiteral("INNER JOIN Palettenarten ON Palettenarten.Palettenart_Referenz = v.Palettenart_Referenz");
    return {{text}, {}};
}

// The statistics as the old program wrote them: the stored Jahr in every variant.
inline SqlStatement statisticsOld(int grouping, int period)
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

// `movements`: one year of every customer and kind, refreshed by its button.
inline Trial movements(TDM2& dm, const Book& book)
{
    auto page = std::make_shared<MovementsPage>(benchParts(), nullptr);
    page->attachData();
    page->wwDBDateTimePicker1->setDate(QDate(book.year, 1, 1));
    page->wwDBDateTimePicker2->setDate(QDate(book.year, 12, 31));
    Connection& c = *dm.ADOConnection1;
    const QDate from(book.year, 1, 1), to(book.year, 12, 31);
    return {QStringLiteral("movements"),
            {},
            [p = page.get()] {
                p->Button4Click();
                return readGrid(p->wwDBGrid5);
            },
            [&c, from, to] { walk(c, movementsBest(from, to, c.dialect())); },
            [&c, from, to] {
                for (const SqlStatement& s : movementsOld(from, to))
                    walk(c, s);
            },
            page,
            {{movementsBest(from, to, c.dialect())}}};
}

// `switch`: the movements page shown again by its action on a book whose balances are in order.
inline Trial pageSwitch(TDM2& dm, const Book& book)
{
    Trial t = movements(dm, book);
    t.name = QStringLiteral("switch");
    auto* page = static_cast<MovementsPage*>(t.owner.get());
    t.page = [page] {
        page->prepare();
        return readGrid(page->wwDBGrid5);
    };
    return t;
}

// `grouped`: every customer and kind over the whole span of the book.
inline Trial grouped(TDM2& dm, const Book& book)
{
    auto page = std::make_shared<GroupedBalancesPage>(benchParts(), nullptr);
    page->attachData();
    page->pickdatumvon11->setDate(book.first);
    page->pickdatumbis11->setDate(book.last);
    Connection& c = *dm.ADOConnection1;
    return {QStringLiteral("grouped"),
            {},
            [p = page.get()] {
                p->Button1Click();
                return readGrid(p->wwDBGrid4);
            },
            [&c, book] { walk(c, groupedBest(book.first, book.last)); },
            [&c, book] { walk(c, groupedOld(book.first, book.last)); },
            page,
            {{groupedBest(book.first, book.last)}}};
}

// `totals`: the totals per kind, shown by the page's action.
inline Trial totals(TDM2& dm, const Book&)
{
    auto page = std::make_shared<KindTotalsPage>(benchParts(), nullptr);
    page->attachData();
    Connection& c = *dm.ADOConnection1;
    return {QStringLiteral("totals"),
            {},
            [p = page.get()] {
                p->prepare();
                return readGrid(p->wwDBGrid6);
            },
            [&c] { walk(c, totalsBest()); },
            [&c] { walk(c, totalsOld()); },
            page,
            {{totalsBest()}}};
}

// `statistics`: one trial per combination of grouping and period, on one page.
inline QList<Trial> statistics(TDM2& dm, const Book&)
{
    auto page = std::make_shared<StatisticsPage>(benchParts(), nullptr);
    page->attachData();
    Connection& c = *dm.ADOConnection1;
    QList<Trial> trials;
    for (int grouping = 0; grouping < 4; ++grouping) {
        for (int period = 0; period < 4; ++period) {
            StatisticsPage* p = page.get();
            trials << Trial{QStringLiteral("statistics %1").arg(GridLayoutIni::statistik(grouping, period)),
                            {},
                            [p, grouping, period] {
                                p->wwRadioGroup2Items->button(grouping)->setChecked(true);
                                p->wwRadioGroup1Items->button(period)->setChecked(true);
                                p->wwRadioGroup1Click();
                                return readGrid(p->wwDBGrid7);
                            },
                            [&c, grouping, period] { walk(c, statisticsBest(grouping, period, c.dialect())); },
                            [&c, grouping, period] { walk(c, statisticsOld(grouping, period)); },
                            page,
                            {{statisticsBest(grouping, period, c.dialect())}}};
        }
    }
    return trials;
}

} // namespace PageSteps
