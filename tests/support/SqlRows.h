#pragma once

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QVariant>

class Connection;

// Every row of a query, each value as the driver returns it; DbError when the query fails.
QList<QVariantList> rowsOf(const QSqlDatabase& db, const QString& sql, const QVariantList& params = {});
// The same on the program's connection, with the values bound as its dialect binds them.
QList<QVariantList> rowsOf(Connection& connection, const QString& sql, const QVariantList& params = {});
