#include "TDM2.h"

#include "DatabaseConnector.h"
#include "platform/DriverError.h"
#include "platform/Errors.h"
#include "platform/FileLocks.h"
#include "platform/Prompt.h"

#include <QSqlError>
#include <QSqlQuery>
#include <utility>

TDM2::TDM2(QObject* parent) : QObject(parent)
{
    setObjectName(QStringLiteral("DM2"));
    createComponents();
    bindEvents();
}

void TDM2::bindEvents()
{
    auto handler = [this](void (TDM2::*method)(DataSet&)) {
        return [this, method](DataSet& dataSet) { (this->*method)(dataSet); };
    };

    tablePalettenarten->onNewRecord = handler(&TDM2::tablePalettenartenNewRecord);
    tablebewegungenNeu->beforeClose = handler(&TDM2::tablebewegungenNeuBeforeClose);
    tablebewegungenNeu->beforePost = handler(&TDM2::tablebewegungenNeuBeforePost);
    tablebewegungenNeu->onNewRecord = handler(&TDM2::tablebewegungenNeuNewRecord);
    tableSummen->onCalcFields = handler(&TDM2::tableSummenCalcFields);
    tablebewegungen->beforePost = handler(&TDM2::tablebewegungenBeforePost);
    tablebewegungen->onCalcFields = handler(&TDM2::tablebewegungenCalcFields);
    tablesysdat->beforeClose = handler(&TDM2::tablesysdatBeforeClose);
    queryBestandsBewegungen->beforeClose = handler(&TDM2::queryBestandsBewegungenBeforeClose);
    queryBestandsBewegungen->beforePost = handler(&TDM2::queryBestandsBewegungenBeforePost);
    queryBestandsBewegungen->onNewRecord = handler(&TDM2::queryBestandsBewegungenNewRecord);
    auto postError = [this](void (TDM2::*method)(DataSet&, const DbError&)) {
        return [this, method](DataSet& dataSet, const DbError& error) { (this->*method)(dataSet, error); };
    };
    tablePalettenarten->onPostError = postError(&TDM2::tablePalettenartenPostError);
    tablekunden->onPostError = postError(&TDM2::tablekundenPostError);
    tablebewegungenNeu->onPostError = postError(&TDM2::tablebewegungenPostError);
    tablebewegungen->onPostError = postError(&TDM2::tablebewegungenPostError);

    for (const auto& [dataSet, master] : {std::pair{tablekunden, CascadeSql::Master::Customer},
                                          std::pair{tablePalettenarten, CascadeSql::Master::Kind}}) {
        dataSet->deleteQuestion = [this, master](DataSet& ds) { return masterDeleteQuestion(ds, master); };
        dataSet->beforeDelete = [this, master](DataSet& ds) { masterBeforeDelete(ds, master); };
    }

    // The running balances are read once per open instead of once per row; these keep them in
    // step with what the movements list writes.
    tablebewegungen->afterOpen = handler(&TDM2::tablebewegungenAfterOpen);
    tablebewegungen->afterPost = handler(&TDM2::tablebewegungenAfterPost);
    tablebewegungen->beforeDelete = handler(&TDM2::tablebewegungenBeforeDelete);
    connect(querySaldoVortrag, &DataSet::stateChanged, this, [this] {
        if (!querySaldoVortrag->isActive())
            m_carriedFrom = QDateTime();
    });
    // Balances read inside a transaction that was then rolled back may count its writes.
    connect(ADOConnection1, &Connection::rolledBack, this, [this] {
        m_balanceCache = BalanceCache::Stale;
        if (tablebewegungen->isActive())
            tablebewegungen->invalidateCalculatedFields();
    });

    ADOConnection1->onConnectComplete = [this](Connection& connection, int errorNumber) {
        ADOConnection1ConnectComplete(connection, errorNumber);
    };
    localconnect->onConnectComplete = [this](Connection& connection, int errorNumber) {
        localconnectConnectComplete(connection, errorNumber);
    };
}

int TDM2::recomputeBuchungssaldo()
{
    // updateBuchungssaldo's statement for the rows it would change. It runs at every start and
    // page switch, and rewriting a book in order would hold the write lock against every other
    // workstation for nothing.
    const QString balance = QStringLiteral("geliefert - zurück");
    const QString drifted = ADOConnection1->dialect().isDistinctFrom(QStringLiteral("Buchungssaldo"), balance);
    // A book in order, as it nearly always is, is only read: the embedded engine would hold its
    // write lock for the whole scan of an UPDATE that changes nothing. A count, not the first row:
    // the server counts with several workers, and expects a first row to come soon.
    const QString check = QStringLiteral("SELECT count(*) FROM LeergutBewegungen WHERE %1").arg(drifted);
    QSqlQuery q(ADOConnection1->database());
    q.setForwardOnly(true);
    if (!q.exec(check))
        throw driverError(q.lastError(), ADOConnection1->settings(), check);
    if (!q.next() || q.value(0).toLongLong() == 0)
        return 0;
    return ADOConnection1->execute(
        QStringLiteral("UPDATE LeergutBewegungen SET Buchungssaldo = %1 WHERE %2").arg(balance, drifted));
}

namespace {

struct MasterRow
{
    QVariant key;
    QString name;
    QString number; // as the grid shows it
};

MasterRow masterRow(const DataSet& dataSet, CascadeSql::Master master)
{
    const bool customer = master == CascadeSql::Master::Customer;
    const Field* key =
        dataSet.fieldByName(customer ? QStringLiteral("Kundennummer") : QStringLiteral("Palettenart_Referenz"));
    const Field* name = dataSet.fieldByName(customer ? QStringLiteral("Kundenname") : QStringLiteral("Palettenart"));
    return {key->value(), name->asString(), key->displayText()};
}

} // namespace

QString TDM2::masterDeleteQuestion(DataSet& dataSet, CascadeSql::Master master)
{
    m_namedDelete = {};
    // A new row is only dropped: nothing in the book refers to it.
    if (dataSet.state() == DataSet::State::Insert || dataSet.isEmpty())
        return {};
    const MasterRow row = masterRow(dataSet, master);
    const CascadeSql::Dependents dependents = CascadeSql::count(*ADOConnection1, master, row.key);
    m_namedDelete = {&dataSet, row.key, dependents};
    return dependents.any() ? CascadeSql::question(master, row.name, row.number, dependents) : QString();
}

void TDM2::masterBeforeDelete(DataSet& dataSet, CascadeSql::Master master)
{
    const NamedDelete named = std::exchange(m_namedDelete, {});
    const MasterRow row = masterRow(dataSet, master);
    const bool asked = named.dataSet == &dataSet && named.key == row.key;
    // Counted where the delete runs: in its transaction the row is held against new bookings.
    const CascadeSql::Dependents now = CascadeSql::count(*ADOConnection1, master, row.key);
    const CascadeSql::Dependents agreed = asked ? named.dependents : CascadeSql::Dependents{};
    if (now.movements > agreed.movements || now.ownStock > agreed.ownStock)
        throw DbError(CascadeSql::refusal(master, row.name, row.number, now, asked));
}

void TDM2::ADOConnection1ConnectComplete(Connection& connection, int errorNumber)
{
    // The server refuses a wrong database or login with the same number; those carry their own
    // text, and only a server that cannot be reached is a matter of the network settings.
    if (errorNumber != ErrorNumber::Fail || connection.engine() != Engine::Postgres ||
        serverReachable(connection.settings()))
        return;
    Prompt::current().message(QStringLiteral("Netzwerkbenutzung ist für diese Datenbank nicht "
                                             "aktiviert--->Administration/Netzwerkeinstellungen bearbeiten"));
}

void TDM2::localconnectConnectComplete(Connection& connection, int errorNumber)
{
    // E_FAIL: the file is held. By another program, the failed open says so with its own text, as
    // it does for every other failure.
    if (errorNumber != ErrorNumber::Fail || FileLocks::heldByOtherProgram(connection.settings().file))
        return;
    Prompt::current().message(QStringLiteral("Diese Instanz von Tavro ist bereits gestartet worden"));
    m_endRequested = true;
}
