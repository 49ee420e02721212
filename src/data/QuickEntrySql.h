#pragma once

#include "platform/SqlStatement.h"

#include <QDate>
#include <QDateTime>
#include <QVariant>

// The statements of the quick entry, which books one customer's day for every kind at once.
namespace QuickEntrySql {

// The movements of the customer on the date created after the moment: empty when the pass opens,
// so that the entry list holds only the rows the pass appends.
SqlStatement passRows(const QVariant& customer, const QDate& date, const QDateTime& createdAfter);

// The keys of the kinds that the balances show (a movement of an existing customer), ascending.
SqlStatement kinds();

// Deletes every movement of the customer whose two quantities are both 0 (an empty quantity is no
// 0), whatever its date and whoever booked it.
SqlStatement removeZeroMovements(const QVariant& customer);

// Whether the movement exists: one row when it does.
SqlStatement movement(const QVariant& id);

// Whether the customer exists: one row when it does.
SqlStatement customer(const QVariant& customer);

} // namespace QuickEntrySql
