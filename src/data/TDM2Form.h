#pragma once

#include "platform/Connection.h"
#include "platform/DataSet.h"
#include "platform/DataSource.h"
#include "platform/IconCollection.h"

class QObject;

// The data module's components: the connections to the main database and to the workstation's
// settings file, the shared data sets with their SQL and persistent fields, their data sources and
// the icon collection.
struct TDM2Form
{
    // Display formats: quantities and balances as booked (whole numbers without decimals,
    // fractions with up to two), amounts with two decimals. Key numbers have none: never grouped.
    static constexpr const char* QuantityFormat = "#,##0.##";
    static constexpr const char* AmountFormat = "#,##0.00";

    // Connections.
    Connection* ADOConnection1 = nullptr;
    Connection* localconnect = nullptr;

    // Data sets, in the order of the definition.
    DataSet* tablePalettenarten = nullptr;
    DataSet* tablekunden = nullptr;
    DataSet* tablebewegungenNeu = nullptr;
    DataSet* updateBuchungssaldo = nullptr; // run through TDM2::recomputeBuchungssaldo()
    DataSet* tableSummen = nullptr;
    DataSet* tablebewegungen = nullptr;
    DataSet* ADOQuery1 = nullptr;
    DataSet* tablesysdat = nullptr;
    DataSet* tableleergut = nullptr;
    DataSet* queryStatistik = nullptr;
    DataSet* querySaldoVortrag = nullptr;
    DataSet* querylocalsysdat = nullptr;
    DataSet* tablelocalsysdat = nullptr;
    DataSet* querySpediteur = nullptr;
    DataSet* queryBestandsBewegungen = nullptr;
    DataSet* queryDBVersion = nullptr;

    // Data sources.
    DataSource* sourcePalettenarten = nullptr;
    DataSource* sourcekunden = nullptr;
    DataSource* sourceBewegungenNeu = nullptr;
    DataSource* SourceSummen = nullptr;
    DataSource* sourcebewegungen = nullptr;
    DataSource* sourcesysdat = nullptr;
    DataSource* sourceleergut = nullptr;
    DataSource* sourceStatistik = nullptr;
    DataSource* sourceSaldoVortrag = nullptr;
    DataSource* sourcelocalsysdat = nullptr;
    DataSource* sourceSpediteur = nullptr;
    DataSource* sourceBestandsBewegungen = nullptr;
    DataSource* sourceDBVersion = nullptr;

    // The images of the program's image lists.
    IconCollection* SVG_IC = nullptr;

    // Builds the components from their definition, each owned by `owner`; no data set is open.
    void setupComponents(QObject* owner);
};
