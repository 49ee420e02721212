#pragma once

#include "platform/Connection.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QVariant>

class DataSet;
class Field;
class TDM2;
class TDatabaseChecker;

// What the connection step needs of the main window.
class ConnectionView
{
public:
    virtual ~ConnectionView() = default;
    // ProgressBar1 of the Start page; repaintNow: paint the bar before returning.
    virtual void setProgress(int value, bool repaintNow) = 0;
    // The mouse pointer's database-wait shape.
    virtual void showDatabaseWaitCursor() = 0;
    // ActDatenbankreparatur and ActDatenbanksicherung, the repair and backup of the embedded file.
    virtual void setEmbeddedAdminActionsVisible(bool visible) = 0;
};

// Connects the data module's main connection from the workstation's settings row and prepares the
// database for the pages.
class DatabaseConnector
{
public:
    DatabaseConnector(TDM2& dm, TDatabaseChecker& checker, ConnectionView& view);

    // Needs DM2.localconnect open (LocalSettings::open). Throws DbError, whose text is for the
    // user, when the settings row is unusable or the main database cannot be opened or prepared;
    // the steps done before stay done. Throws AbortError when the user would rather end than have
    // a missing database made anew; the data module's end request is set then.
    void datenbankverbinden();
    // Closes the main connection and every data set on it. Nothing happens when it is closed.
    void datenbanktrennen();
    // Whether the main connection broke after it was made (the server ended it or stopped
    // answering), or a reconnect after that failed.
    bool connectionLost() const;
    // Makes the main connection anew after it broke, as datenbankverbinden does. A row being
    // edited in one of the base tables is kept: the reopened table holds it again, unsaved, with
    // the values entered. When the new connection fails too, throws DbError saying that the server
    // is still unreachable; the rows stay kept for the next attempt.
    void reconnect();
    // The rows kept for a reconnect that has not succeeded yet, each as "table: field=value; …".
    QStringList keptRows() const;
    // Gives the kept rows up: the program ends without its connection.
    void dropKeptRows();

    // The main connection's settings for the settings row's values. exePath resolves a relative
    // embedded path; only the default database in the program folder may be made new.
    static ConnectionSettings embeddedSettings(const QString& connString, const QString& exePath);
    // Throws DbError when the address gives a port that is none (not 1 to 65535).
    static ConnectionSettings serverSettings(const QString& address, const QString& database, const QString& user,
                                             const QString& password);
    // What is wrong with a server address ("host", "host:port", "[v6]:port", "/socket-folder:port"),
    // for the user; empty when nothing is.
    static QString addressProblem(const QString& address);
    // The provider a server connection is described with when the settings row names none.
    static constexpr const char* DefaultProvider = "SQLOLEDB";
    // ConnString of a server connection: shown and kept for the record only, without the password,
    // since the driver gets every value on its own.
    static QString serverConnString(const QString& provider, const QString& user, const QString& database,
                                    const QString& address);
    // The path up to and including its last "/"; empty without one.
    static QString folderPart(const QString& path);

private:
    void normaliseMovements();
    // Throws DbError when the database gives no answer (locked, unreadable, out of reach).
    bool stampIsCurrent();
    static bool isMissingOrEmpty(const QString& file);
    // Asks before an empty database takes the place of a used one; throws AbortError (the program
    // is to end) when the user declines.
    void confirmNewDatabase(const QString& file);
    void ensureCompanyRecord();
    void prepareFileStorage();

    // A row being edited when the connection broke, with the values of its data fields.
    struct PendingRow
    {
        DataSet* dataSet;
        bool inserted;
        QList<QPair<Field*, QVariant>> values;
    };
    void keepPendingRows();
    void restorePendingRows();

    TDM2& m_dm;
    TDatabaseChecker& m_checker;
    ConnectionView& m_view;
    bool m_lost = false;
    QList<PendingRow> m_pendingRows;
};
