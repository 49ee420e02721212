#pragma once

#include <QList>

class Connection;

// The tables of a small book the data set and grid tests work on, made through the connection's
// dialect.

// Bewegungen: ID (the key on a server), Kundennummer, Art where asked for, Datum, Menge,
// Bemerkung, Tausch.
void createMovementsTable(Connection& conn, bool withKind = true);

// Customers numbered from 1 on, under the names given in UTF-8.
void insertCustomers(Connection& conn, const QList<const char*>& names);
