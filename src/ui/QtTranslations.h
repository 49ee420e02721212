#pragma once

class QCoreApplication;

// Qt's own dialogs and buttons (Yes/No, the print and file dialogs) in German, from the Qt
// translations the system has (Debian's Qt translation package).
namespace QtTranslations {

// Loads and installs them on the application; false when the system has none, and Qt stays English.
bool installGerman(QCoreApplication& app);

} // namespace QtTranslations
