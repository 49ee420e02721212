#pragma once

#include "platform/SqlStatement.h"

#include <QStringList>

// The data export: whole tables of the main database, and the balance view, chosen from a fixed
// list. No other name reaches its statement.
namespace DataExportSql {

// The names offered, sorted as the list shows them.
QStringList tables();
bool isTable(const QString& name);

// Every row and column of a listed table or view. A name not in the list throws UserError.
SqlStatement statement(const QString& table);

// A column of the result as the structure spells it: the server engine gives the names in lower
// case. A column the structure does not know keeps its name.
QString columnTitle(const QString& table, const QString& column);

} // namespace DataExportSql
