/*
 * Runs one quick-entry pass over the data module's new-movements list. open() reopens the list on
 * the customer's rows created after now, then, inside one transaction, appends a row for each kind
 * the list lacks and records the new IDs. guardRows() then wraps the list's before-post rule so
 * that saving an edited row that was deleted elsewhere is refused. end() or the destructor gives
 * the saved rule back through releaseRows(). end() posts a pending edit, deletes the customer's
 * 0/0 movements in a transaction and closes the list.
 */
#include "QuickEntryPass.h"

#include "QuickEntrySql.h"
#include "TDM2.h"
#include "platform/Clock.h"
#include "platform/Errors.h"
#include "platform/Transaction.h"

#include <QSet>

namespace {

Field* field(DataSet* dataSet, const char* name)
{
    return dataSet->fieldByName(QString::fromUtf8(name));
}

QVariant textOrNull(const QString& text)
{
    // An empty text is written as NULL rather than as an empty string.
    return text.isEmpty() ? QVariant() : QVariant(text);
}

// A single statement's rows, read into a data set of its own.
QVariantList firstColumn(Connection* connection, const SqlStatement& statement)
{
    DataSet query(connection, QStringLiteral("queryQuickEntry"));
    query.setSql(statement.lines);
    query.setParams(statement.values);
    query.open();
    QVariantList values;
    // A statement with no columns gives a null field, and the loop guard then yields an empty
    // list.
    const Field* column = query.fields().value(0);
    for (int pos = 0; column && pos < query.recordCount(); ++pos)
        values << query.valueAt(pos, column);
    return values;
}

} // namespace

void QuickEntryPass::open(const QVariant& customer, const QDate& date, const QString& remark, const QString& document)
{
    // A second open would save the pass's own guard as the rule to chain and restore.
    if (m_open)
        throw UserError(QStringLiteral("Die Schnellerfassung ist schon geöffnet."));
    DataSet* list = m_dm.tablebewegungenNeu;
    Connection* connection = m_dm.ADOConnection1;
    QList<qint64> ids;
    // The grid is shown the rows once they are all there.
    const DataSet::ControlsOff quiet(list);
    try {
        // Filtering on creation after the current moment opens the list without earlier rows, so
        // it shows the rows this call appends.
        replaceStatement(list, QuickEntrySql::passRows(customer, date, Clock::now()));
        list->open();
        Transaction transaction(*connection);
        if (firstColumn(connection, QuickEntrySql::customer(customer)).isEmpty())
            throw UserError(QStringLiteral("Der Kunde Nr. %1 ist nicht mehr vorhanden; er wurde inzwischen an einem "
                                           "anderen Arbeitsplatz gelöscht.")
                                .arg(customer.toString()));
        // A kind that the list already holds keeps its row.
        QSet<double> held;
        // Kinds are compared as doubles, so a key read as 3 and one read as 3.0 count as the same
        // kind.
        for (int pos = 0; pos < list->recordCount(); ++pos)
            held.insert(list->valueAt(pos, field(list, "Palettenart_Referenz")).toDouble());
        for (const QVariant& kind : firstColumn(connection, QuickEntrySql::kinds())) {
            if (held.contains(kind.toDouble()))
                continue;
            list->append();
            field(list, "Palettenart_Referenz")->setValue(kind);
            field(list, "Kundennummer")->setValue(customer);
            field(list, "Datum")->setValue(QDateTime(date, QTime(0, 0)));
            field(list, "Jahr")->setValue(date.year());
            field(list, "Monat")->setValue(date.month());
            field(list, "KW")->setValue(date.weekNumber());
            field(list, "Bemerkung")->setValue(textOrNull(remark));
            field(list, "Belegnummer")->setValue(textOrNull(document));
            list->post();
            ids << field(list, "ID")->value().toLongLong();
        }
        transaction.commit();
    } catch (...) {
        if (list->isEditing())
            list->cancel();
        list->close();
        throw;
    }
    // The state is set only after the commit, so the guard is installed only for a pass that fully
    // opened.
    list->first();
    m_ids = ids;
    m_customer = customer;
    m_date = date;
    m_open = true;
    guardRows();
}

QuickEntryPass::~QuickEntryPass()
{
    releaseRows();
}

void QuickEntryPass::guardRows()
{
    DataSet* list = m_dm.tablebewegungenNeu;
    // The rule in place is kept so the guard can call it first and releaseRows() can put it back.
    m_rule = list->beforePost;
    m_guarded = true;
    // The lambda captures this, so the rule must be released before the pass is destroyed, which
    // the destructor does.
    list->beforePost = [this](DataSet& dataSet) {
        if (m_rule)
            m_rule(dataSet);
        // The data set would drop the edit of a row gone, and with it what was typed.
        if (dataSet.state() == DataSet::State::Edit &&
            firstColumn(dataSet.connection(), QuickEntrySql::movement(field(&dataSet, "ID")->value())).isEmpty())
            throw DbError(DataSet::changedRowText());
    };
}

void QuickEntryPass::releaseRows()
{
    // Without this check a second release would overwrite the list's rule with the already
    // moved-from one.
    if (!m_guarded)
        return;
    m_dm.tablebewegungenNeu->beforePost = std::move(m_rule);
    m_rule = nullptr;
    m_guarded = false;
}

int QuickEntryPass::end()
{
    if (!m_open)
        return 0;
    DataSet* list = m_dm.tablebewegungenNeu;
    // Posting first lets typed quantities reach the database before the 0/0 delete. If the post
    // throws, nothing below runs and the pass stays open.
    if (list->isActive() && list->isEditing())
        list->post();
    Transaction transaction(*m_dm.ADOConnection1);
    const SqlStatement statement = QuickEntrySql::removeZeroMovements(m_customer);
    // Deletes every zero movement of the customer, not only the IDs this pass appended.
    const int deleted = m_dm.ADOConnection1->execute(statement.text(), statement.values);
    transaction.commit();
    m_ids.clear();
    m_open = false;
    releaseRows();
    list->close();
    return deleted;
}

bool QuickEntryPass::customerExists() const
{
    return !firstColumn(m_dm.ADOConnection1, QuickEntrySql::customer(m_customer)).isEmpty();
}
