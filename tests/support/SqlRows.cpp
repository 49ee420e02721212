/*
 * Runs a query and collects every row as a list of variants. It throws DbError carrying the SQL
 * and the driver's message when preparing or executing fails. The Connection overload converts
 * each parameter through the dialect first, then delegates.
 */
#include "SqlRows.h"

#include "platform/Connection.h"
#include "platform/Errors.h"
#include "platform/SqlDialect.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

QList<QVariantList> rowsOf(const QSqlDatabase& db, const QString& sql, const QVariantList& params)
{
    QSqlQuery q(db);
    // The rows are read only once, in order.
    q.setForwardOnly(true);
    if (!q.prepare(sql))
        throw DbError(sql + QStringLiteral(": ") + q.lastError().text());
    for (const QVariant& p : params)
        q.addBindValue(p);
    if (!q.exec())
        throw DbError(sql + QStringLiteral(": ") + q.lastError().text());
    QList<QVariantList> result;
    while (q.next()) {
        QVariantList row;
        // The column count is taken from the current record for each row.
        for (int i = 0; i < q.record().count(); ++i)
            row << q.value(i);
        result << row;
    }
    return result;
}

QList<QVariantList> rowsOf(Connection& connection, const QString& sql, const QVariantList& params)
{
    const SqlDialect dialect = connection.dialect();
    QVariantList bound;
    for (const QVariant& p : params)
        bound << dialect.bindValue(p);
    return rowsOf(connection.database(), sql, bound);
}
