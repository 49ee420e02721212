#include "EntryListSql.h"

namespace EntryListSql {

namespace {
const QString Ordered = QStringLiteral("Select * from LeergutBewegungen order by Datum DESC, ID DESC");
}

SqlStatement latest(int count)
{
    // LIMIT reads the same on both engines.
    return {{Ordered + QStringLiteral(" LIMIT ?")}, {count}};
}

SqlStatement all()
{
    return {{Ordered}, {}};
}

} // namespace EntryListSql
