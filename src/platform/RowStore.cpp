#include "RowStore.h"

#include <QDateTime>
#include <QHash>
#include <charconv>
#include <deque>
#include <iterator>
#include <string>
#include <string_view>
#include <unordered_map>

#include "SqlDialect.h"

class RowStore::Column
{
public:
    virtual ~Column() = default;
    virtual void resize(int rows) = 0;
    virtual void reserve(int rows) = 0;
    virtual QVariant value(int row) const = 0;
    virtual RowStore::Stored stored(int) const { return {}; }
    virtual void set(int row, const QVariant& v) = 0;
    // The value as the server engine writes it; false where the column cannot read it so.
    virtual bool setText(int, const char*, int) { return false; }
    bool isNull(int row) const { return m_null[row]; }
    void clear()
    {
        m_null.clear();
        resize(0);
    }

protected:
    std::vector<bool> m_null;
};

namespace {
// One vector of values beside the null flags.
template <typename T> class VectorColumn : public RowStore::Column
{
public:
    void resize(int rows) override
    {
        m_values.resize(rows);
        m_null.resize(rows, true);
    }
    void reserve(int rows) override { m_values.reserve(rows); }

protected:
    std::vector<T> m_values;
};

// The whole text as a number of the type; false when anything else is in it.
template <typename T> bool readNumber(const char* text, int length, T* value)
{
    const auto [end, error] = std::from_chars(text, text + length, *value);
    return error == std::errc() && end == text + length;
}

class DoubleColumn : public VectorColumn<double>
{
public:
    QVariant value(int row) const override { return m_null[row] ? QVariant() : QVariant(m_values[row]); }
    RowStore::Stored stored(int row) const override
    {
        RowStore::Stored v;
        v.kind = m_null[row] ? RowStore::Stored::Null : RowStore::Stored::Number;
        v.number = m_values[row];
        return v;
    }
    void set(int row, const QVariant& v) override
    {
        m_null[row] = v.isNull();
        m_values[row] = m_null[row] ? 0.0 : v.toDouble();
    }
    bool setText(int row, const char* text, int length) override
    {
        if (!readNumber(text, length, &m_values[row]))
            return false;
        m_null[row] = false;
        return true;
    }
};

class IntColumn : public VectorColumn<int>
{
public:
    explicit IntColumn(bool boolean) : m_boolean(boolean) {}
    QVariant value(int row) const override
    {
        if (m_null[row])
            return QVariant();
        return m_boolean ? QVariant(m_values[row] != 0) : QVariant(m_values[row]);
    }
    RowStore::Stored stored(int row) const override
    {
        RowStore::Stored v;
        if (m_null[row])
            v.kind = RowStore::Stored::Null;
        else if (!m_boolean) {
            v.kind = RowStore::Stored::Number;
            v.number = m_values[row];
        }
        return v;
    }
    void set(int row, const QVariant& v) override
    {
        m_null[row] = v.isNull();
        m_values[row] = m_null[row] ? 0 : (m_boolean ? int(v.toBool()) : v.toInt());
    }
    bool setText(int row, const char* text, int length) override
    {
        if (m_boolean) {
            if (length != 1 || (text[0] != 't' && text[0] != 'f'))
                return false;
            m_values[row] = text[0] == 't' ? 1 : 0;
        } else if (!readNumber(text, length, &m_values[row])) {
            return false;
        }
        m_null[row] = false;
        return true;
    }

private:
    bool m_boolean;
};

// Dates as seconds from 1899-12-30 (the empty date), which covers every date a movement may have.
class DateTimeColumn : public VectorColumn<qint64>
{
public:
    QVariant value(int row) const override
    {
        if (m_null[row])
            return QVariant();
        const qint64 s = m_values[row];
        // A local date and time costs a look-up of the time zone's offset, and a grid reads the
        // same few days over and over: each is worked out once.
        const auto known = m_moments.constFind(s);
        if (known != m_moments.constEnd())
            return *known;
        const QVariant moment = QDateTime(RowStore::dayOf(s), RowStore::timeOf(s));
        if (m_moments.size() < 8192)
            m_moments.insert(s, moment);
        return moment;
    }
    RowStore::Stored stored(int row) const override
    {
        RowStore::Stored v;
        v.kind = m_null[row] ? RowStore::Stored::Null : RowStore::Stored::Moment;
        v.seconds = m_values[row];
        return v;
    }
    void set(int row, const QVariant& v) override
    {
        if (v.metaType().id() == QMetaType::QString) {
            // The embedded engine's canonical text, read without building a QDateTime.
            qint64 secs = 0;
            m_null[row] = !SqlDialect::dateTimeTextToSeconds(v.toString(), &secs);
            m_values[row] = secs;
            return;
        }
        const QDateTime dt = v.toDateTime();
        m_null[row] = v.isNull() || !dt.isValid();
        m_values[row] = m_null[row] ? 0 : epoch().daysTo(dt.date()) * 86400 + dt.time().msecsSinceStartOfDay() / 1000;
    }
    bool setText(int row, const char* text, int length) override
    {
        char16_t wide[32];
        if (length > int(std::size(wide)))
            return false;
        for (int i = 0; i < length; ++i)
            wide[i] = char16_t(uchar(text[i]));
        qint64 secs = 0;
        if (!SqlDialect::dateTimeTextToSeconds(QStringView(wide, length), &secs))
            return false;
        m_values[row] = secs;
        m_null[row] = false;
        return true;
    }

private:
    static QDate epoch() { return QDate(1899, 12, 30); }

    mutable QHash<qint64, QVariant> m_moments;
};

// Texts by number: each row holds the number of its text, and a short text that repeats (user
// names, carriers, the names in a statistics) is held once, which also lets a large result go at
// once. A repeated text is found by its bytes as read, before any text is made of them.
class StringColumn : public VectorColumn<quint32>
{
public:
    void resize(int rows) override
    {
        VectorColumn<quint32>::resize(rows);
        if (rows == 0) {
            m_texts.assign(1, QString());
            m_owned.assign(1, false);
            m_shared.clear();
            m_sharedBytes.clear();
            m_lastText.clear();
            m_lastCode = 0;
        }
    }
    QVariant value(int row) const override { return m_null[row] ? QVariant() : QVariant(m_texts[m_values[row]]); }
    RowStore::Stored stored(int row) const override
    {
        RowStore::Stored v;
        v.kind = m_null[row] ? RowStore::Stored::Null : RowStore::Stored::Text;
        v.text = &m_texts[m_values[row]];
        return v;
    }
    // A row written again and again (an edit, a calculated field) keeps one text of its own
    // rather than adding one each time; a NULL keeps it for the next value.
    void set(int row, const QVariant& v) override
    {
        m_null[row] = v.isNull();
        if (m_null[row])
            return;
        QString text = v.toString();
        if (text.size() <= qsizetype(SharedBytes)) {
            const QByteArray bytes = text.toUtf8();
            if (const quint32 c = sharedCode(std::string_view(bytes.constData(), size_t(bytes.size())))) {
                m_values[row] = c;
                return;
            }
        }
        const quint32 held = m_values[row];
        if (m_owned[held]) {
            m_texts[held] = std::move(text);
            return;
        }
        m_values[row] = add(std::move(text));
        m_owned.back() = true;
    }
    bool setText(int row, const char* text, int length) override
    {
        m_null[row] = false;
        const std::string_view bytes(text, size_t(length));
        // Rows in order bring the same name many times over: the text of the row before is kept.
        if (m_lastCode && bytes == m_lastText) {
            m_values[row] = m_lastCode;
            return true;
        }
        m_values[row] = sharedCode(bytes);
        if (m_values[row] == 0)
            m_values[row] = add(QString::fromUtf8(text, length));
        m_lastText.assign(bytes);
        m_lastCode = m_values[row];
        return true;
    }

private:
    // Texts of up to this many bytes are held once.
    static constexpr size_t SharedBytes = 96;
    static constexpr size_t MaxShared = 4096;

    // The number of a text held once; 0 for a text too long for that, or one more than there is
    // room for.
    quint32 sharedCode(std::string_view bytes)
    {
        if (bytes.size() > SharedBytes)
            return 0;
        if (const auto it = m_shared.find(bytes); it != m_shared.end())
            return it->second;
        if (m_shared.size() >= MaxShared)
            return 0;
        const quint32 c = add(QString::fromUtf8(bytes.data(), qsizetype(bytes.size())));
        m_shared.emplace(m_sharedBytes.emplace_back(bytes), c);
        return c;
    }
    quint32 add(QString s)
    {
        m_texts.push_back(std::move(s));
        m_owned.push_back(false);
        return quint32(m_texts.size() - 1);
    }

    std::vector<QString> m_texts{QString()}; // number 0: no text
    std::vector<bool> m_owned{false};        // a text that one row alone holds and may write over
    std::deque<std::string> m_sharedBytes;   // the keys below point into these, which stay put
    std::unordered_map<std::string_view, quint32> m_shared;
    std::string m_lastText;
    quint32 m_lastCode = 0;
};

class BlobColumn : public VectorColumn<QByteArray>
{
public:
    QVariant value(int row) const override { return m_null[row] ? QVariant() : QVariant(m_values[row]); }
    void set(int row, const QVariant& v) override
    {
        m_null[row] = v.isNull();
        m_values[row] = m_null[row] ? QByteArray() : v.toByteArray();
    }
};
} // namespace

RowStore::RowStore() = default;
RowStore::~RowStore() = default;

int RowStore::addColumn(FieldType type)
{
    std::unique_ptr<Column> c;
    switch (type) {
    case FieldType::Float:
        c = std::make_unique<DoubleColumn>();
        break;
    case FieldType::Integer:
    case FieldType::SmallInt:
    case FieldType::AutoInc:
        c = std::make_unique<IntColumn>(false);
        break;
    case FieldType::Boolean:
        c = std::make_unique<IntColumn>(true);
        break;
    case FieldType::DateTime:
        c = std::make_unique<DateTimeColumn>();
        break;
    case FieldType::Blob:
        c = std::make_unique<BlobColumn>();
        break;
    case FieldType::String:
    case FieldType::Memo:
        c = std::make_unique<StringColumn>();
        break;
    }
    c->resize(m_capacity);
    m_columns.push_back(std::move(c));
    return int(m_columns.size()) - 1;
}

void RowStore::reserve(int rows)
{
    for (auto& c : m_columns)
        c->reserve(rows);
}

void RowStore::resizeRows(int rows)
{
    m_rows = rows;
    m_capacity = rows;
    for (auto& c : m_columns)
        c->resize(rows);
}

int RowStore::appendRow()
{
    // Columns grow in steps, not row by row; squeeze() trims them when reading is done.
    if (m_rows == m_capacity) {
        m_capacity = std::max(1024, m_capacity * 2);
        for (auto& c : m_columns)
            c->resize(m_capacity);
    }
    return m_rows++;
}

void RowStore::squeeze()
{
    m_capacity = m_rows;
    for (auto& c : m_columns)
        c->resize(m_rows);
}

QVariant RowStore::value(int row, int column) const
{
    return m_columns[column]->value(row);
}

RowStore::Stored RowStore::stored(int row, int column) const
{
    return m_columns[column]->stored(row);
}

namespace {
qint64 daysOf(qint64 seconds)
{
    return seconds >= 0 ? seconds / 86400 : -((-seconds + 86399) / 86400);
}
} // namespace

QDate RowStore::dayOf(qint64 seconds)
{
    static const qint64 epoch = QDate(1899, 12, 30).toJulianDay();
    return QDate::fromJulianDay(epoch + daysOf(seconds));
}

QTime RowStore::timeOf(qint64 seconds)
{
    return QTime::fromMSecsSinceStartOfDay(int(seconds - daysOf(seconds) * 86400) * 1000);
}

bool RowStore::isNull(int row, int column) const
{
    return m_columns[column]->isNull(row);
}

void RowStore::setValue(int row, int column, const QVariant& value)
{
    m_columns[column]->set(row, value);
}

bool RowStore::setText(int row, int column, const char* text, int length)
{
    return m_columns[column]->setText(row, text, length);
}

void RowStore::clear()
{
    for (auto& c : m_columns)
        c->clear();
    m_rows = 0;
    m_capacity = 0;
}

void RowStore::reset()
{
    m_columns.clear();
    m_rows = 0;
    m_capacity = 0;
}
