/*
 * Checks that the path names an existing file, then hands its absolute path to xdg-open with the
 * opener's error output discarded.
 */
#include "DesktopOpen.h"

#include "ProgramHandOff.h"

#include <QFileInfo>

namespace DesktopOpen {

bool openFile(const QString& path, int handOffMs)
{
    if (!QFileInfo(path).isFile())
        return false;
    return ProgramHandOff::run(QStringLiteral("xdg-open"), {QFileInfo(path).absoluteFilePath()}, handOffMs,
                               ProgramHandOff::ErrorOutput::Discard)
        .handedOver();
}

} // namespace DesktopOpen
