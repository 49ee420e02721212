#pragma once

#include "platform/Connection.h"
#include "platform/DataSet.h"

#include <QList>
#include <QVariant>
#include <memory>

class TestDatabase;

// The tables of a small book the data set and grid tests work on, made through the connection's
// dialect.

// Kunden: Kundennummer as the key, Kundenname of nameSize characters and Ort where asked for.
void createCustomersTable(Connection& conn, int nameSize, bool withPlace = false);

// Bewegungen: ID (the key on a server), Kundennummer, Art where asked for, Datum, Menge,
// Bemerkung, Tausch.
void createMovementsTable(Connection& conn, bool withKind = true);

// Customers numbered from 1 on, under the names given in UTF-8.
void insertCustomers(Connection& conn, const QList<const char*>& names);

// An open connection on a test database with a small book: the customers Meier, müller and Zorn
// (with a place) and four movements of kinds 7 and 8, dated from 1 January 2025 on, with the
// quantities 10, 5, -3 and 4 and the remarks b1 to b4.
class SmallBook
{
public:
    explicit SmallBook(const TestDatabase& db);

    // The movements query with declared fields, as the program's definitions have them.
    std::unique_ptr<DataSet> movements(const QString& sql = QStringLiteral("Select * from Bewegungen order by ID"));
    // The first value of a query's first row, or the text "<error>".
    QVariant scalar(const QString& sql, const QVariantList& params = {});

    Connection conn;
};
