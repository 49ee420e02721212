#pragma once

#include <QObject>
#include <QString>
#include <memory>

class QLocalServer;
class QLockFile;

// One running program per program folder: a lock file in the folder, and a local socket named after
// the folder on which a second start there asks the running one to come to the front. A copy of the
// program in another folder runs beside it.
class SingleInstance : public QObject
{
    Q_OBJECT
public:
    explicit SingleInstance(const QString& programFolder, QObject* parent = nullptr);
    ~SingleInstance() override;

    static QString lockFileName() { return QStringLiteral("vovozidizada.lock"); }
    // The socket's name: the same for every spelling of one folder, another for every other folder.
    static QString serverName(const QString& programFolder);

    // True when no other instance runs on the folder, or none does any more after `waitMs`; this one
    // then holds the lock until it is destroyed.
    bool tryRun(int waitMs = 0);
    // Asks the instance running on the folder to come to the front; false when it could not be
    // reached.
    bool activateRunning(int timeoutMs = 1000);

    // tryRun, and for a second start: the running instance to the front and the message that it
    // runs. False when this start has to end.
    bool runOnce(int waitMs = 0);

    static QString alreadyRunningText();

signals:
    // A second start asked this instance to come to the front.
    void activationRequested();

private:
    void onNewConnection();

    QString m_lockPath;
    QString m_fallbackLockPath;
    QString m_serverName;
    std::unique_ptr<QLockFile> m_lock;
    QLocalServer* m_server = nullptr;
};
