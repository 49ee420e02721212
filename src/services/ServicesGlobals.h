#pragma once

#include <QString>

class TGF;

// Shared values of the services module.
inline TGF* GF = nullptr;

// The public address found by the last internet check; empty means offline.
inline QString OeffentlicheIP;
// Full path of the day's log file, rebuilt by every log entry.
inline QString LogFileName;

class ProgramIni;
// The program INI "VOVOZIDIZADA.INI", open from the main window's creation to the end of the run.
inline ProgramIni* IniFile = nullptr;

// The user's report layouts: ExePath + "EigeneBerichte/".
inline QString ReportsDir;

// Appearance of the run: read from the program INI by the main window at start, changed on the
// settings page, applied by form fitting.
inline QString CurrentStyle = QStringLiteral("Windows");
inline int FontSize = 10;
inline QString FontName = QStringLiteral("Segoe UI");
inline int ScaleFactor = 100;
// $00BBGGRR; 0x1FFFFFFF means no colour.
inline int AlternatingRowColor = 0x1FFFFFFF;

// Work area (screen minus panels) and pixels per inch of the screen that holds the main window.
inline int WorkareaHoehe = 0;
inline int WorkareaBreite = 0;
inline int WorkareaDPI = 96;

// The mail of a report: set by the mail buttons and the settings page before the report services
// send it.
inline QString MailBetreff;
inline QString MailEmpfaenger;
inline QString MailInhalt;
// Whether a report goes out as a draft opened in the mail program (INI key MAILMSOUTLOOK) rather
// than through the mail client's compose window.
inline bool EmailPerOutlook = false;
