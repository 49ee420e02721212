#pragma once

#include "platform/SqlStatement.h"

#include <QList>
#include <QVariant>

class Connection;

// The stock figures of the kinds: lent out (`verliehen`), own stock (`EigenbestandMenge`,
// `EigenbestandBetrag`) and available (`verfuegbar`), and the own-stock movements of one kind.
namespace StockSql {

// The statements of the recomputation in their order, through the shared work tables
// TempVerliehen and TempBestand. A kind without movements gets 0 lent out, one without own-stock
// movements 0 own stock; only kinds whose figures change are written.
QList<SqlStatement> recomputation(const Connection& connection);

// Runs the recomputation in one transaction: all figures or none. On the server engine the work
// tables are locked first, so that two workstations recomputing at once take turns. Returns the
// rows of Palettenarten written (a kind may count twice); DbError when it fails, and then nothing
// has changed.
int recompute(Connection& connection);

// The own-stock movements of the kind with this key.
SqlStatement ownStock(const QVariant& kind);

} // namespace StockSql
