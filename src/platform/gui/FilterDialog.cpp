/*
 * Builds one criterion row (label, operator combo box, value edit) per non-Blob field of the data
 * source's data set, and turns the rows into a row filter on that data set. applyFilter reads the
 * rows through criteria() and compiles each criterion into a Compiled, which is a list of "or"
 * alternatives of "and" terms or an exact value. The filter lambda then tests every row against
 * all of them, finding each field by name. m_exact holds the values that filterByValue set; any
 * edit by the user drops a field's entry. m_applied and m_appliedExact are what reject() puts
 * back. Public entry points call reloadFields first, so the rows match the current fields.
 */
#include "FilterDialog.h"

#include "platform/DataSet.h"
#include "platform/DataSource.h"
#include "platform/Prompt.h"

#include <QCollator>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QVBoxLayout>
#include <cmath>
#include <optional>

namespace {
using Operator = FilterDialog::Operator;

constexpr double Tolerance = 0.0001;

// How a field type's values are parsed and compared; every type not named in kindOf, String among
// them, is Text.
enum class Kind
{
    Text,
    Number,
    Flag,
    Date
};

Kind kindOf(FieldType type)
{
    switch (type) {
    case FieldType::Float:
    case FieldType::Integer:
    case FieldType::SmallInt:
    case FieldType::AutoInc:
        return Kind::Number;
    case FieldType::Boolean:
        return Kind::Flag;
    case FieldType::DateTime:
        return Kind::Date;
    default:
        return Kind::Text;
    }
}

// Null, or a string of only whitespace: "  " is empty, while a number 0 or an empty date variant
// that is not null is not.
bool isEmptyValue(const QVariant& v)
{
    return v.isNull() || (v.metaType().id() == QMetaType::QString && v.toString().trimmed().isEmpty());
}

// The current locale is tried first; text it rejects is read in the C locale, with a dot as the
// decimal sign.
std::optional<double> parseNumber(const QString& text)
{
    bool ok = false;
    double d = QLocale().toDouble(text, &ok);
    if (!ok)
        d = QLocale::c().toDouble(text, &ok);
    return ok ? std::optional<double>(d) : std::nullopt;
}

// Two-digit years get 2000 added: "5.3.25" gives day 5, month 3, 2025-03-05, and "99" becomes
// 2099. Dates QDate rejects, such as "30.02.2025", give nullopt.
std::optional<QDate> parseDate(const QString& text)
{
    // German order with dots, month first with slashes, ISO with dashes.
    static const QRegularExpression dotted(QStringLiteral("^(\\d{1,2})\\.(\\d{1,2})\\.(\\d{2}|\\d{4})$"));
    static const QRegularExpression slashed(QStringLiteral("^(\\d{1,2})/(\\d{1,2})/(\\d{2}|\\d{4})$"));
    static const QRegularExpression iso(QStringLiteral("^(\\d{4})-(\\d{1,2})-(\\d{1,2})$"));
    int y = 0, m = 0, d = 0;
    if (const auto match = dotted.match(text); match.hasMatch()) {
        d = match.captured(1).toInt();
        m = match.captured(2).toInt();
        y = match.captured(3).toInt();
    } else if (const auto slashedMatch = slashed.match(text); slashedMatch.hasMatch()) {
        m = slashedMatch.captured(1).toInt();
        d = slashedMatch.captured(2).toInt();
        y = slashedMatch.captured(3).toInt();
    } else if (const auto isoMatch = iso.match(text); isoMatch.hasMatch()) {
        y = isoMatch.captured(1).toInt();
        m = isoMatch.captured(2).toInt();
        d = isoMatch.captured(3).toInt();
    } else {
        return std::nullopt;
    }
    if (y < 100)
        y += 2000;
    const QDate date(y, m, d);
    return date.isValid() ? std::optional<QDate>(date) : std::nullopt;
}

// Matched whole and without case, so "Ja" is true, and "yes" or " ja " is neither and gives
// nullopt.
std::optional<bool> parseFlag(const QString& text)
{
    const QString t = text.toLower();
    for (const char* yes : {"wahr", "ja", "true", "1", "x"}) {
        if (t == QLatin1String(yes))
            return true;
    }
    for (const char* no : {"falsch", "nein", "false", "0"}) {
        if (t == QLatin1String(no))
            return false;
    }
    return std::nullopt;
}

// Text fields are always compared as text; for other kinds only "beginnt mit" and "enthält" use
// their formatted text.
bool comparesText(Kind kind, Operator op)
{
    return kind == Kind::Text || op == Operator::StartsWith || op == Operator::Contains;
}

// One value of a criterion, read once for every row it is tested on.
struct Term
{
    // Set for the word "null" when smart values are on; the other members are then unused.
    bool null = false;
    // Kept raw for the ordering operators, which compare it with the collator instead of the
    // pattern.
    QString text;
    double number = 0;
    QDate date;
    bool flag = false;
    QRegularExpression pattern;
};

struct Compiled
{
    QString field;
    FieldType type = FieldType::String;
    Operator op = Operator::Equal;
    // Non-empty for every criterion compile builds, except for IsEmpty and IsNotEmpty, which need
    // no terms.
    QList<QList<Term>> alternatives; // "or" of "and"
    QVariant exact;                  // in place of the alternatives: the value as it stands
};

// For text comparisons each "%" becomes ".*" between escaped pieces. "Mü%er" gives "^(?:Mü.*er)$"
// under Equal, "^Mü.*er" under StartsWith, and "Mü.*er" under Contains. The ordering operators get
// no anchors, since meets never uses their pattern. Other kinds parse the text, and a value that
// does not parse gives nullopt.
std::optional<Term> compileTerm(Kind kind, Operator op, const QString& text, bool smart)
{
    Term t;
    t.text = text;
    if (smart && text.compare(QLatin1String("null"), Qt::CaseInsensitive) == 0) {
        t.null = true;
        return t;
    }
    if (comparesText(kind, op)) {
        QStringList pieces = text.split(QLatin1Char('%'));
        for (QString& piece : pieces)
            piece = QRegularExpression::escape(piece);
        QString re = pieces.join(QLatin1String(".*"));
        if (op == Operator::StartsWith)
            re = QLatin1Char('^') + re;
        else if (op != Operator::Contains && op != Operator::Less && op != Operator::LessOrEqual &&
                 op != Operator::Greater && op != Operator::GreaterOrEqual)
            re = QStringLiteral("^(?:%1)$").arg(re);
        t.pattern = QRegularExpression(re, QRegularExpression::CaseInsensitiveOption |
                                               QRegularExpression::DotMatchesEverythingOption);
        return t;
    }
    switch (kind) {
    case Kind::Number:
        if (const auto d = parseNumber(text)) {
            t.number = *d;
            return t;
        }
        return std::nullopt;
    case Kind::Date:
        if (const auto d = parseDate(text)) {
            t.date = *d;
            return t;
        }
        return std::nullopt;
    case Kind::Flag:
        if (const auto b = parseFlag(text)) {
            t.flag = *b;
            return t;
        }
        return std::nullopt;
    case Kind::Text:
        break;
    }
    return t;
}

// With smart values, the text splits on "or" and then on "and", each with whitespace around it and
// in any case. "a or b AND c" gives [[a], [b, c]]. A single term that fails makes the whole
// criterion nullopt, so applyFilter rejects it.
std::optional<Compiled> compile(const QString& field, FieldType type, Operator op, const QString& value, bool smart)
{
    Compiled c{field, type, op, {}, {}};
    if (op == Operator::IsEmpty || op == Operator::IsNotEmpty)
        return c;
    static const QRegularExpression orWord(QStringLiteral("\\s+or\\s+"), QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression andWord(QStringLiteral("\\s+and\\s+"), QRegularExpression::CaseInsensitiveOption);
    const QString text = value.trimmed();
    const QStringList alternatives = smart ? text.split(orWord) : QStringList{text};
    for (const QString& alternative : alternatives) {
        QList<Term> terms;
        for (const QString& part : smart ? alternative.split(andWord) : QStringList{alternative}) {
            const auto term = compileTerm(kindOf(type), op, part.trimmed(), smart);
            if (!term)
                return std::nullopt;
            terms << *term;
        }
        c.alternatives << terms;
    }
    return c;
}

// The comparison result is negative, zero or positive; the operators that are not orderings never
// pass here.
bool compareOrder(int c, Operator op)
{
    switch (op) {
    case Operator::Equal:
        return c == 0;
    case Operator::NotEqual:
        return c != 0;
    case Operator::Less:
        return c < 0;
    case Operator::LessOrEqual:
        return c <= 0;
    case Operator::Greater:
        return c > 0;
    case Operator::GreaterOrEqual:
        return c >= 0;
    default:
        return false;
    }
}

// A "null" term passes empty values, or non-empty ones under "ungleich". Against any other term an
// empty value passes only "ungleich". Flags compare as 0/1, so a true value against a false term
// gives 1 and passes "größer". Dates compare their date part alone, whether the variant holds a
// QDate or a QDateTime.
bool meets(const Compiled& c, const Term& t, const QVariant& v, const QCollator& collator)
{
    const bool empty = isEmptyValue(v);
    if (t.null)
        return c.op == Operator::NotEqual ? !empty : empty;
    if (empty)
        return c.op == Operator::NotEqual;
    const Kind kind = kindOf(c.type);
    if (comparesText(kind, c.op)) {
        const QString s = kind == Kind::Text ? v.toString() : Field::formatValue(v, c.type, QString());
        switch (c.op) {
        case Operator::StartsWith:
        case Operator::Contains:
        case Operator::Equal:
            return t.pattern.match(s).hasMatch();
        case Operator::NotEqual:
            return !t.pattern.match(s).hasMatch();
        default:
            return compareOrder(collator.compare(s, t.text), c.op);
        }
    }
    switch (kind) {
    case Kind::Number: {
        const double diff = v.toDouble() - t.number;
        return compareOrder(std::abs(diff) <= Tolerance ? 0 : (diff < 0 ? -1 : 1), c.op);
    }
    case Kind::Date: {
        const QDate d = v.metaType().id() == QMetaType::QDate ? v.toDate() : v.toDateTime().date();
        return compareOrder(d < t.date ? -1 : (d > t.date ? 1 : 0), c.op);
    }
    case Kind::Flag:
        return compareOrder(int(v.toBool()) - int(t.flag), c.op);
    case Kind::Text:
        break;
    }
    return false;
}

// For filterByValue: an empty value never matches. Dates compare as full date-times, so the time
// counts here, unlike typed dates. Text compares with the case-insensitive collator, with no
// pattern.
bool meetsExactly(const Compiled& c, const QVariant& v, const QCollator& collator)
{
    if (isEmptyValue(v))
        return false;
    switch (kindOf(c.type)) {
    case Kind::Number:
        return std::abs(v.toDouble() - c.exact.toDouble()) <= Tolerance;
    case Kind::Date:
        return v.toDateTime() == c.exact.toDateTime();
    case Kind::Flag:
        return v.toBool() == c.exact.toBool();
    case Kind::Text:
        break;
    }
    return collator.compare(v.toString(), c.exact.toString()) == 0;
}

// The exact value wins over everything else. Otherwise a value passes when every term of at least
// one alternative passes.
bool meets(const Compiled& c, const QVariant& v, const QCollator& collator)
{
    if (c.exact.isValid())
        return meetsExactly(c, v, collator);
    if (c.op == Operator::IsEmpty)
        return isEmptyValue(v);
    if (c.op == Operator::IsNotEmpty)
        return !isEmptyValue(v);
    for (const QList<Term>& terms : c.alternatives) {
        if (std::all_of(terms.begin(), terms.end(), [&](const Term& t) { return meets(c, t, v, collator); }))
            return true;
    }
    return false;
}

// Uses the default locale; case is ignored for the ordering operators and for exact text.
QCollator textCollator()
{
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    return collator;
}
} // namespace

FilterDialog::FilterDialog(DataSource* source, QWidget* parent) : QDialog(parent), m_source(source)
{
    setObjectName(QStringLiteral("filterDialog"));
    setWindowTitle(tr("Filter"));

    auto* fields = new QWidget;
    m_grid = new QGridLayout(fields);
    m_grid->setAlignment(Qt::AlignTop); // few fields keep their height
    m_grid->addWidget(new QLabel(tr("Feld")), 0, 0);
    m_grid->addWidget(new QLabel(tr("Bedingung")), 0, 1);
    m_grid->addWidget(new QLabel(tr("Wert")), 0, 2);
    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setWidget(fields);

    auto* buttons = new QDialogButtonBox;
    QPushButton* ok = buttons->addButton(tr("&OK"), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("okButton"));
    QPushButton* cancel = buttons->addButton(tr("Abbruch"), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("cancelButton"));
    QPushButton* clear = buttons->addButton(tr("Alle &löschen"), QDialogButtonBox::ResetRole);
    clear->setObjectName(QStringLiteral("clearButton"));
    connect(buttons, &QDialogButtonBox::accepted, this, &FilterDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &FilterDialog::reject);
    connect(clear, &QPushButton::clicked, this, &FilterDialog::clearCriteria);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(scroll);
    layout->addWidget(buttons);
    reloadFields();
}

// The enum value doubles as the combo box index, because reloadFields adds the items in enum
// order.
FilterDialog::Operator FilterDialog::defaultOperator(FieldType type)
{
    return kindOf(type) == Kind::Text ? Operator::StartsWith : Operator::Equal;
}

QString FilterDialog::operatorText(Operator op)
{
    switch (op) {
    case Operator::StartsWith:
        return tr("beginnt mit");
    case Operator::Equal:
        return tr("gleich (=)");
    case Operator::NotEqual:
        return tr("ungleich (<>)");
    case Operator::Less:
        return tr("kleiner (<)");
    case Operator::LessOrEqual:
        return tr("kleiner gleich (<=)");
    case Operator::Greater:
        return tr("größer (>)");
    case Operator::GreaterOrEqual:
        return tr("größer gleich (>=)");
    case Operator::Contains:
        return tr("enthält");
    case Operator::IsEmpty:
        return tr("ist leer");
    case Operator::IsNotEmpty:
        return tr("ist nicht leer");
    }
    return QString();
}

// When names and types match in order, nothing is rebuilt, and typed text stays in the widgets.
// Otherwise the criteria and exact values are saved before the widgets are deleted, and
// showCriteria restores those whose field still exists. Without a data set, every row is removed.
void FilterDialog::reloadFields()
{
    DataSet* ds = m_source ? m_source->dataSet() : nullptr;
    QList<Field*> fields;
    if (ds) {
        for (Field* f : ds->fields()) {
            if (f->type() != FieldType::Blob)
                fields << f;
        }
    }
    bool same = fields.size() == m_rows.size();
    for (int i = 0; same && i < fields.size(); ++i)
        same = fields[i]->fieldName() == m_rows[i].field && fields[i]->type() == m_rows[i].type;
    if (same)
        return;

    const QList<Criterion> kept = criteria();
    const QHash<QString, QVariant> keptExact = m_exact;
    for (const Row& row : std::as_const(m_rows)) {
        delete row.label;
        delete row.op;
        delete row.value;
    }
    m_rows.clear();

    int line = 1;
    for (Field* f : std::as_const(fields)) {
        auto* label = new QLabel(f->displayLabel());
        auto* op = new QComboBox;
        op->setObjectName(QStringLiteral("op_") + f->fieldName());
        // Each item's data is its operator, so currentData() and setCurrentIndex(int(op)) agree.
        for (int i = 0; i <= int(Operator::IsNotEmpty); ++i)
            op->addItem(operatorText(Operator(i)), i);
        op->setCurrentIndex(int(defaultOperator(f->type())));
        auto* value = new QLineEdit;
        value->setObjectName(QStringLiteral("value_") + f->fieldName());
        label->setBuddy(value);
        // The dialog's eventFilter turns Enter in these widgets into a move to the next control.
        op->installEventFilter(this);
        value->installEventFilter(this);
        // A criterion that the user changes is read as typed.
        const QString name = f->fieldName();
        connect(op, &QComboBox::activated, this, [this, name] { m_exact.remove(name); });
        connect(value, &QLineEdit::textEdited, this, [this, name] { m_exact.remove(name); });
        m_grid->addWidget(label, line, 0);
        m_grid->addWidget(op, line, 1);
        m_grid->addWidget(value, line, 2);
        m_rows << Row{f->fieldName(), f->type(), label, op, value};
        ++line;
    }
    showCriteria(kept, keptExact);
}

// Matches names without regard to case; the pointer stays valid only until reloadFields rebuilds
// m_rows.
const FilterDialog::Row* FilterDialog::findRow(const QString& field) const
{
    for (const Row& row : m_rows) {
        if (row.field.compare(field, Qt::CaseInsensitive) == 0)
            return &row;
    }
    return nullptr;
}

// An unknown field is ignored. The field's exact value is dropped, so the text set here is read as
// typed.
void FilterDialog::setCriterion(const QString& field, Operator op, const QString& value)
{
    reloadFields();
    if (const Row* row = findRow(field)) {
        m_exact.remove(row->field);
        row->op->setCurrentIndex(int(op));
        row->value->setText(value);
    }
}

void FilterDialog::setCriterion(const QString& field, const QString& value)
{
    reloadFields();
    if (const Row* row = findRow(field))
        setCriterion(field, defaultOperator(row->type), value);
}

// For an unknown field, the name comes back as given, with Equal and an empty value.
FilterDialog::Criterion FilterDialog::criterion(const QString& field) const
{
    const Row* row = findRow(field);
    if (!row)
        return Criterion{field, Operator::Equal, QString()};
    return Criterion{row->field, Operator(row->op->currentData().toInt()), row->value->text()};
}

// A row counts only when its value is not blank, unless its operator needs no value.
QList<FilterDialog::Criterion> FilterDialog::criteria() const
{
    QList<Criterion> result;
    for (const Row& row : m_rows) {
        const Criterion c = criterion(row.field);
        if (c.op == Operator::IsEmpty || c.op == Operator::IsNotEmpty || !c.value.trimmed().isEmpty())
            result << c;
    }
    return result;
}

void FilterDialog::clearCriteria()
{
    showCriteria({});
}

// Resets every row to its default operator and an empty value first, so fields missing from the
// list end up with no criterion. Exact values are kept only for the criteria whose field is found.
void FilterDialog::showCriteria(const QList<Criterion>& criteria, const QHash<QString, QVariant>& exact)
{
    m_exact.clear();
    for (const Row& row : std::as_const(m_rows)) {
        row.op->setCurrentIndex(int(defaultOperator(row.type)));
        row.value->clear();
    }
    for (const Criterion& c : criteria) {
        if (const Row* row = findRow(c.field)) {
            row->op->setCurrentIndex(int(c.op));
            row->value->setText(c.value);
            if (exact.contains(c.field))
                m_exact.insert(row->field, exact.value(c.field));
        }
    }
}

// The other criteria in the rows stay, so the filter narrows. setCriterion drops the exact value,
// so it is inserted only after the text is set. A date-time whose text shows its time is then
// still matched against the full value.
bool FilterDialog::filterByValue(const QString& field, const QVariant& value)
{
    reloadFields();
    const Row* row = findRow(field);
    if (!row)
        return false;
    if (isEmptyValue(value))
        return filterByEmpty(field);
    // Shown as the grid shows it, with the time of a date that has one.
    setCriterion(row->field, Operator::Equal, Field::formatValue(value, row->type, QString()));
    m_exact.insert(row->field, value);
    return applyFilter();
}

bool FilterDialog::filterByEmpty(const QString& field)
{
    reloadFields();
    const Row* row = findRow(field);
    if (!row)
        return false;
    // With no value given, the default empty text is set, and IsEmpty ignores it.
    setCriterion(row->field, Operator::IsEmpty);
    return applyFilter();
}

// Compiles from the rows as they stand. A row is found for every criterion, because criteria()
// reads them from m_rows. On a value that does not parse, the data set's filter and m_applied are
// left unchanged.
bool FilterDialog::applyFilter()
{
    DataSet* ds = m_source ? m_source->dataSet() : nullptr;
    if (!ds)
        return false;
    const QList<Criterion> wanted = criteria();
    std::vector<Compiled> compiled;
    for (const Criterion& c : wanted) {
        const Row* row = findRow(c.field);
        const auto exact = m_exact.constFind(row->field);
        const auto one = exact != m_exact.constEnd()
                             ? std::optional<Compiled>(Compiled{row->field, row->type, c.op, {}, *exact})
                             : compile(row->field, row->type, c.op, c.value, m_smart);
        if (!one) {
            Prompt::current().message(tr("Ungültige Zeichen ! Feld : %1").arg(row->label->text()));
            row->value->setFocus();
            return false;
        }
        compiled.push_back(*one);
    }
    if (compiled.empty()) {
        ds->clearRowFilter();
    } else {
        // Fields are found by name for each row: a data set without declared fields makes them
        // anew when it reads its rows.
        QStringList fields;
        for (const Compiled& c : compiled)
            fields << c.field;
        // The lambda holds its own copy of the compiled criteria and the collator, so later edits
        // in the dialog do not change the installed filter. A field that a row does not have lets
        // that row pass that criterion.
        ds->setRowFilter(
            [compiled, collator = textCollator()](DataSet& rows) {
                for (const Compiled& c : compiled) {
                    const Field* f = rows.findField(c.field);
                    if (f && !meets(c, f->value(), collator))
                        return false;
                }
                return true;
            },
            fields);
    }
    // Recorded only on success; reject() restores this state.
    m_applied = wanted;
    m_appliedExact = m_exact;
    return true;
}

// Unlike the clear button, this also forgets the applied state and removes the data set's filter.
void FilterDialog::clearFilter()
{
    clearCriteria();
    m_applied.clear();
    m_appliedExact.clear();
    if (DataSet* ds = m_source ? m_source->dataSet() : nullptr)
        ds->clearRowFilter();
}

// No data set or field name is needed. For example, matches(FieldType::Integer, 5,
// Operator::Equal, "3 or 5") compiles to [[3], [5]], and 5 passes the second alternative.
bool FilterDialog::matches(FieldType type, const QVariant& value, Operator op, const QString& text, bool smart)
{
    const auto c = compile(QString(), type, op, text, smart);
    return c && meets(*c, value, textCollator());
}

// A failed apply keeps the dialog open with the focus on the rejected value.
void FilterDialog::accept()
{
    if (applyFilter())
        QDialog::accept();
}

// Puts back the criteria last applied, so edits that were never applied vanish; the data set's
// filter is not touched.
void FilterDialog::reject()
{
    showCriteria(m_applied, m_appliedExact);
    QDialog::reject();
}

// Only Return or Enter with no modifier other than the keypad one is consumed; every other key
// goes on as usual.
bool FilterDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
            (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
            // Enter moves on like Tab instead of closing the dialog half filled in.
            focusNextChild();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Runs every time the dialog opens, because the data set's fields may have changed while it was
// hidden.
void FilterDialog::showEvent(QShowEvent* event)
{
    reloadFields();
    QDialog::showEvent(event);
}
