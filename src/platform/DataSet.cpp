#include "DataSet.h"

#include "Connection.h"
#include "DriverError.h"
#include "Errors.h"
#include "RowStore.h"
#include "VectorState.h"

#include <QCollator>
#include <QHash>
#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QSqlResult>
#include <algorithm>
#include <cstring>
#include <iterator>
#include <libpq-fe.h>
#include <sqlite3.h>

namespace {
// Which row a field value is read from: the current row (the edit buffer while editing) unless a
// grid, a lookup or the calculation of fields asks for another one.
constexpr int CurrentRow = -2;

// Orders two values of one field: empty first, numbers by value, texts as the user reads them.
int compareValues(const QVariant& a, const QVariant& b, const QCollator& collator)
{
    if (a.isNull() || b.isNull())
        return int(b.isNull()) - int(a.isNull()) == 0 ? 0 : (a.isNull() ? -1 : 1);
    const int ta = a.metaType().id();
    if (isNumberType(ta) || ta == QMetaType::Bool) {
        const double x = a.toDouble(), y = b.toDouble();
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    if (ta == QMetaType::QDateTime) {
        const QDateTime x = a.toDateTime(), y = b.toDateTime();
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    return collator.compare(a.toString(), b.toString());
}

// The key of a number: the double's bits, exact and without formatting it (grids look up every
// row); 0 and -0 are one key.
QString numberKey(double value)
{
    const double d = value + 0.0;
    char16_t bits[1 + sizeof(double) / sizeof(char16_t)] = {u'\x03'};
    std::memcpy(bits + 1, &d, sizeof d);
    return QString(reinterpret_cast<const QChar*>(bits), qsizetype(std::size(bits)));
}

// Text key of a value for the lookup index; numbers of any type give the same key, and so does a
// text that is the number written out in full.
QString keyText(const QVariant& v)
{
    if (v.isNull())
        return QStringLiteral("\x01");
    const int t = v.metaType().id();
    if (isNumberType(t))
        return numberKey(v.toDouble());
    if (t == QMetaType::QDateTime)
        return SqlDialect::dateTimeText(v.toDateTime());
    const QString text = v.toString();
    bool number = false;
    const double d = text.toDouble(&number);
    if (number && QString::number(d, 'g', 17) == text)
        return numberKey(d);
    return text;
}

// Whether two lists of keys are the same keys, numbers by their exact value; keys that only the
// lookup index takes for the same count as different.
bool sameKeys(const QVariantList& a, const QVariantList& b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        const int ta = a[i].metaType().id();
        const int tb = b[i].metaType().id();
        if (isNumberType(ta) && isNumberType(tb)) {
            if (a[i].toDouble() != b[i].toDouble())
                return false;
        } else if (ta != tb || a[i] != b[i]) {
            return false;
        }
    }
    return true;
}

FieldType fieldTypeOf(const QSqlField& f, const char* declType)
{
    if (declType) {
        const QByteArray d = QByteArray(declType).toLower();
        if (d.contains("date") || d.contains("time"))
            return FieldType::DateTime;
    }
    switch (f.metaType().id()) {
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return FieldType::Float;
    case QMetaType::Int:
    case QMetaType::UInt:
        return FieldType::Integer;
    case QMetaType::Short:
    case QMetaType::UShort:
        return FieldType::SmallInt;
    case QMetaType::Bool:
        return FieldType::Boolean;
    case QMetaType::QDateTime:
    case QMetaType::QDate:
        return FieldType::DateTime;
    case QMetaType::QByteArray:
        return FieldType::Blob;
    default:
        return FieldType::String;
    }
}

// Values that a write need not set again: a NULL differs from an empty text or a zero.
bool sameValue(const QVariant& a, const QVariant& b)
{
    return a == b && a.isNull() == b.isNull();
}

// A value read from the database, in the field's type.
QVariant fromDatabase(const QVariant& v, FieldType type)
{
    if (v.isNull())
        return QVariant();
    switch (type) {
    case FieldType::Float:
        return v.toDouble();
    case FieldType::Integer:
    case FieldType::SmallInt:
    case FieldType::AutoInc:
        return v.toInt();
    case FieldType::Boolean:
        return v.toBool();
    case FieldType::DateTime: {
        if (v.metaType().id() == QMetaType::QString)
            return v; // the store reads the canonical text itself
        const QDateTime dt = v.toDateTime();
        return QDateTime(dt.date(), dt.time());
    }
    case FieldType::Blob:
        return v.toByteArray();
    default:
        return v.toString();
    }
}

// Whether a column of the server engine's result, of this type, goes into a field of that type
// straight from its text (see RowStore::setText) with the value the driver would give it.
bool readsServerText(Oid type, FieldType field)
{
    enum : Oid
    {
        Bool = 16,
        Name = 19,
        Int8 = 20,
        Int2 = 21,
        Int4 = 23,
        Text = 25,
        Float4 = 700,
        Float8 = 701,
        Char = 1042,
        Varchar = 1043,
        Date = 1082,
        Timestamp = 1114,
        Numeric = 1700
    };
    switch (field) {
    case FieldType::Float:
        return type == Float8 || type == Float4 || type == Numeric || type == Int8 || type == Int4 || type == Int2;
    case FieldType::Integer:
    case FieldType::SmallInt:
    case FieldType::AutoInc:
        return type == Int4 || type == Int2;
    case FieldType::Boolean:
        return type == Bool;
    case FieldType::DateTime:
        return type == Timestamp || type == Date;
    case FieldType::String:
    case FieldType::Memo:
        return type == Text || type == Varchar || type == Char || type == Name;
    case FieldType::Blob:
        return false;
    }
    return false;
}

// The rows of a statement as a data set reads them, one after the other.
class RowSource
{
public:
    // A column of the result that goes into a column of the store, for a field of the type.
    struct Column
    {
        int result;
        int store;
        FieldType type;
    };

    virtual ~RowSource() = default;
    bool ok() const { return !m_error.isValid(); }
    QSqlError error() const { return m_error; }
    virtual bool isSelect() const = 0;
    virtual bool embedded() const { return false; }
    // To the next row; false at the end, and on an error (ok() then says so).
    virtual bool next() = 0;
    // The names and types of the columns, as the driver gives them, after the first next().
    virtual QSqlRecord record() const = 0;
    virtual const char* declaredType(int) const { return nullptr; }
    // The value of the current row as the driver gives it.
    virtual QVariant value(int column) const = 0;
    // Sees the columns to be read before the first row is.
    virtual void plan(const std::vector<Column>&) {}
    // Puts the value of the current row into the store without the driver's object for it, where
    // it can: false to have value() read instead.
    virtual bool store(RowStore&, int, size_t, const Column&) { return false; }

protected:
    QSqlError m_error;
};

// The server's rows, each value put into the store straight from the text the server sent where
// the field's type allows: the driver would first make an object of every value (a date by way of
// the time zone), and the server cancels a statement whose rows are not taken within its time-out.
class ServerText : public RowSource
{
public:
    void plan(const std::vector<Column>& columns) override
    {
        m_asText.assign(columns.size(), false);
        for (size_t k = 0; m_result && k < columns.size(); ++k)
            m_asText[k] = readsServerText(PQftype(m_result, columns[k].result), columns[k].type);
    }
    bool store(RowStore& store, int row, size_t k, const Column& c) override
    {
        if (!m_result)
            return false;
        if (PQgetisnull(m_result, m_tuple, c.result)) {
            store.setValue(row, c.store, QVariant());
            return true;
        }
        return m_asText[k] && store.setText(row, c.store, PQgetvalue(m_result, m_tuple, c.result),
                                            PQgetlength(m_result, m_tuple, c.result));
    }

protected:
    // The server's current row, found once for all its values.
    const PGresult* m_result = nullptr;
    int m_tuple = -1;

private:
    std::vector<bool> m_asText;
};

// Through the driver.
class QueryRows : public ServerText
{
public:
    // A statement with values is kept prepared by the connection; one without has a query of its
    // own, which no other statement run while the rows are read can take over.
    QueryRows(Connection& connection, const QString& text, const QVariantList& params)
    {
        bool ok = false;
        if (params.isEmpty()) {
            m_own = std::make_unique<QSqlQuery>(connection.database());
            m_own->setForwardOnly(true);
            ok = m_own->exec(text);
        } else {
            m_prepared = &connection.prepared(text, &ok);
            for (const QVariant& p : params)
                query().addBindValue(p);
            ok = ok && query().exec();
        }
        if (!ok)
            m_error = query().lastError();
    }
    ~QueryRows() override
    {
        if (m_prepared)
            m_prepared->finish();
    }
    bool isSelect() const override { return query().isSelect(); }
    bool next() override
    {
        // A statement may fail after its first rows (the server's time-out, a division by zero).
        const bool more = query().next();
        if (!more && query().lastError().isValid())
            m_error = query().lastError();
        // One row per result as the driver takes them one by one, else the query's row.
        m_result = more ? serverResult() : nullptr;
        m_tuple = m_result ? (PQntuples(m_result) == 1 ? 0 : query().at()) : -1;
        return more;
    }
    QSqlRecord record() const override { return query().record(); }
    QVariant value(int column) const override { return query().value(column); }

private:
    QSqlQuery& query() const { return m_prepared ? *m_prepared : *m_own; }
    const PGresult* serverResult() const
    {
        const QVariant handle = query().result()->handle();
        return handle.isValid() && qstrcmp(handle.typeName(), "pg_result*") == 0
                   ? *static_cast<PGresult* const*>(handle.constData())
                   : nullptr;
    }

    std::unique_ptr<QSqlQuery> m_own;
    QSqlQuery* m_prepared = nullptr;
};

// A statement with values straight through the server's library, its rows taken one by one as they
// come. The driver would prepare it as an SQL statement and run it by EXECUTE, for which the server
// works out every row before it sends the first: the reading could then not keep pace with the
// server. Errors read as the driver's.
class ServerRows : public ServerText
{
public:
    // nullptr where the database is no server one, or its connection is not ready for a statement.
    static std::unique_ptr<RowSource> open(const Connection& database, const QString& text, const QVariantList& params)
    {
        PGconn* connection = params.isEmpty() ? nullptr : database.serverConnection();
        // A broken connection: the driver knows what to say.
        if (!connection || PQstatus(connection) != CONNECTION_OK)
            return nullptr;
        // What the server still sends of the driver's last statement goes, as the driver lets it go
        // before it sends the next one.
        while (PGresult* rest = PQgetResult(connection))
            PQclear(rest);
        return std::unique_ptr<RowSource>(new ServerRows(connection, text, params));
    }
    ~ServerRows() override
    {
        PQclear(m_row);
        finish();
    }

    bool isSelect() const override { return m_select; }
    bool next() override
    {
        // One row a result; should the library give them all in one, they are taken one by one.
        if (m_row && m_tuple + 1 < PQntuples(m_row)) {
            m_result = m_row;
            ++m_tuple;
            return true;
        }
        PQclear(std::exchange(m_row, nullptr));
        m_result = nullptr;
        if (m_first) {
            m_row = std::exchange(m_first, nullptr);
        } else if (m_connection) {
            PGresult* result = PQgetResult(m_connection);
            const ExecStatusType status = PQresultStatus(result);
            if (result && (status == PGRES_SINGLE_TUPLE || (status == PGRES_TUPLES_OK && PQntuples(result) > 0))) {
                m_row = result;
            } else {
                // A statement may fail after its first rows (the server's time-out, a division by
                // zero).
                if (result && status != PGRES_TUPLES_OK)
                    fail(result);
                PQclear(result);
                finish();
            }
        }
        m_result = m_row;
        m_tuple = 0;
        return m_row;
    }
    QSqlRecord record() const override { return m_record; }
    QVariant value(int column) const override
    {
        const QMetaType type = m_record.field(column).metaType();
        if (!m_row || PQgetisnull(m_row, m_tuple, column))
            return QVariant(type);
        const char* text = PQgetvalue(m_row, m_tuple, column);
        const int length = PQgetlength(m_row, m_tuple, column);
        switch (type.id()) {
        case QMetaType::Bool:
            return text[0] == 't';
        case QMetaType::Int:
            return QByteArray(text, length).toInt();
        case QMetaType::LongLong:
            return QByteArray(text, length).toLongLong();
        case QMetaType::Double:
            return QByteArray(text, length).toDouble();
        case QMetaType::QDate:
            return QDate::fromString(QString::fromLatin1(text, length), Qt::ISODate);
        case QMetaType::QDateTime: {
            const QString iso = QString::fromLatin1(text, length).replace(QLatin1Char(' '), QLatin1Char('T'));
            return QDateTime::fromString(iso, Qt::ISODateWithMs);
        }
        case QMetaType::QByteArray: {
            size_t size = 0;
            unsigned char* bytes = PQunescapeBytea(reinterpret_cast<const unsigned char*>(text), &size);
            const QByteArray result(reinterpret_cast<const char*>(bytes), qsizetype(size));
            PQfreemem(bytes);
            return result;
        }
        default:
            return QString::fromUtf8(text, length);
        }
    }

private:
    ServerRows(PGconn* connection, const QString& text, const QVariantList& params) : m_connection(connection)
    {
        std::vector<QByteArray> texts(size_t(params.size()));
        std::vector<const char*> values(texts.size());
        std::vector<int> lengths(texts.size());
        std::vector<int> formats(texts.size());
        for (size_t i = 0; i < texts.size(); ++i) {
            const QVariant& p = params[qsizetype(i)];
            if (p.isNull())
                continue;
            switch (p.metaType().id()) {
            case QMetaType::Bool:
                texts[i] = p.toBool() ? "t" : "f";
                break;
            case QMetaType::Double:
            case QMetaType::Float:
                texts[i] = QByteArray::number(p.toDouble(), 'g', 17);
                break;
            case QMetaType::QByteArray:
                texts[i] = p.toByteArray();
                formats[i] = 1;
                break;
            default:
                texts[i] = p.toString().toUtf8();
                break;
            }
            values[i] = texts[i].constData();
            lengths[i] = int(texts[i].size());
        }
        if (!PQsendQueryParams(connection, numbered(text).constData(), int(texts.size()), nullptr, values.data(),
                               lengths.data(), formats.data(), 0)) {
            fail(nullptr);
            m_connection = nullptr;
            return;
        }
        PQsetSingleRowMode(connection);
        PGresult* first = PQgetResult(connection);
        const ExecStatusType status = PQresultStatus(first);
        m_select = status == PGRES_SINGLE_TUPLE || status == PGRES_TUPLES_OK;
        if (m_select)
            m_record = recordOf(first);
        if (m_select && PQntuples(first) > 0) {
            m_first = first;
            return;
        }
        if (!m_select && status != PGRES_COMMAND_OK && status != PGRES_EMPTY_QUERY)
            fail(first);
        PQclear(first);
        finish();
    }

    // The statement with "$1", "$2", ... for its "?", which the server takes.
    static QByteArray numbered(const QString& text)
    {
        QString result;
        result.reserve(text.size() + 16);
        QChar quote;
        int number = 0;
        for (const QChar c : text) {
            if (quote.isNull() && (c == QLatin1Char('\'') || c == QLatin1Char('"')))
                quote = c;
            else if (c == quote)
                quote = QChar();
            if (c == QLatin1Char('?') && quote.isNull())
                result += QLatin1Char('$') + QString::number(++number);
            else
                result += c;
        }
        return result.toUtf8();
    }

    // The columns as the driver describes them.
    static QSqlRecord recordOf(const PGresult* result)
    {
        enum : Oid
        {
            Bool = 16,
            Bytea = 17,
            Int8 = 20,
            Int2 = 21,
            Int4 = 23,
            ObjectId = 26,
            Float4 = 700,
            Float8 = 701,
            Date = 1082,
            Timestamp = 1114,
            TimestampTz = 1184,
            Numeric = 1700
        };
        QSqlRecord record;
        for (int i = 0; i < PQnfields(result); ++i) {
            int type = QMetaType::QString;
            switch (PQftype(result, i)) {
            case Bool:
                type = QMetaType::Bool;
                break;
            case Bytea:
                type = QMetaType::QByteArray;
                break;
            case Int8:
                type = QMetaType::LongLong;
                break;
            case Int2:
            case Int4:
            case ObjectId:
                type = QMetaType::Int;
                break;
            case Float4:
            case Float8:
            case Numeric:
                type = QMetaType::Double;
                break;
            case Date:
                type = QMetaType::QDate;
                break;
            case Timestamp:
            case TimestampTz:
                type = QMetaType::QDateTime;
                break;
            default:
                break;
            }
            record.append(QSqlField(QString::fromUtf8(PQfname(result, i)), QMetaType(type)));
        }
        return record;
    }

    // As the driver reports a failed statement: the server's text, its state in brackets.
    void fail(const PGresult* result)
    {
        if (m_error.isValid())
            return;
        QString text = QString::fromUtf8(PQerrorMessage(m_connection));
        QString state;
        if (result) {
            state = QString::fromLatin1(PQresultErrorField(result, PG_DIAG_SQLSTATE));
            text += QStringLiteral("(%1)").arg(state);
        }
        m_error = QSqlError(QStringLiteral("QPSQL: Unable to create query"), text, QSqlError::StatementError, state);
    }

    // Takes what the server still sends of the statement, so that the connection is free again.
    void finish()
    {
        PQclear(std::exchange(m_first, nullptr));
        if (!m_connection)
            return;
        while (PGresult* rest = PQgetResult(m_connection)) {
            if (PQresultStatus(rest) == PGRES_FATAL_ERROR)
                fail(rest);
            PQclear(rest);
        }
        m_connection = nullptr;
    }

    PGconn* m_connection;        // nullptr once the statement is done
    PGresult* m_first = nullptr; // the first row, taken to learn what the statement returns
    PGresult* m_row = nullptr;
    QSqlRecord m_record;
    bool m_select = false;
};

// Straight from the embedded engine's own statement, as its driver would read them but without
// an object per value, which a large result pays for in every cell. The values bound and read,
// and the types of the columns, are those of the driver.
class EmbeddedRows : public RowSource
{
public:
    // nullptr where the database is no embedded one.
    static std::unique_ptr<RowSource> open(const QSqlDatabase& db, const QString& text, const QVariantList& params)
    {
        const QVariant handle = db.driver() ? db.driver()->handle() : QVariant();
        if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
            return nullptr;
        sqlite3* connection = *static_cast<sqlite3* const*>(handle.constData());
        return connection ? std::unique_ptr<RowSource>(new EmbeddedRows(connection, text, params)) : nullptr;
    }
    ~EmbeddedRows() override { sqlite3_finalize(m_statement); }

    bool isSelect() const override { return m_statement && sqlite3_column_count(m_statement) > 0; }
    bool embedded() const override { return true; }
    bool next() override
    {
        if (!m_statement || m_done)
            return false;
        // Between two rows the program may have left the vector registers in a state that slows
        // the engine down.
        clearVectorUpperState();
        const int result = sqlite3_step(m_statement);
        if (result == SQLITE_ROW) {
            if (m_record.isEmpty() && sqlite3_column_count(m_statement) > 0)
                m_record = recordOf(false);
            return true;
        }
        m_done = true;
        if (m_record.isEmpty() && sqlite3_column_count(m_statement) > 0)
            m_record = recordOf(true);
        if (result != SQLITE_DONE)
            fail(QStringLiteral("Unable to fetch row"), result);
        return false;
    }
    QSqlRecord record() const override { return m_record; }
    const char* declaredType(int column) const override { return sqlite3_column_decltype(m_statement, column); }
    QVariant value(int column) const override
    {
        switch (sqlite3_column_type(m_statement, column)) {
        case SQLITE_BLOB:
            return QByteArray(static_cast<const char*>(sqlite3_column_blob(m_statement, column)),
                              sqlite3_column_bytes(m_statement, column));
        case SQLITE_INTEGER:
            return qint64(sqlite3_column_int64(m_statement, column));
        case SQLITE_FLOAT:
            return sqlite3_column_double(m_statement, column);
        case SQLITE_NULL:
            return QVariant(QMetaType::fromType<QString>());
        default:
            return QString(reinterpret_cast<const QChar*>(sqlite3_column_text16(m_statement, column)),
                           sqlite3_column_bytes16(m_statement, column) / qsizetype(sizeof(QChar)));
        }
    }
    bool store(RowStore& store, int row, size_t, const Column& c) override
    {
        switch (sqlite3_column_type(m_statement, c.result)) {
        case SQLITE_NULL:
            store.setValue(row, c.store, QVariant());
            return true;
        case SQLITE_FLOAT:
            if (c.type != FieldType::Float)
                return false;
            store.setValue(row, c.store, sqlite3_column_double(m_statement, c.result));
            return true;
        case SQLITE_INTEGER: {
            const sqlite3_int64 v = sqlite3_column_int64(m_statement, c.result);
            if (c.type == FieldType::Float)
                store.setValue(row, c.store, double(v));
            else if (c.type == FieldType::Boolean)
                store.setValue(row, c.store, v != 0);
            else if ((c.type == FieldType::Integer || c.type == FieldType::SmallInt || c.type == FieldType::AutoInc) &&
                     v >= std::numeric_limits<int>::min() && v <= std::numeric_limits<int>::max())
                store.setValue(row, c.store, int(v));
            else
                return false;
            return true;
        }
        case SQLITE_TEXT:
            if (c.type != FieldType::String && c.type != FieldType::Memo && c.type != FieldType::DateTime)
                return false;
            return store.setText(row, c.store,
                                 reinterpret_cast<const char*>(sqlite3_column_text(m_statement, c.result)),
                                 sqlite3_column_bytes(m_statement, c.result));
        default:
            return false;
        }
    }

private:
    EmbeddedRows(sqlite3* connection, const QString& text, const QVariantList& params) : m_connection(connection)
    {
        const QByteArray sql = text.toUtf8();
        int result = sqlite3_prepare_v2(connection, sql.constData(), int(sql.size()), &m_statement, nullptr);
        for (qsizetype i = 0; result == SQLITE_OK && i < params.size(); ++i)
            result = bind(int(i) + 1, params[i]);
        if (result != SQLITE_OK)
            fail(QStringLiteral("Unable to execute statement"), result);
        else if (!m_statement)
            m_done = true; // nothing but blanks or a comment
    }

    // As the driver binds the value; dates and truth values come already as the dialect binds them.
    int bind(int index, const QVariant& value)
    {
        if (value.isNull())
            return sqlite3_bind_null(m_statement, index);
        switch (value.metaType().id()) {
        case QMetaType::QByteArray: {
            const QByteArray bytes = value.toByteArray();
            return sqlite3_bind_blob(m_statement, index, bytes.constData(), int(bytes.size()), SQLITE_TRANSIENT);
        }
        case QMetaType::Int:
            return sqlite3_bind_int(m_statement, index, value.toInt());
        case QMetaType::Double:
            return sqlite3_bind_double(m_statement, index, value.toDouble());
        case QMetaType::UInt:
        case QMetaType::LongLong:
            return sqlite3_bind_int64(m_statement, index, value.toLongLong());
        default: {
            const QString text = value.toString();
            return sqlite3_bind_text16(m_statement, index, text.utf16(), int(text.size() * sizeof(QChar)),
                                       SQLITE_TRANSIENT);
        }
        }
    }

    // The columns as the driver describes them: by the declared type, else by the first row's value.
    QSqlRecord recordOf(bool empty) const
    {
        QSqlRecord record;
        for (int i = 0; i < sqlite3_column_count(m_statement); ++i) {
            const QString name = QString::fromUtf8(sqlite3_column_name(m_statement, i)).remove(QLatin1Char('"'));
            const QString declared = QString::fromUtf8(sqlite3_column_decltype(m_statement, i)).toLower();
            int type = QMetaType::UnknownType;
            if (declared == QLatin1String("integer") || declared == QLatin1String("int"))
                type = QMetaType::Int;
            else if (declared == QLatin1String("double") || declared == QLatin1String("float") ||
                     declared == QLatin1String("real") || declared.startsWith(QLatin1String("numeric")))
                type = QMetaType::Double;
            else if (declared == QLatin1String("blob"))
                type = QMetaType::QByteArray;
            else if (declared == QLatin1String("boolean") || declared == QLatin1String("bool"))
                type = QMetaType::Bool;
            else if (!declared.isEmpty())
                type = QMetaType::QString;
            else if (!empty) {
                switch (sqlite3_column_type(m_statement, i)) {
                case SQLITE_INTEGER:
                    type = QMetaType::Int;
                    break;
                case SQLITE_FLOAT:
                    type = QMetaType::Double;
                    break;
                case SQLITE_BLOB:
                    type = QMetaType::QByteArray;
                    break;
                case SQLITE_TEXT:
                    type = QMetaType::QString;
                    break;
                default:
                    break;
                }
            }
            record.append(QSqlField(name, QMetaType(type)));
        }
        return record;
    }

    void fail(const QString& what, int result)
    {
        m_done = true;
        m_error = QSqlError(what, QString::fromUtf8(sqlite3_errmsg(m_connection)), QSqlError::StatementError,
                            QString::number(result));
    }

    sqlite3* m_connection;
    sqlite3_stmt* m_statement = nullptr;
    QSqlRecord m_record;
    bool m_done = false;
};

} // namespace

struct DataSet::Private
{
    // Where fields are read from just now (see CurrentRow).
    int ctxRow = CurrentRow;
    bool ctxBuffer = false;

    // Calculated fields: computed once per row and kept until something they depend on changes.
    RowStore calcStore;
    std::vector<int> calcColumn; // field index -> column in calcStore
    std::vector<bool> calcDone;
    std::vector<QVariant> calcBuffer; // values set by the handler while it runs
    quint64 calcStamp = 0;

    // Bumped on every change of rows; lookups and calculated fields of others depend on it.
    quint64 generation = 1;
    // Bumped only when the rows are read anew or dropped: bookmarks live as long as it holds.
    quint64 readEpoch = 1;

    // Lookup index: key text -> storage row, for one list of key fields.
    QString indexFields;
    QStringList indexKeyFields;
    quint64 indexGeneration = 0;
    QHash<QString, int> index;

    QList<Field*> autoFields; // fields taken from the result
    // Bumped whenever fields come or go, so that what was found by name is found again.
    quint64 fieldsEpoch = 1;

    // The fields a lookup field reads, found once instead of by name for every row.
    struct LookupPlan
    {
        std::vector<Field*> keys; // of this data set
        Field* result = nullptr;  // of the lookup data set
        quint64 ownEpoch = 0;
        quint64 targetEpoch = 0;
        bool complete = false;
        // The row the last keys found, while the lookup data set's rows are unchanged.
        QVariantList lastKeys;
        int lastRow = -1;
        quint64 lastGeneration = 0;
    };
    QHash<const Field*, LookupPlan> lookupPlans;

    // Storage rows deleted since the rows were read; the store keeps them until then.
    std::vector<bool> removed;

    // Lookup and calculated fields whose values the statement brings along, in a column of the
    // same name: field index -> column of the row store (-1: looked up or computed here). A
    // lookup takes the statement's value while its data set is closed, for a row not written
    // since it was read; a calculated field while nothing it depends on has changed.
    std::vector<int> suppliedColumn;
    std::vector<bool> asRead;  // storage row -> not written since it was read
    quint64 suppliedStamp = 0; // the calculated fields' dependencies as they were read

    // Writes of the rows inside open transactions, oldest first (see undoWrites).
    struct Write
    {
        enum Kind
        {
            Inserted,
            Updated,
            Removed
        };
        Kind kind;
        int row;                   // storage row
        int level;                 // of the innermost transaction open at the time
        std::vector<QVariant> old; // Updated: the row's stored values before
    };
    std::vector<Write> writes;
};

// Reads fields from another row for the life of a scope, whatever leaves it.
class DataSet::RowContext
{
public:
    RowContext(DataSet::Private& d, int row) : m_d(d), m_row(d.ctxRow), m_buffer(d.ctxBuffer)
    {
        d.ctxRow = row;
        d.ctxBuffer = false;
    }
    ~RowContext()
    {
        m_d.ctxRow = m_row;
        m_d.ctxBuffer = m_buffer;
    }
    RowContext(const RowContext&) = delete;
    RowContext& operator=(const RowContext&) = delete;

private:
    DataSet::Private& m_d;
    int m_row;
    bool m_buffer;
};

DataSet::DataSet(Connection* connection, const QString& name, QObject* parent)
    : QObject(parent), m_connection(connection), m_store(std::make_unique<RowStore>()), d(std::make_unique<Private>())
{
    setObjectName(name);
    if (m_connection)
        m_connection->attach(this);
}

DataSet::~DataSet()
{
    if (m_connection)
        m_connection->detach(this);
}

void DataSet::setTableName(const QString& table)
{
    m_tableName = table;
}

QString DataSet::sqlText() const
{
    return m_sql.join(QLatin1Char('\n'));
}

QString DataSet::updateTable() const
{
    if (!m_updateTable.isEmpty())
        return m_updateTable;
    if (!m_tableName.isEmpty())
        return m_tableName;
    static const QRegularExpression from(QStringLiteral("\\bfrom\\s+([A-Za-z_][A-Za-z0-9_]*)"),
                                         QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = from.match(sqlText());
    return m.hasMatch() ? m.captured(1) : QString();
}

Field* DataSet::addField(const QString& name, FieldType type, int size)
{
    auto* f = new Field(this, name, type, size, FieldKind::Data);
    m_fields.append(f);
    m_declared = true;
    fieldsChanged();
    return f;
}

Field* DataSet::addLookupField(const QString& name, FieldType type, int size, const QString& keyFields,
                               DataSet* lookupDataSet, const QString& lookupKeyFields, const QString& resultField)
{
    auto* f = new Field(this, name, type, size, FieldKind::Lookup);
    f->setLookup(keyFields, lookupDataSet, lookupKeyFields, resultField);
    m_fields.append(f);
    fieldsChanged();
    return f;
}

Field* DataSet::addCalculatedField(const QString& name, FieldType type, int size)
{
    auto* f = new Field(this, name, type, size, FieldKind::Calculated);
    m_fields.append(f);
    fieldsChanged();
    return f;
}

void DataSet::fieldsChanged()
{
    ++d->fieldsEpoch;
    for (int i = 0; i < m_fields.size(); ++i)
        m_fields[i]->m_index = i;
}

Field* DataSet::findField(const QString& name) const
{
    for (Field* f : m_fields) {
        if (f->fieldName().compare(name, Qt::CaseInsensitive) == 0)
            return f;
    }
    return nullptr;
}

Field* DataSet::fieldByName(const QString& name) const
{
    Field* f = findField(name);
    if (!f)
        throw DbError(tr("%1: Feld '%2' nicht gefunden").arg(objectName(), name));
    return f;
}

// ---- opening and closing ------------------------------------------------------------------

void DataSet::open()
{
    if (isActive())
        return;
    readRows();
    m_state = State::Browse;
    m_modified = false;
    applySort();
    m_pos = m_order.empty() ? -1 : 0;
    m_bof = true;
    m_eof = m_order.empty();
    if (afterOpen)
        afterOpen(*this);
    emit layoutChanged();
    emit stateChanged();
    scrolledTo();
}

void DataSet::readRows()
{
    if (!m_connection || !m_connection->isOpen())
        throw DbError(QStringLiteral("%1: %2").arg(objectName(), Connection::notOpenText()));
    const SqlDialect dialect = m_connection->dialect();
    const QString text =
        m_tableName.isEmpty() ? sqlText() : QStringLiteral("SELECT * FROM %1").arg(dialect.quoteIdent(m_tableName));
    QVariantList params;
    for (const QVariant& p : std::as_const(m_params))
        params << dialect.bindValue(p);
    std::unique_ptr<RowSource> rows = EmbeddedRows::open(m_connection->database(), text, params);
    if (!rows)
        rows = ServerRows::open(*m_connection, text, params);
    if (!rows)
        rows = std::make_unique<QueryRows>(*m_connection, text, params);
    if (!rows->ok())
        throw driverError(rows->error(), m_connection->settings(), text, m_tableName);
    if (!rows->isSelect())
        throw DbError(tr("%1: Die Abfrage liefert keine Datensätze.").arg(objectName()));

    bool haveRow = rows->next();
    if (!rows->ok())
        throw driverError(rows->error(), m_connection->settings(), text, m_tableName);
    const QSqlRecord record = rows->record();
    if (!m_declared) {
        // Fields come from the result; rebuild them for each SQL text.
        for (Field* f : std::as_const(d->autoFields)) {
            m_fields.removeAll(f);
            delete f;
        }
        d->autoFields.clear();
        QList<Field*> created;
        for (int i = 0; i < record.count(); ++i) {
            const char* declType = rows->declaredType(i);
            FieldType type = fieldTypeOf(record.field(i), declType);
            // An expression over dates (MAX(Datum)) has no declared type on the embedded engine.
            if (type == FieldType::String && rows->embedded() && !declType && haveRow) {
                const QVariant v = rows->value(i);
                if (!v.isNull() && v.toString().size() == 19 && SqlDialect::parseDateTimeText(v.toString()).isValid())
                    type = FieldType::DateTime;
            }
            auto* f = new Field(this, record.fieldName(i), type, 0, FieldKind::Data);
            created << f;
        }
        // Result fields go first, before lookup and calculated fields.
        for (int i = int(created.size()) - 1; i >= 0; --i)
            m_fields.prepend(created[i]);
        d->autoFields = created;
        fieldsChanged();
    }

    // Map the data fields to the columns of the result.
    m_fieldColumn.assign(m_fields.size(), -1);
    std::vector<int> resultColumn(m_fields.size(), -1);
    m_store = std::make_unique<RowStore>();
    d->calcStore.reset();
    d->calcColumn.assign(m_fields.size(), -1);
    d->suppliedColumn.assign(m_fields.size(), -1);
    for (int i = 0; i < m_fields.size(); ++i) {
        Field* f = m_fields[i];
        if (f->kind() == FieldKind::Calculated)
            d->calcColumn[i] = d->calcStore.addColumn(f->type());
        int col = -1;
        for (int c = 0; c < record.count(); ++c) {
            if (record.fieldName(c).compare(f->fieldName(), Qt::CaseInsensitive) == 0) {
                col = c;
                break;
            }
        }
        if (f->kind() != FieldKind::Data) {
            if (col >= 0) {
                resultColumn[i] = col;
                d->suppliedColumn[i] = m_store->addColumn(f->type());
            }
            continue;
        }
        if (col < 0)
            throw DbError(tr("%1: Feld '%2' nicht gefunden").arg(objectName(), f->fieldName()));
        resultColumn[i] = col;
        m_fieldColumn[i] = m_store->addColumn(f->type());
    }

    std::vector<RowSource::Column> columns; // result column, store column, field type
    for (int i = 0; i < m_fields.size(); ++i) {
        const int column = m_fieldColumn[i] >= 0 ? m_fieldColumn[i] : d->suppliedColumn[i];
        if (column >= 0)
            columns.push_back({resultColumn[i], column, m_fields[i]->type()});
    }
    rows->plan(columns);
    while (haveRow) {
        // The server's library copies rows with the wide registers and leaves them in a state that
        // slows every number read below down.
        clearVectorUpperState();
        const int row = m_store->appendRow();
        for (size_t k = 0; k < columns.size(); ++k) {
            const RowSource::Column& c = columns[k];
            if (!rows->store(*m_store, row, k, c))
                m_store->setValue(row, c.store, fromDatabase(rows->value(c.result), c.type));
        }
        haveRow = rows->next();
    }
    if (!rows->ok())
        throw driverError(rows->error(), m_connection->settings(), text, m_tableName);
    m_store->squeeze();
    m_order.resize(m_store->rowCount());
    for (int i = 0; i < int(m_order.size()); ++i)
        m_order[i] = i;
    d->calcStore.resizeRows(m_store->rowCount());
    d->calcDone.assign(m_store->rowCount(), false);
    d->calcBuffer.assign(m_fields.size(), QVariant());
    d->removed.assign(m_store->rowCount(), false);
    d->asRead.assign(m_store->rowCount(), true);
    d->writes.clear();
    ++d->generation;
    ++d->readEpoch;
    d->suppliedStamp = calculationStamp();
}

void DataSet::close()
{
    if (!isActive())
        return;
    if (beforeClose)
        beforeClose(*this); // an error here stops the close
    drop();
}

void DataSet::drop()
{
    if (!isActive())
        return;
    if (isEditing())
        cancel();
    m_state = State::Inactive;
    m_store = std::make_unique<RowStore>();
    m_order.clear();
    m_buffer.clear();
    d->calcDone.clear();
    d->removed.clear();
    d->asRead.clear();
    d->writes.clear();
    m_pos = -1;
    m_bof = m_eof = true;
    m_modified = false;
    ++d->generation;
    ++d->readEpoch;
    emit layoutChanged();
    emit stateChanged();
}

int DataSet::execSql()
{
    if (!m_connection)
        throw DbError(tr("%1: Keine Verbindung.").arg(objectName()));
    return m_connection->execute(sqlText(), m_params);
}

void DataSet::refresh()
{
    if (!isActive())
        throw DbError(tr("%1: Die Datenmenge ist geschlossen.").arg(objectName()));
    checkBrowse("refresh");
    // Find the current row again by its key, or else by its position.
    QStringList keys;
    QVariantList keyValues;
    if (m_pos >= 0 && m_connection) {
        const QString table = updateTable();
        try {
            if (!table.isEmpty())
                keys = m_connection->primaryKey(table);
        } catch (const DbError&) {
            keys.clear(); // a query over a view: keep the position only
        }
        for (const QString& k : std::as_const(keys)) {
            Field* f = findField(k);
            if (!f) {
                keys.clear();
                keyValues.clear();
                break;
            }
            keyValues << f->value();
        }
    }
    const int oldPos = m_pos;
    readRows();
    applySort();
    m_pos = m_order.empty() ? -1 : qBound(0, oldPos, int(m_order.size()) - 1);
    m_bof = m_pos <= 0;
    m_eof = m_order.empty();
    if (!keys.isEmpty())
        locate(keys.join(QLatin1Char(';')), keyValues);
    if (afterOpen)
        afterOpen(*this);
    emit layoutChanged();
    scrolledTo();
}

// ---- navigation ---------------------------------------------------------------------------

int DataSet::recordCount() const
{
    return int(m_order.size());
}

int DataSet::totalRecordCount() const
{
    // The row being inserted is in the order only.
    const auto inserting = std::count(m_order.begin(), m_order.end(), -1);
    return int(std::count(d->removed.begin(), d->removed.end(), false) + inserting);
}

int DataSet::recNo() const
{
    return m_pos + 1;
}

int DataSet::storageRow(int pos) const
{
    return pos >= 0 && pos < int(m_order.size()) ? m_order[pos] : -1;
}

void DataSet::checkBrowse(const char*)
{
    if (m_state == State::Inactive)
        throw DbError(tr("%1: Die Datenmenge ist geschlossen.").arg(objectName()));
    if (!isEditing())
        return;
    // Leaving a row posts what was changed and drops an insert that was never touched.
    if (m_modified)
        post();
    else
        cancel();
}

void DataSet::setPos(int pos)
{
    const bool moved = pos != m_pos;
    m_pos = pos;
    if (moved)
        scrolledTo();
}

void DataSet::scrolledTo()
{
    if (afterScroll && isActive())
        afterScroll(*this);
    emit scrolled();
}

void DataSet::first()
{
    checkBrowse("first");
    m_bof = true;
    m_eof = m_order.empty();
    setPos(m_order.empty() ? -1 : 0);
}

void DataSet::last()
{
    checkBrowse("last");
    m_eof = true;
    m_bof = m_order.empty();
    setPos(int(m_order.size()) - 1);
}

void DataSet::next()
{
    checkBrowse("next");
    if (m_pos + 1 < int(m_order.size())) {
        m_bof = false;
        m_eof = false;
        setPos(m_pos + 1);
    } else {
        m_eof = true;
    }
}

void DataSet::prior()
{
    checkBrowse("prior");
    if (m_pos > 0) {
        m_bof = false;
        m_eof = false;
        setPos(m_pos - 1);
    } else {
        m_bof = true;
    }
}

void DataSet::setRecNo(int recNo)
{
    checkBrowse("recno");
    if (recNo < 1 || recNo > int(m_order.size()))
        return;
    m_bof = m_eof = false;
    setPos(recNo - 1);
}

Bookmark DataSet::bookmark() const
{
    const int row = storageRow(m_pos);
    return row < 0 ? InvalidBookmark : Bookmark(row) | (Bookmark(d->readEpoch & 0xffffffff) << 32);
}

bool DataSet::bookmarkValid(Bookmark bookmark) const
{
    if (bookmark < 0 || quint64(bookmark >> 32) != (d->readEpoch & 0xffffffff))
        return false;
    const int row = int(bookmark & 0xffffffff);
    return std::find(m_order.begin(), m_order.end(), row) != m_order.end();
}

void DataSet::gotoBookmark(Bookmark bookmark)
{
    checkBrowse("bookmark");
    if (!bookmarkValid(bookmark))
        throw DbError(tr("%1: Datensatz nicht gefunden.").arg(objectName()));
    const int row = int(bookmark & 0xffffffff);
    const auto it = std::find(m_order.begin(), m_order.end(), row);
    m_bof = m_eof = false;
    setPos(int(it - m_order.begin()));
}

bool DataSet::locate(const QString& fieldList, const QVariantList& values, int options)
{
    checkBrowse("locate");
    const QStringList names = splitFieldList(fieldList);
    if (names.size() != values.size())
        throw DbError(
            tr("%1: Locate mit %2 Feldern und %3 Werten.").arg(objectName()).arg(names.size()).arg(values.size()));
    QList<Field*> fs;
    for (const QString& n : names)
        fs << fieldByName(n);
    const Qt::CaseSensitivity cs = (options & CaseInsensitive) ? Qt::CaseInsensitive : Qt::CaseSensitive;
    for (int pos = 0; pos < int(m_order.size()); ++pos) {
        bool all = true;
        for (int k = 0; k < fs.size() && all; ++k) {
            const QVariant have = valueAt(pos, fs[k]);
            const QVariant& want = values[k];
            if (have.isNull() || want.isNull()) {
                all = have.isNull() && want.isNull();
            } else if (isNumberType(have.metaType().id()) || have.metaType().id() == QMetaType::Bool) {
                bool ok = false;
                const double w = want.metaType().id() == QMetaType::QString ? fs[k]->convert(want).toDouble(&ok)
                                                                            : want.toDouble(&ok);
                all = ok && have.toDouble() == w;
            } else if (have.metaType().id() == QMetaType::QDateTime) {
                all = have.toDateTime() == fs[k]->convert(want).toDateTime();
            } else {
                const QString h = have.toString(), w = want.toString();
                all = (options & PartialKey) ? h.startsWith(w, cs) : h.compare(w, cs) == 0;
            }
        }
        if (all) {
            m_bof = m_eof = false;
            setPos(pos);
            return true;
        }
    }
    return false;
}

void DataSet::setSort(const QString& sort)
{
    if (isActive())
        checkBrowse("sort");
    m_sort = sort;
    if (!isActive())
        return;
    const int row = storageRow(m_pos);
    applySort();
    if (row >= 0)
        m_pos = int(std::find(m_order.begin(), m_order.end(), row) - m_order.begin());
    emit layoutChanged();
}

void DataSet::setRowFilter(std::function<bool(DataSet&)> accept, const QStringList& fields)
{
    if (!accept && !m_rowFilter)
        return;
    if (isActive())
        checkBrowse("filter");
    m_rowFilter = std::move(accept);
    m_filterFields = m_rowFilter ? fields : QStringList();
    if (!isActive())
        return;
    try {
        refilter();
    } catch (...) {
        // A filter that fails is dropped rather than leaving the data set half filtered.
        m_rowFilter = nullptr;
        m_filterFields.clear();
        refilter();
        throw;
    }
}

void DataSet::clearRowFilter()
{
    setRowFilter(nullptr);
}

void DataSet::refilter()
{
    const int oldRow = storageRow(m_pos);
    const int oldPos = m_pos;
    applySort();
    const auto it = std::find(m_order.begin(), m_order.end(), oldRow);
    m_pos = it != m_order.end() ? int(it - m_order.begin()) : (m_order.empty() ? -1 : 0);
    m_bof = m_pos <= 0;
    m_eof = m_order.empty();
    // Lookups into this data set and calculated fields that use them see the visible rows.
    ++d->generation;
    emit layoutChanged();
    if (m_pos != oldPos || storageRow(m_pos) != oldRow)
        scrolledTo();
}

// The order is built anew from every row that was read and not deleted, and passes the filter.
// A row edited or inserted since is only tested here, so a posted row that no longer passes stays
// visible until the rows are next filtered, sorted or read.
void DataSet::collectRows()
{
    std::vector<int> order;
    order.reserve(m_store->rowCount());
    for (int row = 0; row < m_store->rowCount(); ++row) {
        if (!d->removed[row] && (!m_rowFilter || rowPasses(row)))
            order.push_back(row);
    }
    m_order = std::move(order);
}

bool DataSet::rowPasses(int row)
{
    // The row under test is the context of every field read, as while calculating fields.
    const RowContext context(*d, row);
    return m_rowFilter(*this);
}

void DataSet::applySort()
{
    collectRows();
    if (m_sort.trimmed().isEmpty())
        return;
    struct Key
    {
        Field* field;
        bool desc;
        std::vector<QVariant> values;
    };
    std::vector<Key> keys;
    for (const QString& part : m_sort.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        QStringList words = part.simplified().split(QLatin1Char(' '));
        bool desc = false;
        if (words.size() > 1 && words.last().compare(QLatin1String("DESC"), Qt::CaseInsensitive) == 0) {
            desc = true;
            words.removeLast();
        } else if (words.size() > 1 && words.last().compare(QLatin1String("ASC"), Qt::CaseInsensitive) == 0) {
            words.removeLast();
        }
        Key k{fieldByName(words.join(QLatin1Char(' '))), desc, {}};
        k.values.resize(m_store->rowCount());
        for (int row : m_order)
            k.values[row] = storedValue(row, k.field);
        keys.push_back(std::move(k));
    }
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::stable_sort(m_order.begin(), m_order.end(), [&](int a, int b) {
        for (const Key& k : keys) {
            const int c = compareValues(k.values[a], k.values[b], collator);
            if (c != 0)
                return k.desc ? c > 0 : c < 0;
        }
        return false;
    });
}

// ---- editing ------------------------------------------------------------------------------

void DataSet::append()
{
    checkBrowse("append");
    beginNewRow(int(m_order.size()));
}

void DataSet::insert()
{
    checkBrowse("insert");
    beginNewRow(qMax(m_pos, 0));
}

void DataSet::enableControls()
{
    if (m_controlsOff == 0 || --m_controlsOff > 0)
        return;
    emit layoutChanged();
    emit stateChanged();
    emit scrolled();
}

void DataSet::beginNewRow(int pos)
{
    m_order.insert(m_order.begin() + pos, -1);
    m_buffer.assign(m_fields.size(), QVariant());
    m_editRow = -1;
    m_state = State::Insert;
    m_pos = pos;
    m_bof = m_eof = false;
    emit layoutChanged();
    try {
        if (onNewRecord)
            onNewRecord(*this);
    } catch (...) {
        cancel();
        throw;
    }
    // The defaults of a new row do not count as a change by the user.
    m_modified = false;
    emit stateChanged();
    scrolledTo();
}

void DataSet::edit()
{
    if (isEditing())
        return;
    if (m_state == State::Inactive)
        throw DbError(tr("%1: Die Datenmenge ist geschlossen.").arg(objectName()));
    if (m_order.empty()) {
        append();
        return;
    }
    m_editRow = storageRow(m_pos);
    m_buffer.assign(m_fields.size(), QVariant());
    for (int i = 0; i < m_fields.size(); ++i) {
        if (m_fieldColumn[i] >= 0)
            m_buffer[i] = m_store->value(m_editRow, m_fieldColumn[i]);
    }
    m_state = State::Edit;
    m_modified = false;
    emit stateChanged();
}

void DataSet::post()
{
    if (!isEditing())
        return;
    // What was typed, before the rules add what follows from it: kept when the row has changed.
    std::vector<QVariant> typed;
    if (m_state == State::Edit)
        typed = m_buffer;
    if (beforePost)
        beforePost(*this);
    const bool inserting = m_state == State::Insert;
    try {
        if (inserting)
            writeInsert();
        else if (!writeUpdate())
            refuseChangedEdit(typed);
    } catch (const DbError& e) {
        // Only the database's own refusals: a changed row has been read anew already.
        if (onPostError && e.fault() != DbFault::None && isEditing())
            onPostError(*this, e);
        throw;
    }

    int row = m_editRow;
    if (inserting) {
        row = m_store->appendRow();
        d->calcStore.resizeRows(m_store->rowCount());
        d->calcDone.push_back(false);
        d->removed.push_back(false);
        d->asRead.push_back(false);
        m_order[m_pos] = row;
    }
    if (const int level = m_connection->transactionDepth()) {
        Private::Write write{inserting ? Private::Write::Inserted : Private::Write::Updated, row, level, {}};
        if (!inserting) {
            write.old.reserve(m_store->columnCount());
            for (int column = 0; column < m_store->columnCount(); ++column)
                write.old.push_back(m_store->value(row, column));
        }
        d->writes.push_back(std::move(write));
    }
    for (int i = 0; i < m_fields.size(); ++i) {
        if (m_fieldColumn[i] >= 0)
            m_store->setValue(row, m_fieldColumn[i], m_buffer[i]);
    }
    d->calcDone[row] = false;
    d->asRead[row] = false;
    m_buffer.clear();
    m_editRow = -1;
    m_state = State::Browse;
    m_modified = false;
    ++d->generation;
    emit stateChanged();
    emit rowChanged(m_pos);
    if (afterPost)
        afterPost(*this);
}

void DataSet::cancel()
{
    if (!isEditing())
        return;
    const bool inserting = m_state == State::Insert;
    m_buffer.clear();
    m_editRow = -1;
    m_state = State::Browse;
    m_modified = false;
    if (inserting) {
        m_order.erase(m_order.begin() + m_pos);
        if (m_pos >= int(m_order.size()))
            m_pos = int(m_order.size()) - 1;
        m_eof = m_order.empty();
        emit layoutChanged();
    } else {
        emit rowChanged(m_pos);
    }
    emit stateChanged();
}

void DataSet::remove()
{
    if (m_state == State::Insert) {
        cancel();
        return;
    }
    checkBrowse("delete");
    if (m_order.empty())
        throw DbError(tr("%1: Die Datenmenge ist leer; es gibt nichts zu löschen.").arg(objectName()));
    if (beforeDelete)
        beforeDelete(*this);
    const QString table = writableTable();
    const int row = storageRow(m_pos);
    QVariantList params;
    const QString where = rowCondition(table, row, params);
    if (m_connection->execute(
            QStringLiteral("DELETE FROM %1 WHERE %2").arg(m_connection->dialect().quoteIdent(table), where), params) ==
        0)
        refuseChangedRow(row);
    if (const int level = m_connection->transactionDepth())
        d->writes.push_back({Private::Write::Removed, row, level, {}});
    d->removed[row] = true;
    m_order.erase(m_order.begin() + m_pos);
    if (m_pos >= int(m_order.size()))
        m_pos = int(m_order.size()) - 1;
    m_eof = m_order.empty();
    ++d->generation;
    emit layoutChanged();
    scrolledTo();
}

void DataSet::keepWrites(int level) noexcept
{
    if (level <= 1) {
        d->writes.clear();
        return;
    }
    // The outer transaction answers for them now.
    for (auto it = d->writes.rbegin(); it != d->writes.rend() && it->level >= level; ++it)
        it->level = level - 1;
}

void DataSet::undoWrites(int level) noexcept
{
    if (d->writes.empty() || d->writes.back().level < level)
        return;
    try {
        if (isEditing())
            cancel(); // the edit belonged to the work that failed
        const int oldRow = storageRow(m_pos);
        const int oldPos = m_pos;
        // Levels never fall along the list, so the writes of this level and inner ones are its tail.
        while (!d->writes.empty() && d->writes.back().level >= level) {
            const Private::Write& write = d->writes.back();
            switch (write.kind) {
            case Private::Write::Inserted:
                d->removed[write.row] = true;
                break;
            case Private::Write::Removed:
                d->removed[write.row] = false;
                break;
            case Private::Write::Updated:
                for (int column = 0; column < int(write.old.size()); ++column)
                    m_store->setValue(write.row, column, write.old[column]);
                d->calcDone[write.row] = false;
                break;
            }
            d->writes.pop_back();
        }
        ++d->generation;
        try {
            applySort();
        } catch (...) {
            // A filter or sort that fails now: every row, in the order read.
            m_order.clear();
            for (int row = 0; row < m_store->rowCount(); ++row) {
                if (!d->removed[row])
                    m_order.push_back(row);
            }
        }
        const auto it = std::find(m_order.begin(), m_order.end(), oldRow);
        if (it != m_order.end())
            m_pos = int(it - m_order.begin());
        else
            m_pos = m_order.empty() ? -1 : qBound(0, oldPos, int(m_order.size()) - 1);
        m_bof = m_pos <= 0;
        m_eof = m_order.empty();
        emit layoutChanged();
        scrolledTo();
    } catch (const std::exception& e) {
        qWarning("%s: %s", qPrintable(objectName()), e.what());
    } catch (...) {
        qWarning("%s: rows not restored", qPrintable(objectName()));
    }
}

QString DataSet::writableTable() const
{
    const QString table = updateTable();
    if (table.isEmpty() || !m_connection)
        throw DbError(tr("%1: Die Datenmenge kann nicht gespeichert werden.").arg(objectName()));
    return table;
}

std::vector<int> DataSet::writableFields(const QString& table) const
{
    const QStringList columns = m_connection->columns(table);
    std::vector<int> result;
    for (int i = 0; i < m_fields.size(); ++i) {
        if (m_fieldColumn[i] >= 0 && columns.contains(m_fields[i]->fieldName(), Qt::CaseInsensitive))
            result.push_back(i);
    }
    return result;
}

QString DataSet::keyCondition(const QString& table, int row, QVariantList& params) const
{
    // The row is found by the key it had when it was read, so a changed key is written too.
    const QStringList keys = m_connection->primaryKey(table);
    if (keys.isEmpty())
        throw DbError(tr("%1: Ohne Primärschlüssel kann der Datensatz nicht gespeichert oder gelöscht werden.")
                          .arg(objectName()));
    const SqlDialect dialect = m_connection->dialect();
    QStringList where;
    for (const QString& k : keys) {
        Field* f = findField(k);
        if (!f || m_fieldColumn[f->index()] < 0)
            throw DbError(tr("%1: Das Schlüsselfeld '%2' fehlt.").arg(objectName(), k));
        where << dialect.quoteIdent(k) + QStringLiteral(" = ?");
        params << m_store->value(row, m_fieldColumn[f->index()]);
    }
    return where.join(QLatin1String(" AND "));
}

// The row as it was read: its key, and every other column held here with the value it had then.
// A row that another workstation changed or deleted since is not found, so that a write neither
// overwrites that change nor stores values computed from ones that are no longer there.
QString DataSet::rowCondition(const QString& table, int row, QVariantList& params) const
{
    QString where = keyCondition(table, row, params);
    const QStringList keys = m_connection->primaryKey(table);
    const SqlDialect dialect = m_connection->dialect();
    for (int i : writableFields(table)) {
        const Field* f = m_fields[i];
        if (keys.contains(f->fieldName(), Qt::CaseInsensitive))
            continue;
        where += QLatin1String(" AND ") +
                 dialect.sameAsParameter(dialect.quoteIdent(f->fieldName()), f->type() == FieldType::DateTime);
        QVariant value = m_store->value(row, m_fieldColumn[i]);
        // An empty text is no NULL; the driver binds a null string as one.
        if (value.metaType().id() == QMetaType::QString && value.toString().isNull())
            value = QStringLiteral("");
        params << value;
    }
    return where;
}

// Refuses a write that found the row changed or gone: the pending change is dropped and the row
// shows what the database holds now, so that the user decides again on the current values.
void DataSet::refuseChangedRow(int row)
{
    if (isEditing())
        cancel();
    try {
        rereadRow(row);
    } catch (const DbError& e) {
        qWarning("%s: %s", qPrintable(objectName()), qPrintable(e.text()));
    }
    throw DbError(changedRowText());
}

// Refuses an update that found the row changed or gone. A changed row is read anew and the edit
// goes on over it: the fields typed keep what was typed, the others show what the other
// workstation saved, and a second post writes over that version. The refusal names both, so that
// nothing typed is lost unseen; a row deleted meanwhile goes, and the refusal names what was typed.
void DataSet::refuseChangedEdit(const std::vector<QVariant>& typed)
{
    const int row = m_editRow;
    std::vector<QVariant> read(m_fields.size()); // as this data set read the row
    std::vector<bool> wasTyped(m_fields.size(), false);
    QStringList mine;
    for (int i = 0; i < m_fields.size(); ++i) {
        if (m_fieldColumn[i] < 0)
            continue;
        read[i] = m_store->value(row, m_fieldColumn[i]);
        wasTyped[i] = !sameValue(typed[i], read[i]);
        if (wasTyped[i])
            mine << namedValue(m_fields[i], typed[i]);
    }
    bool found = true;
    try {
        found = readRowAgain(row);
    } catch (const DbError& e) {
        qWarning("%s: %s", qPrintable(objectName()), qPrintable(e.text()));
    }
    if (!found || mine.isEmpty()) {
        cancel();
        if (!found)
            forgetRow(row);
        QString text = changedRowText();
        if (!found && !mine.isEmpty())
            text += QLatin1Char('\n') + tr("Der Datensatz ist nicht mehr vorhanden; Ihre Eingabe ist nicht "
                                           "gespeichert: %1.")
                                            .arg(mine.join(QLatin1String(", ")));
        throw DbError(text);
    }
    QStringList theirs;
    for (int i = 0; i < m_fields.size(); ++i) {
        if (m_fieldColumn[i] < 0)
            continue;
        const QVariant now = m_store->value(row, m_fieldColumn[i]);
        if (!sameValue(now, read[i]))
            theirs << namedValue(m_fields[i], now);
        m_buffer[i] = wasTyped[i] ? typed[i] : now;
    }
    m_modified = true;
    emit rowChanged(m_pos);
    QString text = changedRowText();
    if (!theirs.isEmpty())
        text += QLatin1Char('\n') + tr("Gespeichert ist jetzt: %1.").arg(theirs.join(QLatin1String(", ")));
    text += QLatin1Char('\n') + tr("Ihre Eingabe steht noch in der Zeile: %1. Speichern Sie erneut, um sie zu "
                                   "übernehmen, oder brechen Sie die Änderung ab.")
                                    .arg(mine.join(QLatin1String(", ")));
    throw DbError(text);
}

QString DataSet::namedValue(const Field* field, const QVariant& value)
{
    const QString text = Field::formatValue(value, field->type(), field->displayFormat());
    return field->displayLabel() + QStringLiteral(" = ") + (text.isEmpty() ? tr("(leer)") : text);
}

QString DataSet::changedRowText()
{
    return tr("Der Datensatz wurde nicht gefunden: er wurde inzwischen von einem anderen Benutzer geändert oder "
              "gelöscht.");
}

void DataSet::rereadRow(int row)
{
    if (!readRowAgain(row))
        forgetRow(row);
}

bool DataSet::readRowAgain(int row)
{
    const QString table = writableTable();
    const SqlDialect dialect = m_connection->dialect();
    const std::vector<int> fields = writableFields(table);
    QStringList names;
    for (int i : fields)
        names << dialect.quoteIdent(m_fields[i]->fieldName());
    QVariantList params;
    const QString where = keyCondition(table, row, params);
    QSqlQuery& q = m_connection->run(QStringLiteral("SELECT %1 FROM %2 WHERE %3")
                                         .arg(names.join(QLatin1String(", ")), dialect.quoteIdent(table), where),
                                     params, table);

    const auto it = std::find(m_order.begin(), m_order.end(), row);
    const int pos = it == m_order.end() ? -1 : int(it - m_order.begin());
    ++d->generation;
    const bool found = q.next();
    if (found) {
        for (size_t k = 0; k < fields.size(); ++k)
            m_store->setValue(row, m_fieldColumn[fields[k]],
                              fromDatabase(q.value(int(k)), m_fields[fields[k]]->type()));
    }
    // Kept prepared by the connection: finished, so that it holds no lock of the database.
    q.finish();
    if (found) {
        d->calcDone[row] = false;
        d->asRead[row] = false;
        if (pos >= 0)
            emit rowChanged(pos);
    }
    return found;
}

void DataSet::forgetRow(int row)
{
    d->removed[row] = true;
    const auto it = std::find(m_order.begin(), m_order.end(), row);
    const int pos = it == m_order.end() ? -1 : int(it - m_order.begin());
    if (pos < 0)
        return;
    m_order.erase(it);
    if (pos < m_pos || m_pos >= int(m_order.size()))
        --m_pos;
    m_eof = m_order.empty();
    emit layoutChanged();
    scrolledTo();
}

void DataSet::writeInsert()
{
    const QString table = writableTable();
    const SqlDialect dialect = m_connection->dialect();
    QStringList names, marks;
    QVariantList params;
    Field* autoField = nullptr;
    for (int i : writableFields(table)) {
        Field* f = m_fields[i];
        if (f->type() == FieldType::AutoInc) {
            autoField = f;
            continue;
        }
        if (m_buffer[i].isNull())
            continue;
        names << dialect.quoteIdent(f->fieldName());
        marks << QStringLiteral("?");
        params << m_buffer[i];
    }
    QString sql = names.isEmpty() ? QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(dialect.quoteIdent(table))
                                  : QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                        .arg(dialect.quoteIdent(table), names.join(QLatin1String(", ")),
                                             marks.join(QLatin1String(", ")));
    if (autoField && dialect.isServer())
        sql += QStringLiteral(" RETURNING ") + dialect.quoteIdent(autoField->fieldName());

    QSqlQuery& q = m_connection->run(sql, params, table);
    if (autoField) {
        const QVariant id = dialect.isServer() ? (q.next() ? q.value(0) : QVariant()) : q.lastInsertId();
        m_buffer[autoField->index()] = id.isNull() ? QVariant() : QVariant(id.toInt());
    }
    q.finish();
}

bool DataSet::writeUpdate()
{
    const QString table = writableTable();
    const SqlDialect dialect = m_connection->dialect();
    QStringList sets;
    QVariantList params;
    for (int i : writableFields(table)) {
        if (sameValue(m_store->value(m_editRow, m_fieldColumn[i]), m_buffer[i]))
            continue;
        sets << dialect.quoteIdent(m_fields[i]->fieldName()) + QStringLiteral(" = ?");
        params << m_buffer[i];
    }
    if (sets.isEmpty())
        return true;
    const QString where = rowCondition(table, m_editRow, params);
    return m_connection->execute(QStringLiteral("UPDATE %1 SET %2 WHERE %3")
                                     .arg(dialect.quoteIdent(table), sets.join(QLatin1String(", ")), where),
                                 params) > 0;
}

// ---- field values -------------------------------------------------------------------------

int DataSet::contextRow() const
{
    return d->ctxRow == CurrentRow ? storageRow(m_pos) : d->ctxRow;
}

QVariant DataSet::fieldValue(const Field* field) const
{
    const int idx = field->index();
    const bool current = d->ctxRow == CurrentRow;
    const bool buffer = current ? isEditing() : d->ctxBuffer;
    switch (field->kind()) {
    case FieldKind::Data: {
        if (buffer)
            return m_buffer[idx];
        const int row = contextRow();
        if (row < 0 || m_fieldColumn.empty() || m_fieldColumn[idx] < 0)
            return QVariant();
        return m_store->value(row, m_fieldColumn[idx]);
    }
    case FieldKind::Lookup:
        return lookupValue(field, buffer);
    case FieldKind::Calculated: {
        if (m_state == State::CalcFields)
            return d->calcBuffer[idx];
        if (!isActive())
            return QVariant();
        if (buffer) {
            // The row being edited: computed from its current values each time.
            const_cast<DataSet*>(this)->computeCalcFields(-1);
            return d->calcBuffer[idx];
        }
        return calculatedValue(field, contextRow());
    }
    }
    return QVariant();
}

void DataSet::setFieldValue(const Field* field, const QVariant& value)
{
    const int idx = field->index();
    if (m_state == State::CalcFields) {
        if (field->kind() != FieldKind::Calculated)
            throw DbError(
                tr("%1: Feld '%2' kann beim Berechnen nicht geändert werden.").arg(objectName(), field->fieldName()));
        d->calcBuffer[idx] = value;
        return;
    }
    if (!isEditing())
        throw DbError(tr("%1: Die Datenmenge ist nicht im Bearbeitungs- oder Einfügemodus.").arg(objectName()));
    if (field->kind() != FieldKind::Data || (field->isReadOnly() && field->type() == FieldType::AutoInc))
        throw DbError(tr("Feld '%1' kann nicht verändert werden.").arg(field->displayLabel()));
    // A null string is written as NULL: held as one, the row stays as the database has it.
    const int type = value.metaType().id();
    const bool nullText = (type == QMetaType::QString && value.toString().isNull()) ||
                          (type == QMetaType::QByteArray && value.toByteArray().isNull());
    m_buffer[idx] = nullText ? QVariant() : value;
    m_modified = true;
    emit rowChanged(m_pos);
}

QVariant DataSet::lookupValue(const Field* field, bool buffer) const
{
    DataSet* target = field->lookupDataSet();
    if (!target || !target->isActive()) {
        const int column = d->suppliedColumn.empty() ? -1 : d->suppliedColumn[field->index()];
        const int row = contextRow();
        if (column < 0 || buffer || row < 0 || !d->asRead[row])
            return QVariant();
        return m_store->value(row, column);
    }
    Private::LookupPlan& plan = d->lookupPlans[field];
    if (plan.ownEpoch != d->fieldsEpoch || plan.targetEpoch != target->d->fieldsEpoch) {
        plan = Private::LookupPlan{};
        plan.ownEpoch = d->fieldsEpoch;
        plan.targetEpoch = target->d->fieldsEpoch;
        plan.complete = true;
        for (const QString& k : field->keyFields()) {
            Field* f = findField(k);
            plan.complete = plan.complete && f;
            plan.keys.push_back(f);
        }
        plan.result = target->findField(field->lookupResultField());
    }
    if (!plan.complete)
        return QVariant();
    QVariantList keys;
    keys.reserve(qsizetype(plan.keys.size()));
    for (const Field* f : plan.keys) {
        const QVariant v = fieldValue(f);
        if (v.isNull())
            return QVariant();
        keys << v;
    }
    // Rows in the order of their keys ask for the same keys one after the other.
    if (plan.lastGeneration != target->d->generation || !sameKeys(keys, plan.lastKeys)) {
        plan.lastRow = target->lookupRow(field->lookupKeyFields(), keys);
        plan.lastKeys = keys;
        plan.lastGeneration = target->d->generation;
    }
    if (plan.lastRow < 0)
        return QVariant();
    return plan.result ? target->storedValue(plan.lastRow, plan.result) : QVariant();
}

int DataSet::lookupRow(const QStringList& keyFields, const QVariantList& keys) const
{
    // The key fields as last asked for, spelt the same, need no signature built.
    const bool sameFields = keyFields == d->indexKeyFields;
    const QString signature = sameFields ? d->indexFields : keyFields.join(QLatin1Char(';')).toLower();
    if (!sameFields)
        d->indexKeyFields = keyFields;
    if (d->indexFields != signature || d->indexGeneration != d->generation) {
        d->index.clear();
        d->indexFields = signature;
        d->indexGeneration = d->generation;
        QList<Field*> fs;
        for (const QString& k : keyFields) {
            Field* f = findField(k);
            if (!f)
                return -1;
            fs << f;
        }
        for (int row : m_order) {
            if (row < 0)
                continue;
            QString key;
            for (Field* f : fs)
                key += keyText(storedValue(row, f)) + QLatin1Char('\x02');
            if (!d->index.contains(key))
                d->index.insert(key, row);
        }
    }
    QString key;
    for (const QVariant& v : keys)
        key += keyText(v) + QLatin1Char('\x02');
    return d->index.value(key, -1);
}

QVariant DataSet::storedValue(int row, const Field* field) const
{
    if (field->kind() == FieldKind::Data)
        return row >= 0 && m_fieldColumn[field->index()] >= 0 ? m_store->value(row, m_fieldColumn[field->index()])
                                                              : QVariant();
    const RowContext context(*d, row);
    return fieldValue(field);
}

QVariant DataSet::valueAt(int pos, const Field* field)
{
    if (pos == m_pos && d->ctxRow == CurrentRow)
        return fieldValue(field);
    return storedValue(storageRow(pos), field);
}

QString DataSet::displayTextAt(int pos, const Field* field)
{
    return displayTextAt(pos, field, field->displayFormat());
}

QString DataSet::displayTextAt(int pos, const Field* field, const QString& displayFormat)
{
    // A stored value of a row that is not being edited is written straight from the store: a grid
    // shows every cell so.
    const int row = storageRow(pos);
    const bool edited = pos == m_pos && d->ctxRow == CurrentRow && isEditing();
    const int column = field->kind() == FieldKind::Data && row >= 0 && !edited ? m_fieldColumn[field->index()] : -1;
    if (column >= 0) {
        const RowStore::Stored v = m_store->stored(row, column);
        switch (v.kind) {
        case RowStore::Stored::Null:
            return {};
        case RowStore::Stored::Number:
            return Field::formatNumber(v.number, field->type(), displayFormat);
        case RowStore::Stored::Moment:
            return Field::formatDateTime(RowStore::dayOf(v.seconds), RowStore::timeOf(v.seconds), displayFormat);
        case RowStore::Stored::Text:
            if (field->type() == FieldType::String || field->type() == FieldType::Memo)
                return *v.text;
            break;
        case RowStore::Stored::Other:
            break;
        }
    }
    return Field::formatValue(valueAt(pos, field), field->type(), displayFormat);
}

void DataSet::invalidateCalculatedFields()
{
    std::fill(d->calcDone.begin(), d->calcDone.end(), false);
    emit layoutChanged();
}

QVariant DataSet::calculatedValue(const Field* field, int row) const
{
    if (row < 0)
        return QVariant();
    const quint64 stamp = calculationStamp();
    if (stamp != d->calcStamp) {
        std::fill(d->calcDone.begin(), d->calcDone.end(), false);
        d->calcStamp = stamp;
    }
    if (!d->calcDone[row]) {
        const int supplied = d->suppliedColumn.empty() ? -1 : d->suppliedColumn[field->index()];
        if (supplied >= 0 && stamp == d->suppliedStamp)
            return m_store->value(row, supplied);
        const_cast<DataSet*>(this)->computeCalcFields(row);
    }
    return d->calcStore.value(row, d->calcColumn[field->index()]);
}

// Calculated values may use lookups: they are computed anew when the rows or a lookup source
// changed.
quint64 DataSet::calculationStamp() const
{
    quint64 stamp = d->generation;
    for (Field* f : m_fields) {
        if (f->kind() == FieldKind::Lookup && f->lookupDataSet() && f->lookupDataSet() != this)
            stamp = stamp * 1000003u + f->lookupDataSet()->d->generation;
    }
    return stamp;
}

void DataSet::computeCalcFields(int row) const
{
    auto* self = const_cast<DataSet*>(this);
    const State savedState = m_state;
    const int savedRow = d->ctxRow;
    const bool savedBuffer = d->ctxBuffer;
    d->calcBuffer.assign(m_fields.size(), QVariant());
    if (row < 0) {
        d->ctxRow = storageRow(m_pos);
        d->ctxBuffer = true;
    } else {
        d->ctxRow = row;
        d->ctxBuffer = false;
    }
    self->m_state = State::CalcFields;
    try {
        if (onCalcFields)
            onCalcFields(*self);
    } catch (const std::exception& e) {
        // A calculation that fails leaves its fields empty; grids must go on painting.
        qWarning("%s: %s", qPrintable(objectName()), e.what());
    }
    self->m_state = savedState;
    d->ctxRow = savedRow;
    d->ctxBuffer = savedBuffer;
    if (row >= 0) {
        for (int i = 0; i < m_fields.size(); ++i) {
            if (d->calcColumn[i] >= 0)
                d->calcStore.setValue(row, d->calcColumn[i], d->calcBuffer[i]);
        }
        d->calcDone[row] = true;
    }
}
