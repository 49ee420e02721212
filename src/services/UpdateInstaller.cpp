/*
 * Installs a checked Offer into the program folder in three calls that must come in order.
 * download stages every file in a hidden temporary folder inside the program folder and verifies
 * its CRC-32. install moves each file into place, renaming the file it replaces to name.old.
 * restart launches the new program and then deletes the backups. Each replacement is recorded in
 * m_replaced so that rollBack can undo the steps in reverse after a failure. A lock file inside
 * each staging folder tells a running update's folder apart from a leftover that removeLeftovers
 * may delete.
 */
#include "UpdateInstaller.h"

#include "platform/FileLocks.h"
#include "platform/Log.h"
#include "platform/WebFetch.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>

#include <cerrno>
#include <cstring>
#include <zlib.h>

namespace {

// QTemporaryDir replaces the trailing X's with random characters; removeLeftovers turns them into
// '?' wildcards to find the same folders again.
const QString StagingPattern = QStringLiteral(".update-XXXXXX");

QString hex(quint32 crc)
{
    // Zero-padded to eight uppercase digits, e.g. 0xABCD gives "0000ABCD", the form the
    // description uses.
    return QStringLiteral("%1").arg(crc, 8, 16, QLatin1Char('0')).toUpper();
}

// A dangling link counts as a file in the way too.
bool present(const QString& path)
{
    const QFileInfo info(path);
    // exists() follows links, so a dangling link reports false; isSymLink catches it so that it is
    // moved aside rather than overlooked.
    return info.exists() || info.isSymLink();
}
} // namespace

UpdateInstaller::UpdateInstaller(const QString& programFolder, const QString& executablePath,
                                 const UpdateCheck::Offer& offer)
    : m_programFolder(QDir(programFolder).absolutePath() + QLatin1Char('/')),
      m_executablePath(QFileInfo(executablePath).absoluteFilePath()), m_offer(offer),
      m_log(m_programFolder + UpdateLog::fileName())
{
    m_starter = [](const QString& program, const QStringList& arguments, const QString& folder) {
        return QProcess::startDetached(program, arguments, folder);
    };
    // Keeps the program's own arguments for the restart, without argv[0] and without an earlier
    // restart marker, so the marker does not pile up over successive updates.
    const QStringList own = QCoreApplication::arguments();
    for (qsizetype i = 1; i < own.size(); ++i) {
        if (own[i] != restartArgument())
            m_arguments << own[i];
    }
}

UpdateInstaller::~UpdateInstaller() = default;

bool UpdateInstaller::startedAfterUpdate(const QStringList& arguments)
{
    // mid(1) skips the program path in argv[0].
    return arguments.mid(1).contains(restartArgument());
}

quint32 UpdateInstaller::fileCrc32(const QString& path, bool* ok)
{
    *ok = false;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    // crc32 with a null buffer gives zlib's initial value; feeding 64 KiB chunks in turn gives the
    // same result as one pass over the whole file.
    uLong crc = crc32(0L, Z_NULL, 0);
    QByteArray chunk(64 * 1024, Qt::Uninitialized);
    for (;;) {
        const qint64 read = file.read(chunk.data(), chunk.size());
        // On a read error ok stays false. A real CRC can be 0, so callers must check ok rather
        // than the return value.
        if (read < 0)
            return 0;
        if (read == 0)
            break;
        crc = crc32(crc, reinterpret_cast<const Bytef*>(chunk.constData()), static_cast<uInt>(read));
    }
    *ok = true;
    return static_cast<quint32>(crc);
}

QStringList UpdateInstaller::removeLeftovers(const QString& programFolder)
{
    QStringList removed;
    const QDir folder(programFolder);
    const QStringList names = folder.entryList({QString(StagingPattern).replace(QLatin1Char('X'), QLatin1Char('?'))},
                                               QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot | QDir::NoSymLinks);
    for (const QString& name : names) {
        const QString staging = folder.filePath(name);
        const QString lock = QDir(staging).filePath(stagingLockName());
        // Held, the folder is a running update's. Unheld, its update has ended. Without the file,
        // its update ended before taking it, or is about to take it: whoever makes the file first
        // has the folder.
        WorkFileLock held;
        if (!held.takeOver(lock) && !held.create(lock))
            continue;
        // If removal fails the folder stays and is tried again at the next download.
        if (QDir(staging).removeRecursively()) {
            removed << staging;
            Log::write(QStringLiteral("Übrig gebliebener Ordner eines Updates entfernt: ") + staging);
        }
    }
    return removed;
}

bool UpdateInstaller::makeStaging()
{
    const QString failed = QStringLiteral("Der Ordner für die geladenen Dateien konnte nicht angelegt werden: %1 (%2)");
    for (int attempt = 0; attempt < 10; ++attempt) {
        // Assigning a new QTemporaryDir destroys the previous attempt's, which by default also
        // removes its folder.
        m_staging = std::make_unique<QTemporaryDir>(m_programFolder + StagingPattern);
        if (!m_staging->isValid())
            return fail(failed.arg(m_programFolder, m_staging->errorString()));
        if (m_stagingLock.create(m_staging->filePath(stagingLockName())))
            return true;
        const int error = errno;
        // Taken for a leftover by another start in the moment before the lock: that one removes it.
        if (error != EEXIST)
            return fail(failed.arg(m_programFolder, QString::fromLocal8Bit(std::strerror(error))));
    }
    // Reached only after ten attempts in which each lock file already existed.
    return fail(failed.arg(m_programFolder, QString::fromLocal8Bit(std::strerror(EEXIST))));
}

void UpdateInstaller::dropStaging()
{
    m_staging.reset();
    m_stagingLock.release();
}

QString UpdateInstaller::program() const
{
    // Example: executable /opt/app/bin/tool, program folder /opt/app/ and an offer listing "tool"
    // give "/opt/app/tool"; without such a file the running executable's path is returned.
    const QString name = QFileInfo(m_executablePath).fileName();
    for (const UpdateCheck::File& file : m_offer.files) {
        if (file.name == name)
            return m_programFolder + name;
    }
    return m_executablePath;
}

bool UpdateInstaller::fail(const QString& error)
{
    // Overwrites any earlier error; rollBack may later append to it.
    m_error = error;
    m_log.write(error);
    return false;
}

void UpdateInstaller::cancel()
{
    // The flag is checked before each file and after each transfer, so a request between files
    // still stops the download.
    m_cancelRequested = true;
    WebFetch::cancel();
}

bool UpdateInstaller::download()
{
    // All state is reset, so download can be repeated after a failure or a cancellation.
    m_downloaded = false;
    m_cancelled = false;
    m_cancelRequested = false;
    m_intact = true;
    m_error.clear();
    m_log.write(QStringLiteral("Update auf Version %1: %2 Datei(en) werden geladen")
                    .arg(m_offer.version)
                    .arg(m_offer.files.size()));
    // What updates cut off with their process left would stay for good.
    removeLeftovers(m_programFolder);
    // What a failed download brought goes at once: the program may run on for long.
    const auto cleanUp = qScopeGuard([this] {
        // The guard runs on every exit. Only a complete download keeps the staging folder for
        // install.
        if (!m_downloaded)
            dropStaging();
    });
    // Inside the program folder: on its file system, so that the files are renamed into place
    // rather than copied, and writable wherever the program folder is.
    if (!makeStaging())
        return false;

    for (int i = 0; i < m_offer.files.size(); ++i) {
        const UpdateCheck::File& file = m_offer.files[i];
        if (m_cancelRequested) {
            m_cancelled = true;
            return fail(QStringLiteral("Update abgebrochen"));
        }
        const QString staged = m_staging->filePath(file.name);
        const WebFetchResult result = WebFetch::download(
            file.url, staged, m_timeoutMs, UpdateCheck::userAgent(),
            [this, i](qint64 received, qint64 total) {
                // m_progress may be empty; i tells the receiver which file of the offer the byte
                // counts belong to.
                if (m_progress)
                    m_progress(i, received, total);
            },
            m_userInput);
        if (result.cancelled || m_cancelRequested) {
            m_cancelled = true;
            return fail(QStringLiteral("Update abgebrochen bei der Datei %1").arg(file.name));
        }
        if (!result.ok)
            return fail(QStringLiteral("Die Datei %1 konnte nicht geladen werden: %2 (%3)")
                            .arg(file.name, result.error, file.url.toDisplayString()));
        bool read = false;
        const quint32 crc = fileCrc32(staged, &read);
        if (!read)
            return fail(QStringLiteral("Die geladene Datei %1 ist nicht lesbar").arg(staged));
        // One mismatching checksum aborts the whole download, and the guard then removes every
        // staged file.
        if (crc != file.crc32)
            return fail(QStringLiteral("Die Datei %1 kam beschädigt an: CRC-32 %2 statt %3")
                            .arg(file.name, hex(crc), hex(file.crc32)));
        m_log.write(QStringLiteral("Datei %1 geladen, CRC-32 %2").arg(file.name, hex(crc)));
    }
    m_downloaded = true;
    return true;
}

bool UpdateInstaller::replace(const UpdateCheck::File& file)
{
    const QString staged = m_staging->filePath(file.name);
    Replaced step;
    step.target = m_programFolder + file.name;
    const QFileInfo installed(step.target);
    // A directory at the target cannot be renamed aside like a file, so it is refused before
    // anything moves.
    if (installed.isDir())
        return fail(QStringLiteral("%1 ist ein Ordner und kann nicht durch die Datei ersetzt werden").arg(step.target));
    // The new file gets the rights of the one it replaces; the program is executable for whoever may
    // read it.
    QFileDevice::Permissions rights = QFile::permissions(installed.exists() ? step.target : staged);
    if (step.target == program()) {
        // Example: an executable with rw-r----- becomes rwxr-x---; group gains execute because it
        // may read, others gain nothing.
        rights |= QFileDevice::ExeOwner;
        if (rights & QFileDevice::ReadGroup)
            rights |= QFileDevice::ExeGroup;
        if (rights & QFileDevice::ReadOther)
            rights |= QFileDevice::ExeOther;
    }
    // Rights are set on the staged copy before it is moved, so the file never appears in place
    // with the wrong rights.
    if (!QFile::setPermissions(staged, rights))
        return fail(QStringLiteral("Die Rechte der Datei %1 konnten nicht gesetzt werden").arg(staged));

    if (present(step.target)) {
        const QString backup = step.target + QStringLiteral(".old");
        // What an earlier update moved aside goes with the downloads' folder once this update is in;
        // until then it is kept, so that a failure puts it back too.
        if (present(backup)) {
            const QString earlier = m_staging->filePath(file.name + QStringLiteral(".old"));
            // Moved into the staging folder, so a successful update removes it with that folder.
            if (!QFile::rename(backup, earlier))
                return fail(QStringLiteral("Die alte Datei %1 konnte nicht beiseitegelegt werden").arg(backup));
            step.earlierBackup = earlier;
        }
        if (!QFile::rename(step.target, backup)) {
            // The step is recorded without a backup, so rollBack leaves the untouched target alone
            // and only returns the earlier .old.
            m_replaced << step;
            return fail(QStringLiteral("Die Datei %1 konnte nicht beiseitegelegt werden").arg(step.target));
        }
        step.backup = backup;
    }
    // Recorded before the final rename, so a failed rename still restores the backup; placed stays
    // false so rollBack deletes nothing at the target.
    m_replaced << step;
    if (!QFile::rename(staged, step.target))
        return fail(QStringLiteral("Die neue Datei %1 konnte nicht eingesetzt werden").arg(step.target));
    m_replaced.last().placed = true;
    return true;
}

void UpdateInstaller::rollBack()
{
    // Reverse order undoes later steps first, keeping the .old names free for the earlier ones.
    for (qsizetype i = m_replaced.size() - 1; i >= 0; --i) {
        const Replaced& step = m_replaced[i];
        if (step.placed && !QFile::remove(step.target))
            m_log.write(QStringLiteral("Die neue Datei %1 konnte nicht entfernt werden").arg(step.target));
        if (!step.backup.isEmpty() && !QFile::rename(step.backup, step.target)) {
            m_intact = false;
            m_error += QStringLiteral("\nDie Datei %1 konnte nicht wiederhergestellt werden; sie liegt als %2 bereit.")
                           .arg(step.target, step.backup);
            m_log.write(QStringLiteral("Die Datei %1 konnte nicht wiederhergestellt werden").arg(step.target));
            // The backup still occupies target.old, so the earlier backup is not renamed onto it.
            continue;
        }
        if (!step.earlierBackup.isEmpty() && !QFile::rename(step.earlierBackup, step.target + QStringLiteral(".old")))
            m_log.write(QStringLiteral("Die alte Datei %1.old konnte nicht wiederhergestellt werden").arg(step.target));
    }
    m_replaced.clear();
    // Removing the staging folder also deletes any earlier backups that could not be returned.
    dropStaging();
    if (m_intact)
        m_log.write(QStringLiteral("Die bisherigen Dateien wurden wiederhergestellt"));
}

bool UpdateInstaller::install()
{
    if (!m_downloaded)
        return fail(QStringLiteral("Die Dateien des Updates wurden nicht vollständig geladen"));
    // Reset at once, so a second install needs a new download.
    m_downloaded = false;
    m_error.clear();
    m_replaced.clear();
    for (const UpdateCheck::File& file : std::as_const(m_offer.files)) {
        if (!replace(file)) {
            rollBack();
            return false;
        }
    }
    m_log.write(QStringLiteral("Update auf Version %1 installiert").arg(m_offer.version));
    return true;
}

bool UpdateInstaller::restart()
{
    // Empty when install has not succeeded, or when restart already ran; an offer always lists at
    // least one file.
    if (m_replaced.isEmpty())
        return fail(QStringLiteral("Das Update wurde nicht installiert"));
    QStringList arguments = m_arguments;
    arguments << restartArgument();
    // If the new program cannot start, the old files are restored so the running program keeps a
    // consistent folder.
    if (!m_starter || !m_starter(program(), arguments, m_programFolder)) {
        fail(QStringLiteral("Das neue Programm %1 konnte nicht gestartet werden").arg(program()));
        rollBack();
        return false;
    }
    // The running executable's own stays aside until the next update; it is what runs now.
    for (const Replaced& step : std::as_const(m_replaced)) {
        // Compared with the running executable's path, which may lie outside the program folder,
        // in which case every backup goes.
        if (!step.backup.isEmpty() && step.target != m_executablePath)
            QFile::remove(step.backup);
    }
    m_replaced.clear();
    // The staging folder goes now, taking with it the earlier backups moved into it.
    dropStaging();
    m_log.write(QStringLiteral("%1 gestartet").arg(program()));
    return true;
}
