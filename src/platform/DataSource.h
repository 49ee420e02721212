#pragma once

#include <QObject>
#include <QPointer>

class DataSet;

// Links controls to a data set and tells them of its changes.
class DataSource : public QObject
{
    Q_OBJECT
public:
    DataSource(DataSet* dataSet, const QString& name, QObject* parent = nullptr);

    DataSet* dataSet() const { return m_dataSet; }
    void setDataSet(DataSet* dataSet);

signals:
    void stateChanged();
    void dataChanged();       // rows, fields or the whole layout changed
    void rowChanged(int pos); // values of one row changed
    void scrolled();          // the current row moved

private:
    QPointer<DataSet> m_dataSet;
    QList<QMetaObject::Connection> m_links;
};
