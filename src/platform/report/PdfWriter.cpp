/*
 * Turns report pages, given in millimetres from the top left, into one PDF written to a device
 * through Pdf::Objects. PdfBuilder reserves the catalog, page tree and info ids first. Each
 * addPage then draws its items into a content stream and writes that stream and the page object at
 * once. Fonts get an id when first used and are written, with the page tree, catalog, info and
 * cross-reference table, only by finish. Image objects and colour operands are cached across
 * pages. PdfFile wraps the builder with a QSaveFile, committed on finish or discarded on cancel,
 * and PdfWriter runs a whole Document through it.
 */
#include "PdfWriter.h"
#include "PdfFont.h"
#include "PdfImage.h"
#include "PdfObjects.h"

#include "platform/Cp1252.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QDateTime>
#include <QFontMetricsF>
#include <QHash>
#include <QSaveFile>
#include <QTextLayout>
#include <QTimeZone>
#include <array>
#include <cmath>
#include <list>
#include <memory>

namespace Report {

using Pdf::number;

namespace {

// One millimetre is 72/25.4 ≈ 2.835 points.
constexpr double PtPerMm = 72.0 / 25.4;
// Unless the output is print-optimised, pictures are stored at 150 dpi of their placed size and
// re-encoded at quality 75; print-optimised JPEG encoding uses 95.
constexpr double ReducedDpi = 150;
constexpr int ReducedQuality = 75;
constexpr int FullQuality = 95;

// Operands from 0 to 1, each to three decimals through number; alpha is not written.
QByteArray colorOperands(const QColor& c)
{
    const QColor rgb = c.toRgb();
    return number(rgb.redF()) + ' ' + number(rgb.greenF()) + ' ' + number(rgb.blueF());
}

// Invalid colours and fully transparent ones draw nothing; every fill and stroke checks this
// first.
bool visible(const QColor& c)
{
    return c.isValid() && c.alpha() > 0;
}

QByteArray creationDate()
{
    const QDateTime now = QDateTime::currentDateTime();
    // Offset in minutes, written as +HH'mm': at UTC+02:00 it is 120 and the zone is +02'00', at
    // UTC it is Z.
    const int offset = now.offsetFromUtc() / 60;
    const QByteArray zone = offset == 0 ? QByteArray("Z")
                                        : (offset > 0 ? "+" : "-") +
                                              QByteArray::number(qAbs(offset) / 60).rightJustified(2, '0') + '\'' +
                                              QByteArray::number(qAbs(offset) % 60).rightJustified(2, '0') + '\'';
    return "(D:" + now.toString(QStringLiteral("yyyyMMddHHmmss")).toLatin1() + zone + ')';
}

// Qt's measure of a font, as the report engine takes it: on a device of 10 dots per millimetre.
class QtMeasure
{
public:
    // 10 dots per millimetre is 254 dpi; one dot is 2.835/10 ≈ 0.2835 points.
    static constexpr double DotsPerMm = 10;

    QtMeasure()
    {
        // The 8×8 image only serves as a paint device whose resolution fonts are measured against.
        m_device = QImage(8, 8, QImage::Format_RGB32);
        m_device.setDotsPerMeterX(int(DotsPerMm * 1000));
        m_device.setDotsPerMeterY(int(DotsPerMm * 1000));
    }

    // Linear search; past 16 entries the oldest is dropped before adding, so at most 17 are kept.
    // std::list never moves elements, so a returned reference stays valid until that entry is
    // evicted.
    const QFontMetricsF& metrics(const QFont& font)
    {
        for (auto& [f, m] : m_cache) {
            if (f == font)
                return m;
        }
        if (m_cache.size() > 16)
            m_cache.pop_front();
        m_cache.emplace_back(font, QFontMetricsF(font, &m_device));
        return m_cache.back().second;
    }
    QPaintDevice* device() { return &m_device; }

private:
    QImage m_device;
    std::list<std::pair<QFont, QFontMetricsF>> m_cache;
};

} // namespace

// Writes one PDF page by page. Each page's content and page object go out when addPage returns,
// while fonts, the page tree, the catalog and the info dictionary are written by finish, which
// must come last.
class PdfBuilder
{
public:
    PdfBuilder(const PdfOptions& options, QIODevice* out);

    void addPage(const Page& page);
    int pageCount() const { return m_pageCount; }
    // The objects that need every page first, and the end of the file; false when a write failed.
    bool finish(const QString& title);

private:
    // id is reserved the first time the slot's font is used; finish writes the font object under
    // it.
    struct FontSlot
    {
        std::unique_ptr<Pdf::Font> font;
        int id = 0;
    };

    void drawText(const TextItem& item);
    void drawLine(const LineItem& item);
    void drawRect(const RectItem& item);
    void drawImage(const ImageItem& item);
    void fillRect(const QRectF& box, const QColor& fill);
    void drawFrame(const QRectF& box, const Frame& frame);
    void strokeLine(QPointF from, QPointF to, double widthMm, const QColor& c);
    QStringList breakLines(const TextItem& item, const Pdf::Font& font, double size);

    // The font for a text: the standard face where it can show the text, else the embedded one.
    std::pair<FontSlot*, int> font(const QFont& font, const QString& text);
    QByteArray imageName(const ImageItem& item, const QSizeF& placedMm);
    int imageObject(const ImageItem& item, const QSizeF& placedMm);
    const QByteArray& color(const QColor& c);

    // Page coordinates: millimetres from the top left to points from the bottom left.
    double x(double mm) const { return mm * PtPerMm; }
    // Flip from the top: on a 297 mm page (m_pageHeight ≈ 841.89 pt), y(0) is 841.89 and y(297) is
    // 0.
    double y(double mm) const { return m_pageHeight - mm * PtPerMm; }
    QByteArray point(QPointF mm) const { return number(x(mm.x())) + ' ' + number(y(mm.y())); }
    QByteArray rect(const QRectF& mm) const
    {
        QByteArray out;
        appendRect(out, mm);
        return out;
    }
    void appendRect(QByteArray& out, const QRectF& mm) const
    {
        // PDF rectangles start at their lower left corner, so the report's bottom edge is the one
        // converted.
        appendNumbers(out, {x(mm.left()), y(mm.bottom()), mm.width() * PtPerMm, mm.height() * PtPerMm});
        out += " re";
    }
    // Numbers separated by blanks, with a blank after the last.
    static void appendNumbers(QByteArray& out, std::initializer_list<double> values)
    {
        // Blanks go only between the numbers; callers add the one before the following operator.
        bool first = true;
        for (const double v : values) {
            if (!first)
                out += ' ';
            first = false;
            Pdf::appendNumber(out, v);
        }
    }

    PdfOptions m_options;
    Pdf::Objects m_objects;
    // Reserved in the constructor on an empty object list, so they are ids 1, 2 and 3.
    int m_catalogId = 0, m_pagesId = 0, m_infoId = 0;
    int m_pageCount = 0;
    // Page references as "n 0 R ", collected for the /Kids array.
    QByteArray m_kids;
    // Standard faces 0 to 3, embedded ones 4 to 7 (by style: regular, bold, italic, bold italic).
    std::array<FontSlot, 8> m_fonts;
    QHash<QByteArray, int> m_images; // picture and its size in the file to the object drawn
    double m_pageHeight = 0;
    QByteArray m_content;
    // Images drawn on the current page, by resource name; QMap keeps the /XObject entries in name
    // order.
    QMap<QByteArray, int> m_pageImages;
    unsigned m_pageFonts = 0; // bit per slot of m_fonts used on the page
    QtMeasure m_measure;
    // The colour last turned into operands, so consecutive items in one colour skip the
    // conversion.
    QRgb m_lastRgb = 0;
    bool m_haveLastColor = false;
    QByteArray m_lastColor;
};

PdfBuilder::PdfBuilder(const PdfOptions& options, QIODevice* out)
    : m_options(options), m_objects(options.compressed, out)
{
    // Pages exists before any page names it as /Parent; its body waits for finish, as /Kids and
    // /Count are only known then.
    m_catalogId = m_objects.reserve();
    m_pagesId = m_objects.reserve();
    m_infoId = m_objects.reserve();
}

bool PdfBuilder::finish(const QString& title)
{
    if (m_pageCount == 0)
        addPage(Page()); // a file without pages is no PDF a viewer opens
    // Only slots some page used hold a font.
    for (const FontSlot& slot : m_fonts) {
        if (slot.font)
            slot.font->write(m_objects, slot.id);
    }
    // trimmed drops the blank after the last reference.
    m_objects.set(m_pagesId,
                  "<< /Type /Pages /Kids [" + m_kids.trimmed() + "] /Count " + QByteArray::number(m_pageCount) + " >>");
    m_objects.set(m_catalogId, "<< /Type /Catalog /Pages " + QByteArray::number(m_pagesId) + " 0 R >>");
    QByteArray info = "<< /Producer " + Pdf::literalString(PdfWriter::Producer) + " /CreationDate " + creationDate();
    if (!title.isEmpty())
        info += " /Title " + Pdf::textString(title);
    m_objects.set(m_infoId, info + " >>");
    // Objects::finish marks the file as failed for any reserved object left unset.
    m_objects.finish(m_catalogId, m_infoId);
    // False when any device write fell short or an object was unset.
    return m_objects.ok();
}

void PdfBuilder::addPage(const Page& input)
{
    const int parentId = m_pagesId;
    // A page without a size is A4.
    const QSizeF size = input.size.isEmpty() ? Page().size : input.size;
    const Page& page = input;
    // Per-page state starts over, so this page's /Resources names only the fonts and images it
    // draws.
    m_pageHeight = size.height() * PtPerMm;
    m_content.resize(0);
    m_pageFonts = 0;
    m_pageImages.clear();

    // Drawn before every item, so the items cover it.
    if (m_options.background && visible(page.background))
        fillRect(QRectF(QPointF(0, 0), size), page.background);
    // Items are drawn in list order, later ones over earlier ones.
    for (const Item& item : page.items) {
        if (const auto* text = std::get_if<TextItem>(&item))
            drawText(*text);
        else if (const auto* line = std::get_if<LineItem>(&item))
            drawLine(*line);
        else if (const auto* r = std::get_if<RectItem>(&item))
            drawRect(*r);
        else if (const auto* image = std::get_if<ImageItem>(&item))
            drawImage(*image);
    }

    // Written before the page object so that /Contents can name its id; it is deflated when the
    // file is compressed.
    const int contentId = m_objects.addStream({}, m_content);
    QByteArray resources = "<<";
    if (m_pageFonts) {
        resources += " /Font <<";
        // Slot i is /F(i+1), the name drawText selects with Tf: slot 0 is /F1, slot 5 is /F6.
        for (size_t i = 0; i < m_fonts.size(); ++i) {
            if (m_pageFonts & (1u << i))
                resources +=
                    " /F" + QByteArray::number(qsizetype(i) + 1) + ' ' + QByteArray::number(m_fonts[i].id) + " 0 R";
        }
        resources += " >>";
    }
    if (!m_pageImages.isEmpty()) {
        resources += " /XObject <<";
        for (auto it = m_pageImages.cbegin(); it != m_pageImages.cend(); ++it)
            resources += " /" + it.key() + ' ' + QByteArray::number(it.value()) + " 0 R";
        resources += " >>";
    }
    resources += " >>";
    // MediaBox in points: 210×297 mm gives about 595.276 × 841.89.
    const int id = m_objects.add("<< /Type /Page /Parent " + QByteArray::number(parentId) + " 0 R /MediaBox [0 0 " +
                                 number(size.width() * PtPerMm) + ' ' + number(m_pageHeight) + "] /Resources " +
                                 resources + " /Contents " + QByteArray::number(contentId) + " 0 R >>");
    m_kids += QByteArray::number(id) + " 0 R ";
    ++m_pageCount;
    m_content.resize(0);
}

std::pair<PdfBuilder::FontSlot*, int> PdfBuilder::font(const QFont& qfont, const QString& text)
{
    // Bold adds 1 and italic adds 2, so bold italic is 3; the embedded slots are 4 higher.
    const int style = (qfont.bold() ? 1 : 0) | (qfont.italic() ? 2 : 0);
    // Helvetica shows Windows-1252 only; any other character needs a face in the file.
    const bool embed = m_options.embeddedFonts || !Cp1252::canEncode(text);
    int index = style + (embed ? 4 : 0);
    FontSlot* slot = &m_fonts[size_t(index)];
    // On a slot's first use, the embedded face is tried; when it cannot be had, the standard slot
    // of the same style is used and created if needed.
    if (!slot->font) {
        if (embed)
            slot->font = Pdf::Font::embedded(style);
        // Without the font file the text still has to come out, in a face every viewer has.
        if (!slot->font) {
            index = style;
            slot = &m_fonts[size_t(index)];
            if (!slot->font)
                slot->font = Pdf::Font::standard(style);
        }
        // One id per slot, so a standard slot reached through the fallback keeps the id it already
        // has.
        if (!slot->id)
            slot->id = m_objects.reserve();
    }
    // The slot actually used, fallback included, is marked for this page's resources.
    m_pageFonts |= 1u << index;
    return {slot, index};
}

// Texts without breaks whose PDF width, times 1.3, is under the box width (under about 77% of it)
// come back whole without asking Qt; otherwise each paragraph is kept or wrapped as Qt's layout
// would.
QStringList PdfBuilder::breakLines(const TextItem& item, const Pdf::Font& font, double size)
{
    // Most texts are one short line.
    if (!item.text.contains(QLatin1Char('\n')) && !item.text.contains(QLatin1Char('\r')) &&
        (!item.wordWrap || font.width(item.text) * size / 1000 * 1.3 < item.box.width() * PtPerMm))
        return {item.text};
    QString plain = item.text;
    // \r\n first, then a lone \r, so a Windows line end makes one break, not two.
    if (plain.contains(QLatin1Char('\r')))
        plain.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QStringList paragraphs = plain.split(QLatin1Char('\n'));
    // Without wrapping, the explicit breaks are the only ones.
    if (!item.wordWrap)
        return paragraphs;
    // Box width in Qt's dots: 50 mm is 500 dots.
    const double width = item.box.width() * QtMeasure::DotsPerMm;
    const double widthPt = item.box.width() * PtPerMm;
    QStringList lines;
    for (const QString& paragraph : std::as_const(paragraphs)) {
        // Far inside the box in the PDF face is inside it in any face: no need to measure.
        if (font.width(paragraph) * size / 1000 * 1.3 < widthPt) {
            lines << paragraph;
            continue;
        }
        // Where the engine measured the text: Qt's layout of the same font, so the lines break
        // where they broke when the band's height was set. A word longer than the line is broken
        // too, as the box cuts what does not fit.
        const QFontMetricsF& metrics = m_measure.metrics(item.font);
        // A paragraph that fits by Qt's own measure stays one line.
        if (metrics.horizontalAdvance(paragraph) <= width) {
            lines << paragraph;
            continue;
        }
        QTextLayout layout(paragraph, item.font, m_measure.device());
        QTextOption option;
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(option);
        layout.beginLayout();
        // Each line gets the full box width, and QTextLayout says where it ends.
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(width);
            QString text = paragraph.mid(line.textStart(), line.textLength());
            // Trailing blanks left at a break are dropped, so right and centre alignment use the
            // visible width.
            while (text.endsWith(QLatin1Char(' ')))
                text.chop(1);
            lines << text;
        }
        layout.endLayout();
    }
    return lines;
}

// Fill first, then the text clipped to the box, then the frame on top.
void PdfBuilder::drawText(const TextItem& item)
{
    fillRect(item.box, item.fill);
    if (!item.text.isEmpty() && visible(item.color) && item.box.width() > 0) {
        const auto [slot, index] = font(item.font, item.text);
        Pdf::Font& f = *slot->font;
        // A font sized in pixels counts 0.75 pt per pixel, so 16 px is 12 pt; with no size at all,
        // 10 pt.
        double size = item.font.pointSizeF();
        if (size <= 0)
            size = item.font.pixelSize() > 0 ? item.font.pixelSize() * 0.75 : 10;
        // box is in points down from the page top: m_pageHeight − y(top) equals top × PtPerMm.
        const QRectF box(x(item.box.left()), m_pageHeight - y(item.box.top()), item.box.width() * PtPerMm,
                         item.box.height() * PtPerMm); // points, from the top
        const QStringList lines = breakLines(item, f, size);
        // Line height and baseline as Qt sets the font, so that the lines stand where the
        // preview has them and take the height the engine gave the band.
        const QFontMetricsF& metrics = m_measure.metrics(item.font);
        const double ptPerDot = PtPerMm / QtMeasure::DotsPerMm;
        const double ascent = metrics.ascent() * ptPerDot;
        const double lineHeight = metrics.height() * ptPerDot;
        const double total = lineHeight * double(lines.size());
        // Alignment moves the whole block: centred, two 7 pt lines in a 20 pt box start 3 pt down.
        double top = box.top();
        if (item.alignment & Qt::AlignBottom)
            top = box.bottom() - total;
        else if (item.alignment & Qt::AlignVCenter)
            top = box.top() + (box.height() - total) / 2;

        // q … W n clips to the item's box until the closing Q, so text that does not fit is cut
        // off; /F(index+1) matches the page resources.
        m_content += "q ";
        appendRect(m_content, item.box);
        m_content += " W n BT /F";
        m_content += QByteArray::number(index + 1);
        m_content += ' ';
        Pdf::appendNumber(m_content, size);
        m_content += " Tf ";
        m_content += color(item.color);
        m_content += " rg\n";
        QByteArray decoration;
        bool narrowed = false;
        for (qsizetype i = 0; i < lines.size(); ++i) {
            // Font widths are in thousandths of the size: 500 at 10 pt is 5 pt.
            double width = f.width(lines[i]) * size / 1000;
            // A face wider than the one measured would push the line out of its box.
            const bool narrow = width > box.width() + 0.01 && width > 0;
            // Tz holds until changed, so it is set for a narrowed line and put back to 100 on the
            // line after. A 120 pt line in a 100 pt box is drawn at 83.333%.
            if (narrow || narrowed) {
                Pdf::appendNumber(m_content, narrow ? box.width() / width * 100 : 100);
                m_content += " Tz ";
            }
            narrowed = narrow;
            if (narrow)
                width = box.width();
            double left = box.left();
            if (item.alignment & Qt::AlignRight)
                left = box.right() - width;
            else if (item.alignment & Qt::AlignHCenter)
                left = box.left() + (box.width() - width) / 2;
            // Baseline in PDF points: the first sits one ascent below top, and each further line
            // one line height lower.
            const double baseline = m_pageHeight - (top + ascent + lineHeight * double(i));
            // Empty lines keep their height but write no text.
            if (!lines[i].isEmpty()) {
                m_content += "1 0 0 1 ";
                appendNumbers(m_content, {left, baseline});
                m_content += " Tm ";
                m_content += f.encode(lines[i]);
                m_content += " Tj\n";
            }
            // Rules are 1/16 of the size thick and as wide as the drawn line; underline sits 0.15
            // size below the baseline, strike-out 0.25 above it.
            const double thickness = size / 16;
            auto rule = [&](double lift) {
                decoration += number(left) + ' ' + number(baseline + lift) + ' ' + number(width) + ' ' +
                              number(thickness) + " re f\n";
            };
            if (item.font.underline() && width > 0)
                rule(-size * 0.15);
            if (item.font.strikeOut() && width > 0)
                rule(size * 0.25);
        }
        m_content += "ET\n";
        // Rules are filled rectangles after ET, outside the text object but still inside the clip.
        if (!decoration.isEmpty())
            m_content += color(item.color) + " rg\n" + decoration;
        m_content += "Q\n";
    }
    drawFrame(item.box, item.frame);
}

const QByteArray& PdfBuilder::color(const QColor& c)
{
    // Most items of a page share one colour.
    const QRgb rgb = c.rgba();
    // Compares the whole rgba value; the returned reference is replaced by the next call with
    // another colour.
    if (!m_haveLastColor || rgb != m_lastRgb) {
        m_lastColor = colorOperands(c);
        m_lastRgb = rgb;
        m_haveLastColor = true;
    }
    return m_lastColor;
}

void PdfBuilder::fillRect(const QRectF& box, const QColor& fill)
{
    if (visible(fill)) {
        m_content += color(fill);
        m_content += " rg ";
        appendRect(m_content, box);
        m_content += " f\n";
    }
}

void PdfBuilder::strokeLine(QPointF from, QPointF to, double widthMm, const QColor& c)
{
    // A zero width still strokes: PDF draws the thinnest line the device can show.
    if (!visible(c) || widthMm < 0)
        return;
    // Square ends, as the preview draws them, so that frame sides meet at the corners.
    Pdf::appendNumber(m_content, widthMm * PtPerMm);
    // w sets the width in points; 2 J gives projecting square caps.
    m_content += " w 2 J ";
    m_content += color(c);
    m_content += " RG ";
    appendNumbers(m_content, {x(from.x()), y(from.y())});
    m_content += " m ";
    appendNumbers(m_content, {x(to.x()), y(to.y())});
    m_content += " l S\n";
}

// Each enabled side is one stroked line in the frame's width and colour.
void PdfBuilder::drawFrame(const QRectF& box, const Frame& frame)
{
    if (frame.top)
        strokeLine(box.topLeft(), box.topRight(), frame.width, frame.color);
    if (frame.right)
        strokeLine(box.topRight(), box.bottomRight(), frame.width, frame.color);
    if (frame.bottom)
        strokeLine(box.bottomLeft(), box.bottomRight(), frame.width, frame.color);
    if (frame.left)
        strokeLine(box.topLeft(), box.bottomLeft(), frame.width, frame.color);
}

void PdfBuilder::drawLine(const LineItem& item)
{
    strokeLine(item.from, item.to, item.width, item.color);
}

void PdfBuilder::drawRect(const RectItem& item)
{
    fillRect(item.box, item.fill);
    drawFrame(item.box, item.frame);
}

// The size comes from the JPEG header when jpegData reads as a JPEG, else from the QImage.
static QSize pictureSize(const ImageItem& item)
{
    Pdf::JpegInfo info;
    if (Pdf::readJpegInfo(item.jpegData, &info))
        return {info.width, info.height};
    return item.image.size();
}

void PdfBuilder::drawImage(const ImageItem& item)
{
    // Background pictures are left out when page backgrounds are off.
    if (item.background && !m_options.background)
        return;
    const QSize pixels = pictureSize(item);
    if (pixels.isEmpty() || item.box.isEmpty())
        return;
    QRectF target = item.box;
    // Fitted and centred: 400×200 pixels in a 50×50 mm box give 50×25 mm, 12.5 mm from the top.
    if (item.keepAspect) {
        const QSizeF fitted = QSizeF(pixels).scaled(item.box.size(), Qt::KeepAspectRatio);
        target = QRectF(QPointF(), fitted);
        target.moveCenter(item.box.center());
    }
    const QByteArray name = imageName(item, target.size());
    if (name.isEmpty())
        return;
    // cm maps the image's unit square onto the target in points; q and Q keep that matrix from
    // carrying over.
    m_content += "q " + number(target.width() * PtPerMm) + " 0 0 " + number(target.height() * PtPerMm) + ' ' +
                 number(x(target.left())) + ' ' + number(y(target.bottom())) + " cm /" + name + " Do Q\n";
}

QByteArray PdfBuilder::imageName(const ImageItem& item, const QSizeF& placedMm)
{
    const int id = imageObject(item, placedMm);
    if (!id)
        return {};
    // Named by object id, so a picture used on several pages has one name and one object.
    const QByteArray name = "Im" + QByteArray::number(id);
    m_pageImages.insert(name, id);
    return name;
}

static QByteArray imageDictionary(int width, int height, const QByteArray& colorSpace)
{
    return " /Type /XObject /Subtype /Image /Width " + QByteArray::number(width) + " /Height " +
           QByteArray::number(height) + " /ColorSpace " + colorSpace + " /BitsPerComponent 8";
}

// Returns the object id of the picture at the pixel size it is stored at, writing it on first use;
// 0 when it cannot be decoded or encoded.
int PdfBuilder::imageObject(const ImageItem& item, const QSizeF& placedMm)
{
    Pdf::JpegInfo jpeg;
    const bool isJpeg = Pdf::readJpegInfo(item.jpegData, &jpeg);
    const QSize pixels = isJpeg ? QSize(jpeg.width, jpeg.height) : item.image.size();

    QSize reduced = pixels;
    // The ratio of pixels needed to pixels present, the larger of both directions: 400 px drawn
    // 25.4 mm wide needs 150, giving 0.375, and it is stored 150 px wide. Ratios of 0.95 and up
    // leave it as it is.
    if (!m_options.printOptimized) {
        // Enough pixels for 150 dpi in both directions at the size the picture is drawn.
        const double needed = std::max(placedMm.width() / 25.4 * ReducedDpi / pixels.width(),
                                       placedMm.height() / 25.4 * ReducedDpi / pixels.height());
        if (needed < 0.95)
            reduced = QSize(std::max(1, int(std::ceil(pixels.width() * needed))),
                            std::max(1, int(std::ceil(pixels.height() * needed))));
    }

    // SHA-1 of the JPEG bytes or the QImage's cache key, plus the stored size, so one picture at
    // two sizes gives two objects.
    QByteArray key = isJpeg ? QCryptographicHash::hash(item.jpegData, QCryptographicHash::Sha1)
                            : QByteArray::number(item.image.cacheKey());
    key += ' ' + QByteArray::number(reduced.width()) + 'x' + QByteArray::number(reduced.height());
    if (const auto found = m_images.constFind(key); found != m_images.cend())
        return *found;

    int id = 0;
    // An unreduced JPEG passes through as DCTDecode data without deflate.
    if (isJpeg && reduced == pixels) {
        // The picture's own bytes: no second loss of quality, and the smallest file.
        const QByteArray space = jpeg.components == 1   ? "/DeviceGray"
                                 : jpeg.components == 4 ? "/DeviceCMYK"
                                                        : "/DeviceRGB";
        QByteArray entries = imageDictionary(jpeg.width, jpeg.height, space) + " /Filter /DCTDecode";
        // 1 0 per channel inverts each of the four inks back.
        if (jpeg.invertedCmyk)
            entries += " /Decode [1 0 1 0 1 0 1 0]";
        id = m_objects.addStream(entries, item.jpegData, false);
    } else {
        // A JPEG to be reduced is decoded from its bytes unless a QImage is given as well.
        QImage image = item.image.isNull() ? QImage::fromData(item.jpegData) : item.image;
        if (image.isNull())
            return 0;
        if (image.size() != reduced)
            image = image.scaled(reduced, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);

        // Alpha becomes a separate 8-bit grey soft mask, written before the image; a mask in which
        // every pixel is 255 is dropped.
        QByteArray mask;
        if (image.hasAlphaChannel()) {
            const QImage alpha = image.convertToFormat(QImage::Format_ARGB32);
            bool opaque = true;
            mask.reserve(qsizetype(alpha.width()) * alpha.height());
            for (int row = 0; row < alpha.height(); ++row) {
                const auto* line = reinterpret_cast<const QRgb*>(alpha.constScanLine(row));
                for (int col = 0; col < alpha.width(); ++col) {
                    mask += char(qAlpha(line[col]));
                    opaque = opaque && qAlpha(line[col]) == 255;
                }
            }
            if (opaque)
                mask.clear();
        }
        // Raw RGB only for compressed, print-optimised output from a non-JPEG source; otherwise
        // the picture is re-encoded as JPEG.
        QByteArray entries = imageDictionary(image.width(), image.height(), "/DeviceRGB");
        if (!mask.isEmpty()) {
            const int maskId = m_objects.addStream(imageDictionary(image.width(), image.height(), "/DeviceGray"), mask);
            entries += " /SMask " + QByteArray::number(maskId) + " 0 R";
        }
        // Lossless where Flate is allowed and nothing asked for a smaller file; JPEG otherwise.
        if (m_options.compressed && m_options.printOptimized && !isJpeg) {
            const QImage rgb = image.convertToFormat(QImage::Format_RGB888);
            QByteArray data;
            data.reserve(qsizetype(rgb.width()) * 3 * rgb.height());
            for (int row = 0; row < rgb.height(); ++row)
                data.append(reinterpret_cast<const char*>(rgb.constScanLine(row)), qsizetype(rgb.width()) * 3);
            id = m_objects.addStream(entries, data);
        } else {
            // encodeJpeg lays alpha over white, while any SMask still carries the alpha.
            const QByteArray data = Pdf::encodeJpeg(image, m_options.printOptimized ? FullQuality : ReducedQuality);
            if (data.isEmpty())
                return 0;
            id = m_objects.addStream(entries + " /Filter /DCTDecode", data, false);
        }
    }
    // Only successes are cached; a failure has returned 0 above and is tried again on the next
    // use.
    m_images.insert(key, id);
    return id;
}

PdfFile::PdfFile(const PdfOptions& options) : m_options(options) {}

PdfFile::~PdfFile()
{
    cancel();
}

// Any earlier file is abandoned first; QSaveFile writes to a temporary file and replaces path only
// on commit.
bool PdfFile::open(const QString& path)
{
    cancel();
    m_path = path;
    m_error.clear();
    m_file = std::make_unique<QSaveFile>(path);
    if (!m_file->open(QIODevice::WriteOnly)) {
        m_error =
            QStringLiteral("Die Datei \"%1\" konnte nicht geschrieben werden: %2").arg(path, m_file->errorString());
        m_file.reset();
        return false;
    }
    m_builder = std::make_unique<PdfBuilder>(m_options, m_file.get());
    return true;
}

// The caller owns the device and keeps it open; no commit or error message is kept for it.
void PdfFile::open(QIODevice* device)
{
    cancel();
    m_builder = std::make_unique<PdfBuilder>(m_options, device);
}

void PdfFile::addPage(const Page& page)
{
    // Pages before a successful open are ignored.
    if (m_builder)
        m_builder->addPage(page);
}

int PdfFile::pageCount() const
{
    return m_builder ? m_builder->pageCount() : 0;
}

bool PdfFile::finish(const QString& title)
{
    if (!m_builder)
        return false;
    // The builder has flushed everything by now and is released before the commit.
    bool ok = m_builder->finish(title);
    m_builder.reset();
    if (m_file) {
        // commit is skipped when writing failed, and resetting the uncommitted QSaveFile then
        // leaves path as it was.
        ok = ok && m_file->commit();
        if (!ok)
            m_error = QStringLiteral("Die Datei \"%1\" konnte nicht geschrieben werden: %2")
                          .arg(m_path, m_file->errorString());
        m_file.reset();
    }
    return ok;
}

// Drops the builder and throws away a partly written file.
void PdfFile::cancel()
{
    m_builder.reset();
    if (m_file) {
        m_file->cancelWriting();
        m_file.reset();
    }
}

QString PdfFile::errorString() const
{
    return m_error;
}

// Builds the whole file in memory; the result of finish is not passed on.
QByteArray PdfWriter::toPdf(const Document& document) const
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    PdfFile file(m_options);
    file.open(&buffer);
    for (const Page& page : document.pages)
        file.addPage(page);
    file.finish(document.title);
    return buffer.data();
}

// error receives the message only on failure.
bool PdfWriter::write(const Document& document, const QString& path, QString* error) const
{
    PdfFile file(m_options);
    bool ok = file.open(path);
    if (ok) {
        for (const Page& page : document.pages)
            file.addPage(page);
        ok = file.finish(document.title);
    }
    if (!ok && error)
        *error = file.errorString();
    return ok;
}

} // namespace Report
