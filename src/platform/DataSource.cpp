#include "DataSource.h"

#include "DataSet.h"

DataSource::DataSource(DataSet* dataSet, const QString& name, QObject* parent) : QObject(parent)
{
    setObjectName(name);
    setDataSet(dataSet);
}

void DataSource::setDataSet(DataSet* dataSet)
{
    for (const auto& link : std::as_const(m_links))
        disconnect(link);
    m_links.clear();
    m_dataSet = dataSet;
    if (!dataSet)
        return;
    m_links << connect(dataSet, &DataSet::stateChanged, this, &DataSource::stateChanged)
            << connect(dataSet, &DataSet::layoutChanged, this, &DataSource::dataChanged)
            << connect(dataSet, &DataSet::rowChanged, this, &DataSource::rowChanged)
            << connect(dataSet, &DataSet::scrolled, this, &DataSource::scrolled);
    emit dataChanged();
}
