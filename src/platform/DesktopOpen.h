#pragma once

#include <QString>

// Opens a file in the desktop's program for its kind (xdg-open), and says whether one took it.
namespace DesktopOpen {

// False when no program could be started for the file or the opener reported a failure. An opener
// still running after handOffMs (some wait until their program closes) counts as having opened it.
bool openFile(const QString& path, int handOffMs = 3000);

} // namespace DesktopOpen
