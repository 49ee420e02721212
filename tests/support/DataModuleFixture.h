#pragma once

#include "data/TDM2.h"

#include <QString>
#include <QVariant>

class TestDatabase;

// The data module on a new database that the structure script has built.
class DataModuleFixture
{
public:
    explicit DataModuleFixture(const TestDatabase& db);

    int exec(const QString& sql, const QVariantList& params = {});
    void addKind(double number, const QString& name, const QVariant& value = QVariant());

    TDM2 dm;
};
