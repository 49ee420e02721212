/*
 * Parses report expressions and text templates into trees of ExprNode and evaluates them against
 * an ExpressionContext, which supplies field values, variables and aggregate results.
 * Expression::parse runs a recursive-descent Parser whose ParseError is caught and kept as the
 * expression's error text, so parse itself returns normally. TextTemplate splits text into
 * literals and bracketed expressions that render in turn. Accumulator gathers one aggregate's
 * values over rows, and formatValue, formatNumber and qtDateFormat turn results into text, numbers
 * in the program's locale.
 */
#include "Expression.h"

#include "platform/Field.h"

#include <QDateTime>
#include <QLocale>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <functional>

namespace Report {

namespace {

using NodePtr = std::shared_ptr<const ExprNode>;

struct ParseError
{
    QString text;
};

// Descends by precedence: sum calls product, product calls unary and unary calls primary, so '*'
// and '/' bind tighter than '+' and '-', and a sign binds tighter than both.
class Parser
{
public:
    // Holds only a reference to the text, so the text must outlive the parser; i is the read
    // position.
    explicit Parser(const QString& text) : s(text) {}

    NodePtr parseAll()
    {
        NodePtr n = sum();
        // Anything left after one whole sum is an error: in "1 2" parsing stops at the 2 and
        // reports position 3.
        skipSpace();
        if (i < s.size())
            throw ParseError{QStringLiteral("unerwartetes \"%1\" an Stelle %2").arg(s.mid(i, 10)).arg(i + 1)};
        return n;
    }

private:
    void skipSpace()
    {
        while (i < s.size() && s[i].isSpace())
            ++i;
    }
    // Skips spaces before testing, so operators may stand apart from their operands; i stays past
    // the spaces even when the character differs.
    bool accept(QChar c)
    {
        skipSpace();
        if (i < s.size() && s[i] == c) {
            ++i;
            return true;
        }
        return false;
    }
    void expect(QChar c)
    {
        if (!accept(c))
            throw ParseError{QStringLiteral("\"%1\" erwartet an Stelle %2").arg(c).arg(i + 1)};
    }

    NodePtr binary(QChar op, NodePtr l, NodePtr r)
    {
        auto n = std::make_shared<ExprNode>();
        n->kind = ExprNode::Binary;
        n->op = op;
        n->children = {std::move(l), std::move(r)};
        return n;
    }

    NodePtr sum()
    {
        NodePtr l = product();
        // Loops rather than recursing on the right, so operators of one level group from the left:
        // "8-3-2" is (8-3)-2 = 3.
        for (;;) {
            if (accept(QLatin1Char('+')))
                l = binary(QLatin1Char('+'), l, product());
            else if (accept(QLatin1Char('-')))
                l = binary(QLatin1Char('-'), l, product());
            else
                return l;
        }
    }

    NodePtr product()
    {
        NodePtr l = unary();
        for (;;) {
            if (accept(QLatin1Char('*')))
                l = binary(QLatin1Char('*'), l, unary());
            else if (accept(QLatin1Char('/')))
                l = binary(QLatin1Char('/'), l, unary());
            else
                return l;
        }
    }

    NodePtr unary()
    {
        // A sign applies to one unary operand, not to a product: "-2*3" is Negate(2) times 3. A
        // leading '+' is simply dropped.
        if (accept(QLatin1Char('-'))) {
            auto n = std::make_shared<ExprNode>();
            n->kind = ExprNode::Negate;
            n->children = {unary()};
            return n;
        }
        if (accept(QLatin1Char('+')))
            return unary();
        return primary();
    }

    // Called with i on the opening quote; a quote written twice inside stands for one, so 'it''s'
    // gives it's. Text that ends before the closing quote is an error.
    QString quoted()
    {
        const QChar q = s[i++];
        QString out;
        for (;;) {
            if (i >= s.size())
                throw ParseError{QStringLiteral("fehlendes %1").arg(q)};
            if (s[i] == q) {
                if (i + 1 < s.size() && s[i + 1] == q) { // doubled: the quote itself
                    out += q;
                    i += 2;
                    continue;
                }
                ++i;
                return out;
            }
            out += s[i++];
        }
    }

    static bool identStart(QChar c) { return c.isLetter() || c == QLatin1Char('_'); }
    static bool identPart(QChar c) { return c.isLetterOrNumber() || c == QLatin1Char('_'); }

    // Reads letters, digits and underscores; primary has already checked the first character with
    // identStart.
    QString identifier()
    {
        const qsizetype start = i;
        while (i < s.size() && identPart(s[i]))
            ++i;
        return s.mid(start, i - start);
    }

    NodePtr primary()
    {
        skipSpace();
        if (i >= s.size())
            throw ParseError{QStringLiteral("unerwartetes Ende")};
        const QChar c = s[i];
        auto n = std::make_shared<ExprNode>();
        // Parentheses and square brackets group alike, each closed by its own partner; no node is
        // made for the group itself.
        if (c == QLatin1Char('(') || c == QLatin1Char('[')) {
            ++i;
            NodePtr inner = sum();
            expect(c == QLatin1Char('(') ? QLatin1Char(')') : QLatin1Char(']'));
            return inner;
        }
        if (c.isDigit() || (c == QLatin1Char('.') && i + 1 < s.size() && s[i + 1].isDigit())) {
            const qsizetype start = i;
            while (i < s.size() && (s[i].isDigit() || s[i] == QLatin1Char('.')))
                ++i;
            bool ok = false;
            n->value = s.mid(start, i - start).toDouble(&ok);
            if (!ok)
                throw ParseError{QStringLiteral("\"%1\" ist keine Zahl").arg(s.mid(start, i - start))};
            n->kind = ExprNode::Number;
            return n;
        }
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            n->kind = ExprNode::Text;
            n->value = quoted();
            return n;
        }
        if (!identStart(c))
            throw ParseError{QStringLiteral("unerwartetes \"%1\" an Stelle %2").arg(c).arg(i + 1)};
        const QString name = identifier();
        // A dot straight after the name makes a field reference: data set, then a field as a name
        // or a double-quoted text, as in Orders."Total sum". With a space before the dot the name
        // stays an identifier.
        if (i < s.size() && s[i] == QLatin1Char('.')) {
            ++i;
            n->kind = ExprNode::FieldRef;
            n->name = name;
            if (i < s.size() && s[i] == QLatin1Char('"'))
                n->field = quoted();
            else if (i < s.size() && identPart(s[i]))
                n->field = identifier();
            else
                throw ParseError{QStringLiteral("Feldname nach \"%1.\" erwartet").arg(name)};
            return n;
        }
        // A name followed by '(' must be one of the five aggregates, matched without regard to
        // case and stored in its upper-case spelling; only COUNT may have no argument, as in
        // COUNT().
        if (accept(QLatin1Char('('))) {
            static const QList<std::pair<QString, Aggregate>> functions{{QStringLiteral("SUM"), Aggregate::Sum},
                                                                        {QStringLiteral("COUNT"), Aggregate::Count},
                                                                        {QStringLiteral("MIN"), Aggregate::Min},
                                                                        {QStringLiteral("MAX"), Aggregate::Max},
                                                                        {QStringLiteral("AVG"), Aggregate::Avg}};
            const auto it = std::find_if(functions.begin(), functions.end(), [&](const auto& f) {
                return f.first.compare(name, Qt::CaseInsensitive) == 0;
            });
            if (it == functions.end())
                throw ParseError{QStringLiteral("unbekannte Funktion \"%1\"").arg(name)};
            n->kind = ExprNode::AggregateCall;
            n->aggregate = it->second;
            n->name = it->first;
            if (!accept(QLatin1Char(')'))) {
                n->children = {sum()};
                expect(QLatin1Char(')'));
            }
            if (n->children.empty() && n->aggregate != Aggregate::Count)
                throw ParseError{QStringLiteral("%1 braucht einen Wert").arg(n->name)};
            return n;
        }
        // Any other bare name is a variable, looked up by the context when evaluated.
        n->kind = ExprNode::Identifier;
        n->name = name;
        return n;
    }

    const QString& s;
    qsizetype i = 0;
};

bool isNumber(const QVariant& v)
{
    return isNumberType(v.metaType().id());
}

// A number for arithmetic: null counts as 0; text only where it reads as a number.
bool toNumber(const QVariant& v, double* out)
{
    if (v.isNull()) {
        *out = 0;
        return true;
    }
    if (isNumber(v) || v.metaType().id() == QMetaType::Bool) {
        *out = v.toDouble();
        return true;
    }
    // Text is read in the program's locale first, then in the C form with '.' as decimal point;
    // surrounding spaces are ignored.
    if (v.metaType().id() == QMetaType::QString) {
        bool ok = false;
        *out = QLocale().toDouble(v.toString().trimmed(), &ok);
        if (!ok)
            *out = v.toString().trimmed().toDouble(&ok);
        return ok;
    }
    return false;
}

// Visits a node before its children, and the children from left to right.
void collect(const ExprNode* n, const std::function<void(const ExprNode*)>& visit)
{
    if (!n)
        return;
    visit(n);
    for (const auto& c : n->children)
        collect(c.get(), visit);
}

} // namespace

// The base context knows no aggregates: every aggregate call evaluates to null.
QVariant ExpressionContext::aggregateValue(const ExprNode*) const
{
    return {};
}

// Never throws: on a parse error the root stays empty and the message is kept, so evaluate gives
// null and evaluateText an empty text.
Expression Expression::parse(const QString& text)
{
    Expression e;
    e.m_text = text;
    try {
        e.m_root = Parser(text).parseAll();
    } catch (const ParseError& error) {
        e.m_error = error.text;
    }
    return e;
}

QVariant Expression::evaluate(const ExpressionContext& context) const
{
    return evaluate(m_root.get(), context);
}

QVariant Expression::evaluate(const ExprNode* n, const ExpressionContext& context)
{
    if (!n)
        return {};
    switch (n->kind) {
    case ExprNode::Number:
    case ExprNode::Text:
        return n->value;
    case ExprNode::FieldRef:
        // No field description is asked for here; only evaluateText wants one.
        return context.fieldValue(n->name, n->field, nullptr);
    case ExprNode::Identifier:
        return context.variable(n->name);
    case ExprNode::AggregateCall:
        return context.aggregateValue(n);
    case ExprNode::Negate: {
        const QVariant v = evaluate(n->children[0].get(), context);
        double d;
        // Unlike the operands of a binary operator, a null or non-numeric value under a minus
        // gives null, not 0.
        if (v.isNull() || !toNumber(v, &d))
            return {};
        return -d;
    }
    case ExprNode::Binary: {
        const QVariant l = evaluate(n->children[0].get(), context);
        const QVariant r = evaluate(n->children[1].get(), context);
        const auto numeric = [](const QVariant& v) { return v.isNull() || isNumber(v); };
        // If either side is neither null nor a number, '+' joins both as text formatted without a
        // format: 'No. ' + 5 gives "No. 5", and a null side adds nothing.
        if (n->op == QLatin1Char('+') && (!numeric(l) || !numeric(r)))
            return formatValue(l, {}) + formatValue(r, {});
        // Two nulls stay null; otherwise null counts as 0, so null - 3 is -3, and text that reads
        // as a number counts as one, so '4' * 2 is 8, whereas '4' + 2 gives "42".
        if (l.isNull() && r.isNull())
            return {};
        double a, b;
        if (!toNumber(l, &a) || !toNumber(r, &b))
            return {};
        switch (n->op.unicode()) {
        case '+':
            return a + b;
        case '-':
            return a - b;
        case '*':
            return a * b;
        default:
            // Division by zero gives null rather than an infinity.
            if (b == 0)
                return {};
            return a / b;
        }
    }
    }
    return {};
}

QString Expression::evaluateText(const ExpressionContext& context, const QString& format) const
{
    if (!m_root)
        return {};
    // A lone field reference also fetches the field's description, so with no format the value is
    // written as its field displays it; any other expression is formatted by its value's type
    // alone.
    if (m_root->kind == ExprNode::FieldRef) {
        const Field* info = nullptr;
        const QVariant v = context.fieldValue(m_root->name, m_root->field, &info);
        return formatValue(v, format, info);
    }
    return formatValue(evaluate(context), format);
}

QStringList Expression::dataSets() const
{
    return dataSets(m_root.get());
}

// Lists each data set named before a dot once, in order of first use, names compared without
// regard to case.
QStringList Expression::dataSets(const ExprNode* node)
{
    QStringList out;
    collect(node, [&](const ExprNode* n) {
        if (n->kind == ExprNode::FieldRef && !out.contains(n->name, Qt::CaseInsensitive))
            out << n->name;
    });
    return out;
}

bool Expression::usesName(const QString& name) const
{
    bool found = false;
    collect(m_root.get(), [&](const ExprNode* n) {
        found = found || (n->kind == ExprNode::Identifier && n->name.compare(name, Qt::CaseInsensitive) == 0);
    });
    return found;
}

// The pointers lead into this expression's own tree, in the order collect visits the nodes.
QList<const ExprNode*> Expression::aggregates() const
{
    QList<const ExprNode*> out;
    collect(m_root.get(), [&](const ExprNode* n) {
        if (n->kind == ExprNode::AggregateCall)
            out << n;
    });
    return out;
}

// Gives one literal more than expressions, possibly empty, which render relies on: "Page [page] of
// [pages]" yields the literals "Page ", " of " and "" around two expressions.
TextTemplate TextTemplate::parse(const QString& text)
{
    TextTemplate t;
    QString literal;
    qsizetype i = 0;
    while (i < text.size()) {
        if (text[i] != QLatin1Char('[')) {
            literal += text[i++];
            continue;
        }
        // The matching "]": brackets nest, quotes may hold brackets.
        int depth = 0;
        QChar quote;
        qsizetype j = i;
        for (; j < text.size(); ++j) {
            const QChar c = text[j];
            // Inside quotes brackets do not count, so [a + ']'] closes only at its last bracket.
            if (!quote.isNull()) {
                if (c == quote)
                    quote = QChar();
            } else if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
                quote = c;
            } else if (c == QLatin1Char('[')) {
                ++depth;
            } else if (c == QLatin1Char(']') && --depth == 0) {
                break;
            }
        }
        if (j >= text.size()) { // no closing bracket: plain text
            literal += text.mid(i);
            break;
        }
        t.m_literals << literal;
        literal.clear();
        // The text between the brackets goes to the parser; a part that fails still takes its
        // place in the list.
        t.m_expressions << Expression::parse(text.mid(i + 1, j - i - 1));
        i = j + 1;
    }
    t.m_literals << literal;
    return t;
}

QString TextTemplate::render(const ExpressionContext& context, const QString& format) const
{
    // m_literals[0] always exists, since parse appends a final literal even for empty text.
    QString out = m_literals[0];
    for (qsizetype k = 0; k < m_expressions.size(); ++k) {
        const Expression& e = m_expressions[k];
        // A part that does not parse shows itself, so that the layout's author sees it.
        out += e.isValid() ? e.evaluateText(context, format) : QLatin1Char('[') + e.text() + QLatin1Char(']');
        out += m_literals[k + 1];
    }
    return out;
}

bool TextTemplate::isConstant() const
{
    return m_expressions.isEmpty();
}

QStringList TextTemplate::errors() const
{
    QStringList out;
    for (const Expression& e : m_expressions)
        if (!e.isValid())
            out << QStringLiteral("[%1]: %2").arg(e.text(), e.error());
    return out;
}

void Accumulator::add(const QVariant& value)
{
    // COUNT counts every row, null values included.
    if (m_kind == Aggregate::Count) {
        ++m_count;
        return;
    }
    if (value.isNull())
        return;
    // MIN and MAX keep the first non-null value and replace it only by one that QVariant::compare
    // orders strictly before or after it; values it cannot order against the current one are
    // passed over.
    if (m_kind == Aggregate::Min || m_kind == Aggregate::Max) {
        if (m_best.isNull()) {
            m_best = value;
        } else {
            const auto order = QVariant::compare(value, m_best);
            if (order == QPartialOrdering::Less && m_kind == Aggregate::Min)
                m_best = value;
            else if (order == QPartialOrdering::Greater && m_kind == Aggregate::Max)
                m_best = value;
        }
        return;
    }
    double d;
    // SUM and AVG pass over values that do not read as numbers, and AVG divides only by the count
    // of those that do.
    if (toNumber(value, &d)) {
        m_sum += d;
        ++m_count;
    }
}

void Accumulator::reset()
{
    m_sum = 0;
    m_count = 0;
    m_best = QVariant();
}

// With no values added, SUM gives 0 while AVG, MIN and MAX give null.
QVariant Accumulator::result() const
{
    switch (m_kind) {
    case Aggregate::Sum:
        return m_sum;
    case Aggregate::Count:
        return double(m_count);
    case Aggregate::Avg:
        return m_count ? QVariant(m_sum / double(m_count)) : QVariant();
    default:
        return m_best;
    }
}

// Turns a date format where m means month, or minute right after hours, into Qt's form:
// "dd.mm.yyyy hh:mm" becomes "dd.MM.yyyy HH:mm". Letters match without regard to case, n always
// means minutes and h gives 24-hour hours.
QString qtDateFormat(const QString& format)
{
    QString out;
    bool afterHour = false;
    qsizetype i = 0;
    while (i < format.size()) {
        const QChar c = format[i];
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) { // quoted text stays as it is
            const qsizetype end = format.indexOf(c, i + 1);
            const QString inner = format.mid(i + 1, end < 0 ? -1 : end - i - 1);
            out +=
                QLatin1Char('\'') + QString(inner).replace(QLatin1Char('\''), QLatin1String("''")) + QLatin1Char('\'');
            i = end < 0 ? format.size() : end + 1;
            continue;
        }
        // A run is one letter repeated in either case, so "Yy" counts as yy.
        qsizetype run = 1;
        while (i + run < format.size() && format[i + run].toLower() == c.toLower())
            ++run;
        const QChar l = c.toLower();
        if (l == QLatin1Char('d') || l == QLatin1Char('y') || l == QLatin1Char('s') || l == QLatin1Char('z')) {
            out += QString(run, l);
            // Seconds between hours and minutes keep the next m a minute; days, years and
            // milliseconds end that.
            afterHour = afterHour && l == QLatin1Char('s');
        } else if (l == QLatin1Char('m')) {
            out += QString(run, afterHour ? QLatin1Char('m') : QLatin1Char('M'));
            afterHour = false;
        } else if (l == QLatin1Char('n')) {
            out += QString(run, QLatin1Char('m'));
        } else if (l == QLatin1Char('h')) {
            out += QString(run, QLatin1Char('H'));
            afterHour = true;
        } else if (c.isLetter()) {
            out += QLatin1Char('\'') + format.mid(i, run) + QLatin1Char('\'');
        } else {
            out += format.mid(i, run);
        }
        i += run;
    }
    return out;
}

QString formatNumber(double value, const QString& format)
{
    // Sections: positive;negative;zero. The negative section prints without its own sign.
    const QStringList sections = format.split(QLatin1Char(';'));
    QString pattern = sections[0];
    bool sign = value < 0;
    // Zero takes the third section only if there are three; a negative number takes the second if
    // there is one, else the first with a minus sign: "0.00;(0.00);-" prints -1.5 as "(1.50)" and
    // 0 as "-" where '.' is the decimal point.
    if (value == 0 && sections.size() > 2) {
        pattern = sections[2];
    } else if (value < 0 && sections.size() > 1) {
        pattern = sections[1];
        sign = false;
    }
    // Plain scans: this runs once per value printed, and a pattern compiled each time cost more
    // than the rest of a report together.
    qsizetype start = 0;
    while (start < pattern.size() && pattern[start] != QLatin1Char('#') && pattern[start] != QLatin1Char('0'))
        ++start;
    // A pattern with no # or 0 is printed as it stands, whatever the value.
    if (start == pattern.size())
        return pattern;
    qsizetype end = start;
    // The number spec is the first run of #, 0, comma and dot; text before and after it is kept
    // around the digits.
    while (end < pattern.size() && QStringLiteral("#0,.").contains(pattern[end]))
        ++end;
    const QString number = pattern.mid(start, end - start);
    const qsizetype point = number.indexOf(QLatin1Char('.'));
    const QString intPart = point < 0 ? number : number.left(point);
    const QString fracPart = point < 0 ? QString() : number.mid(point + 1);
    // Each 0 after the point is a decimal always shown, each # one shown only when not zero:
    // "0.0#" prints 2.5 as 2.5 and 2 as 2.0.
    const int maxDecimals = int(fracPart.count(QLatin1Char('0')) + fracPart.count(QLatin1Char('#')));
    const int minDecimals = int(fracPart.count(QLatin1Char('0')));

    const QLocale locale;
    QString s = locale.toString(roundHalfAwayFromZero(std::fabs(value), maxDecimals), 'f', maxDecimals);
    // Group separators stay only if the integer part of the pattern holds a comma.
    if (!intPart.contains(QLatin1Char(',')))
        s.remove(locale.groupSeparator());
    if (maxDecimals > minDecimals) {
        const QString dp = locale.decimalPoint();
        int drop = 0;
        while (drop < maxDecimals - minDecimals && s.endsWith(QLatin1Char('0'))) {
            s.chop(1);
            ++drop;
        }
        // Drops the decimal point when all decimals went, so "0.##" prints 3 as 3.
        if (s.endsWith(dp))
            s.chop(dp.size());
    }
    if (!intPart.contains(QLatin1Char('0')) && s.startsWith(QLatin1Char('0')) && s.size() > 1)
        s.remove(0, 1); // "#.##": no leading zero
    // With no 0 before the point, a value that rounds to zero prints nothing: "#.##" gives an
    // empty text for 0.
    if (!intPart.contains(QLatin1Char('0')) && s == QLatin1String("0"))
        s.clear();
    // The sign is left off when no digit 1 to 9 remains, so -0.001 with "0.00" prints 0.00, not
    // -0.00.
    const bool zero =
        std::none_of(s.cbegin(), s.cend(), [](QChar c) { return c >= QLatin1Char('1') && c <= QLatin1Char('9'); });
    if (sign && !zero)
        s.prepend(QLatin1Char('-'));
    return pattern.left(start) + s + pattern.mid(end);
}

// Null gives an empty text. A field with no format is written in the field's display format; given
// a format, the value's type decides and the field is not used.
QString formatValue(const QVariant& value, const QString& format, const Field* field)
{
    if (value.isNull())
        return {};
    if (field && format.isEmpty())
        return Field::formatValue(value, field->type(), field->displayFormat());
    const int type = value.metaType().id();
    if (isNumber(value)) {
        if (!format.isEmpty())
            return formatNumber(value.toDouble(), format);
        const QLocale locale;
        const double d = value.toDouble();
        // Whole numbers below 1e15 print as integers without separators; others print with up to
        // 15 significant digits in the locale, group separators removed.
        if (d == std::floor(d) && std::fabs(d) < 1e15)
            return QString::number(qint64(d));
        return locale.toString(d, 'g', 15).remove(locale.groupSeparator());
    }
    if (type == QMetaType::QDateTime || type == QMetaType::QDate) {
        const QDateTime dt = type == QMetaType::QDate ? QDateTime(value.toDate(), QTime(0, 0)) : value.toDateTime();
        if (!format.isEmpty())
            return dt.toString(qtDateFormat(format));
        // A date, or a date and time at midnight, prints as a date only.
        if (dt.time() == QTime(0, 0) || type == QMetaType::QDate)
            return dt.date().toString(QStringLiteral("dd.MM.yyyy"));
        return dt.toString(QStringLiteral("dd.MM.yyyy HH:mm:ss"));
    }
    if (type == QMetaType::QTime)
        return value.toTime().toString(format.isEmpty() ? QStringLiteral("HH:mm") : qtDateFormat(format));
    if (type == QMetaType::Bool)
        return value.toBool() ? QStringLiteral("Wahr") : QStringLiteral("Falsch");
    // Binary data has no text form and prints as empty.
    if (type == QMetaType::QByteArray)
        return {};
    return value.toString();
}

} // namespace Report
