/*
 * Builds every component of the data module on the given owner: two connections, the tables and
 * queries on them, the persistent fields of each, one data source per displayed data set, and the
 * icon collection. setupComponents works in a fixed order: all data sets first, then their fields,
 * then the data sources. Fields must come after the data sets because a lookup field names another
 * data set as its source. Small helpers in the anonymous namespace create the data sets and
 * fields, and FieldDef lets each new field's display settings be chained right after it. The long
 * column lists of sysdat come from the constant arrays above setupComponents.
 */
#include "TDM2Form.h"

#include "SvgIcons.h"

#include <initializer_list>

namespace {

// Short names for the two display formats, so the field lists stay on one line; quantities and
// amounts each share one format.
constexpr const char* Quantity = TDM2Form::QuantityFormat;
constexpr const char* Amount = TDM2Form::AmountFormat;

// Converts from UTF-8 so that column names with umlauts, such as "zurück", match their columns.
QString text(const char* s)
{
    return QString::fromUtf8(s);
}

// The settings of one persistent field, in a chain after its definition.
class FieldDef
{
public:
    // Holds the field that the data set just added. FieldDef never deletes it and never outlives
    // the statement that created it.
    explicit FieldDef(Field* field) : m_field(field) {}

    // Each setter returns this FieldDef, so settings chain after the definition, as in data(ds,
    // "geliefert", …).label("Ausgang").format(Quantity).
    FieldDef& label(const char* caption)
    {
        m_field->setDisplayLabel(text(caption));
        return *this;
    }
    FieldDef& format(const char* displayFormat)
    {
        m_field->setDisplayFormat(text(displayFormat));
        return *this;
    }
    // The display width in characters, as with 30 for the kind and customer names and 10 for their
    // numbers.
    FieldDef& width(int chars)
    {
        m_field->setDisplayWidth(chars);
        return *this;
    }
    // Used for the auto-increment ID columns, whose values the database assigns.
    FieldDef& readOnly()
    {
        m_field->setReadOnly(true);
        return *this;
    }
    // Used only for NameK, the key of the company record.
    FieldDef& required()
    {
        m_field->setRequired(true);
        return *this;
    }

private:
    Field* m_field;
};

// Adds a stored field. The size defaults to 0 for types without a length, such as Float or
// DateTime; text fields pass their length, such as 50.
FieldDef data(DataSet* dataSet, const char* name, FieldType type, int size = 0)
{
    return FieldDef(dataSet->addField(text(name), type, size));
}

// Adds a lookup field: the values of keyFields in this data set are matched against
// sourceKeyFields in source, and resultField of the matching row is shown. Keys of several columns
// are separated by semicolons, as in the carried-forward lookups that match both customer and
// kind. The source must already exist, which is why setupComponents creates every data set before
// adding any field.
FieldDef lookup(DataSet* dataSet, const char* name, FieldType type, int size, const char* keyFields, DataSet* source,
                const char* sourceKeyFields, const char* resultField)
{
    return FieldDef(dataSet->addLookupField(text(name), type, size, text(keyFields), source, text(sourceKeyFields),
                                            text(resultField)));
}

// Adds a calculated field, which is not stored; its value is set by the data set's onCalcFields
// handler. TDM2 binds that handler to balanceValue for tableSummen and to runningBalance for
// tablebewegungen.
FieldDef calculated(DataSet* dataSet, const char* name, FieldType type)
{
    return FieldDef(dataSet->addCalculatedField(text(name), type));
}

// A data set over one whole table, named for the database by tableName; name only sets its object
// name.
DataSet* table(Connection* connection, const char* name, const char* tableName, QObject* owner)
{
    auto* dataSet = new DataSet(connection, text(name), owner);
    dataSet->setTableName(text(tableName));
    return dataSet;
}

// A query data set whose SQL is built from the given lines, appended in order. An empty list, as
// for querylocalsysdat, leaves the SQL empty for later code to set.
DataSet* query(Connection* connection, const char* name, std::initializer_list<const char*> lines, QObject* owner)
{
    auto* dataSet = new DataSet(connection, text(name), owner);
    for (const char* line : lines)
        dataSet->sql().append(text(line));
    return dataSet;
}

// The five extra info columns, defined as text fields of the customers and again as lookups from
// the customers in tableSummen.
constexpr const char* ZusatzInfo[] = {"ZusatzInfo1", "ZusatzInfo2", "ZusatzInfo3", "ZusatzInfo4", "ZusatzInfo5"};

// A text column of sysdat with its length.
struct SizedText
{
    const char* name;
    int size;
};

// The company record offers the report layouts these columns of sysdat and no others.
constexpr const char* sysdatBooleans[] = {"RundungSchweiz",
                                          "kfzsonder",
                                          "NormgerechteAdresse2005",
                                          "AlternativesRechnungsKuerzel",
                                          "Fastreport",
                                          "AlleArtikelLieferschein",
                                          "ZentraleBerichte",
                                          "GeburtstageKalender",
                                          "DokuNeu",
                                          "Emailabsenderwahl",
                                          "ArtikelbeschreibungRTF",
                                          "Warenkreditpruefung",
                                          "Verleih",
                                          "AutomatischeBelegsperre",
                                          "ObjNeuAngebot",
                                          "KontaktNrDebitAuto",
                                          "KontaktNrKreditAuto",
                                          "ObjNeuAuftrag",
                                          "LSnurauftragsbezogen",
                                          "Einkaufzugeordnet",
                                          "EinkaufBankpruefung",
                                          "EinkaufErfordertBestellung",
                                          "ZusatzpositionenAutomatisch",
                                          "ArtikelSets",
                                          "Staffelpreise",
                                          "Netz",
                                          "Benutzerverwaltung"};
// The sysdat columns added as Float, in the order of this list.
constexpr const char* sysdatFloats[] = {
    "Rabattstufe1",   "Rabattstufe2", "Rabattstufe3", "Rabattstufe4", "Rabattstufe5", "ProzentsatzZusatzposition",
    "Mahnspesen1",    "Mahnspesen2",  "Mahnspesen3",  "Stundensatz",  "kmSatz",       "KontaktNrDebit",
    "KontaktNrKredit"};
// The sysdat columns added as Integer.
constexpr const char* sysdatIntegers[] = {"Vertriebspartner", "Nachkommastellen", "DefaultZB", "KontoKasse",
                                          "DefaultZBEK"};
// The sysdat columns added as Memo, without a length.
constexpr const char* sysdatMemos[] = {"Unternehmensadresse", "TextAktuell", "Emailabsender"};
// The sysdat text columns, each with the length passed to its String field, such as 3 for Waehrung
// or 1 for each document letter.
constexpr SizedText sysdatTexts[] = {
    {"Sprache", 50},
    {"Waehrung", 3},
    {"TextZusatzposition", 255},
    {"TextzusatzBeschreibung", 50},
    {"Textfrei1", 17},
    {"Textfrei2", 17},
    {"ErloesKontoUST1", 10},
    {"ErloesKontoUST2", 10},
    {"ErloesKontoUST3", 10},
    {"KuerzelAngebot", 1},
    {"KuerzelAuftrag", 1},
    {"KuerzelLieferschein", 1},
    {"KuerzelRechnung", 1},
    {"KuerzelKalkulation", 1},
    {"KuerzelAnfrage", 1},
    {"KuerzelBestellung", 1},
    {"KuerzelWareneingang", 1},
    {"Belegsprache", 10},
    {"DefaultTB", 100},
    {"ZusatzpreisText", 50},
    {"CoFolder1", 50},
    {"CoFolder2", 50},
    {"CoFolder3", 50},
    {"CoFolder4", 50},
    {"CoFolder5", 50},
    {"ObFolder1", 50},
    {"ObFolder2", 50},
    {"ObFolder3", 50},
    {"ObFolder4", 50},
    {"ObFolder5", 50},
    {"DefaultLager", 50},
    {"TextFaktor1", 25},
    {"TextFaktor2", 25},
    {"TextFaktor3", 25},
    {"TextFaktor4", 25},
    {"TextFaktor5", 25},
    {"TextDevisor1", 25},
    {"PreisanteilNettoText", 50},
    {"ArtikelTransport", 25},
    {"ArtikelTransport2", 25},
    {"ArtikelTransport3", 25},
    {"ArtikelDieselkm", 25},
    {"ArtikelDieselPauschal", 25},
    {"ArtikelMautkm", 25},
    {"ArtikelMautPauschal", 25},
    {"ArtikelPapiere", 25},
    {"ArtikelFinanzierung", 25},
    {"ArtikelVersicherung", 25},
    {"ArtikelTransportRabatt", 25},
    {"Profitcenter", 50},
    {"DefaultTBEK", 100},
    {"UmsatzsteuerID", 20},
    {"Nachname", 40},
    {"Vorname", 40},
    {"Namenzeile2", 40},
    {"Namenzeile3", 40},
    {"Strasse", 40},
    {"Postleitzahl", 6},
    {"Ort", 40},
    {"Laenderkuerzel", 5},
    {"Land", 40},
    {"Telefonnummer", 25},
    {"Telefaxnummer", 25},
    {"Mobiltelefon", 25},
};

} // namespace

void TDM2Form::setupComponents(QObject* owner)
{
    using T = FieldType;

    // ADOConnection1 carries the database of movements, customers and kinds. localconnect carries
    // only the workstation's own settings, localsysdat.
    ADOConnection1 = new Connection(owner, QStringLiteral("ADOConnection1"));
    localconnect = new Connection(owner, QStringLiteral("localconnect"));
    // Every data set below uses this connection unless it names localconnect.
    Connection* main = ADOConnection1;

    // Data sets first, all of them: lookups refer to data sets defined further down.
    tablePalettenarten = table(main, "tablePalettenarten", "Palettenarten", owner);
    tablekunden = table(main, "tablekunden", "Kunden", owner);
    // Only the 20 most recent movements, newest first. ID DESC orders the movements of the same
    // date, so the newest entry comes first.
    tablebewegungenNeu = query(main, "tablebewegungenNeu",
                               {"Select * from LeergutBewegungen", "order by Datum DESC, ID DESC", "LIMIT 20"}, owner);
    // Rewrites every row's Buchungssaldo. TDM2::recomputeBuchungssaldo runs the same assignment
    // but only over rows whose stored balance differs.
    updateBuchungssaldo =
        query(main, "updateBuchungssaldo", {"UPDATE LeergutBewegungen SET Buchungssaldo = geliefert - zurück"}, owner);
    tableSummen = query(main, "tableSummen", {"Select * from Summen"}, owner);
    tablebewegungen = query(main, "tablebewegungen", {"Select * from LeergutBewegungen"}, owner);
    // The total of all Buchungssaldo values as one row with the field lfd.
    ADOQuery1 = query(main, "ADOQuery1", {"select sum(Buchungssaldo) as lfd from leergutbewegungen"}, owner);
    tablesysdat = table(main, "tablesysdat", "sysdat", owner);
    // Per-kind totals over all customers from Summen. Its aliases Geliefert, Zurueck and Saldo are
    // the field names defined for it below.
    tableleergut = query(main, "tableleergut",
                         {"Select Palettenart_Referenz, Palettenart, Sum(SummeGeliefert) AS Geliefert, "
                          "Sum(SummeZurueck) AS Zurueck, SUM (Saldo) AS Saldo from Summen",
                          "group by Palettenart_Referenz, Palettenart"},
                         owner);
    // A second data set on Summen, with its own source, sourceStatistik, and its own current row,
    // separate from tableSummen.
    queryStatistik = query(main, "queryStatistik", {"Select * from Summen"}, owner);
    // Joined flat, not nested: SQLite turns a parenthesised join into a subquery and renames
    // the first column to "Kundennummer:1". The rows are the same.
    querySaldoVortrag =
        query(main, "querySaldoVortrag",
              {"SELECT LeergutBewegungen.Kundennummer, LeergutBewegungen.Palettenart_Referenz, "
               "Sum(LeergutBewegungen.geliefert) AS Summegeliefert, Sum(LeergutBewegungen.zurück) AS Summezurueck, "
               "Sum(LeergutBewegungen.Buchungssaldo) AS Saldovortrag, Kunden.Kundenname, Palettenarten.Palettenart, "
               "Kunden.Email",
               "FROM Palettenarten INNER JOIN LeergutBewegungen ON Palettenarten.Palettenart_Referenz = "
               "LeergutBewegungen.Palettenart_Referenz INNER JOIN Kunden ON Kunden.Kundennummer = "
               "LeergutBewegungen.Kundennummer",
               "GROUP BY LeergutBewegungen.Kundennummer, LeergutBewegungen.Palettenart_Referenz, Kunden.Kundenname, "
               "Palettenarten.Palettenart, Kunden.Email"},
              owner);
    // Reads the local settings database. Its SQL is left empty here.
    querylocalsysdat = query(localconnect, "querylocalsysdat", {}, owner);
    tablelocalsysdat = table(localconnect, "tablelocalsysdat", "localsysdat", owner);
    // The distinct carriers of all movements, sorted.
    querySpediteur =
        query(main, "querySpediteur",
              {"SELECT Spediteur From LeergutBewegungen", "GROUP BY Spediteur", "ORDER BY Spediteur"}, owner);
    // The own-stock movements, whose edits go to LeergutEigenbestand.
    queryBestandsBewegungen = query(main, "queryBestandsBewegungen", {"Select * from LeergutEigenbestand"}, owner);
    queryDBVersion = query(main, "queryDBVersion", {"select * FROM DBVERSION"}, owner);

    // The pages replace the SQL of these; edits still go to their one table.
    tablebewegungenNeu->setUpdateTable(QStringLiteral("LeergutBewegungen"));
    // tablebewegungen gets its SQL from openMovements, which replaces the plain select here.
    tablebewegungen->setUpdateTable(QStringLiteral("LeergutBewegungen"));
    queryBestandsBewegungen->setUpdateTable(QStringLiteral("LeergutEigenbestand"));

    {
        // The kinds. verliehen, EigenbestandMenge, EigenbestandBetrag and verfuegbar are the
        // figures that the stock recomputation writes.
        DataSet* ds = tablePalettenarten;
        data(ds, "Palettenart", T::String, 50).width(30);
        data(ds, "Palettenart_Referenz", T::Float).width(10);
        data(ds, "LeergutWert", T::Float).format(Amount);
        data(ds, "EigenbestandMenge", T::Float).format(Quantity);
        data(ds, "EigenbestandBetrag", T::Float).format(Amount);
        data(ds, "verliehen", T::Float).format(Quantity);
        data(ds, "verfuegbar", T::Float).format(Quantity);
    }
    {
        // The customers, each with the five extra info texts of 250 characters.
        DataSet* ds = tablekunden;
        data(ds, "Kundenname", T::String, 50).width(30);
        data(ds, "Kundennummer", T::Float).width(10);
        data(ds, "Email", T::String, 50).width(50);
        for (const char* name : ZusatzInfo)
            data(ds, name, T::String, 250);
    }
    // The two movement lists share their leading fields and their remark and stamp fields.
    const auto movementHead = [&](DataSet* ds) {
        // Assigned by the database, hence read-only.
        data(ds, "ID", T::AutoInc).readOnly();
        data(ds, "Kundennummer", T::Float);
        data(ds, "Palettenart_Referenz", T::Float);
        data(ds, "Datum", T::DateTime);
        // Shown as Ausgang and Eingang. Buchungssaldo holds geliefert − zurück: 10 delivered and 4
        // returned give 6.
        data(ds, "geliefert", T::Float).label("Ausgang").format(Quantity);
        data(ds, "zurück", T::Float).label("Eingang").format(Quantity);
        data(ds, "Buchungssaldo", T::Float).format(Quantity);
    };
    const auto movementStamps = [&](DataSet* ds) {
        data(ds, "Bemerkung", T::String, 50);
        data(ds, "ErstelltAm", T::DateTime);
        data(ds, "ErstelltBenutzer", T::String, 50);
        data(ds, "GeaendertAm", T::DateTime);
        data(ds, "GeaendertBenutzer", T::String, 50);
        data(ds, "Kennzeichen", T::String, 25);
        data(ds, "Belegnummer", T::String, 25);
        data(ds, "Jahr", T::Integer);
        data(ds, "Monat", T::Integer);
        data(ds, "KW", T::Integer);
    };
    {
        // The entry list shows the customer's and the kind's name by lookup between the shared
        // head and the stamp fields. Fields appear in the order they are added.
        DataSet* ds = tablebewegungenNeu;
        movementHead(ds);
        lookup(ds, "Kundenname", T::String, 50, "Kundennummer", tablekunden, "Kundennummer", "Kundenname");
        lookup(ds, "Palettenart", T::String, 50, "Palettenart_Referenz", tablePalettenarten, "Palettenart_Referenz",
               "Palettenart");
        movementStamps(ds);
        data(ds, "Auftragsnummer", T::String, 25);
        data(ds, "Spediteur", T::String, 50);
        data(ds, "Tausch", T::Boolean);
    }
    {
        // The per-customer, per-kind sums. Betrag is calculated by the posting rules; LeergutWert
        // is looked up from the kind's row.
        DataSet* ds = tableSummen;
        data(ds, "Kundennummer", T::Float);
        data(ds, "Palettenart_Referenz", T::Float);
        data(ds, "SummeGeliefert", T::Float).label("SuAusgang").format(Quantity);
        data(ds, "SummeZurueck", T::Float).label("SuEingang").format(Quantity);
        data(ds, "Saldo", T::Float).format(Quantity);
        data(ds, "zuletzt", T::DateTime);
        data(ds, "Kundenname", T::String, 50);
        data(ds, "Email", T::String, 50);
        data(ds, "Palettenart", T::String, 50);
        lookup(ds, "LeergutWert", T::Float, 0, "Palettenart_Referenz", tablePalettenarten, "Palettenart_Referenz",
               "LeergutWert")
            .format(Amount);
        calculated(ds, "Betrag", T::Float).format(Amount);
        // Each extra info of the customer, looked up by Kundennummer under its own column name.
        for (const char* name : ZusatzInfo)
            lookup(ds, name, T::String, 250, "Kundennummer", tablekunden, "Kundennummer", name);
    }
    {
        // The movements list. LaufenderSaldo is filled per row by runningBalance. The customer
        // name is named KundenName here, not Kundenname as in the entry list.
        DataSet* ds = tablebewegungen;
        movementHead(ds);
        calculated(ds, "LaufenderSaldo", T::Float).format(Quantity);
        lookup(ds, "KundenName", T::String, 50, "Kundennummer", tablekunden, "Kundennummer", "Kundenname");
        lookup(ds, "Palettenart", T::String, 50, "Palettenart_Referenz", tablePalettenarten, "Palettenart_Referenz",
               "Palettenart");
        movementStamps(ds);
        // The three carried-forward lookups read querySaldoVortrag by customer and kind. That
        // query opens only through openCarriedForward, so these fields stay empty until then.
        lookup(ds, "Saldovortrag", T::Float, 0, "Kundennummer;Palettenart_Referenz", querySaldoVortrag,
               "Kundennummer;Palettenart_Referenz", "Saldovortrag")
            .format(Quantity);
        lookup(ds, "Summezurueck", T::Float, 0, "Kundennummer; Palettenart_Referenz", querySaldoVortrag,
               "Kundennummer; Palettenart_Referenz", "Summezurueck")
            .format(Quantity);
        lookup(ds, "Summegeliefert", T::Float, 0, "Kundennummer; Palettenart_Referenz", querySaldoVortrag,
               "Kundennummer; Palettenart_Referenz", "Summegeliefert")
            .format(Quantity);
        data(ds, "Auftragsnummer", T::String, 25);
        data(ds, "Spediteur", T::String, 50);
        data(ds, "Tausch", T::Boolean);
    }
    // The single total field of ADOQuery1.
    data(ADOQuery1, "lfd", T::Float);
    {
        DataSet* ds = tablesysdat;
        // The company record's fixed fields first, then one loop per column list, each list with
        // its own type.
        data(ds, "NameK", T::String, 50).required(); // the key
        data(ds, "BuchungsJahr", T::Integer);
        data(ds, "Absenderzeile", T::Memo);
        data(ds, "Email", T::String, 70);
        for (const char* name : sysdatBooleans)
            data(ds, name, T::Boolean);
        for (const char* name : sysdatFloats)
            data(ds, name, T::Float);
        for (const char* name : sysdatIntegers)
            data(ds, name, T::Integer);
        for (const char* name : sysdatMemos)
            data(ds, name, T::Memo);
        for (const SizedText& field : sysdatTexts)
            data(ds, field.name, T::String, field.size);
    }
    {
        // Field names match the aliases of tableleergut's SELECT.
        DataSet* ds = tableleergut;
        data(ds, "Palettenart_Referenz", T::Float);
        data(ds, "Palettenart", T::String, 50);
        data(ds, "Geliefert", T::Float).label("Ausgang").format(Quantity);
        data(ds, "Zurueck", T::Float).label("Eingang").format(Quantity);
        data(ds, "Saldo", T::Float).format(Quantity);
    }
    {
        // Field names match the aliases of querySaldoVortrag's SELECT, so that the lookups of
        // tablebewegungen find Saldovortrag, Summezurueck and Summegeliefert.
        DataSet* ds = querySaldoVortrag;
        data(ds, "Kundennummer", T::Float);
        data(ds, "Palettenart_Referenz", T::Float);
        data(ds, "Summegeliefert", T::Float).format(Quantity);
        data(ds, "Summezurueck", T::Float).format(Quantity);
        data(ds, "Saldovortrag", T::Float).format(Quantity);
        data(ds, "Kundenname", T::String, 50);
        data(ds, "Palettenart", T::String, 50);
        data(ds, "Email", T::String, 50);
    }
    {
        // The workstation's settings on localconnect: the kind and path of the database, server
        // and FTP details, and calendar and mail options.
        DataSet* ds = tablelocalsysdat;
        data(ds, "ID", T::AutoInc).readOnly();
        data(ds, "Datenbankart", T::Integer);
        data(ds, "Datenbankpfad", T::String, 150);
        data(ds, "AccessString", T::String, 255).width(255);
        data(ds, "IPAdresse", T::String, 50).width(50);
        data(ds, "SQL-String", T::String, 150);
        data(ds, "Benutzername", T::String, 50);
        data(ds, "IPAdresseURL", T::String, 150);
        data(ds, "Internetverbindung", T::Boolean);
        data(ds, "FTPServer", T::String, 100);
        data(ds, "FTPBenutzer", T::String, 50);
        data(ds, "FTPPasswort", T::String, 50);
        data(ds, "SQLDatenbankname", T::String, 50);
        data(ds, "AccessDBPasswort", T::String, 25);
        data(ds, "DatumbisWV", T::DateTime);
        data(ds, "SYNCTermine", T::DateTime);
        data(ds, "KalenderActive", T::Boolean);
        data(ds, "KalenderTage", T::SmallInt);
        data(ds, "Personal01", T::String, 50);
        data(ds, "Personal02", T::String, 50);
        data(ds, "Personal03", T::String, 50);
        data(ds, "Personal04", T::Boolean);
        data(ds, "MailperTavro", T::Boolean);
        data(ds, "PersonalnummerMailversand", T::SmallInt);
        data(ds, "KalFlash", T::Boolean);
        data(ds, "KalAlarm", T::Boolean);
        data(ds, "Netzwerk", T::Boolean);
        data(ds, "DateiAblagePfad", T::String, 150);
    }
    // The one column of the carriers list.
    data(querySpediteur, "Spediteur", T::String, 50).width(50);
    {
        // Own-stock movements of a kind: quantity and amount per date, with a remark and a memo
        // log.
        DataSet* ds = queryBestandsBewegungen;
        data(ds, "ID", T::AutoInc).readOnly();
        data(ds, "Palettenart_Referenz", T::Float);
        data(ds, "Datum", T::DateTime);
        data(ds, "Menge", T::Float).format(Quantity);
        data(ds, "Betrag", T::Float).format(Amount);
        data(ds, "Bemerkung", T::String, 150);
        data(ds, "Protokoll", T::Memo);
    }
    // The two date columns of DBVERSION.
    data(queryDBVersion, "DVersion", T::DateTime);
    data(queryDBVersion, "DPflege", T::DateTime);

    // Each data source binds one data set for display. These are created after all fields, and
    // tableleergut and the two local-settings sets other than tablelocalsysdat get none.
    sourcePalettenarten = new DataSource(tablePalettenarten, QStringLiteral("sourcePalettenarten"), owner);
    sourcekunden = new DataSource(tablekunden, QStringLiteral("sourcekunden"), owner);
    sourceBewegungenNeu = new DataSource(tablebewegungenNeu, QStringLiteral("sourceBewegungenNeu"), owner);
    SourceSummen = new DataSource(tableSummen, QStringLiteral("SourceSummen"), owner);
    sourcebewegungen = new DataSource(tablebewegungen, QStringLiteral("sourcebewegungen"), owner);
    sourcesysdat = new DataSource(tablesysdat, QStringLiteral("sourcesysdat"), owner);
    sourceleergut = new DataSource(tableleergut, QStringLiteral("sourceleergut"), owner);
    sourceStatistik = new DataSource(queryStatistik, QStringLiteral("sourceStatistik"), owner);
    sourceSaldoVortrag = new DataSource(querySaldoVortrag, QStringLiteral("sourceSaldoVortrag"), owner);
    sourcelocalsysdat = new DataSource(tablelocalsysdat, QStringLiteral("sourcelocalsysdat"), owner);
    sourceSpediteur = new DataSource(querySpediteur, QStringLiteral("sourceSpediteur"), owner);
    sourceBestandsBewegungen =
        new DataSource(queryBestandsBewegungen, QStringLiteral("sourceBestandsBewegungen"), owner);
    sourceDBVersion = new DataSource(queryDBVersion, QStringLiteral("sourceDBVersion"), owner);

    // The icon collection, filled from svgIconEntries in image-number order.
    SVG_IC = new IconCollection(svgIconEntries(), owner);
    SVG_IC->setObjectName(QStringLiteral("SVG_IC"));
}
