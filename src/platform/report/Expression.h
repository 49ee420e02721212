#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>
#include <vector>

class Field;

// The small expression language of report texts: fields as dataset.Feld or dataset."Feld",
// numbers, 'text', variables and built-ins by name, + - * / with parentheses, and the
// aggregates SUM, COUNT, MIN, MAX, AVG. Deliberately no scripting: layouts are data files.
namespace Report {

enum class Aggregate
{
    Sum,
    Count,
    Min,
    Max,
    Avg
};

struct ExprNode
{
    enum Kind
    {
        Number,
        Text,
        FieldRef,   // name: data set, field: field
        Identifier, // name
        Negate,
        Binary, // op: + - * /
        AggregateCall
    };
    Kind kind = Number;
    QVariant value;
    QString name, field;
    QChar op;
    Aggregate aggregate = Aggregate::Sum;
    std::vector<std::shared_ptr<const ExprNode>> children;
};

// What an expression reads. Absent data sets, fields and names answer a null value.
class ExpressionContext
{
public:
    virtual ~ExpressionContext() = default;
    // The field's value in the row being printed; *info gets the field where it exists.
    virtual QVariant fieldValue(const QString& dataSet, const QString& field, const Field** info) const = 0;
    virtual QVariant variable(const QString& name) const = 0;
    // The value an aggregate has gathered so far.
    virtual QVariant aggregateValue(const ExprNode* call) const;
};

class Expression
{
public:
    Expression() = default;
    // A text that does not parse gives an invalid expression with error() set.
    static Expression parse(const QString& text);

    bool isValid() const { return m_root != nullptr; }
    QString error() const { return m_error; }
    QString text() const { return m_text; }

    QVariant evaluate(const ExpressionContext& context) const;
    static QVariant evaluate(const ExprNode* node, const ExpressionContext& context);
    // Evaluated and formatted as a report prints it (see formatValue).
    QString evaluateText(const ExpressionContext& context, const QString& format) const;

    // The data sets the expression reads, as written.
    QStringList dataSets() const;
    static QStringList dataSets(const ExprNode* node);
    bool usesName(const QString& name) const; // a bare name, compared without case
    QList<const ExprNode*> aggregates() const;

private:
    std::shared_ptr<const ExprNode> m_root;
    QString m_text;
    QString m_error;
};

// A text with [expression] parts; everything outside the brackets is printed as it stands.
class TextTemplate
{
public:
    static TextTemplate parse(const QString& text);

    QString render(const ExpressionContext& context, const QString& format) const;
    bool isConstant() const;
    const QList<Expression>& expressions() const { return m_expressions; }
    QStringList errors() const;

private:
    QStringList m_literals;          // one more than expressions
    QList<Expression> m_expressions; // between the literals
};

// The running value of one aggregate.
class Accumulator
{
public:
    explicit Accumulator(Aggregate kind = Aggregate::Sum) : m_kind(kind) {}
    void add(const QVariant& value);
    void reset();
    QVariant result() const;

private:
    Aggregate m_kind;
    double m_sum = 0;
    qint64 m_count = 0;
    QVariant m_best; // MIN and MAX
};

// A value as a report prints it. A format applies to numbers ("#,##0.00", "0.0 kg", sections
// "pos;neg;zero") and to dates ("dd.mm.yyyy hh:nn"); without one a field keeps its own display
// format, numbers print in the default locale without grouping and dates as dd.MM.yyyy.
QString formatValue(const QVariant& value, const QString& format, const Field* field = nullptr);
QString formatNumber(double value, const QString& format);
// "dd.mm.yyyy hh:nn:ss" to the Qt form "dd.MM.yyyy HH:mm:ss".
QString qtDateFormat(const QString& format);

} // namespace Report
