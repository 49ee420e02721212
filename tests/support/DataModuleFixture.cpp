/*
 * Sets up the data module on a test database and adds rows to Palettenarten, Kunden and
 * LeergutBewegungen with parameterised inserts. The constructor sets the engine global through the
 * fixture's scope, then opens the module's connection and runs the database check on it, in that
 * order. Every add method goes through exec on that same connection.
 */
#include "DataModuleFixture.h"

#include "TestDatabase.h"
#include "data/Globals.h"
#include "data/TDatabaseChecker.h"

DataModuleFixture::DataModuleFixture(const TestDatabase& db)
{
    // Postgres gives true and Sqlite false; the scope puts the earlier value back when the fixture
    // ends.
    globals.set(IsSqlServer, db.engine() == Engine::Postgres);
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

void DataModuleFixture::addCustomer(double number, const QString& name, const QString& email)
{
    exec(QStringLiteral("INSERT INTO Kunden (Kundennummer, Kundenname, Email) VALUES (?, ?, ?)"),
         {number, name, email.isEmpty() ? QVariant() : QVariant(email)});
}

void DataModuleFixture::addMovement(const QVariant& customer, const QVariant& kind, const QVariant& datum,
                                    const QVariant& geliefert, const QVariant& zurueck, const QString& spediteur)
{
    // For example, geliefert 10 and zurück 3 give a balance of 7; when either quantity is null,
    // the balance is null.
    const QVariant saldo =
        geliefert.isNull() || zurueck.isNull() ? QVariant() : QVariant(geliefert.toDouble() - zurueck.toDouble());
    exec(QStringLiteral("INSERT INTO LeergutBewegungen (Kundennummer, Palettenart_Referenz, Datum, geliefert, zurück, "
                        "Buchungssaldo, Spediteur) VALUES (?, ?, ?, ?, ?, ?, ?)"),
         {customer, kind, datum, geliefert, zurueck, saldo, spediteur.isEmpty() ? QVariant() : QVariant(spediteur)});
}
