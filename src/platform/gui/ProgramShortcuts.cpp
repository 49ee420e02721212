/*
 * Keeps one program-wide list of actions under guarded pointers, which become null once an action
 * is destroyed; add registers each action once, and wins drops the nulls before matching the
 * pressed key.
 */
#include "ProgramShortcuts.h"

#include <QAction>
#include <QKeyEvent>
#include <QList>
#include <QPointer>

namespace {
QList<QPointer<QAction>>& actions()
{
    static QList<QPointer<QAction>> list;
    return list;
}
} // namespace

namespace ProgramShortcuts {

void add(QAction* action)
{
    if (action && !actions().contains(action))
        actions() << action;
}

bool wins(const QKeyEvent* event)
{
    actions().removeAll(nullptr);
    const QKeySequence pressed(event->keyCombination());
    for (QAction* action : std::as_const(actions())) {
        if (action->isEnabled() && action->shortcuts().contains(pressed))
            return true;
    }
    return false;
}

} // namespace ProgramShortcuts
