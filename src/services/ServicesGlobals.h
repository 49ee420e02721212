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
