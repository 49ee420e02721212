#pragma once

#include <QList>

class Connection;

// The tables of a small book the data set and grid tests work on, made through the connection's
// dialect.

// Kunden: Kundennummer as the key, Kundenname of nameSize characters and Ort where asked for.
void createCustomersTable(Connection& conn, int nameSize, bool withPlace = false);

// Bewegungen: ID (the key on a server), Kundennummer, Art where asked for, Datum, Menge,
// Bemerkung, Tausch.
void createMovementsTable(Connection& conn, bool withKind = true);

// Customers numbered from 1 on, under the names given in UTF-8.
void insertCustomers(Connection& conn, const QList<const char*>& names);
