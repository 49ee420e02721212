#pragma once

#include <QDateTime>
#include <QObject>
#include <QVariant>

class DataSet;

enum class FieldType
{
    String,   // Unicode text of at most size characters (0: no limit)
    Memo,     // Unicode text of any length
    Float,    // double
    Integer,  // 32-bit signed
    SmallInt, // 16-bit signed
    Boolean,
    DateTime,
    AutoInc, // integer assigned by the database, read-only
    Blob
};

enum class FieldKind
{
    Data,      // a column of the rows read
    Lookup,    // a value of another data set's row, found by key fields
    Calculated // set by the data set's calculate-fields event
};

// A field of a data set. Its value is the value of the data set's current row (or of the row
// whose calculated fields are being computed). The Qt object name follows the field-object rule:
// the data set's name plus the field name with everything but ASCII letters, digits and "_"
// dropped.
class Field : public QObject
{
    Q_OBJECT
public:
    Field(DataSet* owner, const QString& fieldName, FieldType type, int size = 0, FieldKind kind = FieldKind::Data);

    DataSet* dataSet() const { return m_dataSet; }
    QString fieldName() const { return m_fieldName; }
    FieldType type() const { return m_type; }
    FieldKind kind() const { return m_kind; }
    int size() const { return m_size; }
    int index() const { return m_index; } // position among the data set's fields

    // Settings of the definition.
    QString displayLabel() const { return m_displayLabel.isEmpty() ? m_fieldName : m_displayLabel; }
    void setDisplayLabel(const QString& label) { m_displayLabel = label; }
    QString displayFormat() const { return m_displayFormat; }
    void setDisplayFormat(const QString& format) { m_displayFormat = format; }
    int displayWidth() const;
    void setDisplayWidth(int chars) { m_displayWidth = chars; }
    bool isReadOnly() const { return m_readOnly || m_type == FieldType::AutoInc || m_kind == FieldKind::Lookup; }
    void setReadOnly(bool readOnly) { m_readOnly = readOnly; }
    // The column takes no NULL: a cleared text stays an empty text instead.
    bool isRequired() const { return m_required; }
    void setRequired(bool required) { m_required = required; }
    bool isVisible() const { return m_visible; }
    void setVisible(bool visible) { m_visible = visible; }

    // Lookup definition: key fields of this data set and of the lookup data set, several
    // separated by ";" (blanks ignored), and the result field there.
    void setLookup(const QString& keyFields, DataSet* lookupDataSet, const QString& lookupKeyFields,
                   const QString& resultField);
    QStringList keyFields() const { return m_keyFields; }
    DataSet* lookupDataSet() const { return m_lookupDataSet; }
    QStringList lookupKeyFields() const { return m_lookupKeyFields; }
    QString lookupResultField() const { return m_lookupResultField; }

    // The value of the current row; a null QVariant when the field is empty.
    QVariant value() const;
    // Sets the value in the row being edited (or the calculated value while fields are
    // calculated). Text is converted to the field's type, numbers read in the German form
    // ("1.234,5"); an empty text is NULL, or an empty text where the field is required; text that
    // does not convert, a typed number beyond MaxTypedNumber, or text longer than the field's size
    // throws DbError with a clear message and changes nothing.
    void setValue(const QVariant& value);
    void clear() { setValue(QVariant()); }
    bool isNull() const { return value().isNull(); }

    double asFloat() const;
    int asInteger() const;
    bool asBoolean() const;
    QString asString() const;
    QDateTime asDateTime() const;

    // The value as a grid shows it: display format, dates without the time at midnight.
    QString displayText() const;
    static QString formatValue(const QVariant& value, FieldType type, const QString& displayFormat);
    // The same for a number and for a date, without an object made for the value.
    static QString formatNumber(double value, FieldType type, const QString& displayFormat);
    static QString formatDateTime(const QDate& date, const QTime& time, const QString& displayFormat);

    // Converts a value to the field's type; throws DbError naming the field on failure.
    QVariant convert(const QVariant& value) const;

private:
    friend class DataSet; // keeps m_index
    DataSet* m_dataSet;
    int m_index = -1;
    QString m_fieldName;
    FieldType m_type;
    int m_size;
    FieldKind m_kind;
    QString m_displayLabel;
    QString m_displayFormat;
    int m_displayWidth = 0;
    bool m_readOnly = false;
    bool m_required = false;
    bool m_visible = true;
    QStringList m_keyFields;
    DataSet* m_lookupDataSet = nullptr;
    QStringList m_lookupKeyFields;
    QString m_lookupResultField;
};

// No one books or values more at once; a larger number is a typing error, and a huge one would make
// every sum that it enters meaningless.
constexpr double MaxTypedNumber = 1e9;
// The refusal of a number beyond MaxTypedNumber for the field of this label.
QString numberRangeMessage(const QString& label);

// "A;B" or "A; B" into its field names.
QStringList splitFieldList(const QString& list);

// The value rounded to the given number of decimals half away from zero, on its 15 significant
// digits: 1.005 is 1.01 as written, though the nearest double lies just below it.
double roundHalfAwayFromZero(double value, int decimals);

// Whether values of the meta type are numbers: the integer and floating-point types, not bool.
bool isNumberType(int metaTypeId);
