#include "StockSql.h"

#include "platform/Connection.h"
#include "platform/Transaction.h"

namespace StockSql {

namespace {

// The work table's figure for the kind of the row being updated, 0 when it has no row there.
QString workFigure(const QString& table, const QString& column)
{
    return QStringLiteral("COALESCE((SELECT %1.%2 FROM %1 WHERE %1.Palettenart_Referenz = "
                          "Palettenarten.Palettenart_Referenz), 0)")
        .arg(table, column);
}

} // namespace

QList<SqlStatement> recomputation(const Connection& connection)
{
    const SqlDialect dialect = connection.dialect();
    const QString verliehen = workFigure(QStringLiteral("TempVerliehen"), QStringLiteral("verliehen"));
    const QString menge = workFigure(QStringLiteral("TempBestand"), QStringLiteral("Bestand"));
    const QString betrag = workFigure(QStringLiteral("TempBestand"), QStringLiteral("Bestandswert"));
    const QString available = QStringLiteral("EigenbestandMenge - verliehen");
    return {
        {{QStringLiteral("delete from tempverliehen")}, {}},
        {{QStringLiteral("delete from tempBestand")}, {}},
        // Summed per customer and kind first, from the index that holds the keys and balances in
        // that order, then per kind: the movements of one kind lie all over the table.
        {{QStringLiteral("INSERT INTO tempverliehen(Palettenart_Referenz, verliehen)"),
          QStringLiteral("SELECT v.Palettenart_Referenz, Sum(v.Saldo) AS verliehen"),
          QStringLiteral("FROM (SELECT Kundennummer, Palettenart_Referenz, Sum(Buchungssaldo) AS Saldo FROM "
                         "LeergutBewegungen GROUP BY Kundennummer, Palettenart_Referenz) v"),
          // A movement without a kind counts for none, and the work table's key cannot be empty.
          QStringLiteral("WHERE v.Palettenart_Referenz IS NOT NULL"),
          QStringLiteral("GROUP BY v.Palettenart_Referenz")},
         {}},
        {{QStringLiteral("INSERT INTO tempBestand(Palettenart_Referenz, Bestand, Bestandswert)"),
          QStringLiteral("SELECT LeergutEigenbestand.Palettenart_Referenz, Sum(Menge) AS Bestand, SUM(Betrag) AS "
                         "Bestandswert"),
          QStringLiteral("FROM LeergutEigenbestand"),
          QStringLiteral("WHERE LeergutEigenbestand.Palettenart_Referenz IS NOT NULL"),
          QStringLiteral("GROUP BY LeergutEigenbestand.Palettenart_Referenz")},
         {}},
        // One statement for both engines: a correlated subquery reads the same on each.
        {{QStringLiteral("UPDATE Palettenarten SET EigenbestandMenge = %1,").arg(menge),
          QStringLiteral("EigenbestandBetrag = %1,").arg(betrag), QStringLiteral("verliehen = %1").arg(verliehen),
          QStringLiteral("WHERE %1 OR %2 OR %3")
              .arg(dialect.isDistinctFrom(QStringLiteral("EigenbestandMenge"), menge),
                   dialect.isDistinctFrom(QStringLiteral("EigenbestandBetrag"), betrag),
                   dialect.isDistinctFrom(QStringLiteral("verliehen"), verliehen))},
         {}},
        {{QStringLiteral("UPDATE Palettenarten SET verfuegbar = %1").arg(available),
          QStringLiteral("WHERE %1").arg(dialect.isDistinctFrom(QStringLiteral("verfuegbar"), available))},
         {}},
    };
}

int recompute(Connection& connection)
{
    Transaction transaction(connection);
    // The embedded engine has taken the write lock with the transaction; the server locks only
    // rows, and two recomputations would otherwise empty and fill the work tables in turns.
    if (connection.engine() == Engine::Postgres)
        connection.execute(QStringLiteral("LOCK TABLE TempVerliehen, TempBestand IN EXCLUSIVE MODE"));
    const QList<SqlStatement> statements = recomputation(connection);
    int written = 0;
    for (int i = 0; i < statements.size(); ++i) {
        const int rows = connection.execute(statements[i].text(), statements[i].values);
        if (i >= 4)
            written += rows;
    }
    transaction.commit();
    return written;
}

SqlStatement ownStock(const QVariant& kind)
{
    return {{QStringLiteral("Select * FROM LeergutEigenbestand WHERE Palettenart_Referenz = ?")}, {kind}};
}

} // namespace StockSql
