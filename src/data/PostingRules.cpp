#include "PostingRules.h"

#include "Globals.h"
#include "platform/Clock.h"
#include "platform/Connection.h"
#include "platform/DataSet.h"
#include "platform/Errors.h"
#include "platform/Prompt.h"

#include <QLocale>
#include <algorithm>
#include <cmath>
#include <utility>

namespace {

const QString CrLf = QStringLiteral("\r\n");

// An empty date is day 0 of the old date arithmetic.
const QDate EmptyDate(1899, 12, 30);

Field* field(DataSet& dataSet, const char* name)
{
    return dataSet.fieldByName(QString::fromUtf8(name));
}

// Refuses the post: the message, then the silent abort.
[[noreturn]] void refuse(const QString& message)
{
    Prompt::current().message(message);
    throw AbortError();
}

void zeroIfEmpty(Field* f)
{
    if (f->isNull())
        f->setValue(0.0);
}

// Typed quantities are refused by their fields already; this holds for values set otherwise.
void refuseQuantityOutOfRange(const Field* f)
{
    if (!(std::abs(f->asFloat()) <= MaxTypedNumber)) // also NaN
        refuse(numberRangeMessage(f->displayLabel()));
}

// A movement without a date would count in the totals but in no period.
void refuseEmptyDate(DataSet& dataSet)
{
    if (field(dataSet, "Datum")->isNull())
        refuse(QStringLiteral("Sie müssen ein Datum eingeben"));
}

void checkQuantities(DataSet& dataSet)
{
    Field* geliefert = field(dataSet, "geliefert");
    Field* zurueck = field(dataSet, "zurück");
    zeroIfEmpty(geliefert);
    zeroIfEmpty(zurueck);
    refuseQuantityOutOfRange(geliefert);
    refuseQuantityOutOfRange(zurueck);
}

// Jahr and Monat are the calendar year and month; KW is the ISO week, whose year may differ at
// the turn of the year.
void stampPeriod(DataSet& dataSet, const QDate& date)
{
    field(dataSet, "Jahr")->setValue(date.year());
    field(dataSet, "Monat")->setValue(date.month());
    field(dataSet, "KW")->setValue(date.weekNumber());
}

// "03.02.2025 14:07:31"; a moment at midnight is written as its date alone.
QString nowAsText()
{
    const QDateTime now = Clock::now();
    QString text = now.date().toString(QStringLiteral("dd.MM.yyyy"));
    if (now.time() != QTime(0, 0))
        text += QLatin1Char(' ') + now.time().toString(QStringLiteral("HH:mm:ss"));
    return text;
}

QString logLine(const char* prefix)
{
    return QString::fromLatin1(prefix) + nowAsText() + QLatin1Char(' ') + WindowsUser + CrLf;
}

// The database refused to store the record: what to do, in words of the record, with the
// database's text as detail.
[[noreturn]] void refuseStore(const DbError& error, const QString& text)
{
    throw DbError(text + QStringLiteral("\n\nMeldung der Datenbank: ") + error.detail(), error.number(), error.fault(),
                  error.detail());
}

// A key number as the user typed it: never grouped, a whole number without decimals.
QString keyText(const Field* key)
{
    const double value = key->asFloat();
    if (value == std::trunc(value) && std::abs(value) < 1e15)
        return QString::number(qint64(value));
    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    return locale.toString(value, 'g', 15);
}

// The record (e.g. "die Buchung") was not stored for want of room; what it typed stays in edit.
[[noreturn]] void refuseDiskFull(DataSet& dataSet, const DbError& error, const QString& record)
{
    const ConnectionSettings& where = dataSet.connection()->settings();
    const QString advice =
        where.engine == Engine::Postgres
            ? QStringLiteral("Bitte den Verwalter des Datenbankservers \"%1:%2\" verständigen")
                  .arg(where.host)
                  .arg(where.port)
            : QStringLiteral("Bitte auf dem Datenträger der Datenbankdatei \"%1\" Platz schaffen").arg(where.file);
    refuseStore(error, QStringLiteral("Auf dem Datenträger ist kein Platz mehr: %1 wurde nicht gespeichert. %2 und "
                                      "erneut speichern; die Eingaben bleiben erhalten.")
                           .arg(record, advice));
}

qint64 momentOf(const QDateTime& value)
{
    return value.date().toJulianDay() * 86400000 + value.time().msecsSinceStartOfDay();
}

// Beyond this many customers (kinds) in the list, reading every one is no dearer than a long list
// of keys.
constexpr int MaxBalanceFilter = 50;

QString placeholders(qsizetype count)
{
    QStringList marks;
    for (qsizetype i = 0; i < count; ++i)
        marks << QStringLiteral("?");
    return marks.join(QLatin1String(", "));
}

struct MasterRow
{
    QVariant key;
    QString name;
    QString number; // as the grid shows it
};

MasterRow masterRow(const DataSet& dataSet, CascadeSql::Master master)
{
    const bool customer = master == CascadeSql::Master::Customer;
    const Field* key =
        dataSet.fieldByName(customer ? QStringLiteral("Kundennummer") : QStringLiteral("Palettenart_Referenz"));
    const Field* name = dataSet.fieldByName(customer ? QStringLiteral("Kundenname") : QStringLiteral("Palettenart"));
    return {key->value(), name->asString(), key->displayText()};
}

} // namespace

PostingRules::PostingRules(Connection& connection, DataSet& kinds, DataSet& movements, DataSet& carried)
    : m_connection(connection), m_kinds(kinds), m_movements(movements), m_carried(carried)
{
}

void PostingRules::newEntry(DataSet& dataSet)
{
    const QDate today = Clock::today();
    field(dataSet, "Datum")->setValue(QDateTime(today, QTime(0, 0)));
    stampPeriod(dataSet, today);
    field(dataSet, "geliefert")->setValue(0.0);
    field(dataSet, "zurück")->setValue(0.0);
    field(dataSet, "Buchungssaldo")->setValue(0.0);
    field(dataSet, "Tausch")->setValue(false);
    field(dataSet, "ErstelltAm")->setValue(Clock::now());
    field(dataSet, "ErstelltBenutzer")->setValue(WindowsUser);
}

void PostingRules::saveEntry(DataSet& dataSet)
{
    if (field(dataSet, "Palettenart_Referenz")->isNull())
        refuse(QStringLiteral("Sie müssen eine Leergutart festlegen"));
    if (field(dataSet, "Kundennummer")->isNull())
        refuse(QStringLiteral("Sie müssen einen Kunden auswählen"));
    refuseEmptyDate(dataSet);
    checkQuantities(dataSet);

    field(dataSet, "Buchungssaldo")
        ->setValue(field(dataSet, "geliefert")->asFloat() - field(dataSet, "zurück")->asFloat());
    stampPeriod(dataSet, field(dataSet, "Datum")->asDateTime().date());
    field(dataSet, "GeaendertAm")->setValue(Clock::now());
    field(dataSet, "GeaendertBenutzer")->setValue(WindowsUser);
}

// Buchungssaldo stays as stored: updateBuchungssaldo recomputes it for every row when the
// movements page is entered again.
void PostingRules::saveListedMovement(DataSet& dataSet)
{
    refuseEmptyDate(dataSet);
    checkQuantities(dataSet);
    stampPeriod(dataSet, field(dataSet, "Datum")->asDateTime().date());
    field(dataSet, "GeaendertAm")->setValue(Clock::now());
    field(dataSet, "GeaendertBenutzer")->setValue(WindowsUser);
}

void PostingRules::newKind(DataSet& dataSet)
{
    for (const char* name : {"LeergutWert", "EigenbestandMenge", "EigenbestandBetrag", "verliehen", "verfuegbar"})
        field(dataSet, name)->setValue(0.0);
}

// The number is the kind's key: the only value the table demands and keeps unique.
void PostingRules::kindRefused(DataSet& dataSet, const DbError& error)
{
    switch (error.fault()) {
    case DbFault::MissingValue:
        refuseStore(error, QStringLiteral("Bitte eine Nummer für die Leergutart eingeben."));
    case DbFault::DuplicateKey:
        refuseStore(error, QStringLiteral(
                               "Die Nummer %1 ist schon an eine andere Leergutart vergeben. Bitte eine andere Nummer "
                               "eingeben.")
                               .arg(keyText(field(dataSet, "Palettenart_Referenz"))));
    case DbFault::DiskFull:
        refuseDiskFull(dataSet, error, QStringLiteral("die Leergutart"));
    default:
        return;
    }
}

void PostingRules::customerRefused(DataSet& dataSet, const DbError& error)
{
    switch (error.fault()) {
    case DbFault::MissingValue:
        refuseStore(error, QStringLiteral("Bitte eine Kundennummer eingeben."));
    case DbFault::DuplicateKey:
        refuseStore(error, QStringLiteral("Die Kundennummer %1 ist schon vergeben. Bitte eine andere Nummer eingeben.")
                               .arg(keyText(field(dataSet, "Kundennummer"))));
    case DbFault::DiskFull:
        refuseDiskFull(dataSet, error, QStringLiteral("der Kunde"));
    default:
        return;
    }
}

void PostingRules::movementRefused(DataSet& dataSet, const DbError& error)
{
    if (error.fault() == DbFault::DiskFull)
        refuseDiskFull(dataSet, error, QStringLiteral("die Buchung"));
}

void PostingRules::balanceValue(DataSet& dataSet)
{
    try {
        // asFloat gives 0 for an empty value, and a kind without a value is worth nothing.
        field(dataSet, "Betrag")
            ->setValue(field(dataSet, "Saldo")->asFloat() * field(dataSet, "LeergutWert")->asFloat());
    } catch (const std::exception&) {
        // A value that cannot be computed stays empty; the grid must go on painting.
    }
}

void PostingRules::newStockMovement(DataSet& dataSet)
{
    field(dataSet, "Palettenart_Referenz")->setValue(field(m_kinds, "Palettenart_Referenz")->value());
    field(dataSet, "Datum")->setValue(QDateTime(Clock::today(), QTime(0, 0)));
    field(dataSet, "Menge")->setValue(1.0);
    field(dataSet, "Betrag")->setValue(0.0);
    field(dataSet, "Protokoll")->setValue(logLine("NEU: "));
}

void PostingRules::saveStockMovement(DataSet& dataSet)
{
    refuseQuantityOutOfRange(field(dataSet, "Menge"));
    Field* protokoll = field(dataSet, "Protokoll");
    protokoll->setValue(protokoll->asString() + logLine("AEN: "));
}

// The close goes on whatever became of the post; the user at least sees why the row was lost.
void PostingRules::postBeforeClose(DataSet& dataSet)
{
    if (!dataSet.isEditing())
        return;
    try {
        dataSet.post();
    } catch (...) {
        showCaughtError(); // silent for a refusing rule, which has shown its message already
    }
}

// An inserted company row is not posted here.
void PostingRules::postCompanyRecord(DataSet& dataSet)
{
    if (dataSet.state() == DataSet::State::Edit)
        dataSet.post();
}

QString PostingRules::deleteQuestion(DataSet& dataSet, CascadeSql::Master master)
{
    m_namedDelete = {};
    // A new row is only dropped: nothing in the book refers to it.
    if (dataSet.state() == DataSet::State::Insert || dataSet.isEmpty())
        return {};
    const MasterRow row = masterRow(dataSet, master);
    const CascadeSql::Dependents dependents = CascadeSql::count(m_connection, master, row.key);
    m_namedDelete = {&dataSet, row.key, dependents};
    return dependents.any() ? CascadeSql::question(master, row.name, row.number, dependents) : QString();
}

void PostingRules::checkDelete(DataSet& dataSet, CascadeSql::Master master)
{
    const NamedDelete named = std::exchange(m_namedDelete, {});
    const MasterRow row = masterRow(dataSet, master);
    const bool asked = named.dataSet == &dataSet && named.key == row.key;
    // Counted where the delete runs: in its transaction the row is held against new bookings.
    const CascadeSql::Dependents now = CascadeSql::count(m_connection, master, row.key);
    const CascadeSql::Dependents agreed = asked ? named.dependents : CascadeSql::Dependents{};
    if (now.movements > agreed.movements || now.ownStock > agreed.ownStock)
        throw DbError(CascadeSql::refusal(master, row.name, row.number, now, asked));
}

// The running balance: the sum of the stored Buchungssaldo of every movement of the row's customer
// and kind dated on or before the row's date, in the whole table.
void PostingRules::runningBalance(DataSet& dataSet)
{
    if (m_running.dataSet != &dataSet)
        m_running = {&dataSet, field(dataSet, "Kundennummer"), field(dataSet, "Palettenart_Referenz"),
                     field(dataSet, "Datum"), field(dataSet, "LaufenderSaldo")};
    const QVariant customer = m_running.customer->value();
    const QVariant kind = m_running.kind->value();
    if (customer.isNull() || kind.isNull())
        return;
    if (m_balanceCache == BalanceCache::Unread)
        collectBalanceKeys(dataSet);
    const double customerKey = customer.toDouble();
    const double kindKey = kind.toDouble();
    const QDateTime datum = m_running.datum->asDateTime();
    const QDateTime day = datum.isValid() ? datum : QDateTime(EmptyDate, QTime(0, 0));

    // A row edited to a customer, kind or date that the last load left out.
    if ((!m_balanceAllCustomers && !m_balanceCustomers.contains(customerKey)) ||
        (!m_balanceAllKinds && !m_balanceKinds.contains(kindKey))) {
        m_balanceCustomers.insert(customerKey);
        m_balanceKinds.insert(kindKey);
        m_balanceCache = BalanceCache::Stale;
    }
    if (!m_balanceFrom.isValid() || day < m_balanceFrom || day > m_balanceTo) {
        m_balanceFrom = m_balanceFrom.isValid() ? std::min(m_balanceFrom, day) : day;
        m_balanceTo = m_balanceTo.isValid() ? std::max(m_balanceTo, day) : day;
        m_balanceCache = BalanceCache::Stale;
    }
    if (m_balanceCache == BalanceCache::Stale)
        loadRunningBalances();
    if (m_balanceCache != BalanceCache::Loaded)
        return;

    double balance = 0;
    const auto pair = m_balances.constFind({customerKey, kindKey});
    if (pair != m_balances.constEnd()) {
        // The last date at or before the row's; before the first one, the sum before the span.
        const std::vector<BalanceStep>& steps = pair->steps;
        const auto after = std::upper_bound(steps.begin(), steps.end(), momentOf(day),
                                            [](qint64 m, const BalanceStep& step) { return m < step.moment; });
        balance = after != steps.begin() ? std::prev(after)->balance : pair->before;
    }
    m_running.balance->setValue(balance);
}

void PostingRules::movementsOpened(DataSet&)
{
    // Read when a row first asks: the movements statement of the page brings them along, and the
    // balances are only needed for a list that left them out or a row written since.
    m_balanceCache = BalanceCache::Unread;
}

// Only the customers, kinds and dates that the (often filtered) list shows.
void PostingRules::collectBalanceKeys(DataSet& dataSet)
{
    m_balanceCustomers.clear();
    m_balanceKinds.clear();
    m_balanceFrom = QDateTime();
    m_balanceTo = QDateTime();
    const Field* customer = dataSet.findField(QStringLiteral("Kundennummer"));
    const Field* kind = dataSet.findField(QStringLiteral("Palettenart_Referenz"));
    const Field* datum = dataSet.findField(QStringLiteral("Datum"));
    for (int pos = 0; customer && kind && datum && pos < dataSet.recordCount(); ++pos) {
        const QVariant c = dataSet.valueAt(pos, customer);
        const QVariant k = dataSet.valueAt(pos, kind);
        if (c.isNull() || k.isNull())
            continue;
        m_balanceCustomers.insert(c.toDouble());
        m_balanceKinds.insert(k.toDouble());
        const QDateTime d = dataSet.valueAt(pos, datum).toDateTime();
        const QDateTime day = d.isValid() ? d : QDateTime(EmptyDate, QTime(0, 0));
        if (!m_balanceFrom.isValid() || day < m_balanceFrom)
            m_balanceFrom = day;
        if (!m_balanceTo.isValid() || day > m_balanceTo)
            m_balanceTo = day;
    }
    m_balanceAllCustomers = m_balanceCustomers.size() > MaxBalanceFilter;
    m_balanceAllKinds = m_balanceKinds.size() > MaxBalanceFilter;
    m_balanceCache = BalanceCache::Stale;
}

void PostingRules::movementsChanged()
{
    if (m_balanceCache != BalanceCache::Unread)
        m_balanceCache = BalanceCache::Stale;
}

// Balances read inside a transaction that was then rolled back may count its writes.
void PostingRules::rolledBack()
{
    movementsChanged();
    if (m_movements.isActive())
        m_movements.invalidateCalculatedFields();
}

// Per customer and kind the balance before the list's first date and that of every date with
// movements from there to its last date, as one window sum: over the sums before the span, one row
// per customer and kind, and the sums of each date in the span. Whatever the list holds, each date
// gets the sum of every movement of its customer and kind up to and including it. Where the sums
// carried forward to the period's start are open, they stand for the sums before it, which are then
// not added up once more; only customers and kinds that they leave out (whose customer or kind is
// gone) are summed. Movements without a date count on no date, as in the comparison
// "Datum <= date".
void PostingRules::loadRunningBalances()
{
    m_balances.clear();
    m_balanceCache = BalanceCache::Failed;
    if (!m_connection.isOpen())
        return;
    if (!m_balanceFrom.isValid() || (!m_balanceAllCustomers && m_balanceCustomers.isEmpty()) ||
        (!m_balanceAllKinds && m_balanceKinds.isEmpty())) {
        m_balanceCache = BalanceCache::Loaded;
        return;
    }

    // The kinds narrow a statement only with the customers: a few kinds of every customer would
    // lead the embedded engine to read their movements row by row from the table, where the index
    // over customers, kinds, dates and balances holds all it needs in order.
    const auto keyFilter = [](const QSet<double>* customers, const QSet<double>* kinds, QVariantList& keys) {
        QString filter;
        const auto add = [&](const char* column, const QSet<double>& values) {
            filter += QStringLiteral(" AND %1 IN (%2)").arg(QString::fromLatin1(column), placeholders(values.size()));
            for (double v : values)
                keys << v;
        };
        if (customers) {
            add("Kundennummer", *customers);
            if (kinds)
                add("Palettenart_Referenz", *kinds);
        }
        return filter;
    };
    QVariantList keys;
    const QString filter = keyFilter(m_balanceAllCustomers ? nullptr : &m_balanceCustomers,
                                     m_balanceAllKinds ? nullptr : &m_balanceKinds, keys);
    // The stored form counts whole seconds; the statement takes the same bounds, so that no
    // movement falls between them.
    const QDateTime from = m_balanceFrom.addMSecs(-m_balanceFrom.time().msec());
    const QDateTime to = m_balanceTo.addMSecs(-m_balanceTo.time().msec()).addSecs(1);
    const bool carried = m_carriedFrom.isValid() && m_carried.isActive() && m_carriedFrom <= from;
    const QDateTime start = carried ? m_carriedFrom : from;
    const QString sums = QStringLiteral("SELECT Kundennummer, Palettenart_Referenz, %1 AS Tag, SUM(Buchungssaldo) AS "
                                        "Saldo FROM LeergutBewegungen WHERE Kundennummer IS NOT NULL AND "
                                        "Palettenart_Referenz IS NOT NULL AND %2%3 GROUP BY Kundennummer, "
                                        "Palettenart_Referenz%4");
    const auto before = [&sums](const QString& narrowed) {
        return sums.arg(QStringLiteral("NULL"), QStringLiteral("Datum < ?"), narrowed, QString());
    };
    const QString span = sums.arg(QStringLiteral("Datum"), QStringLiteral("Datum >= ? AND Datum < ?"), filter,
                                  QStringLiteral(", Datum"));
    const QString balances =
        QStringLiteral("SELECT Kundennummer, Palettenart_Referenz, Tag, SUM(Saldo) OVER (PARTITION "
                       "BY Kundennummer, Palettenart_Referenz ORDER BY Tag NULLS FIRST ROWS "
                       "BETWEEN UNBOUNDED PRECEDING AND CURRENT ROW) FROM (%1) s "
                       "ORDER BY Kundennummer, Palettenart_Referenz, Tag NULLS FIRST")
            .arg(carried ? span : before(filter) + QStringLiteral(" UNION ALL ") + span);
    // A failed statement leaves the running balances empty; the list shows its rows all the same.
    const auto select = [&](const QString& sql, const QVariantList& values, QList<QVariantList>& rows) {
        try {
            rows = m_connection.select({{sql}, values});
            return true;
        } catch (const DbError& e) {
            qWarning("tablebewegungen: running balances: %s", qPrintable(e.detail()));
            return false;
        }
    };
    QList<QVariantList> rows;
    if (!select(balances, (carried ? QVariantList{} : QVariantList{start} + keys) + QVariantList{start, to} + keys,
                rows))
        return;
    // An empty sum (every balance empty) counts as 0.
    for (const QVariantList& row : std::as_const(rows)) {
        BalanceSteps& steps = m_balances[{row.value(0).toDouble(), row.value(1).toDouble()}];
        const QVariant tag = row.value(2);
        if (tag.isNull()) {
            steps.before = row.value(3).toDouble();
            continue;
        }
        const QDateTime moment = tag.metaType().id() == QMetaType::QString
                                     ? SqlDialect::parseDateTimeText(tag.toString())
                                     : tag.toDateTime();
        if (moment.isValid())
            steps.steps.push_back({momentOf(moment), row.value(3).toDouble()});
    }
    if (carried) {
        // The sums before the span as carried forward. They name every customer and kind still
        // there that has movements before it; one that has none starts at 0. The movements
        // themselves are summed only for a customer or kind gone since, which they leave out.
        QHash<std::pair<double, double>, double> sumsBefore;
        const Field* customer = m_carried.findField(QStringLiteral("Kundennummer"));
        const Field* kind = m_carried.findField(QStringLiteral("Palettenart_Referenz"));
        const Field* saldo = m_carried.findField(QStringLiteral("Saldovortrag"));
        for (int pos = 0; customer && kind && saldo && pos < m_carried.recordCount(); ++pos)
            sumsBefore.insert({m_carried.valueAt(pos, customer).toDouble(), m_carried.valueAt(pos, kind).toDouble()},
                              m_carried.valueAt(pos, saldo).toDouble());
        QList<std::pair<double, double>> notCarried;
        for (auto it = m_balances.cbegin(); it != m_balances.cend(); ++it) {
            if (!sumsBefore.contains(it.key()))
                notCarried << it.key();
        }
        QSet<double> leftOutCustomers;
        QSet<double> leftOutKinds;
        if (!notCarried.isEmpty()) {
            const auto keysOf = [&](const QString& sql, QSet<double>& found) {
                if (!select(sql, {}, rows))
                    return false;
                for (const QVariantList& row : std::as_const(rows))
                    found.insert(row.value(0).toDouble());
                return true;
            };
            QSet<double> customers;
            QSet<double> kinds;
            if (!keysOf(QStringLiteral("SELECT Kundennummer FROM Kunden"), customers) ||
                !keysOf(QStringLiteral("SELECT Palettenart_Referenz FROM Palettenarten"), kinds))
                return;
            for (const auto& [c, k] : std::as_const(notCarried)) {
                if (!customers.contains(c) || !kinds.contains(k)) {
                    leftOutCustomers.insert(c);
                    leftOutKinds.insert(k);
                }
            }
        }
        if (!leftOutCustomers.isEmpty()) {
            QVariantList leftOutKeys;
            const QString leftOut =
                keyFilter(leftOutCustomers.size() > MaxBalanceFilter ? nullptr : &leftOutCustomers,
                          leftOutKinds.size() > MaxBalanceFilter ? nullptr : &leftOutKinds, leftOutKeys);
            if (!select(before(leftOut), QVariantList{start} + leftOutKeys, rows))
                return;
            for (const QVariantList& row : std::as_const(rows)) {
                const std::pair<double, double> pair{row.value(0).toDouble(), row.value(1).toDouble()};
                if (!sumsBefore.contains(pair))
                    sumsBefore.insert(pair, row.value(3).toDouble());
            }
        }
        for (auto it = m_balances.begin(); it != m_balances.end(); ++it) {
            it->before = sumsBefore.value(it.key());
            for (BalanceStep& step : it->steps)
                step.balance = it->before + step.balance;
        }
    }
    m_balanceCache = BalanceCache::Loaded;
}

void PostingRules::carriedForwardFrom(const QDate& from)
{
    m_carriedFrom = from.isValid() ? QDateTime(from, QTime(0, 0)) : QDateTime();
}
