#pragma once

#include "Errors.h"
#include "SqlDialect.h"

#include <QString>

class QSqlError;
struct ConnectionSettings;

// The one place where a driver's error becomes the error the user reads: for the causes the program
// tells apart a German text that names the database (the file, or the server and database) or the
// table and says what is wrong, with the driver's text as detail; any other error keeps the
// driver's text as it stands. `sql` is the statement that failed (empty for opening); `table`, where
// the caller knows it, is the table as the program spells it, which the statement and the driver
// may not.
DbError driverError(const QSqlError& error, const ConnectionSettings& where, const QString& sql = QString(),
                    const QString& table = QString());

// The driver's own text of an error: the database's, else the driver's.
QString driverText(const QSqlError& error);

DbFault driverFault(const QSqlError& error, Engine engine);
