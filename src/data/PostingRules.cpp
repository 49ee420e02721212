// The posting rules: the data module's data-set events. They hold whichever window edits the
// rows.

#include "Globals.h"
#include "TDM2.h"
#include "platform/Clock.h"
#include "platform/Errors.h"
#include "platform/Prompt.h"

#include <QSqlError>
#include <QSqlQuery>
#include <algorithm>
#include <cmath>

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

// No workstation books more pieces at once; a larger number is a typing error, and a huge one
// would make the balances that sum it meaningless.
constexpr double MaxQuantity = 1e9;

void refuseQuantityOutOfRange(const Field* f)
{
    if (!(std::abs(f->asFloat()) <= MaxQuantity)) // also NaN
        refuse(QStringLiteral("Der Wert für \"%1\" muss zwischen -1.000.000.000 und 1.000.000.000 liegen")
                   .arg(f->displayLabel()));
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

// Posts a row still being edited before its data set closes. The close goes on whatever became of
// the post; the user at least sees why the row was lost.
void postBeforeClose(DataSet& dataSet)
{
    if (!dataSet.isEditing())
        return;
    try {
        dataSet.post();
    } catch (...) {
        showCaughtError(); // silent for a refusing rule, which has shown its message already
    }
}

qint64 momentOf(const QDateTime& value)
{
    return value.date().toJulianDay() * 86400000 + value.time().msecsSinceStartOfDay();
}

// Beyond this many customers or kinds in the list, reading the whole table is no dearer.
constexpr int MaxBalanceFilter = 500;

QString placeholders(qsizetype count)
{
    QStringList marks;
    for (qsizetype i = 0; i < count; ++i)
        marks << QStringLiteral("?");
    return marks.join(QLatin1String(", "));
}

} // namespace

void TDM2::tablebewegungenNeuNewRecord(DataSet& dataSet)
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

void TDM2::tablebewegungenNeuBeforePost(DataSet& dataSet)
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

void TDM2::tablebewegungenNeuBeforeClose(DataSet& dataSet)
{
    postBeforeClose(dataSet);
}

// Buchungssaldo stays as stored: updateBuchungssaldo recomputes it for every row when the
// movements page is entered again.
void TDM2::tablebewegungenBeforePost(DataSet& dataSet)
{
    refuseEmptyDate(dataSet);
    checkQuantities(dataSet);
    stampPeriod(dataSet, field(dataSet, "Datum")->asDateTime().date());
    field(dataSet, "GeaendertAm")->setValue(Clock::now());
    field(dataSet, "GeaendertBenutzer")->setValue(WindowsUser);
}

void TDM2::tablePalettenartenNewRecord(DataSet& dataSet)
{
    for (const char* name : {"LeergutWert", "EigenbestandMenge", "EigenbestandBetrag", "verliehen", "verfuegbar"})
        field(dataSet, name)->setValue(0.0);
}

void TDM2::tableSummenCalcFields(DataSet& dataSet)
{
    try {
        // asFloat gives 0 for an empty value, and a kind without a value is worth nothing.
        field(dataSet, "Betrag")
            ->setValue(field(dataSet, "Saldo")->asFloat() * field(dataSet, "LeergutWert")->asFloat());
    } catch (const std::exception&) {
        // A value that cannot be computed stays empty; the grid must go on painting.
    }
}

void TDM2::queryBestandsBewegungenNewRecord(DataSet& dataSet)
{
    field(dataSet, "Palettenart_Referenz")->setValue(field(*tablePalettenarten, "Palettenart_Referenz")->value());
    field(dataSet, "Datum")->setValue(QDateTime(Clock::today(), QTime(0, 0)));
    field(dataSet, "Menge")->setValue(1.0);
    field(dataSet, "Betrag")->setValue(0.0);
    field(dataSet, "Protokoll")->setValue(logLine("NEU: "));
}

void TDM2::queryBestandsBewegungenBeforePost(DataSet& dataSet)
{
    refuseQuantityOutOfRange(field(dataSet, "Menge"));
    Field* protokoll = field(dataSet, "Protokoll");
    protokoll->setValue(protokoll->asString() + logLine("AEN: "));
}

void TDM2::queryBestandsBewegungenBeforeClose(DataSet& dataSet)
{
    postBeforeClose(dataSet);
}

// An inserted company row is not posted here, and a failed post stops the close.
void TDM2::tablesysdatBeforeClose(DataSet& dataSet)
{
    if (dataSet.state() == DataSet::State::Edit)
        dataSet.post();
}

// The running balance: the sum of the stored Buchungssaldo of every movement of the row's customer
// and kind dated on or before the row's date, in the whole table.
void TDM2::tablebewegungenCalcFields(DataSet& dataSet)
{
    const QVariant customer = field(dataSet, "Kundennummer")->value();
    const QVariant kind = field(dataSet, "Palettenart_Referenz")->value();
    if (customer.isNull() || kind.isNull())
        return;
    const double customerKey = customer.toDouble();
    const double kindKey = kind.toDouble();

    // A row edited to a customer or kind that the last load left out.
    if (!m_balanceAll && (!m_balanceCustomers.contains(customerKey) || !m_balanceKinds.contains(kindKey))) {
        m_balanceCustomers.insert(customerKey);
        m_balanceKinds.insert(kindKey);
        m_balanceCache = BalanceCache::Stale;
    }
    if (m_balanceCache == BalanceCache::Stale)
        loadRunningBalances();
    if (m_balanceCache != BalanceCache::Loaded)
        return;

    double balance = 0;
    const auto steps = m_balances.constFind({customerKey, kindKey});
    if (steps != m_balances.constEnd()) {
        const QDateTime datum = field(dataSet, "Datum")->asDateTime();
        const qint64 moment = momentOf(datum.isValid() ? datum : QDateTime(EmptyDate, QTime(0, 0)));
        // The last date at or before the row's; a row whose date has none of its own (being edited)
        // gets the balance of the date before.
        const auto after = std::upper_bound(steps->begin(), steps->end(), moment,
                                            [](qint64 m, const BalanceStep& step) { return m < step.moment; });
        if (after != steps->begin())
            balance = std::prev(after)->balance;
    }
    field(dataSet, "LaufenderSaldo")->setValue(balance);
}

void TDM2::tablebewegungenAfterOpen(DataSet& dataSet)
{
    // Only the customers and kinds that the (often filtered) list shows.
    m_balanceCustomers.clear();
    m_balanceKinds.clear();
    const Field* customer = dataSet.findField(QStringLiteral("Kundennummer"));
    const Field* kind = dataSet.findField(QStringLiteral("Palettenart_Referenz"));
    for (int pos = 0; customer && kind && pos < dataSet.recordCount(); ++pos) {
        const QVariant c = dataSet.valueAt(pos, customer);
        const QVariant k = dataSet.valueAt(pos, kind);
        if (!c.isNull() && !k.isNull()) {
            m_balanceCustomers.insert(c.toDouble());
            m_balanceKinds.insert(k.toDouble());
        }
    }
    m_balanceAll = m_balanceCustomers.size() > MaxBalanceFilter || m_balanceKinds.size() > MaxBalanceFilter;
    loadRunningBalances();
}

void TDM2::tablebewegungenAfterPost(DataSet&)
{
    m_balanceCache = BalanceCache::Stale;
}

void TDM2::tablebewegungenBeforeDelete(DataSet&)
{
    m_balanceCache = BalanceCache::Stale;
}

// One statement for every balance of the list: per customer, kind and date the sum up to that
// date. Movements without a date count on no date, as in the comparison "Datum <= date".
void TDM2::loadRunningBalances()
{
    m_balances.clear();
    m_balanceCache = BalanceCache::Failed;
    if (!ADOConnection1->isOpen())
        return;

    QString filter;
    QVariantList params;
    if (!m_balanceAll) {
        if (m_balanceCustomers.isEmpty() || m_balanceKinds.isEmpty()) {
            m_balanceCache = BalanceCache::Loaded;
            return;
        }
        filter = QStringLiteral(" AND Kundennummer IN (%1) AND Palettenart_Referenz IN (%2)")
                     .arg(placeholders(m_balanceCustomers.size()), placeholders(m_balanceKinds.size()));
        for (double c : std::as_const(m_balanceCustomers))
            params << c;
        for (double k : std::as_const(m_balanceKinds))
            params << k;
    }
    const QString sql =
        QStringLiteral("SELECT Kundennummer, Palettenart_Referenz, Datum, SUM(SUM(Buchungssaldo)) OVER "
                       "(PARTITION BY Kundennummer, Palettenart_Referenz ORDER BY Datum) AS lfd "
                       "FROM LeergutBewegungen "
                       "WHERE Kundennummer IS NOT NULL AND Palettenart_Referenz IS NOT NULL AND Datum IS NOT NULL%1 "
                       "GROUP BY Kundennummer, Palettenart_Referenz, Datum "
                       "ORDER BY Kundennummer, Palettenart_Referenz, Datum")
            .arg(filter);

    QSqlQuery q(ADOConnection1->database());
    q.setForwardOnly(true);
    const SqlDialect dialect = ADOConnection1->dialect();
    if (!q.prepare(sql))
        return;
    for (const QVariant& p : std::as_const(params))
        q.addBindValue(dialect.bindValue(p));
    if (!q.exec()) {
        qWarning("tablebewegungen: running balances: %s", qPrintable(q.lastError().text()));
        return;
    }
    while (q.next()) {
        const QVariant datum = q.value(2);
        const QDateTime moment = datum.metaType().id() == QMetaType::QString
                                     ? SqlDialect::parseDateTimeText(datum.toString())
                                     : datum.toDateTime();
        if (!moment.isValid())
            continue;
        // An empty sum (every balance of the day empty) counts as 0.
        m_balances[{q.value(0).toDouble(), q.value(1).toDouble()}].push_back({momentOf(moment), q.value(3).toDouble()});
    }
    m_balanceCache = BalanceCache::Loaded;
}
