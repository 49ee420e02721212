/*
 * Draws and measures the grid's column titles: the style paints each section without text, then
 * the title is drawn in up to MaxTitleLines lines beside the image the grid chooses for its
 * column. wrapTitle breaks a title where breaksBefore allows it, and linesIn caches the result by
 * width and title. Painting, the text rect, titleLineCount and sizeHint all read that cache, so
 * the drawn lines and the row height agree. A resize that changes the largest line count makes the
 * header and grid lay out again, and a font or style change empties both caches. Section 0 never
 * gets title text or an image, and its minimum width is 0.
 */
#include "GridHeader.h"

#include "DataGrid.h"

#include <QHelpEvent>
#include <QPainter>
#include <QPainterPath>
#include <QStyle>
#include <QStyleOptionHeader>
#include <QToolTip>

namespace {

// A title may be broken after a blank, a point, a hyphen or a slash, and between a small and a
// capital letter ("LaufenderSaldo").
bool breaksBefore(const QString& text, qsizetype at)
{
    // Callers pass 1 <= at < size, so both neighbours exist; minimumTitleWidth tests at == size
    // first and so never reaches here with it.
    const QChar before = text[at - 1];
    return before.isSpace() || before == QLatin1Char('.') || before == QLatin1Char('-') || before == QLatin1Char('/') ||
           (before.isLower() && text[at].isUpper());
}

} // namespace

GridHeader::GridHeader(DataGrid* grid) : QHeaderView(Qt::Horizontal, grid), m_grid(grid)
{
    setSectionsClickable(true);
    setSectionsMovable(true);
    setHighlightSections(false);
    // Text from the left, the title image at the right edge.
    setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // A column made narrower or wider may need another number of title lines.
    connect(this, &QHeaderView::sectionResized, this, [this] {
        // Only a changed line count needs the title row's height and the grid's geometry updated;
        // a resize that keeps the count only repaints.
        const int lines = titleLineCount();
        if (lines != m_lineCount) {
            m_lineCount = lines;
            updateGeometry();
            m_grid->updateGeometries();
        }
    });
}

void GridHeader::paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const
{
    if (!rect.isValid())
        return;
    // The section as the style draws it, without its text, which is drawn in its lines below.
    QStyleOptionHeader option;
    initStyleOption(&option);
    initStyleOptionForIndex(&option, logicalIndex);
    option.rect = rect;
    // Without clearing, the style would draw the whole title on one line under the wrapped lines.
    option.text.clear();
    painter->save();
    style()->drawControl(QStyle::CE_Header, &option, painter, this);
    painter->restore();
    // Column 0 keeps the bare button, with no text and no image.
    if (logicalIndex == 0)
        return;

    const QStringList lines = linesIn(rect, logicalIndex);
    const QRect text = textRect(rect, logicalIndex);
    const QFontMetrics metrics = fontMetrics();
    painter->save();
    painter->setFont(font());
    painter->setClipRect(rect);
    const Qt::Alignment alignment = (option.textAlignment & Qt::AlignHorizontal_Mask) | Qt::AlignVCenter;
    for (int i = 0; i < lines.size(); ++i) {
        // Each line steps down by lineSpacing from the top of textRect, which is already centred
        // for the number of lines.
        const QRect line(text.left(), text.top() + i * metrics.lineSpacing(), text.width(), metrics.height());
        style()->drawItemText(painter, line, int(alignment), option.palette, isEnabled(), lines[i],
                              QPalette::ButtonText);
    }
    const QRect box = imageRect(rect, logicalIndex);
    // imageRect returns an empty box unless the index is 0 to FilteredImage, so only those reach
    // paintTitleImage.
    if (const int image = m_grid->titleImageIndex(visualIndex(logicalIndex)); !box.isEmpty())
        paintTitleImage(painter, box, image,
                        image == DataGrid::FilteredImage ? palette().color(QPalette::Highlight)
                                                         : titleImageColor(palette()));
    painter->restore();
}

QStringList GridHeader::wrapTitle(const QString& title, const QFontMetrics& metrics, int width, int maxLines)
{
    QStringList lines;
    QString rest = title.trimmed();
    while (!rest.isEmpty()) {
        // The rest fits whole and becomes the last line.
        if (metrics.horizontalAdvance(rest) <= width) {
            lines << rest;
            break;
        }
        // The last allowed line takes the whole rest, elided; with maxLines 3, the third line gets
        // everything left after two.
        if (lines.size() >= maxLines - 1) {
            lines << metrics.elidedText(rest, Qt::ElideRight, width);
            break;
        }
        qsizetype cut = 0;
        // Keeps the last break point whose left part still fits, so a line takes as many parts as
        // fit; e.g. "Laufender Saldo" too wide whole but "Laufender" fitting cuts at 10, after the
        // blank.
        for (qsizetype at = 1; at < rest.size(); ++at) {
            if (breaksBefore(rest, at) && metrics.horizontalAdvance(rest.left(at).trimmed()) <= width)
                cut = at;
        }
        if (cut == 0) {
            // A part wider than the line: as many letters as fit, one at least.
            cut = 1;
            while (cut + 1 < rest.size() && metrics.horizontalAdvance(rest.left(cut + 1)) <= width)
                ++cut;
        }
        lines << rest.left(cut).trimmed();
        // Trimming drops the blank at the break, so no line starts with one.
        rest = rest.mid(cut).trimmed();
    }
    return lines;
}

QString GridHeader::title(int logicalIndex) const
{
    return model() ? model()->headerData(logicalIndex, orientation(), Qt::DisplayRole).toString() : QString();
}

QRect GridHeader::sectionRect(int logicalIndex) const
{
    // Viewport coordinates over the full height of the row, as paintSection's rect is.
    return QRect(sectionViewportPosition(logicalIndex), 0, sectionSize(logicalIndex), viewport()->height());
}

QRect GridHeader::imageRect(const QRect& section, int logicalIndex) const
{
    if (logicalIndex <= 0)
        return {};
    const int image = m_grid->titleImageIndex(visualIndex(logicalIndex));
    // A negative index means the column shows no image; larger ones have no drawing.
    if (image < 0 || image > DataGrid::FilteredImage)
        return {};
    // A 16-pixel box, 2 pixels inside the section's right edge and centred vertically.
    return QRect(section.right() - ImageSize - 2, section.center().y() - ImageSize / 2, ImageSize, ImageSize);
}

QRect GridHeader::textArea(const QRect& section, int logicalIndex) const
{
    const int margin = style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, this);
    QRect area = section.adjusted(margin, 0, -margin, 0);
    if (const QRect image = imageRect(section, logicalIndex); !image.isEmpty())
        area.setRight(qMin(area.right(), image.left() - 1));
    return area;
}

QStringList GridHeader::linesIn(const QRect& section, int logicalIndex) const
{
    const QString text = title(logicalIndex);
    const int width = textArea(section, logicalIndex).width();
    // The key joins width and text, so a column at another width is wrapped anew; entries stay
    // until changeEvent clears the cache.
    const QString key = QString::number(width) + QLatin1Char('|') + text;
    auto known = m_lines.constFind(key);
    if (known == m_lines.constEnd())
        known = m_lines.insert(key, wrapTitle(text, fontMetrics(), width, MaxTitleLines));
    return *known;
}

QRect GridHeader::textRect(const QRect& section, int logicalIndex) const
{
    const QRect area = textArea(section, logicalIndex);
    const QFontMetrics metrics = fontMetrics();
    // At least one line, so an empty title still gets a one-line height.
    const int lines = qMax(int(linesIn(section, logicalIndex).size()), 1);
    const int height = (lines - 1) * metrics.lineSpacing() + metrics.height();
    // Centred in the area; e.g. area height 40 and text height 33 start 3 pixels down. The
    // intersection keeps taller text inside the area.
    return QRect(area.left(), area.top() + (area.height() - height) / 2, area.width(), height) & area;
}

QRect GridHeader::titleTextRect(int logicalIndex) const
{
    return textRect(sectionRect(logicalIndex), logicalIndex);
}

QRect GridHeader::titleImageRect(int logicalIndex) const
{
    return imageRect(sectionRect(logicalIndex), logicalIndex);
}

QStringList GridHeader::titleLines(int logicalIndex) const
{
    return linesIn(sectionRect(logicalIndex), logicalIndex);
}

int GridHeader::minimumTitleWidth(int logicalIndex) const
{
    const QString text = title(logicalIndex).trimmed();
    if (logicalIndex <= 0 || text.isEmpty())
        return 0;
    const QFontMetrics metrics = fontMetrics();
    int widest = 0;
    qsizetype start = 0;
    // Each break point closes a part, and at == size closes the last; each part is measured
    // trimmed and the widest kept.
    for (qsizetype at = 1; at <= text.size(); ++at) {
        if (at == text.size() || breaksBefore(text, at)) {
            widest = qMax(widest, metrics.horizontalAdvance(text.mid(start, at - start).trimmed()));
            start = at;
        }
    }
    const int margin = style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, this);
    // A grid that chooses title images keeps their room in every column, so that a column does not
    // change its width when it is sorted: the image's box and its gap before the section's edge.
    return margin + widest + (m_grid->m_calcTitleImage ? 1 + ImageSize + 2 : margin);
}

int GridHeader::titleLineCount() const
{
    int lines = 1;
    // Hidden sections and column 0 do not count; the row is as tall as the tallest visible title.
    for (int logical = 1; logical < count(); ++logical) {
        if (!isSectionHidden(logical))
            lines = qMax(lines, int(titleLines(logical).size()));
    }
    return lines;
}

QSize GridHeader::sizeHint() const
{
    QSize size = QHeaderView::sizeHint();
    // Each line beyond the first adds one lineSpacing to the base height.
    size.rheight() += (titleLineCount() - 1) * fontMetrics().lineSpacing();
    return size;
}

QString GridHeader::titleHint(int logicalIndex) const
{
    if (logicalIndex <= 0 || logicalIndex >= count() || !model())
        return {};
    // The contents size includes the room for the image, so the hint shows once title and image
    // together no longer fit.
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
            // Showing the hint ends the event; otherwise the base class handles the tooltip.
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
    // The leading digit is 0 to 3: 1 for the added image room, plus 2 while sorted. A sorted
    // column 3 titled "Menge" gets the key "3Menge", so the same title is measured apart in each
    // state.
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
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) {
        // Both caches depend on the font's metrics and the style's margins.
        m_measured.clear();
        m_lines.clear();
    }
    QHeaderView::changeEvent(event);
    // The titles' parts take another room in another font.
    if (event->type() == QEvent::FontChange)
        m_grid->applyColumnWidths();
}

QColor GridHeader::titleImageColor(const QPalette& palette)
{
    const QColor text = palette.color(QPalette::ButtonText);
    const QColor ground = palette.color(QPalette::Button);
    // Two parts text to one part ground; e.g. text 0 and ground 240 give 80.
    const auto mix = [](int a, int b) { return (a * 2 + b) / 3; };
    return QColor(mix(text.red(), ground.red()), mix(text.green(), ground.green()), mix(text.blue(), ground.blue()));
}

void GridHeader::paintTitleImage(QPainter* painter, const QRect& rect, int imageIndex, const QColor& color)
{
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    painter->setBrush(color);
    // The triangles fill the box inset 4 pixels at the sides and 5 at top and bottom, 8 by 6 in a
    // 16-pixel box.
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
        // The funnel uses the box inset by 3, 10 by 10, with a neck a sixth of its width on each
        // side of the centre.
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
        // Any other index draws nothing.
        return;
    }
    path.closeSubpath();
    painter->drawPath(path);
}
