#pragma once

#include <QObject>
#include <QString>

class Connection;
class DataSet;

// General routines of the services module that no window of the program calls: URL encoders, the
// compaction of an embedded database, a keyed scrambler, the address and tax-rate checks, the
// price tables and the local settings.
class ServiceRoutines : public QObject
{
    Q_OBJECT
public:
    explicit ServiceRoutines(QObject* parent = nullptr);

    // Encodes a text for the query part of a URL: a "%" with two hexadecimal digits is kept as it
    // is; control characters, the blank, every character beyond ASCII and * < > # % { } | \ ^ [ ] "
    // and ` become "%" and two upper-case hexadecimal digits per byte of their UTF-8 form.
    static QString makeuri(const QString& altertext);
    // Escapes "%", "&", "#", "'", '"' and "+" by their percent codes, "%" first, so that the escapes
    // written by the later steps are not escaped again.
    static QString makeurlparam(const QString& altertext);
    // Compacts the embedded database file DB in place. The file is replaced only by a compacted
    // copy (DB + "x") that has passed its checks, in one rename; until then, and whenever anything
    // fails, the file stays as it was. PW takes no part: the embedded files carry no password.
    // False when the file is open elsewhere (another program or connection) or anything fails.
    static bool CompactAndRepair(const QString& DB, const QString& PW);
    // A keyed, reversible scrambler: the result has as many characters as s, each one taken
    // within its own kind (printable ASCII, printable Latin-1 with the umlauts, the rest of the
    // basic plane); control characters and the halves of surrogate pairs stay as they are. Decoding
    // with the same key gives s back.
    static QString myCoder(const QString& s, int password, bool decode);
    // Accepts an address, trimmed and in lower case, that has no blank, an "@", and after the first
    // "@" a "." and no further "@". A rejection says "Fehlerhafte Emailadresse".
    static bool MailTest(const QString& S);
    // True, with a message, when the two tax rates are equal or either is 0. The third rate m3
    // takes no part in the check.
    static bool pruefungmwst(double m1, double m2, double m3);
    // Store a customer's (a supplier's) price of an article in ArtikelKundenpreise
    // (ArtikelLieferantenpreise), tables that only some databases have: the row of the customer
    // number, found regardless of case, is updated, or one is added. Every value is bound; the
    // read and the write run in one transaction. Errors of the data layer reach the caller.
    void kundenpreisuebernehmen(const QString& Kundennummer, const QString& Nachname, const QString& Artikelnummer,
                                double Preis, double Rabatt);
    void lieferantenpreisuebernehmen(const QString& Kundennummer, const QString& Nachname, const QString& Artikelnummer,
                                     double Preis);
    // Reads the local settings row into AccessDatenbankpfad, AccessPasswort and AccessConnString.
    // A settings file that cannot be read is reported and the program asked to end.
    void databasesettings();
    // Whether databasesettings has asked the program to end.
    bool endRequested() const { return m_endRequested; }

    // On the main connection of the data module in force, made at the first price stored there.
    DataSet* queryKundenpreis = nullptr;
    DataSet* querylieferantenpreis = nullptr;
    // The own connection to the local settings file, for when the program does not hold it.
    Connection* localconnect = nullptr;
    DataSet* tablelocalsysdat = nullptr;

private:
    bool m_endRequested = false;
};
