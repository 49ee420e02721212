#pragma once

#include <QByteArray>
#include <QString>

// Windows-1252, the code page the program's text files are read in on the workstations.
namespace Cp1252 {

// The byte for a character; '?' for what the code page lacks.
char encode(char32_t c);
QByteArray encode(const QString& text);
// Whether every character of the text has a byte of its own.
bool canEncode(const QString& text);

} // namespace Cp1252
