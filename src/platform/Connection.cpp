#include "Connection.h"

#include "DataSet.h"
#include "DriverError.h"
#include "Errors.h"
#include "ServerWatchdog.h"
#include "Transaction.h"

#include <QAtomicInt>
#include <QFileInfo>
#include <QPointer>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <exception>

#include <libpq-fe.h>

namespace {
QAtomicInt g_connectionCounter;

// How a server connection notices a server that is gone: keepalives on an idle line, the user
// time-out while sent data waits for its acknowledgement, and the server's own time-outs for a
// statement and for the wait for another user's lock.
QString serverOptions(int timeoutMs)
{
    return QStringLiteral("connect_timeout=%1;keepalives=1;keepalives_idle=5;keepalives_interval=2;keepalives_count=3;"
                          "tcp_user_timeout=%2;options='-c statement_timeout=%2 -c lock_timeout=%3'")
        .arg(qMax(2, timeoutMs / 3000))
        .arg(timeoutMs)
        .arg(qMax(1, timeoutMs / 3));
}

// The libpq connection of an open server connection; nullptr when the driver does not show it.
pg_conn* serverHandle(const QSqlDatabase& db)
{
    const QVariant handle = db.driver()->handle();
    if (!handle.isValid() ||
        (qstrcmp(handle.typeName(), "PGconn*") != 0 && qstrcmp(handle.typeName(), "pg_conn*") != 0))
        return nullptr;
    return *static_cast<pg_conn* const*>(handle.data());
}
} // namespace

Connection::Connection(QObject* parent, const QString& name)
    : QObject(parent), m_name(QStringLiteral("conn%1_%2").arg(name).arg(g_connectionCounter.fetchAndAddRelaxed(1)))
{
    setObjectName(name);
}

Connection::~Connection()
{
    for (Transaction* t : std::as_const(m_transactions))
        t->m_active = false;
    for (DataSet* ds : std::as_const(m_dataSets))
        ds->m_connection = nullptr;
    m_dataSets.clear();
    forgetPrepared();
    if (QSqlDatabase::contains(m_name)) {
        {
            QSqlDatabase db = QSqlDatabase::database(m_name, false);
            db.close();
        }
        QSqlDatabase::removeDatabase(m_name);
    }
}

QSqlDatabase Connection::database() const
{
    return QSqlDatabase::database(m_name, false);
}

bool Connection::isOpen() const
{
    return QSqlDatabase::contains(m_name) && database().isOpen();
}

bool Connection::isLost() const
{
    if (m_settings.engine != Engine::Postgres || !QSqlDatabase::contains(m_name))
        return false;
    // The driver lets a connection go as closed when a call found it broken.
    const QSqlDatabase db = database();
    if (!db.isOpen())
        return true;
    pg_conn* handle = serverHandle(db);
    if (!handle)
        return false;
    // A server that ended the connection while the program was idle has said so on the socket:
    // reading what is there, its last words and then its end, finds that without waiting.
    for (int read = 0; read < 2 && PQstatus(handle) != CONNECTION_BAD; ++read) {
        if (!PQconsumeInput(handle))
            return true;
    }
    return PQstatus(handle) == CONNECTION_BAD;
}

void Connection::open()
{
    int number = ErrorNumber::Ok;
    try {
        openDatabase();
    } catch (const DbError& e) {
        number = e.number() ? e.number() : ErrorNumber::Unexpected;
        if (onConnectComplete)
            onConnectComplete(*this, number);
        throw;
    }
    if (onConnectComplete)
        onConnectComplete(*this, number);
}

void Connection::openDatabase()
{
    if (isOpen())
        return;
    m_watchdog.reset();
    m_keyCache.clear();
    m_columnCache.clear();
    forgetPrepared();
    if (QSqlDatabase::contains(m_name))
        QSqlDatabase::removeDatabase(m_name);

    const bool server = m_settings.engine == Engine::Postgres;
    QSqlDatabase db = QSqlDatabase::addDatabase(server ? QStringLiteral("QPSQL") : QStringLiteral("QSQLITE"), m_name);
    if (server) {
        db.setHostName(m_settings.host);
        db.setPort(m_settings.port);
        db.setDatabaseName(m_settings.database);
        db.setUserName(m_settings.user);
        db.setPassword(m_settings.password);
        db.setConnectOptions(serverOptions(m_settings.timeoutMs));
    } else {
        if (m_settings.file.isEmpty())
            throw DbError(tr("Es ist keine Datenbankdatei angegeben."), ErrorNumber::Unexpected);
        if (!m_settings.createFile && !QFileInfo::exists(m_settings.file))
            throw DbError(tr("Die Datenbankdatei \"%1\" wurde nicht gefunden.").arg(m_settings.file),
                          ErrorNumber::Unexpected);
        db.setDatabaseName(m_settings.file);
        const bool exclusive = m_shareMode == ShareMode::Exclusive;
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(exclusive ? 200 : m_settings.busyTimeout));
    }
    if (!db.open()) {
        const DbError error = driverError(db.lastError(), m_settings);
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(m_name);
        throw DbError(error.text(), server ? ErrorNumber::Fail : ErrorNumber::Unexpected, error.fault(),
                      error.detail());
    }
    if (server) {
        // Past the statement time-out: a live server has answered by then.
        m_watchdog = ServerWatchdog::watch(serverHandle(db),
                                           std::chrono::milliseconds(m_settings.timeoutMs) + std::chrono::seconds(2));
    } else {
        QSqlQuery q(db);
        q.exec(QStringLiteral("PRAGMA foreign_keys=ON"));
        if (m_shareMode == ShareMode::Exclusive) {
            // Take the file's lock now and keep it until the connection closes: a second
            // instance then fails right here. The rollback keeps the lock and, unlike a commit,
            // writes nothing, so that an empty file stays as it is.
            q.exec(QStringLiteral("PRAGMA locking_mode=EXCLUSIVE"));
            if (!q.exec(QStringLiteral("BEGIN EXCLUSIVE")) || !q.exec(QStringLiteral("ROLLBACK"))) {
                const DbError error = driverError(q.lastError(), m_settings);
                q = QSqlQuery();
                db.close();
                db = QSqlDatabase();
                QSqlDatabase::removeDatabase(m_name);
                // E_FAIL says that another holder has the file; its handler tells who.
                const int number = error.fault() == DbFault::Busy ? ErrorNumber::Fail : ErrorNumber::Unexpected;
                throw DbError(error.text(), number, error.fault(), error.detail());
            }
        }
    }
}

void Connection::close()
{
    if (!QSqlDatabase::contains(m_name))
        return;
    if (!m_transactions.isEmpty()) {
        // What was not committed goes with the connection; the closing posts below are writes of
        // their own.
        QSqlQuery rollback(database());
        rollback.exec(QStringLiteral("ROLLBACK"));
        endTransactions(1, false);
    }
    // The data sets close first, so their before-close events can still post. One that refuses
    // must not keep the others, or the connection, open.
    std::exception_ptr failure;
    const QList<QPointer<DataSet>> sets(m_dataSets.begin(), m_dataSets.end());
    for (const QPointer<DataSet>& ds : sets) {
        if (!ds || !ds->isActive())
            continue;
        try {
            ds->close();
        } catch (...) {
            if (!failure)
                failure = std::current_exception();
            try {
                if (ds)
                    ds->drop();
            } catch (...) {
                // closed all the same; the first failure is the one to report
            }
        }
    }
    forgetPrepared();
    {
        QSqlDatabase db = database();
        db.close();
    }
    QSqlDatabase::removeDatabase(m_name);
    m_keyCache.clear();
    m_columnCache.clear();
    if (failure)
        std::rethrow_exception(failure);
}

void Connection::endTransactions(int level, bool kept) noexcept
{
    while (m_transactions.size() >= level) {
        m_transactions.last()->m_active = false;
        m_transactions.removeLast();
    }
    const QList<QPointer<DataSet>> sets(m_dataSets.begin(), m_dataSets.end());
    for (const QPointer<DataSet>& ds : sets) {
        if (!ds)
            continue;
        if (kept)
            ds->keepWrites(level);
        else
            ds->undoWrites(level);
    }
    if (kept)
        return;
    // A table or column made inside is gone again.
    m_keyCache.clear();
    m_columnCache.clear();
    try {
        emit rolledBack();
    } catch (...) {
        // the rollback has happened whatever a listener does with the news
    }
}

int Connection::execute(const QString& sql, const QVariantList& params)
{
    if (!isOpen())
        throw DbError(tr("Die Verbindung zur Datenbank ist nicht geöffnet."));
    const SqlDialect d = dialect();
    int rows = 0;
    if (params.isEmpty()) {
        QSqlQuery q(database());
        if (!q.exec(sql))
            throw driverError(q.lastError(), m_settings, sql);
        rows = q.numRowsAffected();
    } else {
        bool ok = false;
        QSqlQuery& q = prepared(sql, &ok);
        if (ok) {
            for (const QVariant& p : params)
                q.addBindValue(d.bindValue(p));
            ok = q.exec();
        }
        if (!ok)
            throw driverError(q.lastError(), m_settings, sql);
        rows = q.numRowsAffected();
        q.finish();
    }
    // Structure may have changed.
    if (sql.trimmed().startsWith(QLatin1String("ALTER"), Qt::CaseInsensitive) ||
        sql.trimmed().startsWith(QLatin1String("CREATE"), Qt::CaseInsensitive) ||
        sql.trimmed().startsWith(QLatin1String("DROP"), Qt::CaseInsensitive)) {
        m_keyCache.clear();
        m_columnCache.clear();
        forgetPrepared();
    }
    return rows;
}

QSqlQuery& Connection::prepared(const QString& sql, bool* ok)
{
    for (auto it = m_prepared.begin(); it != m_prepared.end(); ++it) {
        if (it->first == sql) {
            m_prepared.splice(m_prepared.begin(), m_prepared, it);
            *ok = true;
            return *m_prepared.front().second;
        }
    }
    auto query = std::make_unique<QSqlQuery>(database());
    query->setForwardOnly(true);
    *ok = query->prepare(sql);
    if (!*ok) {
        m_unprepared = std::move(query);
        return *m_unprepared;
    }
    m_prepared.emplace_front(sql, std::move(query));
    constexpr std::size_t Kept = 16;
    if (m_prepared.size() > Kept)
        m_prepared.pop_back();
    return *m_prepared.front().second;
}

void Connection::forgetPrepared()
{
    m_prepared.clear();
    m_unprepared.reset();
}

QStringList Connection::tables()
{
    if (!isOpen())
        throw DbError(tr("Die Verbindung zur Datenbank ist nicht geöffnet."));
    QStringList result;
    QSqlQuery q(database());
    const bool ok = engine() == Engine::Postgres
                        ? q.exec(QStringLiteral("SELECT table_name FROM information_schema.tables WHERE table_schema = "
                                                "current_schema() AND table_type = 'BASE TABLE' ORDER BY table_name"))
                        : q.exec(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE "
                                                "'sqlite_%' ORDER BY name"));
    if (!ok)
        throw driverError(q.lastError(), m_settings, q.lastQuery());
    while (q.next())
        result << q.value(0).toString();
    return result;
}

QStringList Connection::columns(const QString& table)
{
    const QString key = table.toLower();
    auto it = m_columnCache.constFind(key);
    if (it != m_columnCache.constEnd())
        return *it;
    if (!isOpen())
        throw DbError(tr("Die Verbindung zur Datenbank ist nicht geöffnet."));
    QStringList cols;
    QStringList keys;
    QSqlQuery q(database());
    if (engine() == Engine::Postgres) {
        q.prepare(QStringLiteral("SELECT column_name FROM information_schema.columns WHERE table_schema = "
                                 "current_schema() AND table_name = ? ORDER BY ordinal_position"));
        q.addBindValue(key);
        if (!q.exec())
            throw driverError(q.lastError(), m_settings, q.lastQuery());
        while (q.next())
            cols << q.value(0).toString();
        q.prepare(QStringLiteral("SELECT a.attname FROM pg_index i JOIN pg_attribute a ON a.attrelid = i.indrelid "
                                 "AND a.attnum = ANY(i.indkey) WHERE i.indisprimary AND i.indrelid = "
                                 "(SELECT c.oid FROM pg_class c WHERE c.relname = ? AND c.relnamespace = "
                                 "current_schema()::regnamespace) ORDER BY a.attnum"));
        q.addBindValue(key);
        if (!q.exec())
            throw driverError(q.lastError(), m_settings, q.lastQuery());
        while (q.next())
            keys << q.value(0).toString();
    } else {
        q.prepare(QStringLiteral("SELECT name, pk FROM pragma_table_info(?) ORDER BY cid"));
        q.addBindValue(table);
        if (!q.exec())
            throw driverError(q.lastError(), m_settings, q.lastQuery());
        QList<QPair<int, QString>> pk;
        while (q.next()) {
            cols << q.value(0).toString();
            if (q.value(1).toInt() > 0)
                pk << qMakePair(q.value(1).toInt(), q.value(0).toString());
        }
        std::sort(pk.begin(), pk.end());
        for (const auto& p : pk)
            keys << p.second;
    }
    m_columnCache.insert(key, cols);
    m_keyCache.insert(key, keys);
    return cols;
}

QStringList Connection::primaryKey(const QString& table)
{
    columns(table);
    return m_keyCache.value(table.toLower());
}

void Connection::attach(DataSet* dataSet)
{
    if (!m_dataSets.contains(dataSet))
        m_dataSets.append(dataSet);
}

void Connection::detach(DataSet* dataSet)
{
    m_dataSets.removeAll(dataSet);
}
