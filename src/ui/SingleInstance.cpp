#include "SingleInstance.h"

#include "platform/Prompt.h"

#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QStandardPaths>

namespace {
const QByteArray RaiseRequest = "raise\n";
}

SingleInstance::SingleInstance(const QString& key, const QString& folder, QObject* parent) : QObject(parent)
{
    QString dir = folder;
    if (dir.isEmpty())
        dir = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (dir.isEmpty())
        dir = QDir::tempPath();
    m_lockPath = QDir(dir).filePath(key + QStringLiteral(".lock"));
    m_serverPath = QDir(dir).filePath(key + QStringLiteral(".socket"));
}

SingleInstance::~SingleInstance() = default;

QString SingleInstance::alreadyRunningText()
{
    return QStringLiteral("Das Programm läuft bereits.");
}

bool SingleInstance::tryRun()
{
    if (m_lock)
        return true;
    auto lock = std::make_unique<QLockFile>(m_lockPath);
    // A lock whose process has gone is taken over at once, whatever its age.
    lock->setStaleLockTime(0);
    if (!lock->tryLock(0))
        return false;
    m_lock = std::move(lock);
    // The lock proves that no instance listens; a socket left behind by a crash is in the way.
    QLocalServer::removeServer(m_serverPath);
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    connect(m_server, &QLocalServer::newConnection, this, &SingleInstance::onNewConnection);
    m_server->listen(m_serverPath); // without it the program still runs, only without the raise
    return true;
}

bool SingleInstance::runOnce()
{
    if (tryRun())
        return true;
    activateRunning();
    Prompt::current().message(alreadyRunningText());
    return false;
}

bool SingleInstance::activateRunning(int timeoutMs)
{
    QLocalSocket socket;
    socket.connectToServer(m_serverPath);
    if (!socket.waitForConnected(timeoutMs))
        return false;
    socket.write(RaiseRequest);
    const bool sent = socket.waitForBytesWritten(timeoutMs);
    socket.disconnectFromServer();
    return sent;
}

void SingleInstance::onNewConnection()
{
    while (QLocalSocket* socket = m_server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            if (socket->readAll().contains(RaiseRequest.trimmed()))
                emit activationRequested();
        });
    }
}
