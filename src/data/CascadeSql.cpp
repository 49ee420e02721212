/*
 * Builds the statements and German messages around deleting a customer or a kind: dependents and
 * lock give the SQL, count runs them on a connection, and question and refusal turn the counts
 * into sentences through holding. Within a transaction on the server engine, count holds the
 * master row before counting, so that the number asked about cannot grow until the transaction
 * ends.
 */
#include "CascadeSql.h"

#include "platform/Connection.h"

namespace CascadeSql {

namespace {

// Only n == 1 takes the singular: 1 gives "1 Bewegung", while 0 and 2 give "0 Bewegungen" and "2
// Bewegungen".
QString countText(qint64 n, const char* one, const char* many)
{
    return QStringLiteral("%1 %2").arg(n).arg(QString::fromUtf8(n == 1 ? one : many));
}

// "Der Kunde „Meier“ (Nr. 3) hat 2 Bewegungen und 1 Bestandsbewegung."; "hat inzwischen" with by now.
QString holding(Master master, const QString& name, const QString& number, const Dependents& dependents,
                bool byNow = false)
{
    QStringList parts;
    // Movements are named when there are any or when there is no own stock, so a row with nothing
    // still reads "hat 0 Bewegungen". A kind with 0 movements and 3 own-stock movements reads only
    // "hat 3 Bestandsbewegungen".
    if (dependents.movements > 0 || dependents.ownStock == 0)
        parts << countText(dependents.movements, "Bewegung", "Bewegungen");
    if (dependents.ownStock > 0)
        parts << countText(dependents.ownStock, "Bestandsbewegung", "Bestandsbewegungen");
    // A blank name drops the quoted part: "Der Kunde (Nr. 3) hat …".
    const QString named = name.trimmed().isEmpty() ? QString() : QStringLiteral(" „%1“").arg(name.trimmed());
    return QStringLiteral("%1%2 (Nr. %3) hat %4%5.")
        .arg(master == Master::Customer ? QStringLiteral("Der Kunde") : QStringLiteral("Die Leergutart"), named, number,
             byNow ? QStringLiteral("inzwischen ") : QString(), parts.join(QStringLiteral(" und ")));
}

} // namespace

SqlStatement dependents(Master master, const QVariant& key)
{
    if (master == Master::Customer)
        return {{QStringLiteral("SELECT count(*), 0 FROM LeergutBewegungen WHERE Kundennummer = ?")}, {key}};
    // Both subqueries take the key, so it is bound twice. A customer's second column is a constant
    // 0.
    return {{QStringLiteral("SELECT (SELECT count(*) FROM LeergutBewegungen WHERE Palettenart_Referenz = ?),"),
             QStringLiteral("(SELECT count(*) FROM LeergutEigenbestand WHERE Palettenart_Referenz = ?)")},
            {key, key}};
}

SqlStatement lock(Master master, const QVariant& key)
{
    if (master == Master::Customer)
        return {{QStringLiteral("SELECT 1 FROM Kunden WHERE Kundennummer = ? FOR UPDATE")}, {key}};
    return {{QStringLiteral("SELECT 1 FROM Palettenarten WHERE Palettenart_Referenz = ? FOR UPDATE")}, {key}};
}

Dependents count(Connection& connection, Master master, const QVariant& key)
{
    // The embedded engine, and any call outside a transaction, counts without holding the row.
    if (connection.dialect().isServer() && connection.transactionDepth() > 0)
        connection.select(lock(master, key));
    const QList<QVariantList> rows = connection.select(dependents(master, key));
    // No row counts as no dependents.
    if (rows.isEmpty())
        return {};
    return {rows.first().value(0).toLongLong(), rows.first().value(1).toLongLong()};
}

QString question(Master master, const QString& name, const QString& number, const Dependents& dependents)
{
    return holding(master, name, number, dependents) + QLatin1Char(' ') +
           (master == Master::Customer ? QStringLiteral("Kunde und alle seine Bewegungen löschen?")
                                       : QStringLiteral("Leergutart und alle ihre Bewegungen löschen?"));
}

QString refusal(Master master, const QString& name, const QString& number, const Dependents& dependents, bool asked)
{
    // asked chooses the "inzwischen" wording.
    return holding(master, name, number, dependents, asked) + QStringLiteral(" Es wurde nichts gelöscht.");
}

} // namespace CascadeSql
