#include "PdfWriter.h"
#include "PdfFont.h"
#include "PdfImage.h"
#include "PdfObjects.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QHash>
#include <QSaveFile>
#include <QTimeZone>
#include <array>
#include <cmath>
#include <memory>

namespace Report {

namespace {

using Pdf::number;

constexpr double PtPerMm = 72.0 / 25.4;
constexpr double ReducedDpi = 150;
constexpr int ReducedQuality = 75;
constexpr int FullQuality = 95;

QByteArray color(const QColor& c)
{
    const QColor rgb = c.toRgb();
    return number(rgb.redF()) + ' ' + number(rgb.greenF()) + ' ' + number(rgb.blueF());
}

bool visible(const QColor& c)
{
    return c.isValid() && c.alpha() > 0;
}

QByteArray creationDate()
{
    const QDateTime now = QDateTime::currentDateTime();
    const int offset = now.offsetFromUtc() / 60;
    const QByteArray zone = offset == 0 ? QByteArray("Z")
                                        : (offset > 0 ? "+" : "-") +
                                              QByteArray::number(qAbs(offset) / 60).rightJustified(2, '0') + '\'' +
                                              QByteArray::number(qAbs(offset) % 60).rightJustified(2, '0') + '\'';
    return "(D:" + now.toString(QStringLiteral("yyyyMMddHHmmss")).toLatin1() + zone + ')';
}

struct PageResources
{
    QByteArray fonts, images;
};

class Builder
{
public:
    Builder(const PdfOptions& options) : m_options(options), m_objects(options.compressed) {}

    QByteArray build(const Document& document);

private:
    struct FontSlot
    {
        std::unique_ptr<Pdf::Font> font;
        int id = 0;
    };

    int pageObject(const Page& page, int parentId);
    void drawText(const TextItem& item);
    void drawLine(const LineItem& item);
    void drawRect(const RectItem& item);
    void drawImage(const ImageItem& item);
    void fillRect(const QRectF& box, const QColor& fill);
    void drawFrame(const QRectF& box, const Frame& frame);
    void strokeLine(QPointF from, QPointF to, double widthMm, const QColor& c);

    FontSlot& font(const QFont& font);
    QByteArray imageName(const ImageItem& item, const QSizeF& placedMm);
    int imageObject(const ImageItem& item, const QSizeF& placedMm);

    // Page coordinates: millimetres from the top left to points from the bottom left.
    double x(double mm) const { return mm * PtPerMm; }
    double y(double mm) const { return m_pageHeight - mm * PtPerMm; }
    QByteArray point(QPointF mm) const { return number(x(mm.x())) + ' ' + number(y(mm.y())); }
    QByteArray rect(const QRectF& mm) const
    {
        return number(x(mm.left())) + ' ' + number(y(mm.bottom())) + ' ' + number(mm.width() * PtPerMm) + ' ' +
               number(mm.height() * PtPerMm) + " re";
    }

    PdfOptions m_options;
    Pdf::Objects m_objects;
    std::array<FontSlot, 4> m_fonts;
    QHash<QByteArray, int> m_images; // picture and its size in the file to the object drawn
    double m_pageHeight = 0;
    QByteArray m_content;
    QMap<QByteArray, int> m_pageFonts, m_pageImages;
};

QByteArray Builder::build(const Document& document)
{
    const int catalogId = m_objects.reserve();
    const int pagesId = m_objects.reserve();
    const int infoId = m_objects.reserve();

    QList<Page> pages = document.pages;
    if (pages.isEmpty())
        pages.append(Page()); // a file without pages is no PDF a viewer opens

    QByteArray kids;
    for (const Page& page : pages)
        kids += QByteArray::number(pageObject(page, pagesId)) + " 0 R ";
    for (const FontSlot& slot : m_fonts) {
        if (slot.font)
            slot.font->write(m_objects, slot.id);
    }

    m_objects.set(pagesId,
                  "<< /Type /Pages /Kids [" + kids.trimmed() + "] /Count " + QByteArray::number(pages.size()) + " >>");
    m_objects.set(catalogId, "<< /Type /Catalog /Pages " + QByteArray::number(pagesId) + " 0 R >>");
    QByteArray info = "<< /Producer " + Pdf::literalString(PdfWriter::Producer) + " /CreationDate " + creationDate();
    if (!document.title.isEmpty())
        info += " /Title " + Pdf::textString(document.title);
    m_objects.set(infoId, info + " >>");
    return m_objects.file(catalogId, infoId);
}

int Builder::pageObject(const Page& input, int parentId)
{
    Page page = input;
    if (page.size.isEmpty())
        page.size = Page().size;
    m_pageHeight = page.size.height() * PtPerMm;
    m_content.clear();
    m_pageFonts.clear();
    m_pageImages.clear();

    if (m_options.background && visible(page.background))
        fillRect(QRectF(QPointF(0, 0), page.size), page.background);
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

    const int contentId = m_objects.addStream({}, m_content);
    QByteArray resources = "<<";
    if (!m_pageFonts.isEmpty()) {
        resources += " /Font <<";
        for (auto it = m_pageFonts.cbegin(); it != m_pageFonts.cend(); ++it)
            resources += " /" + it.key() + ' ' + QByteArray::number(it.value()) + " 0 R";
        resources += " >>";
    }
    if (!m_pageImages.isEmpty()) {
        resources += " /XObject <<";
        for (auto it = m_pageImages.cbegin(); it != m_pageImages.cend(); ++it)
            resources += " /" + it.key() + ' ' + QByteArray::number(it.value()) + " 0 R";
        resources += " >>";
    }
    resources += " >>";
    return m_objects.add("<< /Type /Page /Parent " + QByteArray::number(parentId) + " 0 R /MediaBox [0 0 " +
                         number(page.size.width() * PtPerMm) + ' ' + number(m_pageHeight) + "] /Resources " +
                         resources + " /Contents " + QByteArray::number(contentId) + " 0 R >>");
}

Builder::FontSlot& Builder::font(const QFont& qfont)
{
    const int style = (qfont.bold() ? 1 : 0) | (qfont.italic() ? 2 : 0);
    FontSlot& slot = m_fonts[style];
    if (!slot.font) {
        if (m_options.embeddedFonts)
            slot.font = Pdf::Font::embedded(style);
        // Without the font file the text still has to come out, in a face every viewer has.
        if (!slot.font)
            slot.font = Pdf::Font::standard(style);
        slot.id = m_objects.reserve();
    }
    m_pageFonts.insert("F" + QByteArray::number(style + 1), slot.id);
    return slot;
}

// Greedy breaking at blanks; a word wider than the box is broken where it has to be.
QStringList breakLines(const QString& text, const Pdf::Font& font, double size, double width, bool wrap)
{
    QString plain = text;
    plain.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    const QStringList paragraphs = plain.split(QLatin1Char('\n'));
    if (!wrap)
        return paragraphs;
    const double limit = width * 1000 / size + 1e-6;
    QStringList lines;
    for (const QString& paragraph : paragraphs) {
        QString line;
        for (QString word : paragraph.split(QLatin1Char(' '))) {
            const QString candidate = line.isEmpty() ? word : line + QLatin1Char(' ') + word;
            if (font.width(candidate) <= limit || (line.isEmpty() && word.isEmpty())) {
                line = candidate;
                continue;
            }
            if (!line.isEmpty())
                lines.append(line);
            line.clear();
            while (font.width(word) > limit && word.size() > 1) {
                qsizetype n = 1;
                while (n < word.size() && font.width(word.left(n + 1)) <= limit)
                    ++n;
                if (n < word.size() && word[n - 1].isHighSurrogate())
                    ++n;
                lines.append(word.left(n));
                word = word.mid(n);
            }
            line = word;
        }
        lines.append(line);
    }
    return lines;
}

void Builder::drawText(const TextItem& item)
{
    fillRect(item.box, item.fill);
    if (!item.text.isEmpty() && visible(item.color) && item.box.width() > 0) {
        FontSlot& slot = font(item.font);
        Pdf::Font& f = *slot.font;
        double size = item.font.pointSizeF();
        if (size <= 0)
            size = item.font.pixelSize() > 0 ? item.font.pixelSize() * 0.75 : 10;
        const QRectF box(x(item.box.left()), m_pageHeight - y(item.box.top()), item.box.width() * PtPerMm,
                         item.box.height() * PtPerMm); // points, from the top
        const QStringList lines = breakLines(item.text, f, size, box.width(), item.wordWrap);
        const double ascent = f.ascent() * size / 1000, lineHeight = (f.ascent() + f.descent()) * size / 1000;
        const double total = lineHeight * double(lines.size());
        double top = box.top();
        if (item.alignment & Qt::AlignBottom)
            top = box.bottom() - total;
        else if (item.alignment & Qt::AlignVCenter)
            top = box.top() + (box.height() - total) / 2;

        m_content += "q " + rect(item.box) + " W n BT /F" + QByteArray::number(&slot - m_fonts.data() + 1) + ' ' +
                     number(size) + " Tf " + color(item.color) + " rg\n";
        QByteArray decoration;
        for (qsizetype i = 0; i < lines.size(); ++i) {
            const double width = f.width(lines[i]) * size / 1000;
            double left = box.left();
            if (item.alignment & Qt::AlignRight)
                left = box.right() - width;
            else if (item.alignment & Qt::AlignHCenter)
                left = box.left() + (box.width() - width) / 2;
            const double baseline = m_pageHeight - (top + ascent + lineHeight * double(i));
            if (!lines[i].isEmpty())
                m_content += "1 0 0 1 " + number(left) + ' ' + number(baseline) + " Tm " + f.encode(lines[i]) + " Tj\n";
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
        if (!decoration.isEmpty())
            m_content += color(item.color) + " rg\n" + decoration;
        m_content += "Q\n";
    }
    drawFrame(item.box, item.frame);
}

void Builder::fillRect(const QRectF& box, const QColor& fill)
{
    if (visible(fill))
        m_content += color(fill) + " rg " + rect(box) + " f\n";
}

void Builder::strokeLine(QPointF from, QPointF to, double widthMm, const QColor& c)
{
    if (!visible(c) || widthMm < 0)
        return;
    // Square ends, as the preview draws them, so that frame sides meet at the corners.
    m_content += number(widthMm * PtPerMm) + " w 2 J " + color(c) + " RG " + point(from) + " m " + point(to) + " l S\n";
}

void Builder::drawFrame(const QRectF& box, const Frame& frame)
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

void Builder::drawLine(const LineItem& item)
{
    strokeLine(item.from, item.to, item.width, item.color);
}

void Builder::drawRect(const RectItem& item)
{
    fillRect(item.box, item.fill);
    drawFrame(item.box, item.frame);
}

QSize pictureSize(const ImageItem& item)
{
    Pdf::JpegInfo info;
    if (Pdf::readJpegInfo(item.jpegData, &info))
        return {info.width, info.height};
    return item.image.size();
}

void Builder::drawImage(const ImageItem& item)
{
    if (item.background && !m_options.background)
        return;
    const QSize pixels = pictureSize(item);
    if (pixels.isEmpty() || item.box.isEmpty())
        return;
    QRectF target = item.box;
    if (item.keepAspect) {
        const QSizeF fitted = QSizeF(pixels).scaled(item.box.size(), Qt::KeepAspectRatio);
        target = QRectF(QPointF(), fitted);
        target.moveCenter(item.box.center());
    }
    const QByteArray name = imageName(item, target.size());
    if (name.isEmpty())
        return;
    m_content += "q " + number(target.width() * PtPerMm) + " 0 0 " + number(target.height() * PtPerMm) + ' ' +
                 number(x(target.left())) + ' ' + number(y(target.bottom())) + " cm /" + name + " Do Q\n";
}

QByteArray Builder::imageName(const ImageItem& item, const QSizeF& placedMm)
{
    const int id = imageObject(item, placedMm);
    if (!id)
        return {};
    const QByteArray name = "Im" + QByteArray::number(id);
    m_pageImages.insert(name, id);
    return name;
}

QByteArray imageDictionary(int width, int height, const QByteArray& colorSpace)
{
    return " /Type /XObject /Subtype /Image /Width " + QByteArray::number(width) + " /Height " +
           QByteArray::number(height) + " /ColorSpace " + colorSpace + " /BitsPerComponent 8";
}

int Builder::imageObject(const ImageItem& item, const QSizeF& placedMm)
{
    Pdf::JpegInfo jpeg;
    const bool isJpeg = Pdf::readJpegInfo(item.jpegData, &jpeg);
    const QSize pixels = isJpeg ? QSize(jpeg.width, jpeg.height) : item.image.size();

    QSize reduced = pixels;
    if (!m_options.printOptimized) {
        // Enough pixels for 150 dpi in both directions at the size the picture is drawn.
        const double needed = std::max(placedMm.width() / 25.4 * ReducedDpi / pixels.width(),
                                       placedMm.height() / 25.4 * ReducedDpi / pixels.height());
        if (needed < 0.95)
            reduced = QSize(std::max(1, int(std::ceil(pixels.width() * needed))),
                            std::max(1, int(std::ceil(pixels.height() * needed))));
    }

    QByteArray key = isJpeg ? QCryptographicHash::hash(item.jpegData, QCryptographicHash::Sha1)
                            : QByteArray::number(item.image.cacheKey());
    key += ' ' + QByteArray::number(reduced.width()) + 'x' + QByteArray::number(reduced.height());
    if (const auto found = m_images.constFind(key); found != m_images.cend())
        return *found;

    int id = 0;
    if (isJpeg && reduced == pixels) {
        // The picture's own bytes: no second loss of quality, and the smallest file.
        const QByteArray space = jpeg.components == 1   ? "/DeviceGray"
                                 : jpeg.components == 4 ? "/DeviceCMYK"
                                                        : "/DeviceRGB";
        QByteArray entries = imageDictionary(jpeg.width, jpeg.height, space) + " /Filter /DCTDecode";
        if (jpeg.invertedCmyk)
            entries += " /Decode [1 0 1 0 1 0 1 0]";
        id = m_objects.addStream(entries, item.jpegData, false);
    } else {
        QImage image = item.image.isNull() ? QImage::fromData(item.jpegData) : item.image;
        if (image.isNull())
            return 0;
        if (image.size() != reduced)
            image = image.scaled(reduced, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);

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
            const QByteArray data = Pdf::encodeJpeg(image, m_options.printOptimized ? FullQuality : ReducedQuality);
            if (data.isEmpty())
                return 0;
            id = m_objects.addStream(entries + " /Filter /DCTDecode", data, false);
        }
    }
    m_images.insert(key, id);
    return id;
}

} // namespace

QByteArray PdfWriter::toPdf(const Document& document) const
{
    return Builder(m_options).build(document);
}

bool PdfWriter::write(const Document& document, const QString& path, QString* error) const
{
    QSaveFile file(path);
    if (file.open(QIODevice::WriteOnly)) {
        const QByteArray pdf = toPdf(document);
        if (file.write(pdf) == pdf.size() && file.commit())
            return true;
    }
    if (error)
        *error = QStringLiteral("Die Datei \"%1\" konnte nicht geschrieben werden: %2").arg(path, file.errorString());
    return false;
}

} // namespace Report
