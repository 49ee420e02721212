#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QList>
#include <QRectF>
#include <QString>
#include <variant>

// What a prepared report is: pages of drawn items, in millimetres from the page's top-left
// corner. The preview, the printer and the PDF writer all draw from this one list.
namespace Report {

struct Frame
{
    bool left = false, top = false, right = false, bottom = false;
    double width = 0.2; // mm
    QColor color = Qt::black;
    bool any() const { return left || top || right || bottom; }
};

// A text in its box, already formatted; wrapping and alignment as the layout asked.
struct TextItem
{
    QRectF box;
    QString text;
    QFont font; // point size is the size on paper
    QColor color = Qt::black;
    QColor fill; // invalid: no fill
    Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignTop;
    bool wordWrap = false;
    Frame frame;
};

struct LineItem
{
    QPointF from, to;
    double width = 0.2; // mm
    QColor color = Qt::black;
};

struct RectItem
{
    QRectF box;
    QColor fill; // invalid: none
    Frame frame;
};

struct ImageItem
{
    QRectF box;
    QImage image;
    QByteArray jpegData; // the picture's own JPEG bytes where it came as JPEG (kept for the PDF)
    bool keepAspect = true;
    bool background = false; // a background picture, left out when backgrounds are off
};

using Item = std::variant<TextItem, LineItem, RectItem, ImageItem>;

struct Page
{
    QSizeF size{210, 297}; // mm
    QColor background;     // invalid: white paper, nothing drawn
    QList<Item> items;
};

struct Document
{
    QString title;
    QList<Page> pages;
};

} // namespace Report
