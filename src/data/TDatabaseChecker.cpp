#include "TDatabaseChecker.h"

#include "BalanceSql.h"
#include "Globals.h"
#include "TDM2.h"
#include "platform/Connection.h"
#include "platform/Errors.h"
#include "platform/SqlDialect.h"

#include <QSet>
#include <span>

namespace {

using T = ColumnType;

struct Column
{
    const char* name;
    ColumnType type;
    int size = 0;
};

// A cascading foreign key, named as in the old databases so that an existing one is recognised.
struct Reference
{
    const char* constraint;
    const char* column;
    const char* parent;
    const char* parentKey;
};

// A table as the script builds it: the columns of its CREATE (the first one is the key), then
// the columns added one statement each, so that an older table gains whatever it lacks.
struct Table
{
    const char* name;
    std::span<const Column> created;
    std::span<const Column> added;
    std::span<const Reference> references;
};

constexpr Column dbversionCreated[] = {{"DVersion", T::DateTime}, {"DPflege", T::DateTime}};

constexpr Column sysdatCreated[] = {{"NameK", T::Text, 50}};
constexpr Column sysdatAdded[] = {
    {"grafik", T::Image},
    {"kopflinksoben", T::Memo},
    {"kopfrechts", T::Memo},
    {"fusslinks", T::Memo},
    {"fussmitte", T::Memo},
    {"fussrechts", T::Memo},
    {"Absenderzeile", T::Memo},
    {"grafikunterschrift", T::Image},
    {"BuchungsJahr", T::Integer},
    {"Anfangssaldo", T::Float},
    {"SerienbriefBetreff", T::Memo},
    {"SerienbriefGruss", T::Memo},
    {"SerienbriefText", T::Memo},
    {"DatumbisWV", T::DateTime},
    {"AR01Per", T::Integer},
    {"AR01An", T::Integer},
    {"AR02Per", T::Integer},
    {"AR02An", T::Integer},
    {"AR03Per", T::Integer},
    {"AR03An", T::Integer},
    {"ZE01Per", T::Integer},
    {"ZE01An", T::Integer},
    {"ER01Per", T::Integer},
    {"ER01An", T::Integer},
    {"ER02Per", T::Integer},
    {"ER02An", T::Integer},
    {"ER03Per", T::Integer},
    {"ER04Per", T::Integer},
    {"ER05Per", T::Integer},
    {"ZA01Per", T::Integer},
    {"ZA01An", T::Integer},
    {"MWST01", T::Float},
    {"MWST02", T::Float},
    {"Kundennummer", T::Float},
    {"Nachname", T::Text, 40},
    {"Vorname", T::Text, 40},
    {"Namenzeile2", T::Text, 40},
    {"Namenzeile3", T::Text, 40},
    {"Strasse", T::Text, 40},
    {"Postleitzahl", T::Text, 6},
    {"Ort", T::Text, 40},
    {"Laenderkuerzel", T::Text, 5},
    {"Land", T::Text, 40},
    {"Telefonnummer", T::Text, 25},
    {"Telefaxnummer", T::Text, 25},
    {"Mobiltelefon", T::Text, 25},
    {"Email", T::Text, 70},
    {"Passwort", T::Text, 20},
    {"MSN1", T::Text, 50},
    {"MSN2", T::Text, 50},
    {"MSN3", T::Text, 50},
    {"MSN4", T::Text, 50},
    {"MSN5", T::Text, 50},
    {"MSNText1", T::Text, 50},
    {"MSNText2", T::Text, 50},
    {"MSNText3", T::Text, 50},
    {"MSNText4", T::Text, 50},
    {"MSNText5", T::Text, 50},
    {"Kalkulationsaufschlag", T::Float},
    {"Benutzerverwaltung", T::Bit},
    {"AktivitaetenKalender", T::Bit},
    {"RundungSchweiz", T::Bit},
    {"kfzsonder", T::Bit},
    {"Rabattstufe1", T::Float},
    {"Rabattstufe2", T::Float},
    {"Rabattstufe3", T::Float},
    {"Rabattstufe4", T::Float},
    {"Rabattstufe5", T::Float},
    {"NormgerechteAdresse2005", T::Bit},
    {"Hilfepanel", T::Bit},
    {"Vertriebspartner", T::Integer},
    {"AlternativesRechnungsKuerzel", T::Bit},
    {"Sprache", T::Text, 50},
    {"Fastreport", T::Bit},
    {"Waehrung", T::Text, 3},
    {"AlleArtikelLieferschein", T::Bit},
    {"TextZusatzposition", T::Text, 255},
    {"ProzentsatzZusatzposition", T::Float},
    {"TextzusatzBeschreibung", T::Text, 50},
    {"Unternehmensadresse", T::Memo},
    {"TextAktuell", T::Memo},
    {"Textfrei1", T::Text, 17},
    {"Textfrei2", T::Text, 17},
    {"ZentraleBerichte", T::Bit},
    {"GeburtstageKalender", T::Bit},
    {"DokuNeu", T::Bit},
    {"ErloesKontoUST1", T::Text, 10},
    {"ErloesKontoUST2", T::Text, 10},
    {"ErloesKontoUST3", T::Text, 10},
    {"KuerzelAngebot", T::Text, 1},
    {"KuerzelAuftrag", T::Text, 1},
    {"KuerzelLieferschein", T::Text, 1},
    {"KuerzelRechnung", T::Text, 1},
    {"KuerzelKalkulation", T::Text, 1},
    {"KuerzelAnfrage", T::Text, 1},
    {"KuerzelBestellung", T::Text, 1},
    {"KuerzelEingangsre", T::Text, 1},
    {"Emailabsender", T::Memo},
    {"Emailabsenderwahl", T::Bit},
    {"Mahnspesen1", T::Float},
    {"Mahnspesen2", T::Float},
    {"Mahnspesen3", T::Float},
    {"Nachkommastellen", T::Integer},
    {"Belegsprache", T::Text, 10},
    {"Stundensatz", T::Float},
    {"kmSatz", T::Float},
    {"DefaultZB", T::Integer},
    {"DefaultTB", T::Text, 100},
    {"KuerzelWareneingang", T::Text, 1},
    {"ArtikelbeschreibungRTF", T::Bit},
    {"Warenkreditpruefung", T::Bit},
    {"Verleih", T::Bit},
    {"AutomatischeBelegsperre", T::Bit},
    {"ZusatzpreisText", T::Text, 50},
    {"CoFolder1", T::Text, 50},
    {"CoFolder2", T::Text, 50},
    {"CoFolder3", T::Text, 50},
    {"CoFolder4", T::Text, 50},
    {"CoFolder5", T::Text, 50},
    {"ObFolder1", T::Text, 50},
    {"ObFolder2", T::Text, 50},
    {"ObFolder3", T::Text, 50},
    {"ObFolder4", T::Text, 50},
    {"ObFolder5", T::Text, 50},
    {"ObjNeuAngebot", T::Bit},
    {"KontaktNrDebit", T::Float},
    {"KontaktNrDebitAuto", T::Bit},
    {"KontaktNrKredit", T::Float},
    {"KontaktNrKreditAuto", T::Bit},
    {"ObjNeuAuftrag", T::Bit},
    {"DefaultLager", T::Text, 50},
    {"LSnurauftragsbezogen", T::Bit},
    {"Einkaufzugeordnet", T::Bit},
    {"TextFaktor1", T::Text, 25},
    {"TextFaktor2", T::Text, 25},
    {"TextFaktor3", T::Text, 25},
    {"TextFaktor4", T::Text, 25},
    {"TextFaktor5", T::Text, 25},
    {"TextDevisor1", T::Text, 25},
    {"KontoKasse", T::Integer},
    {"EinkaufBankpruefung", T::Bit},
    {"EinkaufErfordertBestellung", T::Bit},
    {"PreisanteilNettoText", T::Text, 50},
    {"ZusatzpositionenAutomatisch", T::Bit},
    {"ArtikelTransport", T::Text, 25},
    {"ArtikelTransport2", T::Text, 25},
    {"ArtikelTransport3", T::Text, 25},
    {"ArtikelDieselkm", T::Text, 25},
    {"ArtikelDieselPauschal", T::Text, 25},
    {"ArtikelMautkm", T::Text, 25},
    {"ArtikelMautPauschal", T::Text, 25},
    {"ArtikelPapiere", T::Text, 25},
    {"ArtikelFinanzierung", T::Text, 25},
    {"ArtikelVersicherung", T::Text, 25},
    {"ArtikelTransportRabatt", T::Text, 25},
    {"Profitcenter", T::Text, 50},
    {"ArtikelSets", T::Bit},
    {"DefaultZBEK", T::Integer},
    {"DefaultTBEK", T::Text, 100},
    {"Staffelpreise", T::Bit},
    {"UmsatzsteuerID", T::Text, 20},
    {"Netz", T::Bit},
    {"VorschauBearbeitung", T::Bit},
    {"KundeBarverkauf", T::Text, 13},
    {"ArchivBelegLink", T::Integer},
    {"ANTaraBoden", T::Text, 25},
    {"ANTaraAufbau", T::Text, 25},
    {"qmTaraMenge", T::Bit},
    {"KuerzelRechnungBAR", T::Text, 1},
    {"KundeBarverkauf2", T::Text, 13},
    {"BarverkaufLSauto", T::Bit},
    {"grafik2", T::Image},
    {"MWST03", T::Float},
    {"MWST04", T::Float},
    {"MWST05", T::Float},
    {"MWST06", T::Float},
    {"ErloesKontoUST4", T::Text, 10},
    {"ErloesKontoUST5", T::Text, 10},
    {"ErloesKontoUST6", T::Text, 10},
    {"ProduktionA", T::Bit},
    {"ProvisionA", T::Bit},
    {"Auftragstermine", T::Bit},
    {"ArtikelPaket", T::Text, 25},
    {"VorgabeMengenart", T::Text, 50},
    {"ObjektNumArt", T::Integer},
    {"ObjektNumPrefix", T::Text, 1},
    {"ObjektNumTrenner", T::Text, 1},
    {"Masseinheit", T::Text, 5},
    {"AuftragFolder1", T::Text, 20},
    {"AuftragFolder2", T::Text, 20},
    {"AuftragFolder3", T::Text, 20},
    {"AuftragFolder4", T::Text, 20},
    {"AuftragFolder5", T::Text, 20},
    {"KeineAufschlagskalkulation", T::Bit},
    {"VerfuegbarkeitspruefungZwingend", T::Bit},
    {"BWHG", T::Text, 3},
    {"MultipleWHG", T::Bit},
    {"Internetadresse", T::Text, 50},
    {"Steuernummer", T::Text, 50},
    {"Finanzamt", T::Text, 50},
    {"Geschaeftsfuehrer", T::Text, 50},
    {"Handelsregister", T::Text, 50},
    {"NurBestand", T::Bit},
    {"AuftragWahrscheinlichkeit", T::Float},
    {"Latitude", T::Float},
    {"Longitude", T::Float},
    {"BewertungSchnittEK", T::Bit},
    {"CreditorID", T::Text, 20},
    {"KuerzelRahmenAuftrag", T::Text, 1},
    {"ArtikelRtfFontName", T::Text, 50},
    {"ArtikelRtfFontSize", T::Integer},
};

constexpr Column kundenCreated[] = {{"Kundennummer", T::Float}};
constexpr Column kundenAdded[] = {
    {"Kundenname", T::Text, 50},   {"Email", T::Text, 50},        {"ZusatzInfo1", T::Text, 250},
    {"ZusatzInfo2", T::Text, 250}, {"ZusatzInfo3", T::Text, 250}, {"ZusatzInfo4", T::Text, 250},
    {"ZusatzInfo5", T::Text, 250},
};

constexpr Column palettenartenCreated[] = {{"Palettenart_Referenz", T::Float}};
constexpr Column palettenartenAdded[] = {
    {"Palettenart", T::Text, 50},     {"LeergutWert", T::Float}, {"EigenbestandMenge", T::Float},
    {"EigenbestandBetrag", T::Float}, {"verliehen", T::Float},   {"verfuegbar", T::Float},
};

constexpr Column bewegungenCreated[] = {{"ID", T::AutoNumber}};
constexpr Column bewegungenAdded[] = {
    {"Kundennummer", T::Float},
    {"Palettenart_Referenz", T::Float},
    {"Datum", T::DateTime},
    {"geliefert", T::Float},
    {"zurück", T::Float},
    {"Buchungssaldo", T::Float},
    {"ErstelltAm", T::DateTime},
    {"ErstelltBenutzer", T::Text, 50},
    {"GeaendertAm", T::DateTime},
    {"GeaendertBenutzer", T::Text, 50},
    {"Bemerkung", T::Text, 50},
    {"Kennzeichen", T::Text, 25},
    {"Belegnummer", T::Text, 25},
    {"Jahr", T::Integer},
    {"Monat", T::Integer},
    {"KW", T::Integer},
    {"Auftragsnummer", T::Text, 25},
    {"Spediteur", T::Text, 50},
    {"Tausch", T::Bit},
};
constexpr Reference bewegungenReferences[] = {
    {"PalettenartenLeergutBewegungen", "Palettenart_Referenz", "Palettenarten", "Palettenart_Referenz"},
    {"KundenLeergutBewegungen", "Kundennummer", "Kunden", "Kundennummer"},
};

constexpr Column eigenbestandCreated[] = {{"ID", T::AutoNumber}};
constexpr Column eigenbestandAdded[] = {
    {"Palettenart_Referenz", T::Float}, {"Datum", T::DateTime}, {"Menge", T::Float}, {"Betrag", T::Float},
    {"Bemerkung", T::Text, 150},        {"Protokoll", T::Memo},
};
constexpr Reference eigenbestandReferences[] = {
    {"PalettenartenLeergutEigenbestand", "Palettenart_Referenz", "Palettenarten", "Palettenart_Referenz"},
};

constexpr Column tempVerliehenCreated[] = {{"Palettenart_Referenz", T::Float}, {"verliehen", T::Float}};
constexpr Column tempBestandCreated[] = {
    {"Palettenart_Referenz", T::Float}, {"Bestand", T::Float}, {"Bestandswert", T::Float}};

constexpr Table kunden{"Kunden", kundenCreated, kundenAdded, {}};
constexpr Table palettenarten{"Palettenarten", palettenartenCreated, palettenartenAdded, {}};
constexpr Table bewegungen{"LeergutBewegungen", bewegungenCreated, bewegungenAdded, bewegungenReferences};
constexpr Table eigenbestand{"LeergutEigenbestand", eigenbestandCreated, eigenbestandAdded, eigenbestandReferences};
constexpr Table tempVerliehen{"TempVerliehen", tempVerliehenCreated, {}, {}};
constexpr Table tempBestand{"TempBestand", tempBestandCreated, {}, {}};

// The columns of the view "Summen", as its statement names them.
constexpr Column summenColumns[] = {
    {"Kundennummer", T::Float},   {"Palettenart_Referenz", T::Float},
    {"SummeGeliefert", T::Float}, {"SummeZurueck", T::Float},
    {"Saldo", T::Float},          {"zuletzt", T::DateTime},
    {"Kundenname", T::Text, 50},  {"Email", T::Text, 50},
    {"Palettenart", T::Text, 50},
};

// An index of the current structure.
struct Index
{
    const char* name;
    const char* table;
    const char* columns;
};

// Indexes for the queries that filter movements by customer, kind and date; the old databases
// had none, which made large ones slow.
constexpr Index indexes[] = {
    {"LeergutBewegungen_Datum_ID", "LeergutBewegungen", "Datum, ID"},
    {"LeergutBewegungen_Art_Datum", "LeergutBewegungen", "Palettenart_Referenz, Datum"},
    {"LeergutEigenbestand_Art", "LeergutEigenbestand", "Palettenart_Referenz"},
    // These two hold everything that the balance pages and the statistics per customer and kind
    // sum, in the order they group it, so that their statements read them instead of the table:
    // by day and week (and the customer and kind alone) and by year and month.
    {"LeergutBewegungen_Tagessalden", "LeergutBewegungen",
     "Kundennummer, Palettenart_Referenz, Datum, Jahr, KW, geliefert, zurück, Buchungssaldo"},
    {"LeergutBewegungen_Periodensalden", "LeergutBewegungen",
     "Kundennummer, Palettenart_Referenz, Jahr, Monat, geliefert, zurück, Buchungssaldo"},
};
// The movements whose stored booking balance is not their quantities' any more, which the balance
// pages look for every time they are shown: found without reading every movement. The embedded
// engine keeps those movements alone; the server's planner finds them only by the figures it keeps
// of an indexed expression, so there every movement is indexed by whether its balance is stale.
constexpr const char* StaleBalanceIndex = "LeergutBewegungen_Saldo_veraltet";

// Indexes of earlier structures that the ones above have made needless.
constexpr const char* retiredIndexes[] = {"LeergutBewegungen_Kunde_Art_Datum", "LeergutBewegungen_Salden"};

QStringList indexStatements(const SqlDialect& dialect)
{
    QStringList statements;
    for (const Index& index : indexes)
        statements << QStringLiteral("CREATE INDEX IF NOT EXISTS %1 ON %2 (%3)")
                          .arg(QString::fromUtf8(index.name), QString::fromUtf8(index.table),
                               QString::fromUtf8(index.columns));
    const QString stale = BalanceSql::staleBalance(dialect);
    statements << (dialect.isServer()
                       ? QStringLiteral("CREATE INDEX IF NOT EXISTS %1 ON LeergutBewegungen ((%2))")
                       : QStringLiteral("CREATE INDEX IF NOT EXISTS %1 ON LeergutBewegungen (geliefert, zurück, "
                                        "Buchungssaldo) WHERE %2"))
                      .arg(QString::fromUtf8(StaleBalanceIndex), stale);
    for (const char* index : retiredIndexes)
        statements << QStringLiteral("DROP INDEX IF EXISTS %1").arg(QString::fromUtf8(index));
    return statements;
}

QString text(const char* s)
{
    return QString::fromUtf8(s);
}

class ScriptBuilder
{
public:
    explicit ScriptBuilder(bool sqlServer) : m_dialect(sqlServer ? Engine::Postgres : Engine::Sqlite) {}

    QStringList statements() const { return m_statements; }

    void add(const QString& statement) { m_statements.append(statement); }

    void createTable(const char* name, std::span<const Column> columns)
    {
        QStringList defs;
        for (const Column& column : columns)
            defs.append(definition(column));
        // The embedded engine's autonumber type is its key already.
        const bool keyInType = columns.front().type == T::AutoNumber && !m_dialect.isServer();
        defs.front() += keyInType ? QStringLiteral(" NOT NULL") : QStringLiteral(" NOT NULL PRIMARY KEY");
        add(QStringLiteral("CREATE TABLE %1 (%2)").arg(text(name), defs.join(QStringLiteral(", "))));
    }

    void addColumn(const char* table, const Column& column, const Reference* reference = nullptr)
    {
        QString statement = QStringLiteral("ALTER TABLE %1 ADD %2").arg(text(table), definition(column));
        if (reference)
            statement +=
                QStringLiteral(" CONSTRAINT %1 REFERENCES %2(%3)%4")
                    .arg(text(reference->constraint), text(reference->parent), text(reference->parentKey), cascade());
        add(statement);
    }

    void table(const Table& table)
    {
        createTable(table.name, table.created);
        for (const Column& column : table.added)
            addColumn(table.name, column, inlineReference(table, column));
        if (!m_dialect.isServer())
            return;
        for (const Reference& reference : table.references)
            add(QStringLiteral("ALTER TABLE %1 ADD CONSTRAINT %2 FOREIGN KEY (%3) References %4 (%5)%6")
                    .arg(text(table.name), text(reference.constraint), text(reference.column), text(reference.parent),
                         text(reference.parentKey), cascade()));
    }

    const SqlDialect& dialect() const { return m_dialect; }

private:
    QString definition(const Column& column) const
    {
        return text(column.name) + QLatin1Char(' ') + m_dialect.columnType(column.type, column.size);
    }

    static QString cascade() { return QStringLiteral(" ON UPDATE CASCADE ON DELETE CASCADE"); }

    // SQLite cannot add a constraint to an existing table, only declare it with the column.
    const Reference* inlineReference(const Table& table, const Column& column) const
    {
        if (m_dialect.isServer())
            return nullptr;
        for (const Reference& reference : table.references)
            if (qstrcmp(reference.column, column.name) == 0)
                return &reference;
        return nullptr;
    }

    SqlDialect m_dialect;
    QStringList m_statements;
};

} // namespace

TDatabaseChecker::TDatabaseChecker(TDM2& dm, QObject* parent) : QObject(parent), m_dm(dm)
{
    setObjectName(QStringLiteral("DatabaseChecker"));
    ADOQuery1 = new DataSet(dm.ADOConnection1, QStringLiteral("ADOQuery1"), this);
}

QStringList TDatabaseChecker::scriptStatements(bool sqlServer)
{
    ScriptBuilder script(sqlServer);

    script.createTable("DBVERSION", dbversionCreated);

    script.createTable("SYSDAT", sysdatCreated);
    // An older company table may lack its key column.
    script.addColumn("sysdat", sysdatCreated[0]);
    script.add(QStringLiteral("UPDATE sysdat SET NameK='xxx' WHERE NameK IS NULL"));
    for (const Column& column : sysdatAdded)
        script.addColumn("sysdat", column);
    // The move of the company key from an old column ID concerns only databases of the old
    // engines; no database of ours ever had that column.

    script.table(kunden);
    script.table(palettenarten);
    script.table(bewegungen);
    script.table(eigenbestand);
    script.table(tempVerliehen);
    script.table(tempBestand);

    if (sqlServer) {
        script.add(QStringLiteral(
            "create view Summen AS SELECT LeergutBewegungen.Kundennummer, LeergutBewegungen.Palettenart_Referenz, "
            "SUM(LeergutBewegungen.geliefert) AS SummeGeliefert, SUM(LeergutBewegungen.zurück) AS SummeZurueck, "
            "SUM(LeergutBewegungen.Buchungssaldo) AS Saldo, MAX(LeergutBewegungen.Datum) AS zuletzt, "
            "Kunden.Kundenname, Kunden.Email, Palettenarten.Palettenart "
            "FROM Palettenarten INNER JOIN Kunden INNER JOIN LeergutBewegungen "
            "ON Kunden.Kundennummer = LeergutBewegungen.Kundennummer "
            "ON Palettenarten.Palettenart_Referenz = LeergutBewegungen.Palettenart_Referenz "
            "GROUP BY LeergutBewegungen.Kundennummer, LeergutBewegungen.Palettenart_Referenz, Kunden.Kundenname, "
            "Kunden.Email, Palettenarten.Palettenart "
            "ORDER BY LeergutBewegungen.Kundennummer, LeergutBewegungen.Palettenart_Referenz"));
    } else {
        // Not the nested join of the old text: SQLite reads a parenthesised join as a subquery
        // and would name the first column "Kundennummer:1". For inner joins the rows are the same.
        script.add(QStringLiteral(
            "create view Summen AS SELECT LeergutBewegungen.Kundennummer, LeergutBewegungen.Palettenart_Referenz, "
            "Sum(LeergutBewegungen.geliefert) AS SummeGeliefert, Sum(LeergutBewegungen.zurück) AS SummeZurueck, "
            "Sum(LeergutBewegungen.Buchungssaldo) AS Saldo, Max(LeergutBewegungen.Datum) AS zuletzt, "
            "Kunden.Kundenname, Kunden.Email, Palettenarten.Palettenart "
            "FROM Palettenarten INNER JOIN LeergutBewegungen "
            "ON Palettenarten.Palettenart_Referenz = LeergutBewegungen.Palettenart_Referenz "
            "INNER JOIN Kunden ON Kunden.Kundennummer = LeergutBewegungen.Kundennummer "
            "GROUP BY LeergutBewegungen.Kundennummer, LeergutBewegungen.Palettenart_Referenz, Kunden.Kundenname, "
            "Kunden.Email, Palettenarten.Palettenart "
            "ORDER BY LeergutBewegungen.Kundennummer, LeergutBewegungen.Palettenart_Referenz"));
    }

    // Rows from before these columns existed, and kinds saved without their derived values.
    for (const char* column : {"EigenbestandMenge", "EigenbestandBetrag", "verliehen", "verfuegbar"})
        script.add(QStringLiteral("UPDATE Palettenarten SET %1=0 WHERE %1 IS NULL").arg(text(column)));
    script.add(QStringLiteral("UPDATE LeergutBewegungen SET Tausch=%1 WHERE Tausch IS NULL")
                   .arg(script.dialect().boolLiteral(false)));

    for (const QString& statement : indexStatements(script.dialect()))
        script.add(statement);

    return script.statements();
}

void TDatabaseChecker::datenbankcheck()
{
    const QStringList statements = scriptStatements(IsSqlServer);
    for (const QString& statement : statements)
        dbbefehl(statement);

    // A stamp that cannot be written leaves the old one, and the script runs again at the next
    // connection.
    try {
        DataSet* query = m_dm.queryDBVersion;
        if (!query->isActive())
            query->open();
        query->first();
        query->edit();
        query->fieldByName(QStringLiteral("DVersion"))->setValue(QDateTime(Schemadatum, QTime(0, 0)));
        query->post();
        query->close();
    } catch (const std::exception&) {
    }
}

bool TDatabaseChecker::indexesCurrent()
{
    const bool server = m_dm.ADOConnection1->engine() == Engine::Postgres;
    QSet<QString> present;
    try {
        const QString sql = server
                                ? QStringLiteral("SELECT indexname FROM pg_indexes WHERE schemaname = current_schema()")
                                : QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'index'");
        for (const QVariantList& row : m_dm.ADOConnection1->select({{sql}, {}}))
            present.insert(row.value(0).toString().toLower());
    } catch (const DbError& e) {
        // Only an answer tells that an index is missing; a database that gives none fails the
        // next step with its own message.
        if (e.databaseUnavailable())
            throw;
        return true;
    }
    for (const Index& index : indexes) {
        if (!present.contains(QString::fromUtf8(index.name).toLower()))
            return false;
    }
    if (!present.contains(QString::fromUtf8(StaleBalanceIndex).toLower()))
        return false;
    for (const char* index : retiredIndexes) {
        if (present.contains(QString::fromUtf8(index).toLower()))
            return false;
    }
    return true;
}

void TDatabaseChecker::updateIndexes()
{
    for (const QString& statement : indexStatements(m_dm.ADOConnection1->dialect()))
        dbbefehl(statement);
}

void TDatabaseChecker::dbbefehl(const QString& tempsql)
{
    ADOQuery1->setSql({tempsql});
    try {
        ADOQuery1->execSql();
    } catch (const DbError& e) {
        // Most failures are expected: the table or column exists already, or old rows refuse a
        // constraint, and the next statement still has to run. A database that does not answer at
        // all (locked, unreadable, out of reach) would fail every later statement only after its
        // own wait: that ends the script.
        if (e.databaseUnavailable())
            throw;
    } catch (const std::exception&) {
    }
}

void TDatabaseChecker::datenbankpflege()
{
    // The old file engine had a per-column switch that refused the empty string; SQLite stores ''
    // in any text column, so the walk finds nothing to set. It still reads every table, so that
    // a database it cannot read fails here as before.
    Connection& connection = *m_dm.ADOConnection1;
    const QStringList tables = connection.tables();
    for (const QString& table : tables)
        connection.columns(table);
}

QStringList TDatabaseChecker::columnNames(const QString& table)
{
    const auto names = [](std::initializer_list<std::span<const Column>> parts) {
        QStringList result;
        for (const auto& part : parts) {
            for (const Column& column : part)
                result << text(column.name);
        }
        return result;
    };
    const auto is = [&table](const char* name) { return table.compare(text(name), Qt::CaseInsensitive) == 0; };
    if (is("sysdat"))
        return names({sysdatCreated, sysdatAdded});
    if (is("DBVERSION"))
        return names({dbversionCreated});
    if (is("Summen"))
        return names({summenColumns});
    for (const Table* t : {&kunden, &palettenarten, &bewegungen, &eigenbestand, &tempVerliehen, &tempBestand}) {
        if (is(t->name))
            return names({t->created, t->added});
    }
    return {};
}
