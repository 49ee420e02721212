#pragma once

#include "platform/Field.h"

#include <QDialog>
#include <QHash>
#include <QList>
#include <QPointer>

class DataSource;
class QComboBox;
class QGridLayout;
class QLabel;
class QLineEdit;

// The filter dialog of a data source: one criterion per field of the data set, applied as the
// data set's client-side filter (its SQL stays as it is). A row passes when it meets every
// criterion given.
//
// Criteria: text is compared without regard to case, "%" standing for any run of characters;
// numbers are equal within 0.0001; dates are compared by the date alone and typed as 31.12.2025,
// 12/31/2025 (month first) or 2025-12-31. "Beginnt mit" and "enthält" compare the text the grid
// shows, for fields of any type. A value may combine several with "or" and "and", and "null"
// stands for an empty value ("a or null"). An empty field passes only "ungleich" and "ist leer".
//
// The widgets: per field a combo box "op_<field>" and a line edit "value_<field>"; the buttons
// "okButton" (applies and closes), "cancelButton" and "clearButton" (empties every criterion).
// Enter in a criterion moves on to the next control like Tab.
class FilterDialog : public QDialog
{
    Q_OBJECT
public:
    enum class Operator
    {
        StartsWith, // the default for text fields
        Equal,      // the default for all others
        NotEqual,
        Less,
        LessOrEqual,
        Greater,
        GreaterOrEqual,
        Contains,
        IsEmpty,
        IsNotEmpty
    };
    Q_ENUM(Operator)

    struct Criterion
    {
        QString field;
        Operator op = Operator::Equal;
        QString value;
        bool operator==(const Criterion&) const = default;
    };

    explicit FilterDialog(DataSource* source, QWidget* parent = nullptr);

    DataSource* dataSource() const { return m_source; }
    // Builds the rows anew when the fields of the data set have changed; criteria of fields
    // that are still there are kept.
    void reloadFields();

    void setCriterion(const QString& field, Operator op, const QString& value = QString());
    void setCriterion(const QString& field, const QString& value); // with the field's default operator
    Criterion criterion(const QString& field) const;
    QList<Criterion> criteria() const; // the fields that have one, in field order
    void clearCriteria();              // the data set's filter stays until applied

    // "and"/"or"/"null" in values; on by default.
    void setSmartFilter(bool on) { m_smart = on; }
    bool smartFilter() const { return m_smart; }

    // Sets the data set's filter from the criteria, or clears it where there are none. False,
    // with a message, when a value does not fit its field; the filter is then left as it was.
    bool applyFilter();
    // Empties the criteria and shows every row again.
    void clearFilter();
    // Narrow the filter applied to the rows whose field holds the value, as it stands: no pattern,
    // no "or", "and" or "null" words, a date with its time; an empty value stands for the empty
    // ones. What the user types into the criterion afterwards is read as typed again.
    bool filterByValue(const QString& field, const QVariant& value);
    bool filterByEmpty(const QString& field);

    static Operator defaultOperator(FieldType type);
    static QString operatorText(Operator op);
    // Whether a value of a field of the type meets the criterion; false for text that does not
    // fit the type.
    static bool matches(FieldType type, const QVariant& value, Operator op, const QString& text, bool smart = true);

    void accept() override;
    void reject() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    struct Row
    {
        QString field;
        FieldType type;
        QLabel* label;
        QComboBox* op;
        QLineEdit* value;
    };
    const Row* findRow(const QString& field) const;
    // The exact values: see filterByValue.
    void showCriteria(const QList<Criterion>& criteria, const QHash<QString, QVariant>& exact = {});

    QPointer<DataSource> m_source;
    QGridLayout* m_grid;
    QList<Row> m_rows;
    QList<Criterion> m_applied; // restored when the dialog is cancelled
    // Criteria that stand for a value as it stands, by field name as the rows have it; their text
    // only shows the value.
    QHash<QString, QVariant> m_exact;
    QHash<QString, QVariant> m_appliedExact;
    bool m_smart = true;
};
