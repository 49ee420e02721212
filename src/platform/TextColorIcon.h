#pragma once

#include <QIcon>

// Icons drawn in the text colour of the application's palette, so that they stay readable on the
// grounds of every style, dark ones included. The dark grey of a monochrome glyph takes the colour
// of button text (of disabled button text for a disabled icon) at the moment it is drawn; coloured
// and light parts keep their colours.
namespace TextColorIcon {

// The icon following the palette; a null icon stays null.
QIcon follow(const QIcon& icon);

// Whether a pixel is part of a glyph's dark grey ink.
bool isInk(QRgb pixel);

} // namespace TextColorIcon
