#pragma once

#include "SqlStatement.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QVariant>

// The statements of the quick entry, which books one customer's day for every kind at once.
namespace QuickEntrySql {

// The movements of the customer on the date created after the moment: empty when the pass opens,
// so that the entry list holds only the rows the pass appends.
SqlStatement passRows(const QVariant& customer, const QDate& date, const QDateTime& createdAfter);

// The keys of the kinds that the balances show (a movement of an existing customer), ascending.
SqlStatement kinds();

// Deletes those of the movements with these IDs whose two quantities are both 0. Empty for no IDs.
SqlStatement removeUntouched(const QList<qint64>& ids);

// Whether the customer exists: one row when it does.
SqlStatement customer(const QVariant& customer);

} // namespace QuickEntrySql
