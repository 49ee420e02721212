#include "SingleInstance.h"

#include "platform/Prompt.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QStandardPaths>

namespace {
const QByteArray RaiseRequest = "raise\n";

// One spelling per folder: absolute, without "." and "..", links resolved where it exists.
QString canonicalFolder(const QString& folder)
{
    const QFileInfo info(folder);
    const QString canonical = info.canonicalFilePath();
    return canonical.isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : canonical;
}

QString runtimeFolder()
{
    QString dir = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    return dir.isEmpty() ? QDir::tempPath() : dir;
}

QString folderHash(const QString& programFolder)
{
    return QString::fromLatin1(
        QCryptographicHash::hash(canonicalFolder(programFolder).toUtf8(), QCryptographicHash::Sha1).toHex().left(16));
}
} // namespace

SingleInstance::SingleInstance(const QString& programFolder, QObject* parent) : QObject(parent)
{
    m_lockPath = QDir(canonicalFolder(programFolder)).filePath(lockFileName());
    // A folder that cannot hold the lock file is still locked, by a file named after it.
    m_fallbackLockPath =
        QDir(runtimeFolder()).filePath(QStringLiteral("vovozidizada-%1.lock").arg(folderHash(programFolder)));
    m_serverName = serverName(programFolder);
}

SingleInstance::~SingleInstance() = default;

QString SingleInstance::serverName(const QString& programFolder)
{
    return QDir(runtimeFolder()).filePath(QStringLiteral("vovozidizada-%1.socket").arg(folderHash(programFolder)));
}

QString SingleInstance::alreadyRunningText()
{
    return QStringLiteral("Das Programm läuft bereits.");
}

bool SingleInstance::tryRun(int waitMs)
{
    if (m_lock)
        return true;
    auto lock = std::make_unique<QLockFile>(m_lockPath);
    // A lock whose process has gone is taken over at once, whatever its age.
    lock->setStaleLockTime(0);
    if (!lock->tryLock(waitMs)) {
        if (lock->error() != QLockFile::PermissionError && lock->error() != QLockFile::UnknownError)
            return false;
        lock = std::make_unique<QLockFile>(m_fallbackLockPath);
        lock->setStaleLockTime(0);
        if (!lock->tryLock(waitMs))
            return false;
    }
    m_lock = std::move(lock);
    // The lock proves that no instance listens; a socket left behind by a crash is in the way.
    QLocalServer::removeServer(m_serverName);
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    connect(m_server, &QLocalServer::newConnection, this, &SingleInstance::onNewConnection);
    m_server->listen(m_serverName); // without it the program still runs, only without the raise
    return true;
}

bool SingleInstance::runOnce(int waitMs)
{
    if (tryRun(waitMs))
        return true;
    activateRunning();
    Prompt::current().message(alreadyRunningText());
    return false;
}

bool SingleInstance::activateRunning(int timeoutMs)
{
    QLocalSocket socket;
    socket.connectToServer(m_serverName);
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
