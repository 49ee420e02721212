#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>
#include <optional>

// The arithmetic of fitting a window to the user's scale within the work area.
struct FormFit
{
    QRect geometry;      // new place and size, relative to the work area's origin
    double contentScale; // ratio for the window's contents: w2 / W or h2 / H
};

// A window of outer size `design` at `scalePercent` in a work area of `workarea`: the new place and
// size, or nothing when the window keeps its size and place (scale 100, or a scaled size that does
// not fit strictly inside the work area).
std::optional<FormFit> fitForm(QSize design, int scalePercent, QSize workarea);
