#pragma once

#include <QString>

class TForm1;

// The main window.
inline TForm1* Form1 = nullptr;

// The user's report layouts: ExePath + "EigeneBerichte/".
inline QString ReportsDir;
inline QString FontName = QStringLiteral("Segoe UI");

// Work area (screen minus panels) and pixels per inch of the screen that holds the main window.
inline int WorkareaHoehe = 0;
inline int WorkareaBreite = 0;
inline int WorkareaDPI = 96;

// Appearance of the run, read from the program INI at start.
inline QString CurrentStyle = QStringLiteral("Windows");
inline int FontSize = 10;
inline int ScaleFactor = 100;
// $00BBGGRR; 0x1FFFFFFF means no colour.
inline int AlternatingRowColor = 0x1FFFFFFF;
