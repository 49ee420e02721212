// Program start: the main window, the data module and the database checker, in this order, then
// the message loop until the main window closes.

#include "BuildInfo.h"
#include "data/Globals.h"
#include "data/TDM2.h"
#include "data/TDatabaseChecker.h"
#include "platform/Clock.h"
#include "platform/Log.h"
#include "platform/Prompt.h"
#include "platform/TerminationSignals.h"
#include "platform/gui/GuardedApplication.h"
#include "platform/gui/MessageBoxPrompt.h"
#include "services/ServicesGlobals.h"
#include "services/TGF.h"
#include "services/UpdateInstaller.h"
#include "ui/QtTranslations.h"
#include "ui/SingleInstance.h"
#include "ui/TForm1.h"
#include "ui/UiGlobals.h"

#include <QApplication>
#include <QLocale>

int main(int argc, char** argv)
{
    pinLocalTimeZone();
    // An exception that an event handler lets through is shown and logged there, and the program
    // goes on.
    GuardedApplication app(argc, argv);
    // No display name: the desktop would append it to every window title the program sets.
    QApplication::setApplicationName(QStringLiteral("VovozIdizada"));
    QApplication::setApplicationVersion(QStringLiteral(VOVOZIDIZADA_PRODUCT_VERSION));
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    if (!QtTranslations::installGerman(app))
        qWarning("Qt's German translations are missing; Qt's dialogs stay English");
    MessageBoxPrompt prompt;
    ScopedPrompt scopedPrompt(&prompt);
    // Every error shown goes to the daily log too; it needs no services module yet.
    Log::installSink(&TGF::writelogentry);

    // One running program per program folder; a copy in another folder runs beside it. Started by
    // an update, the program waits until the one that installed it has ended.
    SingleInstance runOnce(TForm1::programFolder(QCoreApplication::arguments()));
    const bool afterUpdate = UpdateInstaller::startedAfterUpdate(QCoreApplication::arguments());
    if (!runOnce.runOnce(afterUpdate ? 180000 : 0))
        return 0;

    // In this order: the window's create handler runs before the other three exist, and the
    // services module reads the INI that it opened.
    TForm1 form;
    TDM2 dm;
    TGF gf;
    TDatabaseChecker checker(dm);
    // The window and the modules as the globals that routines read; set here only. The window hands
    // the data module and the services to its pages and dialogs.
    Form1 = &form;
    DM2 = &dm;
    GF = &gf;
    DatabaseChecker = &checker;
    QObject::connect(&runOnce, &SingleInstance::activationRequested, &form, &TForm1::bringToFront);

    // Logout or shutdown closes the program as its window does.
    TerminationSignals termination;
    QObject::connect(&termination, &TerminationSignals::terminationRequested, &form, &TForm1::closeForShutdown);

    form.show();
    const int result = app.exec();
    DatabaseChecker = nullptr;
    GF = nullptr;
    DM2 = nullptr;
    Form1 = nullptr;
    return result;
}
