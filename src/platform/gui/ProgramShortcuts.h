#pragma once

class QAction;
class QKeyEvent;

// Shortcuts of the program that win over the keys of a cell editor: an editor of a grid lets
// them through to their action rather than using the key itself (a line edit would take Ctrl+U
// to clear the text typed).
namespace ProgramShortcuts {

// The action's shortcuts win from now on, for as long as the action lives.
void add(QAction* action);
// Whether the key of a key or shortcut-override event is a shortcut of an enabled action added.
bool wins(const QKeyEvent* event);

} // namespace ProgramShortcuts
