#pragma once

#include "platform/SqlStatement.h"

#include <QString>
#include <QVariant>

class Connection;

// What deleting a customer or a kind takes with it: the schema deletes a customer's movements, and
// a kind's movements and own-stock movements, together with it.
namespace CascadeSql {

enum class Master
{
    Customer,
    Kind
};

struct Dependents
{
    qint64 movements = 0;
    qint64 ownStock = 0; // own-stock movements; none for a customer

    bool any() const { return movements > 0 || ownStock > 0; }
    bool operator==(const Dependents&) const = default;
};

// One row: the number of movements and of own-stock movements of the customer or kind.
SqlStatement dependents(Master master, const QVariant& key);

// Holds the customer's or kind's row until the transaction ends, so that no movement can be booked
// to it meanwhile. Only the server engine needs it: the embedded engine's transaction already holds
// the whole database.
SqlStatement lock(Master master, const QVariant& key);

// Counts them as the book holds them now; within a transaction on the server engine the row is held
// first (see lock). DbError with the driver's text.
Dependents count(Connection& connection, Master master, const QVariant& key);

// The question before the delete, naming what goes with it: "Der Kunde „Meier“ (Nr. 3) hat 61
// Bewegungen. Kunde und alle seine Bewegungen löschen?". The number is shown as the grid shows it.
QString question(Master master, const QString& name, const QString& number, const Dependents& dependents);

// Why a delete was not done: the book holds more than the user agreed to delete with the row, by
// now ("hat inzwischen") when the question was asked, or at all when it was not.
QString refusal(Master master, const QString& name, const QString& number, const Dependents& dependents, bool asked);

} // namespace CascadeSql
