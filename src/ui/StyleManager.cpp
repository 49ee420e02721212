/*
 * Switches the application between the platform's Windows widget style and a fixed table of named
 * colour schemes drawn with Fusion; either widget style is wrapped in IndicatorStyle, so that
 * check boxes and radio buttons stay visible in any palette. Names match case-insensitively and
 * are reduced to one canonical spelling. trySetStyle installs the style and its palette, passes
 * the palette change to every top-level window and records the name that activeStyle returns.
 * styleColor and styleFontColor read the colours back from the application palette, so they follow
 * the last successful switch.
 */
#include "ui/StyleManager.h"

#include "platform/Prompt.h"

#include <QApplication>
#include <QCommandLinkButton>
#include <QEvent>
#include <QPainter>
#include <QPainterPath>
#include <QProxyStyle>
#include <QStyle>
#include <QStyleFactory>
#include <QStyleOption>
#include <QWidget>

#include <cmath>

namespace {

// Both the name offered to the user and the Qt style factory key; it has no scheme, so it keeps
// the desktop's palette.
const QString SystemStyle = QStringLiteral("Windows");

// The palette roles a scheme sets directly, each as 0xRRGGBB; schemePalette derives the remaining
// roles from them.
struct Scheme
{
    const char* name;
    QRgb window;
    QRgb windowText;
    QRgb base;
    QRgb alternateBase;
    QRgb text;
    QRgb button;
    QRgb buttonText;
    QRgb highlight;
    QRgb highlightedText;
    QRgb link;
};

// Sorted by name. Light styles keep black text on light grounds; the dark ones invert it.
constexpr Scheme Schemes[] = {
    {"Iceberg Classico", 0xE6ECF2, 0x1D2733, 0xFFFFFF, 0xEEF3F8, 0x1D2733, 0xD5DFEA, 0x1D2733, 0x5E8FC2, 0xFFFFFF,
     0x2F6399},
    {"Onyx Blue", 0x2A2F36, 0xE4E8EE, 0x1E2227, 0x272C33, 0xE4E8EE, 0x353C45, 0xE4E8EE, 0x2F7FC1, 0xFFFFFF, 0x6CB2EB},
    {"Windows10", 0xF0F0F0, 0x000000, 0xFFFFFF, 0xF5F5F5, 0x000000, 0xE1E1E1, 0x000000, 0x0078D7, 0xFFFFFF, 0x0066CC},
    {"Windows10 Blue", 0xDCE8F6, 0x000000, 0xFFFFFF, 0xEDF3FB, 0x000000, 0xC4D9F1, 0x0B2A4F, 0x1B5FAA, 0xFFFFFF,
     0x1B5FAA},
    {"Windows10 Dark", 0x2B2B2B, 0xF0F0F0, 0x1E1E1E, 0x262626, 0xF0F0F0, 0x383838, 0xF0F0F0, 0x0078D7, 0xFFFFFF,
     0x4DA3FF},
    {"Windows10 Green", 0xE3F0E3, 0x000000, 0xFFFFFF, 0xF0F7F0, 0x000000, 0xC8E2C9, 0x133A16, 0x2E7D32, 0xFFFFFF,
     0x2E7D32},
    {"Windows10 Purple", 0xECE6F3, 0x000000, 0xFFFFFF, 0xF5F1F9, 0x000000, 0xD9CCE8, 0x2D1A47, 0x6A3D9A, 0xFFFFFF,
     0x6A3D9A},
    {"Windows10 SlateGray", 0xDFE3E7, 0x000000, 0xFFFFFF, 0xECEFF2, 0x000000, 0xC5CDD4, 0x1F2A33, 0x708090, 0xFFFFFF,
     0x4A5A6A},
};

// Null for an unknown name and for SystemStyle, which is not in the table.
const Scheme* findScheme(const QString& name)
{
    for (const Scheme& scheme : Schemes) {
        if (name.compare(QLatin1String(scheme.name), Qt::CaseInsensitive) == 0)
            return &scheme;
    }
    return nullptr;
}

QPalette schemePalette(const Scheme& s)
{
    const QColor window(s.window), button(s.button), text(s.text);
    // Light, mid and dark are derived from the button colour as Qt derives them.
    QPalette p(QColor(s.windowText), button, button.lighter(150), button.darker(200), button.darker(150), text,
               QColor(Qt::white), QColor(s.base), window);
    // The roles that the QPalette constructor does not take are set one by one.
    p.setColor(QPalette::ButtonText, QColor(s.buttonText));
    p.setColor(QPalette::AlternateBase, QColor(s.alternateBase));
    p.setColor(QPalette::Highlight, QColor(s.highlight));
    p.setColor(QPalette::HighlightedText, QColor(s.highlightedText));
    p.setColor(QPalette::Link, QColor(s.link));
    // Visited links are the link colour darkened by darker(130).
    p.setColor(QPalette::LinkVisited, QColor(s.link).darker(130));
    p.setColor(QPalette::ToolTipBase, QColor(s.base));
    p.setColor(QPalette::ToolTipText, text);
    // Placeholder text is the text colour at alpha 128 of 255, about half opacity.
    QColor placeholder = text;
    placeholder.setAlpha(128);
    p.setColor(QPalette::PlaceholderText, placeholder);

    // A scheme with light window text, that is a dark scheme, gets the darker grey for disabled
    // text; Onyx Blue's 0xE4E8EE, for example, is above lightness 128 and so gets 0x808080.
    const QColor disabledText =
        QColor(s.windowText).lightness() > 128 ? QColor(0x80, 0x80, 0x80) : QColor(0x9A, 0x9A, 0x9A);
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        p.setColor(QPalette::Disabled, role, disabledText);
    p.setColor(QPalette::Disabled, QPalette::Highlight, window.darker(130));
    return p;
}

// Empty for an unknown or empty name; isStyle and trySetStyle both take an empty result to mean
// unknown.
QString canonicalName(const QString& name)
{
    if (name.compare(SystemStyle, Qt::CaseInsensitive) == 0)
        return SystemStyle;
    const Scheme* scheme = findScheme(name);
    return scheme ? QString::fromLatin1(scheme->name) : QString();
}

// Mixes per channel, `share` of a and the rest of b; the result is always opaque, so any alpha of
// a or b is lost.
QColor mix(const QColor& a, const QColor& b, double share)
{
    return QColor::fromRgbF(a.redF() * share + b.redF() * (1 - share), a.greenF() * share + b.greenF() * (1 - share),
                            a.blueF() * share + b.blueF() * (1 - share));
}

// Stays at SystemStyle until a trySetStyle succeeds; a failed call leaves it as it was.
QString g_activeStyle = SystemStyle;

// Relative luminance from linearised sRGB channels: 0 for black and 1 for white.
double relativeLuminance(const QColor& c)
{
    const auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}

// The contrast ratio, from 1 for equal colours up to 21 for black against white: (1 + 0.05) / (0 +
// 0.05).
double contrast(const QColor& a, const QColor& b)
{
    const double la = relativeLuminance(a), lb = relativeLuminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The widget style with indicators of radio buttons and check boxes that can be seen in every
// palette: the styles' own outline them in a shade of the window colour, which on a dark window is
// nearly as dark as the window.
class IndicatorStyle : public QProxyStyle
{
public:
    using QProxyStyle::QProxyStyle;

    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget) const override
    {
        if (element != PE_IndicatorCheckBox && element != PE_IndicatorRadioButton) {
            QProxyStyle::drawPrimitive(element, option, painter, widget);
            return;
        }
        // Disabled indicators take every colour from the palette's Disabled group.
        const QPalette::ColorGroup group = option->state & State_Enabled ? QPalette::Normal : QPalette::Disabled;
        const QPalette& palette = option->palette;
        const QColor window = palette.color(group, QPalette::Window);
        const QColor ink = palette.color(group, QPalette::Text);
        QColor inside = palette.color(group, QPalette::Base);
        // A pressed indicator's inside is tinted 15% towards the ink.
        if (option->state & State_Sunken)
            inside = mix(ink, inside, 0.15);
        // The outline between the text colour and the window, as light as it can be while it
        // stands out from the window and from the inside as clearly as text does, so that its
        // softened edges still stand out by 3:1.
        QColor outline = ink;
        // Tries shares from 0.5 upwards in steps of 0.05, about ten candidates, and keeps the
        // first that reaches 4.5:1 against both the window and the inside; if none does, the
        // outline stays at full ink. With black ink on white, 0.5 gives only about 4.0:1, and 0.55
        // (grey near 0x73) gives about 4.8:1, so 0.55 wins.
        for (double share = 0.5; share < 1; share += 0.05) {
            const QColor candidate = mix(ink, window, share);
            if (contrast(candidate, window) >= 4.5 && contrast(candidate, inside) >= 4.5) {
                outline = candidate;
                break;
            }
        }
        // Only keyboard focus replaces the outline with the highlight colour, and only when that
        // colour stands out from the window by 3:1.
        if (option->state & State_HasFocus && option->state & State_KeyboardFocusChange) {
            const QColor focus = palette.color(group, QPalette::Highlight);
            if (contrast(focus, window) >= 3)
                outline = focus;
        }

        painter->save();
        painter->setRenderHint(QPainter::Antialiasing, true);
        // The half-pixel inset puts one-pixel lines on pixel centres, so antialiasing keeps them
        // sharp.
        const QRectF box = QRectF(option->rect).adjusted(0.5, 0.5, -0.5, -0.5);
        // The pen grows with the box: a 13-wide box draws at 1, a 26-wide box at 2, and never
        // below 1.
        const qreal pen = std::max<qreal>(1, box.width() / 13);
        painter->setPen(QPen(outline, pen));
        painter->setBrush(inside);
        if (element == PE_IndicatorRadioButton) {
            painter->drawEllipse(box);
            if (option->state & State_On) {
                // The dot's radius is 26% of the box width, so it fills about half of the circle's
                // diameter.
                const qreal dot = box.width() * 0.26;
                painter->setPen(Qt::NoPen);
                painter->setBrush(ink);
                painter->drawEllipse(box.center(), dot, dot);
            }
        } else {
            painter->drawRect(box);
            // The mark area is inset by 20% on each side; its pen is a seventh of the box width,
            // never below 1.5.
            const QRectF mark =
                box.adjusted(box.width() * 0.2, box.height() * 0.2, -box.width() * 0.2, -box.height() * 0.2);
            painter->setPen(
                QPen(ink, std::max<qreal>(1.5, box.width() / 7), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            painter->setBrush(Qt::NoBrush);
            // The partly checked state wins over On and draws a dash across the middle.
            if (option->state & State_NoChange) {
                painter->drawLine(QPointF(mark.left(), mark.center().y()), QPointF(mark.right(), mark.center().y()));
            } else if (option->state & State_On) {
                // The tick runs from the left middle down to the bottom at 38% of the width, then
                // up to the top right.
                QPainterPath tick;
                tick.moveTo(mark.left(), mark.center().y());
                tick.lineTo(mark.left() + mark.width() * 0.38, mark.bottom());
                tick.lineTo(mark.right(), mark.top());
                painter->drawPath(tick);
            }
        }
        painter->restore();
    }
};

} // namespace

QStringList StyleManager::styleNames()
{
    // SystemStyle sorts in with the schemes; being a prefix of "Windows10", it comes before every
    // Windows10 scheme.
    QStringList names{SystemStyle};
    for (const Scheme& scheme : Schemes)
        names << QString::fromLatin1(scheme.name);
    names.sort(Qt::CaseInsensitive);
    return names;
}

bool StyleManager::isStyle(const QString& name)
{
    return !canonicalName(name).isEmpty();
}

bool StyleManager::trySetStyle(const QString& name)
{
    const QString canonical = canonicalName(name);
    QStyle* style = nullptr;
    if (!canonical.isEmpty()) {
        // The platform style for SystemStyle, Fusion for every scheme; if the factory cannot
        // create the style, this fails just like an unknown name.
        if (QStyle* widgets =
                QStyleFactory::create(canonical == SystemStyle ? QStringLiteral("Windows") : QStringLiteral("Fusion")))
            style = new IndicatorStyle(widgets);
    }
    // On failure neither the style, the palette nor the recorded name changes.
    if (!style) {
        Prompt::current().message(
            QStringLiteral("Der Style \"%1\" ist unbekannt oder kann nicht verwendet werden. Die Darstellung bleibt "
                           "unverändert.")
                .arg(name));
        return false;
    }
    // The application takes ownership of the style and deletes the one it replaces.
    QApplication::setStyle(style);
    // The replaced style takes the hover attribute from the buttons it polished. A command-link button
    // sets it for itself: without it, it is not repainted when the mouse leaves, and a clicked one
    // would keep its raised frame.
    for (QWidget* widget : QApplication::allWidgets()) {
        if (auto* button = qobject_cast<QCommandLinkButton*>(widget))
            button->setAttribute(Qt::WA_Hover);
    }
    // For SystemStyle this is the empty palette of stylePalette, so the desktop colours come back.
    QApplication::setPalette(stylePalette(canonical));
    // Windows not yet shown have no native window that would pass the change on to them.
    for (QWidget* window : QApplication::topLevelWidgets()) {
        // The event is sent to every top-level window, shown or not.
        QEvent change(QEvent::ApplicationPaletteChange);
        QCoreApplication::sendEvent(window, &change);
    }
    g_activeStyle = canonical;
    return true;
}

QString StyleManager::activeStyle()
{
    return g_activeStyle;
}

QPalette StyleManager::stylePalette(const QString& name)
{
    // Unknown names and SystemStyle fall through to the empty palette.
    if (const Scheme* scheme = findScheme(name))
        return schemePalette(*scheme);
    // Sets no colour: Qt fills every role from the desktop's palette.
    QPalette none;
    none.setResolveMask(0);
    return none;
}

QColor StyleManager::styleColor(StyleColor color)
{
    const QPalette p = QApplication::palette();
    const QColor button = p.color(QPalette::Button);
    const QColor highlight = p.color(QPalette::Highlight);
    switch (color) {
    case scWindow:
    case scPanel:
        return p.color(QPalette::Window);
    case scBorder:
        return p.color(QPalette::Mid);
    case scButtonNormal:
    case scCategoryButtonsGradientBase:
        return button;
    case scCategoryButtonsGradientEnd:
        // A light button is darkened by darker(108) and a dark one lightened by lighter(125);
        // Windows10's 0xE1E1E1, for example, is above lightness 128 and is darkened.
        return button.lightness() > 128 ? button.darker(108) : button.lighter(125);
    case scButtonHot:
        // Hot is a quarter of the highlight mixed into the button colour, and focused nearly half
        // of it.
        return mix(highlight, button, 0.25);
    case scButtonFocused:
        return mix(highlight, button, 0.45);
    case scHighlight:
        return highlight;
    }
    // Reached only by a value that is none of the enum's cases.
    return button;
}

QColor StyleManager::styleFontColor(StyleFont color)
{
    const QPalette p = QApplication::palette();
    switch (color) {
    case sfWindowTextNormal:
    case sfCaptionTextNormal:
        return p.color(QPalette::WindowText);
    case sfButtonTextNormal:
    case sfButtonTextHot:
        return p.color(QPalette::ButtonText);
    case sfHighlightText:
        return p.color(QPalette::HighlightedText);
    }
    return p.color(QPalette::WindowText);
}
