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
#include <algorithm>
#include <exception>

#include <libpq-fe.h>

namespace {
QAtomicInt g_connectionCounter;

// How a server connection notices a server that is gone: keepalives on an idle line, the user
// time-out while sent data waits for its acknowledgement, and the server's own time-out for the
// wait for another user's lock. A statement the server works on runs to its end, whatever the
// server's own setting: the watchdog tells a server at work from one that is gone.
QString serverOptions(int timeoutMs)
{
    return QStringLiteral("connect_timeout=%1;keepalives=1;keepalives_idle=5;keepalives_interval=2;keepalives_count=3;"
                          "tcp_user_timeout=%2;options='-c statement_timeout=0 -c lock_timeout=%3'")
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

pg_conn* Connection::serverConnection() const
{
    if (m_settings.engine != Engine::Postgres || !QSqlDatabase::contains(m_name))
        return nullptr;
    const QSqlDatabase db = database();
    return db.isOpen() ? serverHandle(db) : nullptr;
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
        // The time-out, and the time to ask the server whether it still works on the statement.
        m_watchdog = ServerWatchdog::watch(serverHandle(db),
                                           std::chrono::milliseconds(m_settings.timeoutMs) + std::chrono::seconds(2));
        return;
    }
    const auto set = [this](const QString& pragma) {
        try {
            run(pragma, {});
        } catch (const DbError&) {
            // Neither setting reads the file: one that is no database, or is held, fails at the
            // next statement, with its own text.
        }
    };
    set(QStringLiteral("PRAGMA foreign_keys=ON"));
    if (m_shareMode != ShareMode::Exclusive)
        return;
    // Take the file's lock now and keep it until the connection closes: a second instance then
    // fails right here. The rollback keeps the lock and, unlike a commit, writes nothing, so that
    // an empty file stays as it is.
    set(QStringLiteral("PRAGMA locking_mode=EXCLUSIVE"));
    try {
        run(QStringLiteral("BEGIN EXCLUSIVE"), {});
        run(QStringLiteral("ROLLBACK"), {});
    } catch (const DbError& error) {
        db.close();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(m_name);
        // E_FAIL says that another holder has the file; its handler tells who.
        const int number = error.fault() == DbFault::Busy ? ErrorNumber::Fail : ErrorNumber::Unexpected;
        throw DbError(error.text(), number, error.fault(), error.detail());
    }
}

void Connection::close()
{
    if (!QSqlDatabase::contains(m_name))
        return;
    if (!m_transactions.isEmpty()) {
        // What was not committed goes with the connection; the closing posts below are writes of
        // their own.
        try {
            run(QStringLiteral("ROLLBACK"), {});
        } catch (const DbError&) {
            // gone with the connection all the same
        }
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

QString Connection::notOpenText()
{
    return tr("Die Verbindung zur Datenbank ist nicht geöffnet.");
}

QSqlQuery& Connection::run(const QString& sql, const QVariantList& values, const QString& table)
{
    if (!isOpen())
        throw DbError(notOpenText());
    bool ok = false;
    QSqlQuery* q = nullptr;
    if (values.isEmpty()) {
        m_plain = std::make_unique<QSqlQuery>(database());
        q = m_plain.get();
        q->setForwardOnly(true);
        ok = q->exec(sql);
    } else {
        const SqlDialect d = dialect();
        q = &prepared(sql, &ok);
        if (ok) {
            for (const QVariant& value : values)
                q->addBindValue(d.bindValue(value));
            ok = q->exec();
        }
    }
    if (!ok)
        throw driverError(q->lastError(), m_settings, sql, table);
    // Structure may have changed (such statements carry no values: the query kept is not one of
    // the prepared ones that this forgets).
    const QString statement = sql.trimmed();
    if (values.isEmpty() && (statement.startsWith(QLatin1String("ALTER"), Qt::CaseInsensitive) ||
                             statement.startsWith(QLatin1String("CREATE"), Qt::CaseInsensitive) ||
                             statement.startsWith(QLatin1String("DROP"), Qt::CaseInsensitive))) {
        m_keyCache.clear();
        m_columnCache.clear();
        forgetPrepared();
    }
    return *q;
}

// A statement kept prepared is finished once read, so that it holds no lock of the database.
int Connection::execute(const SqlStatement& statement)
{
    return execute(statement.text(), statement.values);
}

int Connection::execute(const QString& sql, const QVariantList& params)
{
    QSqlQuery& q = run(sql, params);
    const int rows = q.numRowsAffected();
    q.finish();
    return rows;
}

QList<QVariantList> Connection::select(const SqlStatement& statement)
{
    QSqlQuery& q = run(statement.text(), statement.values);
    const int columns = q.record().count();
    QList<QVariantList> rows;
    while (q.next()) {
        QVariantList row;
        row.reserve(columns);
        for (int i = 0; i < columns; ++i)
            row << q.value(i);
        rows << row;
    }
    q.finish();
    return rows;
}

QVariant Connection::scalar(const SqlStatement& statement)
{
    QSqlQuery& q = run(statement.text(), statement.values);
    const QVariant value = q.next() ? q.value(0) : QVariant();
    q.finish();
    return value;
}

QString Connection::commitWork()
{
    // The driver's commit rather than the bare statement: on the server engine it also sees a
    // commit that the server turned into a rollback because a statement inside had failed.
    QSqlDatabase db = database();
    if (db.commit())
        return {};
    const QString text = db.lastError().databaseText().trimmed();
    if (std::any_of(text.cbegin(), text.cend(), [](QChar c) { return c.isLetter(); }))
        return text;
    // The turned commit comes without a text of the server's ("()").
    if (engine() == Engine::Postgres)
        return QStringLiteral("Eine Anweisung darin ist fehlgeschlagen; der Server hat alles zurückgenommen.");
    return driverText(db.lastError());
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
    const QString sql =
        engine() == Engine::Postgres
            ? QStringLiteral("SELECT table_name FROM information_schema.tables WHERE table_schema = current_schema() "
                             "AND table_type = 'BASE TABLE' ORDER BY table_name")
            : QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%' ORDER "
                             "BY name");
    QStringList result;
    for (const QVariantList& row : select({{sql}, {}}))
        result << row.value(0).toString();
    return result;
}

QStringList Connection::columns(const QString& table)
{
    const QString key = table.toLower();
    auto it = m_columnCache.constFind(key);
    if (it != m_columnCache.constEnd())
        return *it;
    QStringList cols;
    QStringList keys;
    if (engine() == Engine::Postgres) {
        for (const QVariantList& row :
             select({{QStringLiteral("SELECT column_name FROM information_schema.columns WHERE table_schema = "
                                     "current_schema() AND table_name = ? ORDER BY ordinal_position")},
                     {key}}))
            cols << row.value(0).toString();
        for (const QVariantList& row :
             select({{QStringLiteral("SELECT a.attname FROM pg_index i JOIN pg_attribute a ON a.attrelid = i.indrelid "
                                     "AND a.attnum = ANY(i.indkey) WHERE i.indisprimary AND i.indrelid = "
                                     "(SELECT c.oid FROM pg_class c WHERE c.relname = ? AND c.relnamespace = "
                                     "current_schema()::regnamespace) ORDER BY a.attnum")},
                     {key}}))
            keys << row.value(0).toString();
    } else {
        QList<QPair<int, QString>> pk;
        for (const QVariantList& row :
             select({{QStringLiteral("SELECT name, pk FROM pragma_table_info(?) ORDER BY cid")}, {table}})) {
            cols << row.value(0).toString();
            if (row.value(1).toInt() > 0)
                pk << qMakePair(row.value(1).toInt(), row.value(0).toString());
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
