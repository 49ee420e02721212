#pragma once

#include "DataGlobalsScope.h"
#include "data/TDM2.h"

#include <QString>
#include <QVariant>

class TestDatabase;

// The data module on a new database that the structure script has built, with the engine global
// set to the database's engine until the fixture ends.
class DataModuleFixture
{
public:
    explicit DataModuleFixture(const TestDatabase& db);

    int exec(const QString& sql, const QVariantList& params = {});
    void addKind(double number, const QString& name, const QVariant& value = QVariant());
    void addCustomer(double number, const QString& name, const QString& email = {});
    // Stored as updateBuchungssaldo leaves it: the balance empty when a quantity is.
    void addMovement(const QVariant& customer, const QVariant& kind, const QVariant& datum, const QVariant& geliefert,
                     const QVariant& zurueck, const QString& spediteur = {});

    // Before the data module, so that the globals are put back after it has gone.
    DataGlobalsScope globals;
    TDM2 dm;
};
