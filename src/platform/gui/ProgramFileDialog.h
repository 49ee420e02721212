#pragma once

class QFileDialog;

// The file dialogs of the program are Qt's own, on every desktop. Their file list writes dates and
// sizes in the program's locale (QLocale()), where Qt's file model would take the system's, which
// on a machine without a German locale shows English months ("12 Dec").
namespace ProgramFileDialog {

// Before the dialog is shown: also its font, size and icons.
void prepare(QFileDialog& dialog);

} // namespace ProgramFileDialog
