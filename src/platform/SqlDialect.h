#pragma once

#include <QString>
#include <QVariant>

enum class Engine
{
    Sqlite,  // the embedded file database
    Postgres // the server database
};

// Column types as the structure script names them; the dialect turns them into each engine's.
enum class ColumnType
{
    Float,
    Integer,
    DateTime,
    Bit,
    Image,
    Text, // with a size: nvarchar(n)
    Memo, // long text
    AutoNumber
};

// What differs between the two engines, kept in one place. Statements that read the same on
// both engines are written once and need nothing from here.
class SqlDialect
{
public:
    explicit SqlDialect(Engine engine = Engine::Sqlite) : m_engine(engine) {}

    Engine engine() const { return m_engine; }
    bool isServer() const { return m_engine == Engine::Postgres; }

    // A table or column name of ours, quoted so that the engine finds it whatever its case.
    QString quoteIdent(const QString& name) const;
    // The engine's spelling of a column type; size is used by Text only.
    QString columnType(ColumnType type, int size = 0) const;
    // "0"/"1" or "false"/"true": a Boolean literal for the statements of the structure script.
    QString boolLiteral(bool value) const;
    // Whole days of a date-and-time expression (cuts the time of day); NULL where the engine
    // cannot read it as a date. On the embedded engine a number counts days from 1899-12-30, and
    // text in the stored form of a day is taken as it stands.
    QString dateOnly(const QString& expr) const;
    QString yearOf(const QString& expr) const;
    QString monthOf(const QString& expr) const;
    // ISO 8601 week number of a date expression.
    QString isoWeekOf(const QString& expr) const;
    // The year that the ISO 8601 week of a date expression belongs to (that of its Thursday): 2025
    // for 30 December 2024.
    QString isoWeekYearOf(const QString& expr) const;
    // A condition true where the two values differ, an empty value counting as a value of its own.
    QString isDistinctFrom(const QString& left, const QString& right) const;
    // "expr equals the next parameter", true also when both are empty. A date is compared to the
    // second and in its canonical form, as the data-set layer reads it.
    QString sameAsParameter(const QString& expr, bool isDateTime) const;

    // Canonical text of a date and time as the embedded engine stores it.
    static QString dateTimeText(const QDateTime& value);
    // Parses the canonical text (and a bare date); invalid on anything else.
    static QDateTime parseDateTimeText(QStringView text);
    // The same text as seconds from 1899-12-30 00:00; false when it is no date.
    static bool dateTimeTextToSeconds(QStringView text, qint64* seconds);

    // A value as it is bound for this engine: dates as canonical text, Booleans as the engine's.
    QVariant bindValue(const QVariant& value) const;

private:
    Engine m_engine;
};
