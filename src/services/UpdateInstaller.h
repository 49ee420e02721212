#pragma once

#include "UpdateCheck.h"
#include "UpdateLog.h"

#include "platform/FileLocks.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class QTemporaryDir;

// Installs an offered update into the program folder in two steps. download() fetches every file
// into a temporary folder inside the program folder (so on its file system) and checks each CRC-32;
// only when all arrived whole does install() replace the installed files, moving each aside as
// "<name>.old" first (the running executable too), and start the new program. A step that fails
// puts every file back as it was, so the installed program stays as it was, byte for byte.
class UpdateInstaller
{
public:
    // Bytes received of the file at `file` in the offer's list, and its size, -1 while unknown.
    using Progress = std::function<void(int file, qint64 received, qint64 total)>;
    // Starts a program without waiting for it; false when it could not be started.
    using Starter = std::function<bool(const QString& program, const QStringList& arguments, const QString& folder)>;

    // `programFolder` is ExePath; `executablePath` the running program's file, started again after
    // the update unless the update brings a file of that name into the program folder.
    UpdateInstaller(const QString& programFolder, const QString& executablePath, const UpdateCheck::Offer& offer);
    ~UpdateInstaller();
    UpdateInstaller(const UpdateInstaller&) = delete;
    UpdateInstaller& operator=(const UpdateInstaller&) = delete;

    // Given to the program started after an update: it then waits for this one to end.
    static QString restartArgument() { return QStringLiteral("--after-update"); }
    static bool startedAfterUpdate(const QStringList& arguments);
    static quint32 fileCrc32(const QString& path, bool* ok);
    // The file in the downloads' folder that the update downloading into it holds, so that another
    // process can tell its folder from one that an update cut off with its process left behind.
    static QString stagingLockName() { return QStringLiteral(".update.lock"); }
    // Removes the downloads' folders in the program folder that no running update holds. Returns
    // the folders removed.
    static QStringList removeLeftovers(const QString& programFolder);

    // Without data for this long, a file is given up.
    void setTimeoutMs(int ms) { m_timeoutMs = ms; }
    void setProgress(Progress progress) { m_progress = std::move(progress); }
    // The waits let user input through (a Cancel button); the caller keeps other windows from it.
    void setUserInput(bool on) { m_userInput = on; }
    // Replaces the detached start, for tests.
    void setStarter(Starter starter) { m_starter = std::move(starter); }
    // Of the program started after the update, without the program itself; by default this
    // program's own.
    void setArguments(const QStringList& arguments) { m_arguments = arguments; }

    // The program install() starts.
    QString program() const;

    // Fetches and checks every file; false when one failed, came corrupt or the user cancelled.
    bool download();
    // After download(): replaces the installed files; false, with everything put back, when one
    // could not be replaced.
    bool install();
    // After install(): starts the new program; false, with everything put back, when it could not be
    // started.
    bool restart();
    // Ends download() as cancelled.
    void cancel();

    bool cancelled() const { return m_cancelled; }
    // Why the last step failed, naming the file.
    QString error() const { return m_error; }
    // False only when a failed step could not put a file back.
    bool intact() const { return m_intact; }

private:
    struct Replaced
    {
        QString target;
        QString backup;        // empty: there was no file before
        QString earlierBackup; // where the backup of an earlier update waits; empty: there was none
        bool placed = false;
    };
    bool fail(const QString& error);
    // Makes the downloads' folder and holds it; false with the error set.
    bool makeStaging();
    void dropStaging();
    bool replace(const UpdateCheck::File& file);
    void rollBack();

    QString m_programFolder;
    QString m_executablePath;
    UpdateCheck::Offer m_offer;
    UpdateLog m_log;
    int m_timeoutMs = 30000;
    Progress m_progress;
    bool m_userInput = false;
    Starter m_starter;
    QStringList m_arguments;
    std::unique_ptr<QTemporaryDir> m_staging;
    WorkFileLock m_stagingLock;
    bool m_downloaded = false;
    QList<Replaced> m_replaced;
    bool m_intact = true;
    bool m_cancelRequested = false;
    bool m_cancelled = false;
    QString m_error;
};
