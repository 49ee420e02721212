#pragma once

#include <QLineEdit>
#include <QPointer>

#include "platform/DataSet.h"
#include "platform/DataSource.h"

class Field;

// A one-line edit of one field of a data source's current row. Typing puts the row into edit and
// sets the field; the row is posted by whoever posts the data set. It follows the row as the data
// set moves, refreshes or closes, and is read-only while the data set has no row.
class DataLineEdit : public QLineEdit
{
    Q_OBJECT
public:
    explicit DataLineEdit(QWidget* parent = nullptr);

    void setDataField(DataSource* source, const QString& fieldName);
    DataSource* dataSource() const { return m_source; }
    QString fieldName() const { return m_fieldName; }
    // The field of the data set's current definition; nullptr without one.
    Field* field() const;

private:
    void showValue();
    void edited(const QString& text);

    QPointer<DataSource> m_source;
    QString m_fieldName;
    bool m_showing = false;
};
