/*
 * Keeps a window's position, size and maximized flag in one ini section, storing the size at 96
 * dots per inch and the position unchanged. load scales the stored size to the density asked for
 * and save scales it back; the widget overloads take the density from the window's screen. restore
 * reads twice: unscaled to find the screen under the stored corner, then scaled for that screen.
 */
#include "WindowPlacementIni.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <limits>

namespace {

constexpr int ReferenceDpi = 96;

// Rounds to the nearest pixel: 800 at 96 dpi becomes 1200 at 144 dpi, and 1000 at 144 dpi becomes
// 667 at 96.
int convert(int length, int fromDpi, int toDpi)
{
    return qRound(double(length) * toDpi / fromDpi);
}

// A window without a screen counts as being at the reference density, so its size is not scaled.
int dpiOf(const QScreen* screen)
{
    return screen ? qRound(screen->logicalDotsPerInch()) : ReferenceDpi;
}

} // namespace

WindowPlacementIni::WindowPlacementIni(const QString& path) : m_file(path) {}

std::optional<WindowPlacement> WindowPlacementIni::load(int dpi) const
{
    if (dpi <= 0)
        dpi = ReferenceDpi;
    // Stands for an absent key; any one absent key gives no placement.
    constexpr int Missing = std::numeric_limits<int>::min();
    const int left = m_file.readInteger(section(), QStringLiteral("Left"), Missing);
    const int top = m_file.readInteger(section(), QStringLiteral("Top"), Missing);
    const int right = m_file.readInteger(section(), QStringLiteral("Right"), Missing);
    const int bottom = m_file.readInteger(section(), QStringLiteral("Bottom"), Missing);
    if (left == Missing || top == Missing || right == Missing || bottom == Missing)
        return std::nullopt;
    // Computed in 64 bits so that Right minus Left cannot overflow int, e.g. Left -2000000000 with
    // Right 2000000000.
    const qint64 width = qint64(right) - left;
    const qint64 height = qint64(bottom) - top;
    if (width <= 0 || height <= 0 || width > 100000 || height > 100000)
        return std::nullopt;
    WindowPlacement placement;
    // The position stays as stored and only the size is scaled: Left 10, Right 810 read at 144 dpi
    // gives width 1200.
    placement.geometry =
        QRect(left, top, convert(int(width), ReferenceDpi, dpi), convert(int(height), ReferenceDpi, dpi));
    placement.maximized = m_file.readBool(section(), QStringLiteral("Maximized"), false);
    return placement;
}

bool WindowPlacementIni::save(const WindowPlacement& placement, int dpi)
{
    if (dpi <= 0)
        dpi = ReferenceDpi;
    const QRect& g = placement.geometry;
    // Stored as edges: Left 100 with width 1200 at 144 dpi writes Right 900.
    const int right = g.left() + convert(g.width(), dpi, ReferenceDpi);
    const int bottom = g.top() + convert(g.height(), dpi, ReferenceDpi);
    return m_file.writeSection(
        section(), {{QStringLiteral("Left"), QString::number(g.left())},
                    {QStringLiteral("Top"), QString::number(g.top())},
                    {QStringLiteral("Right"), QString::number(right)},
                    {QStringLiteral("Bottom"), QString::number(bottom)},
                    {QStringLiteral("Maximized"), placement.maximized ? QStringLiteral("1") : QStringLiteral("0")}});
}

bool WindowPlacementIni::save(const QWidget& window)
{
    WindowPlacement placement;
    placement.maximized = window.isMaximized();
    // A maximized or full-screen window is saved with the geometry it returns to, not the one
    // filling the screen.
    placement.geometry = window.isMaximized() || window.isFullScreen() ? window.normalGeometry() : window.geometry();
    if (!placement.geometry.isValid())
        placement.geometry = window.geometry();
    return save(placement, dpiOf(window.screen()));
}

bool WindowPlacementIni::restore(QWidget& window) const
{
    // The stored size is meant for the screen the stored position lies on.
    const std::optional<WindowPlacement> atReference = load(ReferenceDpi);
    if (!atReference)
        return false;
    const QRect stored = atReference->geometry;
    // Read at 96 dpi the size is unscaled, so only the stored position decides the screen.
    QScreen* screen = QGuiApplication::screenAt(stored.topLeft());
    // For a position on no screen, the window's current screen supplies the density for the size.
    const std::optional<WindowPlacement> placement = load(dpiOf(screen ? screen : window.screen()));
    if (screen)
        window.setGeometry(placement->geometry);
    else
        window.resize(placement->geometry.size());
    // Adds the maximized flag to the window's other state flags instead of replacing them.
    if (placement->maximized)
        window.setWindowState(window.windowState() | Qt::WindowMaximized);
    return true;
}
