#include "SmallBook.h"

#include "platform/Connection.h"

void createCustomersTable(Connection& conn, int nameSize, bool withPlace)
{
    const SqlDialect d = conn.dialect();
    const QString name = d.columnType(ColumnType::Text, nameSize);
    conn.execute(
        QStringLiteral("CREATE TABLE Kunden (Kundennummer %1 NOT NULL PRIMARY KEY, Kundenname %2%3)")
            .arg(d.columnType(ColumnType::Float), name, withPlace ? QStringLiteral(", Ort %1").arg(name) : QString()));
}

void createMovementsTable(Connection& conn, bool withKind)
{
    const SqlDialect d = conn.dialect();
    conn.execute(
        QStringLiteral("CREATE TABLE Bewegungen (ID %1, Kundennummer %2, %6Datum %3, Menge %2, "
                       "Bemerkung %4, Tausch %5)")
            .arg(d.columnType(ColumnType::AutoNumber) + (d.isServer() ? QStringLiteral(" PRIMARY KEY") : QString()),
                 d.columnType(ColumnType::Float), d.columnType(ColumnType::DateTime),
                 d.columnType(ColumnType::Text, 40), d.columnType(ColumnType::Bit),
                 withKind ? QStringLiteral("Art %1, ").arg(d.columnType(ColumnType::Float)) : QString()));
}

void insertCustomers(Connection& conn, const QList<const char*>& names)
{
    double nr = 0;
    for (const char* name : names)
        conn.execute(QStringLiteral("INSERT INTO Kunden (Kundennummer, Kundenname) VALUES (?, ?)"),
                     {++nr, QString::fromUtf8(name)});
}
