/*
 * Relays a data set's signals to the controls bound to it, dropping them while the data set has
 * its controls disabled. setDataSet cuts the links to the previous data set first, so it can no
 * longer reach the controls. It then links the new one and announces a data change so controls
 * rebuild against it.
 */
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
    // Nothing is passed on while the data set's controls are off; it tells all when they are on.
    const auto heard = [dataSet] { return !dataSet->controlsDisabled(); };
    m_links << connect(dataSet, &DataSet::stateChanged, this, [this, heard] {
        if (heard())
            emit stateChanged();
    }) << connect(dataSet, &DataSet::layoutChanged, this, [this, heard] {
        if (heard())
            emit dataChanged();
    }) << connect(dataSet, &DataSet::rowChanged, this, [this, heard](int pos) {
        if (heard())
            emit rowChanged(pos);
    }) << connect(dataSet, &DataSet::scrolled, this, [this, heard] {
        if (heard())
            emit scrolled();
    });
    // Reached only for a non-null data set; a null one returns before any signal is sent.
    emit dataChanged();
}
