#pragma once

#include "CascadeSql.h"

#include <QDateTime>
#include <QHash>
#include <QSet>
#include <QVariant>
#include <utility>
#include <vector>

class Connection;
class DataSet;
class DbError;
class Field;

// The rules that hold whichever window edits the rows: defaults of new rows, the checks and stamps
// of a save, pending edits posted before a close, the computed fields, the refusals of the database
// put in words of the record, and what a delete of a customer or kind takes with it. The data
// module binds them to its data sets' events.
//
// A rule that refuses shows its message and throws the silent abort; the row stays in editing.
class PostingRules
{
public:
    // `connection` is the main database's; `kinds` the kinds table, whose current row a new
    // own-stock movement belongs to; `movements` the movements list with the running balances;
    // `carried` the sums carried forward to the start of the movements page's period.
    PostingRules(Connection& connection, DataSet& kinds, DataSet& movements, DataSet& carried);
    PostingRules(const PostingRules&) = delete;
    PostingRules& operator=(const PostingRules&) = delete;

    // A movement of the entry list: dated today with nothing booked, stamped as created; saved
    // only with a kind and a customer, its balance and period computed, stamped as changed.
    void newEntry(DataSet& dataSet);
    void saveEntry(DataSet& dataSet);
    // A movement of the movements list: its period and change stamp; Buchungssaldo stays as stored.
    void saveListedMovement(DataSet& dataSet);
    // A new kind starts with a value and stock of 0.
    void newKind(DataSet& dataSet);
    // A balance row's Betrag: Saldo times the kind's value.
    void balanceValue(DataSet& dataSet);
    // An own-stock movement of the current kind, and its change log.
    void newStockMovement(DataSet& dataSet);
    void saveStockMovement(DataSet& dataSet);
    // Posts a row still being edited before its data set closes; a failed post is shown and the
    // close goes on.
    void postBeforeClose(DataSet& dataSet);
    // The company record: a changed row is posted before the close, and a failed post stops it.
    void postCompanyRecord(DataSet& dataSet);

    // A kind, customer or movement that the database refused to store: a message in words of the
    // record, with the database's text as detail.
    void kindRefused(DataSet& dataSet, const DbError& error);
    void customerRefused(DataSet& dataSet, const DbError& error);
    void movementRefused(DataSet& dataSet, const DbError& error);

    // Deleting a customer or a kind deletes its movements with it, as the schema cascades. The
    // question names them (No is its default answer); the delete is refused when the book holds
    // more of them by then than the question named, and when nobody was asked.
    QString deleteQuestion(DataSet& dataSet, CascadeSql::Master master);
    void checkDelete(DataSet& dataSet, CascadeSql::Master master);

    // The running balance of a movement of the movements list: the sum of the stored Buchungssaldo
    // of every movement of its customer and kind dated on or before its date, in the whole table.
    void runningBalance(DataSet& dataSet);
    // The balances are read once per open of the movements list instead of once per row, and only
    // where a row asks for them; these keep them in step with what the list writes, and with a
    // rollback that took writes back.
    void movementsOpened(DataSet& dataSet);
    void movementsChanged();
    void rolledBack();
    // The day from which the carried-forward sums are open (invalid: none are); while they are,
    // the running balances build on them instead of adding up the movements before that day again.
    void carriedForwardFrom(const QDate& from);

private:
    void collectBalanceKeys(DataSet& dataSet);
    void loadRunningBalances();

    Connection& m_connection;
    DataSet& m_kinds;
    DataSet& m_movements;
    DataSet& m_carried;

    // Per customer and kind, the dates of the loaded span that have movements in ascending order,
    // each with the sum of Buchungssaldo up to and including that date, and the sum before the
    // span.
    struct BalanceStep
    {
        qint64 moment; // milliseconds counted from a fixed day, free of time zones
        double balance;
    };
    struct BalanceSteps
    {
        double before = 0;
        std::vector<BalanceStep> steps;
    };
    QHash<std::pair<double, double>, BalanceSteps> m_balances;
    // The customers and kinds that were loaded; m_balanceAllCustomers (Kinds): every one.
    QSet<double> m_balanceCustomers;
    QSet<double> m_balanceKinds;
    bool m_balanceAllCustomers = true;
    bool m_balanceAllKinds = true;
    // The span of dates loaded one by one, as the list's rows have them; earlier ones are summed.
    QDateTime m_balanceFrom;
    QDateTime m_balanceTo;
    // Where the sums that the carried-forward data set holds start, while it holds them.
    QDateTime m_carriedFrom;
    enum class BalanceCache
    {
        Unread, // the list was opened; what it shows is not collected yet
        Stale,
        Loaded,
        Failed // the statement failed: the balances stay empty until the next open or post
    };
    BalanceCache m_balanceCache = BalanceCache::Stale;
    // The fields the running balance reads and writes, found once rather than for every row.
    struct RunningFields
    {
        const DataSet* dataSet = nullptr;
        Field* customer = nullptr;
        Field* kind = nullptr;
        Field* datum = nullptr;
        Field* balance = nullptr;
    };
    RunningFields m_running;
    // What the last delete question named: the user agreed to delete that much with the row.
    struct NamedDelete
    {
        const DataSet* dataSet = nullptr;
        QVariant key;
        CascadeSql::Dependents dependents;
    };
    NamedDelete m_namedDelete;
};
