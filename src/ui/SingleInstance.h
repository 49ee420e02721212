#pragma once

#include <QObject>
#include <QString>
#include <memory>

class QLocalServer;
class QLockFile;

// One running program per user and title: a lock file in the runtime folder, and a local socket on
// which a second start asks the running one to come to the front.
class SingleInstance : public QObject
{
    Q_OBJECT
public:
    // folder: where the lock file and the socket live; empty for the user's runtime folder.
    explicit SingleInstance(const QString& key, const QString& folder = QString(), QObject* parent = nullptr);
    ~SingleInstance() override;

    // True when no other instance runs; this one then holds the lock until it is destroyed.
    bool tryRun();
    // Asks the running instance to come to the front; false when it could not be reached.
    bool activateRunning(int timeoutMs = 1000);

    // tryRun, and for a second start: the running instance to the front and the message that it
    // runs. False when this start has to end.
    bool runOnce();

    static QString alreadyRunningText();

signals:
    // A second start asked this instance to come to the front.
    void activationRequested();

private:
    void onNewConnection();

    QString m_lockPath;
    QString m_serverPath;
    std::unique_ptr<QLockFile> m_lock;
    QLocalServer* m_server = nullptr;
};
