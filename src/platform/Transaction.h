#pragma once

#include <QPointer>

class Connection;

// The writes of one scope on one connection, kept or lost together: begun on construction, kept
// by commit(), rolled back when the scope is left without it (an exception passing included).
//
// Nesting: one begun inside another on the same connection is a save point; only the outermost commit writes.
//
// The embedded engine takes the write lock at the start (BEGIN IMMEDIATE): a second workstation
// waits there, as long as the connection's busy timeout, rather than both reading and then
// waiting for each other to write. On the server engine a statement that fails spoils the whole
// transaction, so its commit then fails; a step whose failure is expected runs in a nested one.
//
// Data sets on the connection write through it, so their posts and deletes in the scope belong
// to the transaction, and a rollback takes them back from the rows in memory too (a row still
// being edited in such a data set is cancelled). Rows read inside the transaction (a data set
// opened or refreshed in it) are not read again: refresh them after a rollback.
class Transaction
{
public:
    // DbError with the driver's text when it cannot begin (the connection is closed, or another
    // workstation holds the write lock beyond the busy timeout).
    explicit Transaction(Connection& connection);
    // Rolls back what was not committed; never throws.
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    // Keeps the work. When that fails, nothing of it is written and DbError says why.
    void commit();
    // Takes back the work; the transaction has ended even when the database reports an error
    // (thrown as DbError).
    void rollback();
    bool isActive() const { return m_active && m_connection; }

private:
    friend class Connection;
    QString savepoint() const;
    QString rollbackWork() noexcept; // the driver's text when the database refused

    QPointer<Connection> m_connection;
    int m_level = 0; // 1 for the outermost
    bool m_active = false;
};
