#pragma once

#include "platform/IniStore.h"

#include <QRect>
#include <QString>

#include <optional>

class QWidget;

struct WindowPlacement
{
    // The normal (not maximized) geometry, in pixels of the screen it is measured on.
    QRect geometry;
    bool maximized = false;

    bool operator==(const WindowPlacement&) const = default;
};

// The window placement file "tavroform.ini", section "TavroHauptform": "Left" and "Top" as they
// are, "Right" and "Bottom" as Left plus width and Top plus height with the size converted to
// 96 pixels per inch, so the window keeps its size in inches on a screen of another density;
// "Maximized" 1 or 0.
class WindowPlacementIni
{
public:
    static QString fileName() { return QStringLiteral("tavroform.ini"); }
    static QString section() { return QStringLiteral("TavroHauptform"); }

    // The full path of the file.
    explicit WindowPlacementIni(const QString& path);

    IniStore& file() { return m_file; }
    QString lastError() const { return m_file.lastError(); }

    // The placement for a screen of `dpi`; nothing when no complete, non-empty one is stored.
    std::optional<WindowPlacement> load(int dpi) const;
    bool save(const WindowPlacement& placement, int dpi);

    // The window's normal geometry and state, at the logical dots per inch of its screen (the
    // unit its geometry is measured in).
    bool save(const QWidget& window);
    // Applies a stored placement; false when there is none. A position on no screen (a monitor
    // since removed) is dropped and only the size applied, so the window cannot get lost.
    bool restore(QWidget& window) const;

private:
    IniStore m_file;
};
