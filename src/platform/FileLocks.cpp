#include "FileLocks.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QStringList>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace FileLocks {

QList<qint64> holders(const QString& path)
{
    struct stat info;
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return {};
    // A line reads "1: POSIX  ADVISORY  WRITE 1775 fe:00:10960898 1073741824 1073742335"; a line
    // with "->" is a process waiting for the lock, not holding it.
    const QString fileId = QStringLiteral("%1:%2:%3")
                               .arg(QString::number(major(info.st_dev), 16).rightJustified(2, QLatin1Char('0')),
                                    QString::number(minor(info.st_dev), 16).rightJustified(2, QLatin1Char('0')),
                                    QString::number(quint64(info.st_ino)));
    QFile table(QStringLiteral("/proc/locks"));
    if (!table.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    QList<qint64> pids;
    const QStringList lines = QString::fromLatin1(table.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (const QString& line : lines) {
        const QStringList fields = line.simplified().split(QLatin1Char(' '));
        if (fields.size() < 6 || fields.contains(QStringLiteral("->")))
            continue;
        if (fields.at(5).compare(fileId, Qt::CaseInsensitive) != 0)
            continue;
        bool ok = false;
        const qint64 pid = fields.at(4).toLongLong(&ok);
        // Locks bound to an open file rather than a process show -1.
        if (ok && pid > 0 && !pids.contains(pid))
            pids << pid;
    }
    return pids;
}

QString programName(qint64 pid)
{
    QFile comm(QStringLiteral("/proc/%1/comm").arg(pid));
    if (!comm.open(QIODevice::ReadOnly))
        return {};
    return QString::fromLocal8Bit(comm.readAll()).trimmed();
}

bool heldByOtherProgram(const QString& path, qint64* pid, QString* name)
{
    const qint64 self = QCoreApplication::applicationPid();
    const QString ours = programName(self);
    for (const qint64 holder : holders(path)) {
        if (holder == self)
            continue;
        const QString program = programName(holder);
        if (program.isEmpty() || program == ours)
            continue;
        if (pid)
            *pid = holder;
        if (name)
            *name = program;
        return true;
    }
    return false;
}

QList<qint64> openers(const QString& path)
{
    struct stat file;
    if (::stat(QFile::encodeName(path).constData(), &file) != 0)
        return {};
    QList<qint64> pids;
    const QStringList processes = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& process : processes) {
        bool ok = false;
        const qint64 pid = process.toLongLong(&ok);
        if (!ok)
            continue;
        const QString fdFolder = QStringLiteral("/proc/%1/fd").arg(process);
        const QStringList descriptors = QDir(fdFolder).entryList(QDir::Files | QDir::System | QDir::NoDotAndDotDot);
        for (const QString& descriptor : descriptors) {
            // stat follows the link to what the descriptor has open.
            struct stat open;
            const QByteArray link = QFile::encodeName(fdFolder + QLatin1Char('/') + descriptor);
            if (::stat(link.constData(), &open) == 0 && open.st_dev == file.st_dev && open.st_ino == file.st_ino) {
                pids << pid;
                break;
            }
        }
    }
    return pids;
}

} // namespace FileLocks

namespace {

// Byte 0: SQLite locks only bytes from 1 GiB on, so the two locks never meet.
bool lockFirstByte(int fd)
{
    struct flock lock = {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    lock.l_start = 0;
    lock.l_len = 1;
    return ::fcntl(fd, F_OFD_SETLK, &lock) == 0;
}

bool isFileAt(int fd, const QByteArray& path)
{
    struct stat held;
    struct stat named;
    return ::fstat(fd, &held) == 0 && ::stat(path.constData(), &named) == 0 && held.st_dev == named.st_dev &&
           held.st_ino == named.st_ino;
}

} // namespace

bool WorkFileLock::create(const QString& path)
{
    release();
    const QByteArray name = QFile::encodeName(path);
    // Another process that takes a file over between its making and its locking removes it: then
    // it is made anew.
    for (int attempt = 0; attempt < 10; ++attempt) {
        m_fd = ::open(name.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (m_fd < 0)
            return false;
        const bool locked = lockFirstByte(m_fd);
        const int lockError = errno;
        if (isFileAt(m_fd, name)) {
            // Where the file system knows no locks, the file is written all the same, unprotected.
            if (locked || (lockError != EAGAIN && lockError != EACCES))
                return true;
        }
        ::close(m_fd);
        m_fd = -1;
        // Taken over: wait until the other one has removed it.
        for (int wait = 0; wait < 100 && QFile::exists(path); ++wait)
            ::usleep(1000);
    }
    errno = EEXIST;
    return false;
}

bool WorkFileLock::takeOver(const QString& path)
{
    release();
    const QByteArray name = QFile::encodeName(path);
    m_fd = ::open(name.constData(), O_RDWR | O_CLOEXEC | O_NOFOLLOW);
    if (m_fd < 0)
        return false;
    // Still the file of that name once it is held: nobody has put another in its place.
    if (lockFirstByte(m_fd) && isFileAt(m_fd, name))
        return true;
    release();
    return false;
}

void WorkFileLock::release()
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
}
