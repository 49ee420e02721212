#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QUrl>
#include <QVersionNumber>

// Asks the update server whether a newer version of the program is offered, and what it consists
// of. The update description, "/secure/VovozIdizada.INF" below the update address, is described in
// docs/update-description.md; UpdateInstaller fetches and installs what it lists.
class UpdateCheck
{
public:
    struct File
    {
        // A plain file name in the program folder.
        QString name;
        quint32 crc32 = 0;
        QUrl url;
    };

    struct Offer
    {
        // As written in the description.
        QString version;
        QString whatsNew;
        QList<File> files;
    };

    // `currentVersion` is the program's own, e.g. QCoreApplication::applicationVersion(); when it is
    // not a version number, nothing is ever offered. An empty `updateBase` keeps the check offline.
    UpdateCheck(const QUrl& updateBase, const QString& currentVersion);

    static QString descriptionPath() { return QStringLiteral("/secure/VovozIdizada.INF"); }
    // How the update's requests name themselves to the server.
    static QByteArray userAgent() { return QByteArrayLiteral("TWebUpdate"); }
    QUrl descriptionUrl() const;
    QString currentVersion() const { return m_currentText; }

    int timeoutMs() const { return m_timeoutMs; }
    void setTimeoutMs(int ms) { m_timeoutMs = ms; }
    // Where the outcome of a check that reached the server is noted; empty (the default): nowhere.
    void setLogFile(const QString& path) { m_logFile = path; }

    // Reads the description; true when it offers a version newer than the current one. Silent: an
    // unreachable server, a time-out or an unreadable description just give false.
    bool NewVersionAvailable();
    // What the last NewVersionAvailable() found offered.
    const Offer& offer() const { return m_offer; }

    // The offer in a description, when it is newer than `current` and lists its files soundly.
    static bool parse(const QByteArray& description, const QUrl& descriptionUrl, const QVersionNumber& current,
                      Offer* offer);
    // The whole text as a version, or a null version.
    static QVersionNumber toVersion(const QString& text);
    // A name that stays inside the program folder and clear of the names the installing uses.
    static bool isPlainFileName(const QString& name);

private:
    QUrl m_updateBase;
    QString m_currentText;
    QVersionNumber m_current;
    int m_timeoutMs = 10000;
    QString m_logFile;
    Offer m_offer;
};
