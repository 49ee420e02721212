#pragma once

#include <QColor>
#include <QPalette>
#include <QString>
#include <QStringList>

// The visual styles of the program. "Windows" is the plain system look; every other style is the
// Fusion widget style with a palette of the program's own.
class StyleManager
{
public:
    // Colours of the active style that the page toolbars and the status bar paint with.
    enum StyleColor
    {
        scWindow,
        scPanel,
        scBorder,
        scButtonNormal,
        scButtonHot,
        scButtonFocused,
        scCategoryButtonsGradientBase,
        scCategoryButtonsGradientEnd,
        scHighlight
    };
    enum StyleFont
    {
        sfWindowTextNormal,
        sfCaptionTextNormal,
        sfButtonTextNormal,
        sfButtonTextHot,
        sfHighlightText
    };

    // All style names, sorted as a sorted list shows them.
    static QStringList styleNames();
    static bool isStyle(const QString& name);

    // Applies the style to the application. A name that is not a style, or whose widget style
    // cannot be created, is reported through the prompt and leaves the look as it was.
    static bool trySetStyle(const QString& name);
    // "Windows" until another style has been applied.
    static QString activeStyle();

    // The palette a named style applies. The system look and an unknown name get one that sets no
    // colour, so that the desktop's colours show.
    static QPalette stylePalette(const QString& name);

    static QColor styleColor(StyleColor color);
    static QColor styleFontColor(StyleFont color);
};
