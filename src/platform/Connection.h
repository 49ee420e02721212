#pragma once

#include "SqlDialect.h"
#include "SqlStatement.h"

#include <QHash>
#include <QObject>
#include <QSqlDatabase>
#include <QStringList>
#include <QVariantList>
#include <functional>
#include <list>
#include <memory>
#include <utility>

class DataSet;
class QSqlQuery;
struct pg_conn;
class ServerWatchdog;
class Transaction;

// Where a connection goes. Embedded: a file. Server: host (or socket folder), port, database,
// user and password, each handed to the driver on its own.
struct ConnectionSettings
{
    Engine engine = Engine::Sqlite;
    QString file;
    bool createFile = true; // false: a missing file is an error, not a new empty database
    QString host;
    int port = 5432;
    QString database;
    QString user;
    QString password;
    // Embedded engine: how long a statement or the start of a transaction waits for another
    // connection's lock before it fails (milliseconds; an exclusive connection waits 200).
    int busyTimeout = 5000;
    // Server: how long a call waits for a server that gives no sign of life before it asks the
    // server, on a connection of its own, whether it still works on the statement. One that does
    // fails nothing, however long the statement runs; one that cannot be reached or stops
    // answering fails the call two seconds later, so that no call keeps the window waiting for
    // more than ten seconds on a server that is gone. A third of it is the wait for another
    // user's lock.
    int timeoutMs = 6000;
};

// A connection to one database, with the data sets that work on it.
class Connection : public QObject
{
    Q_OBJECT
public:
    enum class ShareMode
    {
        DenyNone, // others may read and write
        Exclusive // the file is held for this connection alone (embedded engine only)
    };

    explicit Connection(QObject* parent = nullptr, const QString& name = {});
    ~Connection() override;

    void setSettings(const ConnectionSettings& settings) { m_settings = settings; }
    const ConnectionSettings& settings() const { return m_settings; }
    void setShareMode(ShareMode mode) { m_shareMode = mode; }
    ShareMode shareMode() const { return m_shareMode; }

    // Opens the connection; throws DbError on failure. The connect-complete handler runs after
    // every attempt, with the error number of the attempt (0 on success).
    void open();
    // Closes every data set on the connection (their before-close events run), then the
    // connection, whatever fails on the way: a data set whose before-close event throws is closed
    // all the same, and the first such error is thrown once everything is closed. An open
    // transaction is rolled back first. Nothing happens on a closed connection.
    void close();
    bool isOpen() const;
    // Whether an open server connection has broken: the server ended it (restarted, stopped, the
    // connection ended by its administrator) or stopped answering. Nothing that works on it can
    // succeed any more; it must be closed and opened anew.
    bool isLost() const;

    Engine engine() const { return m_settings.engine; }
    SqlDialect dialect() const { return SqlDialect(m_settings.engine); }
    QSqlDatabase database() const;
    // The server library's connection of an open server connection, for the data sets that read
    // from it directly; nullptr on the embedded engine.
    pg_conn* serverConnection() const;

    // The statements of the program. Each throws DbError: with notOpenText() on a closed
    // connection, else with the driver's text (driverError).
    //
    // Runs one statement that returns no rows; returns the rows affected.
    int execute(const SqlStatement& statement);
    int execute(const QString& sql, const QVariantList& params = {});
    // Every row of a statement, each value as the driver gives it.
    QList<QVariantList> select(const SqlStatement& statement);
    // The first value of the statement's first row; null when it gives no row.
    QVariant scalar(const SqlStatement& statement);

    // What a statement on a closed connection is told.
    static QString notOpenText();

    // A statement with values, prepared once and kept with the last few by its text: the server
    // engine would otherwise take each one in three round trips (prepare, run, drop). The query is
    // the caller's until the next call; *ok is false when the statement cannot be prepared, and the
    // query's lastError() then says why.
    QSqlQuery& prepared(const QString& sql, bool* ok);

    // Names of the user tables, and of a table's columns and primary-key columns as the database
    // spells them. Throws DbError.
    QStringList tables();
    QStringList columns(const QString& table);
    QStringList primaryKey(const QString& table);

    std::function<void(Connection&, int errorNumber)> onConnectComplete;

    // How many transactions are open on the connection (nested ones count each); see Transaction.
    int transactionDepth() const { return int(m_transactions.size()); }

    // Data sets register themselves so that closing the connection closes them.
    void attach(DataSet* dataSet);
    void detach(DataSet* dataSet);

signals:
    // The writes of a transaction were taken back (rolled back, or lost with a failed commit).
    void rolledBack();

private:
    friend class DataSet;
    friend class Transaction;
    // The one way of a statement to the driver, forward only: prepared with its values bound as
    // the dialect binds them, or run as it stands when it has none. A failure throws the driver's
    // error; `table`, where the caller knows it, names the table in its text (see driverError).
    QSqlQuery& run(const QString& sql, const QVariantList& values, const QString& table = QString());
    // The driver's commit of the outermost transaction; why it failed, or nothing.
    QString commitWork();
    void openDatabase();
    // Ends the open transactions from level on (1: all); the data sets keep or take back their
    // rows' writes accordingly.
    void endTransactions(int level, bool kept) noexcept;

    QString m_name;
    ConnectionSettings m_settings;
    ShareMode m_shareMode = ShareMode::DenyNone;
    QList<DataSet*> m_dataSets;
    QList<Transaction*> m_transactions; // outermost first
    void forgetPrepared();

    std::list<std::pair<QString, std::unique_ptr<QSqlQuery>>> m_prepared; // most recently used first
    std::unique_ptr<QSqlQuery> m_unprepared;
    std::unique_ptr<QSqlQuery> m_plain; // the last statement without values
    QHash<QString, QStringList> m_keyCache;
    QHash<QString, QStringList> m_columnCache;
    std::unique_ptr<ServerWatchdog> m_watchdog;
};
