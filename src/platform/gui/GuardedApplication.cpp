#include "GuardedApplication.h"

#include "platform/Prompt.h"

GuardedApplication::GuardedApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool GuardedApplication::notify(QObject* receiver, QEvent* event)
{
    // Not through showErrors: this runs for every event, and needs nothing built for it.
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        showCaughtError();
    }
    return false;
}
