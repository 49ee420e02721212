#pragma once

#include "platform/SqlStatement.h"

// The entry list: movements newest first, movements of one date by descending ID.
namespace EntryListSql {

// The newest `count` movements.
SqlStatement latest(int count);
// Every movement.
SqlStatement all();

} // namespace EntryListSql
