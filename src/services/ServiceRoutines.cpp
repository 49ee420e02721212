/*
 * Carries out the services module's routines: two URL encoders, a compaction wrapper, a keyed
 * character scrambler, checks of an e-mail address and of tax rates, the storing of customer and
 * supplier prices, and the reading of local settings. Both price routines first get a query from
 * priceQuery, which builds or rebuilds a DataSet on DM2's main connection. They then call
 * storePrice, which finds or appends the customer's row inside a transaction and lets a callback
 * fill the price fields. myCoder relies on coderPlace and coderCharacter to map a character to its
 * position in one of three ranges and back again. databasesettings reads through the data module's
 * settings table when the data module holds the same file, and otherwise through this class's own
 * connection.
 */
#include "ServiceRoutines.h"

#include "LogAndWeb.h"
#include "ServicesGlobals.h"

#include "data/Globals.h"
#include "data/LocalSettings.h"
#include "data/SqliteMaintenance.h"
#include "data/TDM2.h"
#include "platform/Clock.h"
#include "platform/Connection.h"
#include "platform/DataSet.h"
#include "platform/Errors.h"
#include "platform/Prompt.h"
#include "platform/Transaction.h"

#include <QCoreApplication>
#include <QScopeGuard>

#include <functional>

namespace {

bool isHexDigit(QChar c)
{
    return (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || (c >= QLatin1Char('A') && c <= QLatin1Char('F')) ||
           (c >= QLatin1Char('a') && c <= QLatin1Char('f'));
}

// The ranges myCoder scrambles a character within: printable ASCII, printable Latin-1 (umlauts and
// ß among them), and the rest of the basic plane without the surrogate halves and U+FFFE/U+FFFF.
constexpr char16_t SurrogatesFirst = 0xD800;
constexpr char16_t SurrogatesEnd = 0xE000;
// Counts the characters from 0x100 to 0xD7FF plus those from 0xE000 to 0xFFFD: 0xD700 + 0x1FFE =
// 55040 + 8190 = 63230.
constexpr quint32 RestSize = (SurrogatesFirst - 0x100) + (0xFFFE - SurrogatesEnd);

// The character's place in its range and the range's size; false for one that stays as it is.
bool coderPlace(char16_t c, quint32* place, quint32* size)
{
    // Example: 'A' (0x41) gives place 33 of size 95. 0xE000 gives place 0xD700, which follows
    // directly on 0xD7FF's place 0xD6FF, so the surrogates leave no gap.
    if (c >= 0x20 && c <= 0x7E) {
        *place = c - 0x20u;
        *size = 0x7F - 0x20;
    } else if (c >= 0xA0 && c <= 0xFF) {
        *place = c - 0xA0u;
        *size = 0x100 - 0xA0;
    } else if (c >= 0x100 && c < SurrogatesFirst) {
        *place = c - 0x100u;
        *size = RestSize;
    } else if (c >= SurrogatesEnd && c <= 0xFFFD) {
        *place = (c - SurrogatesEnd) + (SurrogatesFirst - 0x100u);
        *size = RestSize;
    } else {
        return false;
    }
    return true;
}

// Picks the range by the original character, so the result stays in the original's kind; place
// must be below that range's size.
char16_t coderCharacter(char16_t original, quint32 place)
{
    if (original <= 0x7E)
        return char16_t(0x20 + place);
    if (original <= 0xFF)
        return char16_t(0xA0 + place);
    // Places below 0xD700 map upward from 0x100, and higher places jump past the surrogates, so
    // place 0xD700 becomes 0xE000.
    return place < quint32(SurrogatesFirst - 0x100) ? char16_t(0x100 + place)
                                                    : char16_t(SurrogatesEnd + (place - (SurrogatesFirst - 0x100)));
}

void checkLength(const QString& value, const char* field, int size)
{
    // Counts UTF-16 code units, so a character outside the basic plane counts twice against the
    // limit.
    if (value.size() > size)
        throw DbError(QStringLiteral("Der Wert für das Feld \"%1\" ist zu lang: höchstens %2 Zeichen, eingegeben %3.")
                          .arg(QString::fromLatin1(field))
                          .arg(size)
                          .arg(value.size()));
}

// The module's query on the main connection of the data module in force.
DataSet& priceQuery(QObject* owner, DataSet*& query, const char* name)
{
    // Fails when there is no data module or when its main connection is closed.
    if (!DM2 || !DM2->ADOConnection1->isOpen())
        throw DbError(Connection::notOpenText());
    // Builds the query on first use and rebuilds it when DM2's connection has changed, deleting
    // the query that belonged to the old connection.
    if (!query || query->connection() != DM2->ADOConnection1) {
        delete query;
        query = new DataSet(DM2->ADOConnection1, QString::fromLatin1(name), owner);
    }
    return *query;
}

// The steps both price routines share: the article's rows, the customer's row among them found
// regardless of case, then write() on the row being edited or appended.
void storePrice(DataSet& query, const QString& table, const QString& Kundennummer, const QString& Nachname,
                const QString& Artikelnummer, const std::function<void(DataSet&, bool added)>& write)
{
    // These checks run before the transaction starts, so an overlong value throws before anything
    // has been opened.
    checkLength(Kundennummer, "Kundennummer", 13);
    checkLength(Artikelnummer, "Artikelnummer", 25);
    checkLength(Nachname, "Nachname", 40);
    // Closed last, after a rollback has taken back what the rows in memory hold.
    const auto closeQuery = qScopeGuard([&query] {
        if (query.isEditing())
            query.cancel();
        query.close();
    });
    // Read and write together: a second workstation storing the same price waits, and then finds
    // the row instead of adding another.
    Transaction transaction(*query.connection());
    query.close();
    query.setSql({QStringLiteral("select * from %1").arg(table), QStringLiteral("WHERE Artikelnummer = ?")});
    query.setParams({Artikelnummer});
    query.open();
    // Searches only the article's rows, which the query above has already narrowed down.
    const bool found = query.locate(QStringLiteral("Kundennummer"), {Kundennummer}, DataSet::CaseInsensitive);
    if (found) {
        query.edit();
    } else {
        query.append();
        query.fieldByName(QStringLiteral("Kundennummer"))->setValue(Kundennummer);
        query.fieldByName(QStringLiteral("Artikelnummer"))->setValue(Artikelnummer);
        query.fieldByName(QStringLiteral("Nachname"))->setValue(Nachname);
    }
    // The callback receives whether the row is new; neither caller uses that flag.
    write(query, !found);
    query.post();
    transaction.commit();
}

} // namespace

ServiceRoutines::ServiceRoutines(QObject* parent) : QObject(parent)
{
    // The connection and the table are owned by this object and stay closed until databasesettings
    // needs them.
    localconnect = new Connection(this, QStringLiteral("localconnect"));
    tablelocalsysdat = new DataSet(localconnect, QStringLiteral("tablelocalsysdat"), this);
    tablelocalsysdat->setTableName(QStringLiteral("localsysdat"));
}

// Example: "a b%2Fé" becomes "a%20b%2F%C3%A9". The existing "%2F" is kept, while the blank and the
// é are encoded byte by byte.
QString ServiceRoutines::makeuri(const QString& altertext)
{
    static const QString escaped = QStringLiteral("*<>#%{}|\\^[]\"`");
    QString result;
    for (qsizetype i = 0; i < altertext.size(); ++i) {
        const QChar c = altertext.at(i);
        // The check i + 2 < size makes sure both digits exist, so a "%" at the end, or one without
        // two hex digits after it, is encoded as "%25".
        if (c == QLatin1Char('%') && i + 2 < altertext.size() && isHexDigit(altertext.at(i + 1)) &&
            isHexDigit(altertext.at(i + 2))) {
            result += altertext.mid(i, 3);
            i += 2;
            continue;
        }
        if (c.unicode() > 0x20 && c.unicode() < 0x7F && !escaped.contains(c)) {
            result += c;
            continue;
        }
        QString character(c);
        // Joins a surrogate pair so the whole code point is encoded, for example U+1F600 becomes
        // %F0%9F%98%80.
        if (c.isHighSurrogate() && i + 1 < altertext.size() && altertext.at(i + 1).isLowSurrogate())
            character += altertext.at(++i);
        const QByteArray bytes = character.toUtf8();
        for (const char byte : bytes)
            result += QString::asprintf("%%%02X", unsigned(static_cast<unsigned char>(byte)));
    }
    return result;
}

QString ServiceRoutines::makeurlparam(const QString& altertext)
{
    QString result = altertext;
    result.replace(QLatin1Char('%'), QStringLiteral("%25"));
    result.replace(QLatin1Char('&'), QStringLiteral("%26"));
    result.replace(QLatin1Char('#'), QStringLiteral("%23"));
    result.replace(QLatin1Char('\''), QStringLiteral("%27"));
    result.replace(QLatin1Char('"'), QStringLiteral("%22"));
    result.replace(QLatin1Char('+'), QStringLiteral("%2B"));
    return result;
}

bool ServiceRoutines::CompactAndRepair(const QString& DB, const QString& PW)
{
    Q_UNUSED(PW) // an embedded database file has no password
    SqliteCompaction compaction(DB);
    // When compaction fails, its error text is logged and false is returned.
    if (compaction.compact(DB + QStringLiteral("x"), QString()))
        return true;
    LogAndWeb::writelogentry(QStringLiteral("CompactAndRepair: ") + compaction.error());
    return false;
}

QString ServiceRoutines::myCoder(const QString& s, int password, bool decode)
{
    QString result = s;
    // A key stream from the key, one value per character, so that equal characters differ.
    quint32 state = quint32(password) ^ 0x9E3779B9u;
    for (qsizetype i = 0; i < result.size(); ++i) {
        // Steps a linear congruential generator once for every character, including those left
        // unchanged, so encoding and decoding stay aligned position by position.
        state = state * 1664525u + 1013904223u;
        const char16_t c = result.at(i).unicode();
        quint32 place = 0;
        quint32 size = 0;
        if (!coderPlace(c, &place, &size))
            continue;
        // Takes the higher bits of the state, which vary more than the low ones in this kind of
        // generator.
        const quint32 shift = (state >> 8) % size;
        // Decoding adds size before subtracting, so there is no unsigned underflow. Example: 'A'
        // has place 33 and size 95; with a shift of 70 it encodes to (33+70)%95 = 8, which is '(',
        // and decodes to (8+95-70)%95 = 33.
        place = decode ? (place + size - shift) % size : (place + shift) % size;
        result[i] = QChar(coderCharacter(c, place));
    }
    return result;
}

bool ServiceRoutines::MailTest(const QString& S)
{
    qsizetype start = 0;
    qsizetype end = S.size();
    // Trims every character up to 0x20 from both ends, which covers control characters as well as
    // blanks.
    while (start < end && S.at(start).unicode() <= 0x20)
        ++start;
    while (end > start && S.at(end - 1).unicode() <= 0x20)
        --end;
    const QString address = LogAndWeb::lowerAZ(S.mid(start, end - start));
    bool accepted = !address.contains(QLatin1Char(' ')) && address.contains(QLatin1Char('@'));
    if (accepted) {
        const QString domain = address.mid(address.indexOf(QLatin1Char('@')) + 1);
        accepted = !domain.contains(QLatin1Char('@')) && domain.contains(QLatin1Char('.'));
    }
    if (!accepted)
        Prompt::current().message(QStringLiteral("Fehlerhafte Emailadresse"));
    return accepted;
}

bool ServiceRoutines::pruefungmwst(double m1, double m2, double m3)
{
    Q_UNUSED(m3) // the third rate takes no part in the check
    const bool rejected = m1 == m2 || m1 == 0 || m2 == 0;
    if (rejected)
        Prompt::current().message(
            QStringLiteral("Bitte korregieren Sie die Mehrwersteuersätze, diese müssen unterschiedlich sein!"));
    return rejected;
}

void ServiceRoutines::kundenpreisuebernehmen(const QString& Kundennummer, const QString& Nachname,
                                             const QString& Artikelnummer, double Preis, double Rabatt)
{
    DataSet& query = priceQuery(this, queryKundenpreis, "queryKundenpreis");
    storePrice(query, QStringLiteral("ArtikelKundenpreise"), Kundennummer, Nachname, Artikelnummer,
               [Preis, Rabatt](DataSet& row, bool) {
                   row.fieldByName(QStringLiteral("Verkaufspreis"))->setValue(Preis);
                   row.fieldByName(QStringLiteral("Rabattsatz"))->setValue(Rabatt);
               });
}

void ServiceRoutines::lieferantenpreisuebernehmen(const QString& Kundennummer, const QString& Nachname,
                                                  const QString& Artikelnummer, double Preis)
{
    DataSet& query = priceQuery(this, querylieferantenpreis, "querylieferantenpreis");
    storePrice(query, QStringLiteral("ArtikelLieferantenpreise"), Kundennummer, Nachname, Artikelnummer,
               [Preis](DataSet& row, bool) {
                   row.fieldByName(QStringLiteral("Einkaufspreis"))->setValue(Preis);
                   // The change date is set both when an existing row is edited and when a new row
                   // is appended.
                   row.fieldByName(QStringLiteral("DatumGeaendert"))->setValue(Clock::now());
               });
}

void ServiceRoutines::databasesettings()
{
    const QString file = ExePath + QString::fromLatin1(LocalSettings::FileName);
    try {
        // The running program holds its settings file for itself; then its connection reads it.
        const bool held = DM2 && DM2->localconnect->isOpen() && DM2->localconnect->settings().file == file;
        DataSet& row = held ? *DM2->tablelocalsysdat : *tablelocalsysdat;
        // Remembers whether the table was already open, so the guard closes only what this call
        // opened and leaves the data module's table as it found it.
        const bool wasOpen = row.isActive();
        if (!held) {
            localconnect->close();
            ConnectionSettings settings;
            settings.engine = Engine::Sqlite;
            settings.file = file;
            // With file creation turned off, a missing settings file fails to open and ends up in
            // the catch below.
            settings.createFile = false;
            localconnect->setSettings(settings);
            localconnect->open();
        }
        const auto done = qScopeGuard([&] {
            if (!held) {
                localconnect->close();
            } else if (!wasOpen) {
                row.close();
            }
        });
        if (!row.isActive())
            row.open();
        if (row.isEmpty())
            throw DbError(QStringLiteral("Die Tabelle localsysdat ist leer."));
        const QString password = row.fieldByName(QStringLiteral("AccessDBPasswort"))->asString();
        AccessDatenbankpfad = row.fieldByName(QStringLiteral("Datenbankpfad"))->asString();
        AccessPasswort = password;
        // The password text is appended to the stored connection text.
        AccessConnString = row.fieldByName(QStringLiteral("AccessString"))->asString() + password;
    } catch (const std::exception& e) {
        LogAndWeb::writelogentry(QStringLiteral("databasesettings: ") + QString::fromUtf8(e.what()));
        Prompt::current().message(
            QStringLiteral("Defekte Grunddatenbank - setzen Sie sich bitte mit dem Tavro-Support-Team in Verbindung."));
        // Set before the quit is queued, so a caller can check endRequested as soon as this call
        // returns.
        m_endRequested = true;
        // The queued quit runs only once control is back in the event loop, after this method has
        // returned.
        QMetaObject::invokeMethod(QCoreApplication::instance(), &QCoreApplication::quit, Qt::QueuedConnection);
    }
}
