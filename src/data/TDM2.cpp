#include "TDM2.h"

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

    // The running balances are read once per open instead of once per row; these keep them in
    // step with what the movements list writes.
    tablebewegungen->afterOpen = handler(&TDM2::tablebewegungenAfterOpen);
    tablebewegungen->afterPost = handler(&TDM2::tablebewegungenAfterPost);
    tablebewegungen->beforeDelete = handler(&TDM2::tablebewegungenBeforeDelete);
}
