#include "DataModuleFixture.h"

#include "TestDatabase.h"
#include "data/Globals.h"
#include "data/TDatabaseChecker.h"

DataModuleFixture::DataModuleFixture(const TestDatabase& db)
{
    IsSqlServer = db.engine() == Engine::Postgres;
    dm.ADOConnection1->setSettings(db.settings());
    dm.ADOConnection1->open();
    TDatabaseChecker(dm).datenbankcheck();
}

int DataModuleFixture::exec(const QString& sql, const QVariantList& params)
{
    return dm.ADOConnection1->execute(sql, params);
}

void DataModuleFixture::addKind(double number, const QString& name, const QVariant& value)
{
    exec(QStringLiteral("INSERT INTO Palettenarten (Palettenart_Referenz, Palettenart, LeergutWert) VALUES (?, ?, ?)"),
         {number, name, value});
}
