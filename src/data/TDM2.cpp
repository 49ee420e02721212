#include "TDM2.h"

#include "PostingRules.h"
#include "platform/Errors.h"
#include "platform/FileLocks.h"
#include "platform/Prompt.h"

#include <utility>

TDM2::TDM2(QObject* parent) : QObject(parent)
{
    setObjectName(QStringLiteral("DM2"));
    setupComponents(this);
    m_postingRules =
        std::make_unique<PostingRules>(*ADOConnection1, *tablePalettenarten, *tablebewegungen, *querySaldoVortrag);
    bindEvents();
}

TDM2::~TDM2() = default;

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
        dataSet->deleteQuestion = [this, master](DataSet& ds) { return m_postingRules->deleteQuestion(ds, master); };
        dataSet->beforeDelete = [this, master](DataSet& ds) { m_postingRules->checkDelete(ds, master); };
    }

    // The running balances are read once per open instead of once per row; these keep them in
    // step with what the movements list writes.
    tablebewegungen->afterOpen = [this](DataSet& ds) { m_postingRules->movementsOpened(ds); };
    tablebewegungen->afterPost = [this](DataSet&) {
        m_postingRules->movementsChanged();
        // A row written may have changed its customer, kind or date: its sums carried forward are
        // looked up from here on.
        try {
            openCarriedForward();
        } catch (const DbError& e) {
            // The row is saved; only its sums carried forward stay empty until the next refresh.
            qWarning("querySaldoVortrag: %s", qPrintable(e.detail()));
        }
    };
    tablebewegungen->beforeDelete = [this](DataSet&) { m_postingRules->movementsChanged(); };
    connect(querySaldoVortrag, &DataSet::stateChanged, this, [this] {
        if (!querySaldoVortrag->isActive())
            m_postingRules->carriedForwardFrom(QDate());
    });
    connect(ADOConnection1, &Connection::rolledBack, this, [this] { m_postingRules->rolledBack(); });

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
    // Found by the index over exactly this condition, without reading every movement.
    const QString drifted = BalanceSql::staleBalance(ADOConnection1->dialect());
    // A book in order, as it nearly always is, is only read: the embedded engine would hold its
    // write lock for the whole scan of an UPDATE that changes nothing. A count, not the first row:
    // the server counts with several workers, and expects a first row to come soon.
    const QString check = QStringLiteral("SELECT count(*) FROM LeergutBewegungen WHERE %1").arg(drifted);
    if (ADOConnection1->scalar({{check}, {}}).toLongLong() == 0)
        return 0;
    return ADOConnection1->execute(
        QStringLiteral("UPDATE LeergutBewegungen SET Buchungssaldo = %1 WHERE %2").arg(balance, drifted));
}

void TDM2::tablebewegungenNeuNewRecord(DataSet& dataSet)
{
    m_postingRules->newEntry(dataSet);
}

void TDM2::tablebewegungenNeuBeforePost(DataSet& dataSet)
{
    m_postingRules->saveEntry(dataSet);
}

void TDM2::tablebewegungenNeuBeforeClose(DataSet& dataSet)
{
    m_postingRules->postBeforeClose(dataSet);
}

void TDM2::tablebewegungenBeforePost(DataSet& dataSet)
{
    m_postingRules->saveListedMovement(dataSet);
}

void TDM2::tablebewegungenCalcFields(DataSet& dataSet)
{
    m_postingRules->runningBalance(dataSet);
}

void TDM2::tablePalettenartenNewRecord(DataSet& dataSet)
{
    m_postingRules->newKind(dataSet);
}

void TDM2::tableSummenCalcFields(DataSet& dataSet)
{
    m_postingRules->balanceValue(dataSet);
}

void TDM2::queryBestandsBewegungenNewRecord(DataSet& dataSet)
{
    m_postingRules->newStockMovement(dataSet);
}

void TDM2::queryBestandsBewegungenBeforePost(DataSet& dataSet)
{
    m_postingRules->saveStockMovement(dataSet);
}

void TDM2::queryBestandsBewegungenBeforeClose(DataSet& dataSet)
{
    m_postingRules->postBeforeClose(dataSet);
}

void TDM2::tablesysdatBeforeClose(DataSet& dataSet)
{
    m_postingRules->postCompanyRecord(dataSet);
}

void TDM2::tablePalettenartenPostError(DataSet& dataSet, const DbError& error)
{
    m_postingRules->kindRefused(dataSet, error);
}

void TDM2::tablekundenPostError(DataSet& dataSet, const DbError& error)
{
    m_postingRules->customerRefused(dataSet, error);
}

void TDM2::tablebewegungenPostError(DataSet& dataSet, const DbError& error)
{
    m_postingRules->movementRefused(dataSet, error);
}

void TDM2::ADOConnection1ConnectComplete(Connection& connection, int errorNumber)
{
    // A server that cannot be reached and one that refuses the login or the database fail alike:
    // the attempt's own text follows and says which.
    if (errorNumber != ErrorNumber::Fail || connection.engine() != Engine::Postgres)
        return;
    Prompt::current().message(QStringLiteral("Netzwerkbenutzung ist für diese Datenbank nicht "
                                             "aktiviert--->Administration/Netzwerkeinstellungen bearbeiten"));
}

void TDM2::localconnectConnectComplete(Connection& connection, int errorNumber)
{
    // E_FAIL: the file is held, by another instance of this program unless another program holds
    // it, which the failed open names in its own text. Every failure then shows its number.
    if (errorNumber == ErrorNumber::Fail && !FileLocks::heldByOtherProgram(connection.settings().file)) {
        Prompt::current().message(QStringLiteral("Diese Instanz von Tavro ist bereits gestartet worden"));
        m_endRequested = true;
    }
    if (errorNumber != ErrorNumber::Ok)
        Prompt::current().message(QString::number(errorNumber));
}

void TDM2::openMovements(const BalanceSql::Filter& filter)
{
    // The sums carried forward are opened only when asked for (openCarriedForward): the movements
    // bring their own, read with them in one statement.
    replaceStatement(querySaldoVortrag, BalanceSql::carriedForward(filter.from));
    m_postingRules->carriedForwardFrom(filter.from);
    m_carriedPrepared = true;
    replaceStatement(tablebewegungen, BalanceSql::movements(filter, ADOConnection1->dialect()));
    tablebewegungen->open();
}

void TDM2::openCarriedForward()
{
    if (m_carriedPrepared && !querySaldoVortrag->isActive() && tablebewegungen->isActive())
        querySaldoVortrag->open();
}
