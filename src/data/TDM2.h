#pragma once

#include "BalanceSql.h"
#include "TDM2Form.h"

#include <QObject>
#include <memory>

class DbError;
class PostingRules;

// The data module: its components (TDM2Form), the posting rules bound to their events, and the
// connect-complete handlers of its two connections.
class TDM2 : public QObject, public TDM2Form
{
    Q_OBJECT
public:
    explicit TDM2(QObject* parent = nullptr);
    ~TDM2() override;

    // The data-set events, each applying its posting rule (PostingRules).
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
    void tablePalettenartenPostError(DataSet& dataSet, const DbError& error);
    void tablekundenPostError(DataSet& dataSet, const DbError& error);
    void tablebewegungenPostError(DataSet& dataSet, const DbError& error);

    // The refresh of the movements page: the movements of the period into tablebewegungen, each
    // with its running balance and its sums carried forward, read in one statement; the sums
    // carried forward to the first day of the period of every customer and kind are prepared in
    // querySaldoVortrag, which openCarriedForward opens when they are asked for.
    void openMovements(const BalanceSql::Filter& filter);
    // Opens the sums carried forward that the last refresh prepared, while its movements are open.
    void openCarriedForward();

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
    void bindEvents();

    std::unique_ptr<PostingRules> m_postingRules;
    bool m_endRequested = false;
    bool m_carriedPrepared = false; // querySaldoVortrag holds the period of the last refresh
};
