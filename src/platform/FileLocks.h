#pragma once

#include <QList>
#include <QString>

// Who holds a lock on a file, from the kernel's table of file locks. Only processes of this machine
// show; a lock taken over a network share by another machine does not.
namespace FileLocks {

// The processes holding a lock on the file at `path`, this one included; empty when there are none
// or the table cannot be read.
QList<qint64> holders(const QString& path);

// The name of a running process (its program's short name); empty when it cannot be read.
QString programName(qint64 pid);

// The first holder of a lock on the file that is another program than this one, with its name;
// false when every holder is this program or none is known.
bool heldByOtherProgram(const QString& path, qint64* pid = nullptr, QString* name = nullptr);

// The processes of this machine that have the file at `path` open, this one included, whether or not
// they hold a lock on it; empty when there are none or the file does not exist. Processes whose open
// files this one may not see (another user's, without the right to look) do not show.
QList<qint64> openers(const QString& path);

} // namespace FileLocks

// A file that this process is writing, held by a lock for as long as the object holds it, so that
// another process can tell it from one that a process which has ended left behind. The lock lies on
// a byte that SQLite never locks and belongs to this object's own descriptor: SQLite may open, lock
// and close the file meanwhile without releasing it.
class WorkFileLock
{
public:
    WorkFileLock() = default;
    ~WorkFileLock() { release(); }
    WorkFileLock(const WorkFileLock&) = delete;
    WorkFileLock& operator=(const WorkFileLock&) = delete;

    // Makes the file, empty, and holds it. False with errno set when the name is taken or the file
    // cannot be made.
    bool create(const QString& path);
    // Holds the file at path when no process holds it: then whoever wrote it has ended, and it was
    // left behind. False when it is held, missing, or cannot be locked at all.
    bool takeOver(const QString& path);
    // Lets the file go; it stays where it is.
    void release();

private:
    int m_fd = -1;
};
