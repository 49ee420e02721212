/*
 * Draws the layout it is handed as a sheet and lets the mouse edit it. Bands are stacked down the
 * page, each as a caption strip of CaptionHeight mm, then its strip, then a gap of BandGap mm, and
 * objects are placed relative to the strip's top-left corner at the left margin. All geometry is
 * kept in millimetres; toView and toMm convert to widget pixels using logical DPI, zoom and the
 * Pad offset. A press hit-tests and records the original geometry, each move recomputes from those
 * originals snapped to whole millimetres, and a release emits editFinished only if something
 * moved. Keys are not applied here but emitted as signals for the owner, who shares the same
 * ReportLayout object.
 */
#include "ReportDesignerCanvas.h"

#include "platform/report/ReportPainter.h"

#include <QDir>
#include <QImageReader>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>
#include <cmath>

namespace Report {

namespace {

constexpr double MmPerInch = 25.4;
constexpr int Pad = 12;        // pixels around the sheet
constexpr double HandlePx = 7; // size of the resize handle in pixels
constexpr double EdgePx = 3;   // how near to a band's bottom edge its height is dragged

// A line's box spans its two endpoints; normalized() keeps width and height non-negative for lines
// drawn leftwards or upwards, e.g. (10,5)-(2,5) gives x 2, width 8, height 0.
QRectF lineBox(const QLineF& line)
{
    return QRectF(line.p1(), line.p2()).normalized();
}

} // namespace

// Returns an empty text for a value outside the listed cases.
QString designerBandCaption(BandType type)
{
    switch (type) {
    case BandType::ReportTitle:
        return QStringLiteral("Berichtstitel");
    case BandType::PageHeader:
        return QStringLiteral("Seitenkopf");
    case BandType::ColumnHeader:
        return QStringLiteral("Spaltenkopf");
    case BandType::GroupHeader:
        return QStringLiteral("Gruppenkopf");
    case BandType::MasterData:
        return QStringLiteral("Hauptdaten");
    case BandType::DetailData:
        return QStringLiteral("Detaildaten");
    case BandType::GroupFooter:
        return QStringLiteral("Gruppenfuß");
    case BandType::MasterFooter:
        return QStringLiteral("Datenfuß");
    case BandType::ReportSummary:
        return QStringLiteral("Berichtsende");
    case BandType::PageFooter:
        return QStringLiteral("Seitenfuß");
    }
    return {};
}

DesignerCanvas::DesignerCanvas(ReportLayout* layout, QWidget* parent) : QWidget(parent), m_layout(layout)
{
    setObjectName(QStringLiteral("designerCanvas"));
    // StrongFocus lets arrow keys and Delete reach keyPressEvent; mouse tracking makes
    // mouseMoveEvent run without a button held, so the cursor can follow the hit test.
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(0x9a, 0xa0, 0xa6));
    setPalette(pal);
    updateSize();
}

void DesignerCanvas::setZoom(double zoom)
{
    // The pixel size depends on the zoom, so the widget is resized as well as repainted.
    m_zoom = std::clamp(zoom, 0.25, 4.0);
    updateSize();
    update();
}

void DesignerCanvas::select(int band, int object)
{
    // An invalid band clears the whole selection; an invalid object falls back to selecting just
    // the band. The signal is emitted even when nothing changed.
    if (band < 0 || band >= m_layout->bands.size())
        band = object = -1;
    else if (object < -1 || object >= m_layout->bands.at(band).objects.size())
        object = -1;
    m_band = band;
    m_object = object;
    updateSize();
    update();
    emit selectionChanged();
}

double DesignerCanvas::pixelsPerMm() const
{
    // For example 96 dpi at zoom 1 gives 96 / 25.4 ≈ 3.78 pixels per millimetre.
    return logicalDpiX() / MmPerInch * m_zoom;
}

QPointF DesignerCanvas::toView(const QPointF& mm) const
{
    return mm * pixelsPerMm() + QPointF(Pad, Pad);
}

QPointF DesignerCanvas::toMm(const QPointF& view) const
{
    return (view - QPointF(Pad, Pad)) / pixelsPerMm();
}

double DesignerCanvas::bandTop(int band) const
{
    // Each earlier band adds its caption, its height (negative heights count as 0) and the gap;
    // the band's own caption is added last. With marginTop 10 and a first band 20 mm high,
    // bandTop(0) is 15 and bandTop(1) is 10 + 5 + 20 + 1 + 5 = 41.
    double y = m_layout->page.marginTop;
    for (int i = 0; i < band && i < m_layout->bands.size(); ++i)
        y += CaptionHeight + std::max(0.0, m_layout->bands.at(i).height) + BandGap;
    return y + CaptionHeight;
}

QRectF DesignerCanvas::objectBox(int band, int object) const
{
    const LayoutObject& o = m_layout->bands.at(band).objects.at(object);
    const QPointF origin(m_layout->page.marginLeft, bandTop(band));
    // Object coordinates are relative to the band strip, so they are shifted by the left margin
    // and the band's top.
    return (o.type == ObjectType::Line ? lineBox(o.line) : o.rect).translated(origin);
}

QSizeF DesignerCanvas::sheetSize() const
{
    const int n = int(m_layout->bands.size());
    // The sheet grows past the page height when the bands need more room, e.g. bands ending at 300
    // mm with a 10 mm bottom margin on a 297 mm page give 310 mm; with no bands only the two
    // margins count.
    const double used = (n ? bandTop(n - 1) + std::max(0.0, m_layout->bands.last().height) : m_layout->page.marginTop) +
                        m_layout->page.marginBottom;
    return {m_layout->page.size.width(), std::max(m_layout->page.size.height(), used)};
}

QSize DesignerCanvas::sizeHint() const
{
    const QSizeF s = sheetSize() * pixelsPerMm();
    // Rounding up keeps a partial pixel of the sheet from being cut off; Pad is added on both
    // sides.
    return QSize(int(std::ceil(s.width())) + 2 * Pad, int(std::ceil(s.height())) + 2 * Pad);
}

void DesignerCanvas::updateSize()
{
    const QSize s = sizeHint();
    if (size() != s)
        resize(s);
    // The minimum size stops a layout from squeezing the canvas smaller than the sheet.
    setMinimumSize(s);
}

QRectF DesignerCanvas::handleBox(int band, int object) const
{
    const LayoutObject& o = m_layout->bands.at(band).objects.at(object);
    // For a line the handle sits on p2, the end a resize drag moves; for other objects on the
    // box's bottom-right corner.
    const QPointF corner = o.type == ObjectType::Line ? o.line.p2() + QPointF(m_layout->page.marginLeft, bandTop(band))
                                                      : objectBox(band, object).bottomRight();
    // The handle keeps HandlePx pixels on screen whatever the zoom, e.g. about 1.85 mm at 3.78
    // pixels per mm.
    const double h = HandlePx / pixelsPerMm();
    return QRectF(corner - QPointF(h / 2, h / 2), QSizeF(h, h));
}

DesignerCanvas::Hit DesignerCanvas::hitTest(const QPointF& mm) const
{
    // Two pixels plus half a millimetre of slack make zero-height lines and thin objects
    // clickable.
    const double tolerance = 2 / pixelsPerMm() + 0.5;
    // The selected object's handle is tested first, so it wins over any object lying on top of it.
    if (m_band >= 0 && m_object >= 0 && handleBox(m_band, m_object).contains(mm))
        return {m_band, m_object, Drag::Resize};
    for (int b = 0; b < m_layout->bands.size(); ++b) {
        const auto& objects = m_layout->bands.at(b).objects;
        // Objects are scanned from last to first because later objects are painted over earlier
        // ones.
        for (int i = int(objects.size()) - 1; i >= 0; --i) {
            const QRectF box = objectBox(b, i).adjusted(-tolerance, -tolerance, tolerance, tolerance);
            if (box.contains(mm))
                return {b, i, Drag::Move};
        }
    }
    const double left = m_layout->page.marginLeft, right = m_layout->page.size.width() - m_layout->page.marginRight;
    // Clicks beside the printable width hit no band.
    if (mm.x() < left || mm.x() > right)
        return {};
    for (int b = 0; b < m_layout->bands.size(); ++b) {
        const double top = bandTop(b), bottom = top + std::max(0.0, m_layout->bands.at(b).height);
        // The bottom edge is tested before the band body, so a click within EdgePx pixels of it
        // drags the height rather than selecting the band.
        if (std::abs(mm.y() - bottom) <= EdgePx / pixelsPerMm())
            return {b, -1, Drag::BandHeight};
        // The caption strip above a band counts as part of that band.
        if (mm.y() >= top - CaptionHeight && mm.y() < bottom)
            return {b, -1, Drag::None};
    }
    return {};
}

void DesignerCanvas::mousePressEvent(QMouseEvent* event)
{
    setFocus(Qt::MouseFocusReason);
    if (event->button() != Qt::LeftButton)
        return;
    const QPointF mm = toMm(event->position());
    const Hit hit = hitTest(mm);
    // Selecting only on a change avoids a redundant selectionChanged on every click.
    if (hit.band != m_band || hit.object != m_object)
        select(hit.band, hit.object);
    m_drag = hit.drag;
    m_dragChanged = false;
    m_dragStart = mm;
    // The originals are kept so each move is computed from the press position, not accumulated
    // step by step with rounding errors.
    if (hit.band >= 0) {
        const Band& band = m_layout->bands.at(hit.band);
        m_origHeight = band.height;
        if (hit.object >= 0) {
            m_origRect = band.objects.at(hit.object).rect;
            m_origLine = band.objects.at(hit.object).line;
        }
    }
}

void DesignerCanvas::mouseMoveEvent(QMouseEvent* event)
{
    const QPointF mm = toMm(event->position());
    // Without an active drag the move only updates the cursor to show what a press would do.
    if (m_drag == Drag::None || m_band < 0) {
        const Hit hit = hitTest(mm);
        setCursor(hit.drag == Drag::Resize       ? Qt::SizeFDiagCursor
                  : hit.drag == Drag::BandHeight ? Qt::SizeVerCursor
                  : hit.drag == Drag::Move       ? Qt::SizeAllCursor
                                                 : Qt::ArrowCursor);
        return;
    }
    const QPointF delta = mm - m_dragStart;
    Band& band = m_layout->bands[m_band];
    if (m_drag == Drag::BandHeight) {
        // The band height cannot go below 0.
        band.height = std::max(0.0, snap(m_origHeight + delta.y()));
    } else if (m_object >= 0) {
        LayoutObject& o = band.objects[m_object];
        if (o.type == ObjectType::Line) {
            if (m_drag == Drag::Move) {
                // The snapped first endpoint decides the offset, and the whole line is shifted by
                // it so its length and direction stay unchanged.
                const QPointF p1(snap(m_origLine.x1() + delta.x()), snap(m_origLine.y1() + delta.y()));
                o.line = m_origLine.translated(p1 - m_origLine.p1());
            } else {
                o.line.setP2(QPointF(snap(m_origLine.x2() + delta.x()), snap(m_origLine.y2() + delta.y())));
            }
        } else if (m_drag == Drag::Move) {
            // The resulting corner is snapped, not the delta, so an off-grid object lands on the
            // grid: left 10.3 moved by 2.4 becomes snap(12.7) = 13.
            o.rect.moveTopLeft(QPointF(snap(m_origRect.left() + delta.x()), snap(m_origRect.top() + delta.y())));
        } else {
            // Width and height stay at least 1 mm.
            o.rect.setWidth(std::max(1.0, snap(m_origRect.width() + delta.x())));
            o.rect.setHeight(std::max(1.0, snap(m_origRect.height() + delta.y())));
        }
    }
    // Set on any move during a drag, even one that snaps back to the same values.
    m_dragChanged = true;
    updateSize();
    update();
    emit layoutChanged();
}

void DesignerCanvas::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    // editFinished fires once per drag that moved, after the many layoutChanged signals of the
    // drag itself.
    const bool changed = m_dragChanged;
    m_drag = Drag::None;
    m_dragChanged = false;
    if (changed)
        emit editFinished();
}

void DesignerCanvas::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    // Arrow keys ask the owner to move the selection by 1 mm; the canvas does not move it itself.
    case Qt::Key_Left:
        emit nudged(-1, 0);
        break;
    case Qt::Key_Right:
        emit nudged(1, 0);
        break;
    case Qt::Key_Up:
        emit nudged(0, -1);
        break;
    case Qt::Key_Down:
        emit nudged(0, 1);
        break;
    case Qt::Key_Delete:
        emit deleteRequested();
        break;
    default:
        QWidget::keyPressEvent(event);
    }
}

void DesignerCanvas::wheelEvent(QWheelEvent* event)
{
    // Ctrl and the wheel zoom; the wheel alone scrolls.
    if (!(event->modifiers() & Qt::ControlModifier) || event->angleDelta().y() == 0) {
        // Ignoring the event lets a parent, such as a scroll area, scroll instead.
        event->ignore();
        return;
    }
    // Each notch multiplies or divides by 1.25 (1.0, 1.25, 1.5625, …), within the limits setZoom
    // clamps to.
    setZoom(event->angleDelta().y() > 0 ? m_zoom * 1.25 : m_zoom / 1.25);
    event->accept();
}

void DesignerCanvas::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const double f = pixelsPerMm();
    const QSizeF sheet = sheetSize();
    const QRectF sheetView(toView(QPointF(0, 0)), sheet * f);
    // A dark copy offset by 3 pixels gives the sheet a shadow.
    p.fillRect(sheetView.translated(3, 3), QColor(0x70, 0x74, 0x78));
    p.fillRect(sheetView, m_layout->page.background.isValid() ? m_layout->page.background : QColor(Qt::white));

    // The margins, dashed.
    const PageSetup& page = m_layout->page;
    QPen marginPen(QColor(0xb0, 0xb0, 0xb0), 1, Qt::DashLine);
    p.setPen(marginPen);
    p.setBrush(Qt::NoBrush);
    // The margin frame uses the sheet's grown height, so the bottom margin follows the last band.
    p.drawRect(QRectF(toView(QPointF(page.marginLeft, page.marginTop)),
                      toView(QPointF(sheet.width() - page.marginRight, sheet.height() - page.marginBottom))));

    for (int b = 0; b < m_layout->bands.size(); ++b)
        paintBand(p, b);

    // The selection with its handle.
    if (m_band >= 0 && m_object >= 0) {
        p.setPen(QPen(QColor(0x1e, 0x64, 0xc8), 1, Qt::DashLine));
        p.setBrush(Qt::NoBrush);
        p.drawRect(
            QRectF(toView(objectBox(m_band, m_object).topLeft()), toView(objectBox(m_band, m_object).bottomRight())));
        const QRectF h = handleBox(m_band, m_object);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0x1e, 0x64, 0xc8));
        p.drawRect(QRectF(toView(h.topLeft()), toView(h.bottomRight())));
    }
}

void DesignerCanvas::paintBand(QPainter& p, int index) const
{
    const PageSetup& page = m_layout->page;
    const Band& band = m_layout->bands.at(index);
    const double left = page.marginLeft, width = page.printableWidth();
    const double top = bandTop(index), height = std::max(0.0, band.height);
    // The band is highlighted only when it is selected without one of its objects.
    const bool selected = index == m_band && m_object < 0;

    // Caption strip.
    const QRectF caption(toView(QPointF(left, top - CaptionHeight)), toView(QPointF(left + width, top)));
    p.fillRect(caption, selected ? QColor(0xa8, 0xc8, 0xf0) : QColor(0xdd, 0xe4, 0xee));
    QString text = designerBandCaption(band.type);
    if (!band.name.isEmpty())
        text += QStringLiteral(": ") + band.name;
    if (!band.dataSet.isEmpty())
        text += QStringLiteral(" (") + band.dataSet + QLatin1Char(')');
    if (!band.condition.isEmpty())
        text += QStringLiteral(" [") + band.condition + QLatin1Char(']');
    QFont captionFont = font();
    // Caption text is 55% of the caption strip's pixel height, but no smaller than 7 pixels.
    captionFont.setPixelSize(std::max(7, int(CaptionHeight * pixelsPerMm() * 0.55)));
    p.setFont(captionFont);
    p.setPen(QColor(0x30, 0x40, 0x50));
    p.drawText(caption.adjusted(4, 0, -4, 0), Qt::AlignLeft | Qt::AlignVCenter, text);

    // The strip itself with a 5 mm grid of dots.
    const QRectF strip(toView(QPointF(left, top)), toView(QPointF(left + width, top + height)));
    p.setPen(QColor(0xc8, 0xc8, 0xc8));
    // The dots mark every 5 mm, although dragging snaps to 1 mm.
    for (double y = 0; y <= height; y += 5)
        for (double x = 0; x <= width; x += 5)
            p.drawPoint(toView(QPointF(left + x, top + y)));
    p.setPen(QPen(selected ? QColor(0x1e, 0x64, 0xc8) : QColor(0x90, 0x98, 0xa0), 1));
    p.drawLine(strip.bottomLeft(), strip.bottomRight());

    // The objects as the page draws them, their expressions as written.
    Page sheet;
    sheet.size = sheetSize();
    const QPointF origin(left, top);
    for (const LayoutObject& o : band.objects) {
        const QRectF box = o.rect.translated(origin);
        switch (o.type) {
        case ObjectType::Text:
        case ObjectType::Line:
        case ObjectType::Rect:
            // The object's text is passed unchanged, so expressions are shown as written instead
            // of with data.
            sheet.items.append(drawnItem(o, page.font, o.text, origin));
            break;
        case ObjectType::Picture: {
            ImageItem i;
            i.box = box;
            i.keepAspect = o.keepAspect;
            if (!o.file.isEmpty()) {
                QImageReader reader(QDir(m_programFolder).filePath(o.file));
                i.image = reader.read();
            }
            // A picture is added only if its file could be read; otherwise the placeholder below
            // is drawn in its place.
            if (!i.image.isNull())
                sheet.items.append(i);
            break;
        }
        }
    }
    p.save();
    // The shift by Pad matches the offset toView adds, so the painted page lines up with the
    // strips.
    p.translate(Pad, Pad);
    ReportPainter::paint(p, sheet, m_zoom, false);
    p.restore();

    // Outlines of what has no frame of its own, and the stand-in of a picture not at hand.
    p.setPen(QPen(QColor(0xa0, 0xa0, 0xa0), 1, Qt::DotLine));
    p.setBrush(Qt::NoBrush);
    for (const LayoutObject& o : band.objects) {
        // Lines and framed objects already show their extent; only the others get a dotted
        // outline.
        if (o.type == ObjectType::Line || o.frame.any())
            continue;
        const QRectF r(toView(o.rect.topLeft() + origin), toView(o.rect.bottomRight() + origin));
        p.drawRect(r);
        if (o.type == ObjectType::Picture &&
            (o.file.isEmpty() || !QFile::exists(QDir(m_programFolder).filePath(o.file)))) {
            p.save();
            p.setPen(QColor(0x80, 0x80, 0x80));
            p.setFont(captionFont);
            // A missing picture is labelled with its data field, or "Bild" when it has none.
            p.drawText(r, Qt::AlignCenter, o.dataField.isEmpty() ? QStringLiteral("Bild") : o.dataField);
            p.restore();
        }
    }
}

} // namespace Report
