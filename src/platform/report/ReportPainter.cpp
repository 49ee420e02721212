/*
 * Draws prepared pages, whose items are in millimetres, onto any QPainter. MmMap converts
 * millimetres to device pixels from the device's logical DPI. paint sends each item through
 * std::visit to the matching draw overload, in list order, so later items cover earlier ones.
 * render paints a page onto a white image tagged with the requested resolution. deviceSize and
 * imageRect give the sizes in pixels and millimetres that callers need.
 */
#include "ReportPainter.h"

#include <QPaintDevice>
#include <QPainter>

namespace Report {

namespace {

constexpr double MmPerInch = 25.4;

class MmMap
{
public:
    // Pixels per millimetre on each axis. At 96 dpi this is 96 / 25.4 ≈ 3.78, so a 210 mm width
    // becomes about 794 pixels.
    MmMap(double dpiX, double dpiY) : m_x(dpiX / MmPerInch), m_y(dpiY / MmPerInch) {}

    QPointF point(QPointF mm) const { return {mm.x() * m_x, mm.y() * m_y}; }
    QRectF rect(const QRectF& mm) const { return {point(mm.topLeft()), point(mm.bottomRight())}; }
    // Pen widths are given once for both directions; the mean keeps them right on non-square devices.
    double width(double mm) const { return mm * (m_x + m_y) / 2; }

private:
    double m_x, m_y;
};

// A full frame is drawn as one rectangle so its corners miter. Partial frames are separate lines
// with square caps, so adjoining sides still meet at the corner.
void drawFrame(QPainter& p, const MmMap& map, const QRectF& boxMm, const Frame& frame)
{
    if (!frame.any())
        return;
    QPen pen(frame.color, map.width(frame.width), Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    const QRectF r = map.rect(boxMm);
    if (frame.left && frame.top && frame.right && frame.bottom) {
        p.drawRect(r);
        return;
    }
    if (frame.left)
        p.drawLine(r.topLeft(), r.bottomLeft());
    if (frame.top)
        p.drawLine(r.topLeft(), r.topRight());
    if (frame.right)
        p.drawLine(r.topRight(), r.bottomRight());
    if (frame.bottom)
        p.drawLine(r.bottomLeft(), r.bottomRight());
}

void fill(QPainter& p, const QRectF& r, const QColor& color)
{
    if (color.isValid())
        p.fillRect(r, color);
}

// Each overload takes the background flag so all of them share the one signature that the visit in
// paint calls.
void draw(QPainter& p, const MmMap& map, const TextItem& t, bool)
{
    const QRectF r = map.rect(t.box);
    fill(p, r, t.fill);
    if (!t.text.isEmpty()) {
        p.save();
        // Text the layout did not make room for is cut at its box, as on paper.
        p.setClipRect(r, Qt::IntersectClip);
        p.setFont(t.font);
        p.setPen(t.color);
        // The alignment flags and Qt::TextWordWrap share the single int that drawText takes.
        int flags = int(t.alignment);
        if (t.wordWrap)
            flags |= Qt::TextWordWrap;
        p.drawText(r, flags, t.text);
        p.restore();
    }
    drawFrame(p, map, t.box, t.frame);
}

void draw(QPainter& p, const MmMap& map, const LineItem& l, bool)
{
    p.setPen(QPen(l.color, map.width(l.width), Qt::SolidLine, Qt::SquareCap));
    p.drawLine(map.point(l.from), map.point(l.to));
}

void draw(QPainter& p, const MmMap& map, const RectItem& r, bool)
{
    fill(p, map.rect(r.box), r.fill);
    drawFrame(p, map, r.box, r.frame);
}

void draw(QPainter& p, const MmMap& map, const ImageItem& i, bool drawBackground)
{
    if (i.image.isNull() || (i.background && !drawBackground))
        return;
    p.drawImage(map.rect(ReportPainter::imageRect(i)), i.image);
}

} // namespace

void ReportPainter::paint(QPainter& painter, const Page& page, double scale, bool drawBackground)
{
    const QPaintDevice* device = painter.device();
    // Without a device, the map assumes 96 dpi.
    const MmMap map(device ? device->logicalDpiX() : 96, device ? device->logicalDpiY() : 96);

    painter.save();
    // scale applies on top of the painter's transform, so 0.5 draws the page at half size while
    // MmMap stays at the device's DPI.
    painter.scale(scale, scale);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // With backgrounds off, the page colour is skipped here, and ImageItems marked as background
    // are skipped in draw.
    if (drawBackground)
        fill(painter, map.rect(QRectF(QPointF(0, 0), page.size)), page.background);
    for (const Item& item : page.items) {
        std::visit([&](const auto& it) { draw(painter, map, it, drawBackground); }, item);
    }
    painter.restore();
}

QImage ReportPainter::render(const Page& page, double dpi, bool drawBackground)
{
    // At 150 dpi an A4 page is about 1240 × 1754 pixels. expandedTo keeps the image at least 1×1
    // for an empty page size.
    const QSize size = deviceSize(page, dpi, dpi).toSize().expandedTo(QSize(1, 1));
    QImage image(size, QImage::Format_RGB32);
    // At 150 dpi this is qRound(5905.5) = 5906. paint reads the image's logical DPI back from this
    // value, so the millimetre map matches the image size.
    const int dotsPerMeter = qRound(dpi / MmPerInch * 1000);
    image.setDotsPerMeterX(dotsPerMeter);
    image.setDotsPerMeterY(dotsPerMeter);
    image.fill(Qt::white);
    QPainter painter(&image);
    paint(painter, page, 1.0, drawBackground);
    return image;
}

QSizeF ReportPainter::deviceSize(const Page& page, double dpiX, double dpiY, double scale)
{
    return {page.size.width() * dpiX / MmPerInch * scale, page.size.height() * dpiY / MmPerInch * scale};
}

// With keepAspect, the image is scaled to fit the box and centred. For example, a 400×200 image in
// a 50×50 mm box becomes 50×25 mm, placed 12.5 mm below the box's top.
QRectF ReportPainter::imageRect(const ImageItem& item)
{
    if (!item.keepAspect || item.image.isNull())
        return item.box;
    QSizeF fitted = QSizeF(item.image.size()).scaled(item.box.size(), Qt::KeepAspectRatio);
    QRectF r(QPointF(0, 0), fitted);
    r.moveCenter(item.box.center());
    return r;
}

} // namespace Report
