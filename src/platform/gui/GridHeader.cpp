#include "GridHeader.h"

#include "DataGrid.h"

#include <QHelpEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolTip>

GridHeader::GridHeader(DataGrid* grid) : QHeaderView(Qt::Horizontal, grid), m_grid(grid)
{
    setSectionsClickable(true);
    setSectionsMovable(true);
    setHighlightSections(false);
    // Text from the left, the title image at the right edge.
    setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
}

void GridHeader::paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const
{
    painter->save();
    QHeaderView::paintSection(painter, rect, logicalIndex);
    painter->restore();
    if (logicalIndex == 0)
        return;
    const int image = m_grid->titleImageIndex(visualIndex(logicalIndex));
    if (image < 0 || image > DataGrid::FilteredImage)
        return;
    const QRect box(rect.right() - ImageSize - 2, rect.center().y() - ImageSize / 2, ImageSize, ImageSize);
    painter->save();
    painter->setClipRect(rect);
    paintTitleImage(painter, box, image,
                    image == DataGrid::FilteredImage ? palette().color(QPalette::Highlight)
                                                     : titleImageColor(palette()));
    painter->restore();
}

QString GridHeader::titleHint(int logicalIndex) const
{
    if (logicalIndex <= 0 || logicalIndex >= count() || !model())
        return {};
    if (sectionSizeFromContents(logicalIndex).width() <= sectionSize(logicalIndex))
        return {};
    return model()->headerData(logicalIndex, orientation(), Qt::DisplayRole).toString();
}

bool GridHeader::viewportEvent(QEvent* event)
{
    if (event->type() == QEvent::ToolTip) {
        const auto* help = static_cast<QHelpEvent*>(event);
        const QString hint = titleHint(logicalIndexAt(help->pos()));
        if (!hint.isEmpty()) {
            QToolTip::showText(help->globalPos(), hint, this);
            return true;
        }
    }
    return QHeaderView::viewportEvent(event);
}

QSize GridHeader::sectionSizeFromContents(int logicalIndex) const
{
    const QString title =
        model() ? model()->headerData(logicalIndex, orientation(), Qt::DisplayRole).toString() : QString();
    const bool sorted = isSortIndicatorShown() && sortIndicatorSection() == logicalIndex;
    const QString key = QString::number(int(logicalIndex > 0) + 2 * int(sorted)) + title;
    const auto known = m_measured.constFind(key);
    if (known != m_measured.constEnd())
        return *known;
    // Room for the title image, so that sizing to content does not hide it under the text.
    QSize size = QHeaderView::sectionSizeFromContents(logicalIndex);
    if (logicalIndex > 0)
        size.rwidth() += ImageSize + 4;
    m_measured.insert(key, size);
    return size;
}

void GridHeader::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
        m_measured.clear();
    QHeaderView::changeEvent(event);
}

QColor GridHeader::titleImageColor(const QPalette& palette)
{
    const QColor text = palette.color(QPalette::ButtonText);
    const QColor ground = palette.color(QPalette::Button);
    const auto mix = [](int a, int b) { return (a * 2 + b) / 3; };
    return QColor(mix(text.red(), ground.red()), mix(text.green(), ground.green()), mix(text.blue(), ground.blue()));
}

void GridHeader::paintTitleImage(QPainter* painter, const QRect& rect, int imageIndex, const QColor& color)
{
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    painter->setBrush(color);
    const QRectF r = QRectF(rect).adjusted(4, 5, -4, -5);
    QPainterPath path;
    switch (imageIndex) {
    case 0:
        path.moveTo(r.topLeft());
        path.lineTo(r.topRight());
        path.lineTo(r.center().x(), r.bottom());
        break;
    case 1:
        path.moveTo(r.bottomLeft());
        path.lineTo(r.bottomRight());
        path.lineTo(r.center().x(), r.top());
        break;
    case 2:
    case 3: {
        const QRectF f = QRectF(rect).adjusted(3, 3, -3, -3);
        const qreal neck = f.width() / 6;
        path.moveTo(f.topLeft());
        path.lineTo(f.topRight());
        path.lineTo(f.center().x() + neck, f.center().y());
        path.lineTo(f.center().x() + neck, f.bottom());
        path.lineTo(f.center().x() - neck, f.bottom() - neck);
        path.lineTo(f.center().x() - neck, f.center().y());
        break;
    }
    default:
        return;
    }
    path.closeSubpath();
    painter->drawPath(path);
}
