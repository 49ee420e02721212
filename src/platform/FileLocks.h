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
