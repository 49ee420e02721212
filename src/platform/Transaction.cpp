/*
 * Maps a stack of Transaction objects onto one connection. The outermost one issues BEGIN, or
 * BEGIN IMMEDIATE on the embedded engine, and each nested one a savepoint named by its depth. The
 * connection keeps them in m_transactions with the innermost last. commit and rollback run the
 * matching statements and then hand the level to the connection's endTransactions. The destructor
 * rolls back whatever is still active.
 */
#include "Transaction.h"

#include "Connection.h"
#include "Errors.h"

namespace {

// Runs one statement of the transaction's own; the driver's text when it fails. A connection that
// is no longer open has no transaction left to end.
QString run(Connection& connection, const QString& sql)
{
    // Only DbError is turned into text; callers decide whether an error text becomes a throw.
    try {
        connection.execute(sql);
        return {};
    } catch (const DbError& e) {
        return e.detail();
    }
}

} // namespace

Transaction::Transaction(Connection& connection) : m_connection(&connection)
{
    if (!connection.isOpen())
        throw DbError(Connection::notOpenText());
    // The first transaction on a connection gets level 1; one begun inside it gets level 2 and the
    // savepoint savepoint_2.
    m_level = connection.transactionDepth() + 1;
    QString sql;
    if (m_level > 1)
        sql = QStringLiteral("SAVEPOINT ") + savepoint();
    else if (connection.engine() == Engine::Sqlite)
        sql = QStringLiteral("BEGIN IMMEDIATE");
    else
        sql = QStringLiteral("BEGIN");
    const QString error = run(connection, sql);
    if (!error.isEmpty())
        throw DbError(QStringLiteral("Die Transaktion konnte nicht begonnen werden:\n%1").arg(error));
    // Registered only after the statement succeeded, so a failed start never enters the
    // connection's stack.
    connection.m_transactions.append(this);
    m_active = true;
}

Transaction::~Transaction()
{
    if (!isActive())
        return;
    const QString error = rollbackWork();
    if (!error.isEmpty())
        qWarning("Transaction rollback: %s", qPrintable(error));
}

QString Transaction::savepoint() const
{
    return QStringLiteral("savepoint_%1").arg(m_level);
}

void Transaction::commit()
{
    if (!isActive())
        throw DbError(QStringLiteral("Die Transaktion ist schon beendet; ihre Änderungen wurden nicht gespeichert."));
    Connection& connection = *m_connection;
    // Only the innermost open transaction may commit; committing level 1 while level 2 is open
    // throws and leaves both active.
    if (connection.m_transactions.constLast() != this)
        throw DbError(
            QStringLiteral("Die Transaktion kann nicht abgeschlossen werden, solange eine innere offen ist."));
    QString error;
    if (m_level == 1)
        error = connection.commitWork();
    else
        error = run(connection, QStringLiteral("RELEASE SAVEPOINT ") + savepoint());
    if (!error.isEmpty()) {
        // The server ends a transaction whose commit failed; the embedded engine may keep it open
        // (a deferred check, a lock), and it must not stay half done.
        if (m_level == 1 && connection.engine() == Engine::Postgres)
            connection.endTransactions(1, false);
        else
            rollbackWork();
        throw DbError(
            QStringLiteral("Die Änderungen konnten nicht gespeichert werden; es wurde nichts davon geschrieben:\n%1")
                .arg(error));
    }
    connection.endTransactions(m_level, true);
}

void Transaction::rollback()
{
    // Ending an already ended transaction does nothing, so calling rollback after commit, or
    // twice, raises no error.
    if (!isActive())
        return;
    const QString error = rollbackWork();
    if (!error.isEmpty())
        throw DbError(QStringLiteral("Die Änderungen konnten nicht zurückgenommen werden:\n%1").arg(error));
}

QString Transaction::rollbackWork() noexcept
{
    Connection& connection = *m_connection;
    QString error;
    try {
        if (m_level == 1) {
            error = run(connection, QStringLiteral("ROLLBACK"));
        } else {
            // A nested level rolls back to its savepoint and then releases it, so the savepoint
            // does not stay behind in the outer transaction; the first error is the one reported.
            error = run(connection, QStringLiteral("ROLLBACK TO SAVEPOINT ") + savepoint());
            const QString released = run(connection, QStringLiteral("RELEASE SAVEPOINT ") + savepoint());
            if (error.isEmpty())
                error = released;
        }
    } catch (...) {
        error = QStringLiteral("Unerwarteter Fehler beim Zurücksetzen");
    }
    // Runs whether or not the statements failed, so the connection ends this level in every case.
    connection.endTransactions(m_level, false);
    return error;
}
