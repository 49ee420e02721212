#pragma once

#include "ReportPage.h"

#include <QImage>

class QPainter;

namespace Report {

// Draws prepared pages on any paint device: preview widgets, printers, images. Millimetres become device
// units through the device's logical DPI, so a page comes out at paper size on every device at scale 1;
// fonts keep their point size on paper. Text is laid out at scale 1 and then scaled, so it wraps the same
// way at every zoom.
class ReportPainter
{
public:
    // Draws the page with its top-left corner at the painter's origin. Without background, the page fill
    // and the background pictures are left out.
    static void paint(QPainter& painter, const Page& page, double scale = 1.0, bool drawBackground = true);

    // The page on white paper at the given resolution.
    static QImage render(const Page& page, double dpi, bool drawBackground = true);

    // Size of the page in device units of a device with the given resolution.
    static QSizeF deviceSize(const Page& page, double dpiX, double dpiY, double scale = 1.0);

    // The picture's rectangle in its box: the whole box, or centred when the aspect is kept.
    static QRectF imageRect(const ImageItem& item);
};

} // namespace Report
