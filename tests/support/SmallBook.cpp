/*
 * Builds the small book's tables through the connection's dialect, so one statement text serves
 * both engines, and fills them on a connection named "smallbook". movements only declares the SQL
 * and the fields on a new data set. scalar runs a query directly on the connection's database,
 * with each value bound as the dialect binds it.
 */
#include "SmallBook.h"

#include "TestDatabase.h"

#include <QSqlQuery>

void createCustomersTable(Connection& conn, int nameSize, bool withPlace)
{
    const SqlDialect d = conn.dialect();
    const QString name = d.columnType(ColumnType::Text, nameSize);
    // For example, nameSize 20 with withPlace gives Kundenname and Ort the same 20-character text
    // type; without withPlace the third placeholder is empty.
    conn.execute(
        QStringLiteral("CREATE TABLE Kunden (Kundennummer %1 NOT NULL PRIMARY KEY, Kundenname %2%3)")
            .arg(d.columnType(ColumnType::Float), name, withPlace ? QStringLiteral(", Ort %1").arg(name) : QString()));
}

void createMovementsTable(Connection& conn, bool withKind)
{
    const SqlDialect d = conn.dialect();
    // Each arg fills the placeholder of its own number, so %6 puts "Art …, " just before Datum,
    // and withKind false leaves "Kundennummer …, Datum". The ID is declared a primary key only on
    // a server.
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
    // Pre-increment numbers the customers 1, 2, 3 in list order, and repeated names still get
    // distinct numbers.
    double nr = 0;
    for (const char* name : names)
        conn.execute(QStringLiteral("INSERT INTO Kunden (Kundennummer, Kundenname) VALUES (?, ?)"),
                     {++nr, QString::fromUtf8(name)});
}

SmallBook::SmallBook(const TestDatabase& db) : conn(nullptr, QStringLiteral("smallbook"))
{
    conn.setSettings(db.settings());
    conn.open();
    createCustomersTable(conn, 20, true);
    createMovementsTable(conn);
    insertCustomers(conn, {"Meier", "müller", "Zorn"});
    const QDateTime d1(QDate(2025, 1, 1), QTime(0, 0));
    int i = 0;
    // Each tuple holds customer, kind, day offset from d1 and quantity; the second row, for
    // example, is customer 2, kind 7, 2 January, 5.
    for (const auto& [kunde, art, days, menge] :
         {std::tuple{1.0, 7.0, 0, 10.0}, {2.0, 7.0, 1, 5.0}, {1.0, 8.0, 2, -3.0}, {3.0, 7.0, 3, 4.0}})
        conn.execute(QStringLiteral("INSERT INTO Bewegungen (Kundennummer, Art, Datum, Menge, Bemerkung, Tausch) "
                                    "VALUES (?, ?, ?, ?, ?, ?)"),
                     {kunde, art, d1.addDays(days), menge, QStringLiteral("b%1").arg(++i), false});
}

std::unique_ptr<DataSet> SmallBook::movements(const QString& sql)
{
    // The data set is returned unopened; the caller decides when to run it.
    auto ds = std::make_unique<DataSet>(&conn, QStringLiteral("querybew"));
    ds->sql() << sql;
    ds->addField(QStringLiteral("ID"), FieldType::AutoInc);
    ds->addField(QStringLiteral("Kundennummer"), FieldType::Float);
    ds->addField(QStringLiteral("Art"), FieldType::Float);
    ds->addField(QStringLiteral("Datum"), FieldType::DateTime);
    ds->addField(QStringLiteral("Menge"), FieldType::Float)->setDisplayFormat(QStringLiteral("#,##0.00"));
    ds->addField(QStringLiteral("Bemerkung"), FieldType::String, 10);
    ds->addField(QStringLiteral("Tausch"), FieldType::Boolean);
    return ds;
}

QVariant SmallBook::scalar(const QString& sql, const QVariantList& params)
{
    QSqlQuery q(conn.database());
    q.prepare(sql);
    for (const QVariant& p : params)
        q.addBindValue(conn.dialect().bindValue(p));
    // A failed query and a query with no rows both yield the text "<error>".
    if (!q.exec() || !q.next())
        return QStringLiteral("<error>");
    return q.value(0);
}
