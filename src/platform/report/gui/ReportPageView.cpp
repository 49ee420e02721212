/*
 * Paints one report page as white paper scaled by a zoom factor, with an optional translucent
 * orange box over a found text. The page pointer is only borrowed. setPage and setZoom both fix
 * the widget's size from sizeHint, which scales the page's size in screen pixels at zoom 1. Every
 * setter schedules a repaint.
 */
#include "ReportPageView.h"

#include "platform/report/ReportPainter.h"

#include <QPainter>

namespace Report {

ReportPageView::ReportPageView(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("pageView"));
    // The paint event fills the whole rect white first, so Qt need not erase the background.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void ReportPageView::setPage(const Page* page)
{
    m_page = page;
    // A new page drops the old highlight, whose box belonged to another page.
    m_highlight = QRectF();
    setFixedSize(sizeHint());
    update();
}

void ReportPageView::setZoom(double zoom)
{
    m_zoom = zoom;
    setFixedSize(sizeHint());
    update();
}

void ReportPageView::setHighlight(const QRectF& boxMm)
{
    m_highlight = boxMm;
    update();
}

QSizeF ReportPageView::pageSize() const
{
    return m_page ? ReportPainter::deviceSize(*m_page, logicalDpiX(), logicalDpiY()) : QSizeF();
}

QRect ReportPageView::toView(const QRectF& boxMm) const
{
    // Millimetres become pixels at dpi/25.4 per mm times the zoom; 96 dpi at zoom 2 gives about
    // 7.56 px per mm.
    const double x = logicalDpiX() / 25.4 * m_zoom, y = logicalDpiY() / 25.4 * m_zoom;
    return QRectF(boxMm.x() * x, boxMm.y() * y, boxMm.width() * x, boxMm.height() * y).toAlignedRect();
}

QSize ReportPageView::sizeHint() const
{
    // expandedTo keeps at least 1×1, so a view without a page still has a size.
    return (pageSize() * m_zoom).toSize().expandedTo(QSize(1, 1));
}

void ReportPageView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    if (!m_page)
        return;
    ReportPainter::paint(painter, *m_page, m_zoom, true);
    if (!m_highlight.isEmpty()) {
        const QRect r = toView(m_highlight);
        painter.fillRect(r, QColor(255, 200, 0, 90));
        painter.setPen(QPen(QColor(230, 120, 0), 2));
        painter.drawRect(r.adjusted(-1, -1, 0, 0));
    }
}

} // namespace Report
