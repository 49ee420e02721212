#pragma once

#include <QFont>
#include <QRect>
#include <QSize>

#include <optional>

class QWidget;

// Fits a window to the user's scale within the work area and gives it the appearance of the run.
class FormFitting
{
public:
    // Fits a window to the user's scale, centred in the work area of its screen, and gives it and
    // its controls the font, row colour and settings of the run, scaled with the window. The fit
    // starts from the window's design size (property "designSize", else its size at the first
    // fit); the ratio its contents were scaled by is left in the property "contentScale". A window
    // whose property "userPlacement" is true keeps its size and place while it fits the work area.
    // A window not maximized ends wholly inside the work area, its frame included.
    static void translation(QWidget* formname);
    // The run's font at the window's content scale.
    static QFont scaledFont(const QWidget* window);
    // Moves a window, and makes it smaller where it must, so that it lies wholly inside the area,
    // its frame included.
    static void keepInside(QWidget* window, const QRect& area);

    struct Fit
    {
        QRect geometry;      // new place and size, relative to the work area's origin
        double contentScale; // ratio for the window's contents: w2 / W or h2 / H
    };
    // A window of outer size `design` at `scalePercent` in a work area of `workarea`: the new place
    // and size, or nothing when the window keeps its size and place (scale 100, or a scaled size
    // that does not fit strictly inside the work area).
    static std::optional<Fit> fit(QSize design, int scalePercent, QSize workarea);
};
