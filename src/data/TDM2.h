#pragma once

#include "BalanceSql.h"
#include "CascadeSql.h"
#include "platform/Connection.h"
#include "platform/DataSet.h"
#include "platform/DataSource.h"
#include "platform/IconCollection.h"

#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QSet>
#include <utility>
#include <vector>

// The data module: the connections to the main database and to the workstation's settings file,
// the shared data sets with their persistent fields, their data sources, and the posting rules
// bound to their events.
class TDM2 : public QObject
{
    Q_OBJECT
public:
    explicit TDM2(QObject* parent = nullptr);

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
    DataSet* updateBuchungssaldo = nullptr; // run through recomputeBuchungssaldo()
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

    // Posting rules.
    void tablePalettenartenNewRecord(DataSet& dataSet);
    void tablebewegungenNeuBeforeClose(DataSet& dataSet);
    void tablebewegungenNeuBeforePost(DataSet& dataSet);
    void tablebewegungenNeuNewRecord(DataSet& dataSet);
    void tableSummenCalcFields(DataSet& dataSet);
    void tablebewegungenBeforePost(DataSet& dataSet);
    void tablebewegungenCalcFields(DataSet& dataSet);
    void tablesysdatBeforeClose(DataSet& dataSet);
    void queryBestandsBewegungenBeforeClose(DataSet& dataSet);
    void queryBestandsBewegungenBeforePost(DataSet& dataSet);
    void queryBestandsBewegungenNewRecord(DataSet& dataSet);
    // A kind, customer or movement that the database refused to store: a message in words of the
    // record, with the database's text as detail.
    void tablePalettenartenPostError(DataSet& dataSet, const DbError& error);
    void tablekundenPostError(DataSet& dataSet, const DbError& error);
    void tablebewegungenPostError(DataSet& dataSet, const DbError& error);

    // Deleting a customer or a kind deletes its movements with it, as the schema cascades. The
    // question names them (No is its default answer); the delete is refused when the book holds
    // more of them by then than the question named, and when nobody was asked.
    QString masterDeleteQuestion(DataSet& dataSet, CascadeSql::Master master);
    void masterBeforeDelete(DataSet& dataSet, CascadeSql::Master master);

    // The refresh of the movements page: the sums carried forward to the first day of the period
    // into querySaldoVortrag, then the movements of the period into tablebewegungen, whose running
    // balances build on those sums instead of adding up the movements before the period again.
    void openMovements(const BalanceSql::Filter& filter);

    // Recomputes every movement's Buchungssaldo as geliefert - zurück (updateBuchungssaldo),
    // writing only the rows whose stored balance differs; returns how many it wrote.
    int recomputeBuchungssaldo();

    // Connect-complete handlers of the two connections.
    void ADOConnection1ConnectComplete(Connection& connection, int errorNumber);
    void localconnectConnectComplete(Connection& connection, int errorNumber);

    // Whether the program is to end: another instance holds the settings file, or the user chose to
    // end rather than go on (the start-up sequence ends the program then).
    bool endRequested() const { return m_endRequested; }
    void requestEnd() { m_endRequested = true; }

private:
    // Builds the components from their definition (the module's form file).
    void createComponents();
    void bindEvents();

    // Not posting rules: they keep the running balances of tablebewegungen current, so that
    // tablebewegungenCalcFields needs no statement per row.
    void tablebewegungenAfterOpen(DataSet& dataSet);
    void tablebewegungenAfterPost(DataSet& dataSet);
    void tablebewegungenBeforeDelete(DataSet& dataSet);

    void loadRunningBalances();

    // Per customer and kind, the dates of the loaded span that have movements in ascending order,
    // each with the sum of Buchungssaldo up to and including that date, and the sum before the
    // span.
    struct BalanceStep
    {
        qint64 moment; // milliseconds counted from a fixed day, free of time zones
        double balance;
    };
    struct BalanceSteps
    {
        double before = 0;
        std::vector<BalanceStep> steps;
    };
    QHash<std::pair<double, double>, BalanceSteps> m_balances;
    // The customers and kinds that were loaded; m_balanceAllCustomers (Kinds): every one.
    QSet<double> m_balanceCustomers;
    QSet<double> m_balanceKinds;
    bool m_balanceAllCustomers = true;
    bool m_balanceAllKinds = true;
    // The span of dates loaded one by one, as the list's rows have them; earlier ones are summed.
    QDateTime m_balanceFrom;
    QDateTime m_balanceTo;
    // Where the sums that querySaldoVortrag carries forward start, while it holds them.
    QDateTime m_carriedFrom;
    enum class BalanceCache
    {
        Stale,
        Loaded,
        Failed // the statement failed: the balances stay empty until the next open or post
    };
    BalanceCache m_balanceCache = BalanceCache::Stale;
    // The fields the running balance reads and writes, found once rather than for every row.
    struct RunningFields
    {
        const DataSet* dataSet = nullptr;
        Field* customer = nullptr;
        Field* kind = nullptr;
        Field* datum = nullptr;
        Field* balance = nullptr;
    };
    RunningFields m_running;
    // What the last delete question named: the user agreed to delete that much with the row.
    struct NamedDelete
    {
        const DataSet* dataSet = nullptr;
        QVariant key;
        CascadeSql::Dependents dependents;
    };
    NamedDelete m_namedDelete;
    bool m_endRequested = false;
};
