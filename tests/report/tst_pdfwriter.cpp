/*
 * Tests Report::PdfWriter by writing sample documents and checking the files with command-line PDF
 * tools. qpdf checks the syntax, and the poppler tools report document info, fonts, images, text
 * with word boxes and rendered pages. Byte checks on toPdf output and the unit checks of
 * Pdf::TrueTypeFont, Pdf::toCp1252 and Pdf::number need no tool. REQUIRE_TOOL skips a test whose
 * tool is missing, or fails it when the CI variable is "true". Boxes and page sizes are in
 * millimetres while the tools answer in points, and all files go into one temporary folder that
 * lives as long as the test object.
 */
#include "platform/report/PdfFont.h"
#include "platform/report/PdfObjects.h"
#include "platform/report/PdfWriter.h"

#include <QBuffer>
#include <QFontMetricsF>
#include <QImageWriter>
#include <QPainter>
#include <QPainterPath>
#include <QProcess>
#include <QRawFont>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>
#include <string_view>

using namespace Report;

namespace {

// Outcome of one tool run; exitCode stays -1 when the tool did not finish within a minute or did
// not exit normally.
struct Run
{
    int exitCode = -1;
    QByteArray out, err;
};

Run run(const QString& tool, const QStringList& arguments)
{
    QProcess p;
    p.start(tool, arguments);
    Run r;
    // A tool that cannot be started also ends here, so its Run keeps -1 and has no output.
    if (!p.waitForFinished(60000))
        return r;
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = p.readAllStandardOutput();
    r.err = p.readAllStandardError();
    return r;
}

// A word as pdftotext -bbox places it, in points from the page's top left.
struct Word
{
    QString text;
    QRectF box;
};

// Collects the words of pdftotext -bbox output: captures 1 to 4 are xMin, yMin, xMax and yMax, and
// capture 5 is the word exactly as written there, with no entity decoding.
QList<Word> words(const QByteArray& bboxHtml)
{
    static const QRegularExpression pattern(
        QStringLiteral(R"re(<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>)re"));
    QList<Word> out;
    for (const auto& m : pattern.globalMatch(QString::fromUtf8(bboxHtml))) {
        out.append({m.captured(5), QRectF(QPointF(m.captured(1).toDouble(), m.captured(2).toDouble()),
                                          QPointF(m.captured(3).toDouble(), m.captured(4).toDouble()))});
    }
    return out;
}

// 72 points per inch over 25.4 mm per inch is about 2.835, so A4's 210 mm become 595.276 pt, as
// pdfinfo reports.
constexpr double PtPerMm = 72.0 / 25.4;

// A fixed system path to the face; the tests that load it fail when the file is absent.
QString dejaVu()
{
    return QStringLiteral("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
}

// The font with its format 12 character maps moved to a platform no reader looks at.
QByteArray withoutWideCharacterMaps(QByteArray font)
{
    // Reads big-endian fields by offset, as the TrueType layout stores them; font is a copy, so
    // the caller's bytes stay unchanged.
    auto u16 = [&](qsizetype at) { return qFromBigEndian<quint16>(font.constData() + at); };
    auto u32 = [&](qsizetype at) { return qFromBigEndian<quint32>(font.constData() + at); };
    // The table count is at offset 4, and the 16-byte table records start at 12: tag, checksum,
    // offset at +8, then length.
    for (int i = 0; i < u16(4); ++i) {
        if (font.mid(12 + 16 * i, 4) != "cmap")
            continue;
        const quint32 cmap = u32(12 + 16 * i + 8);
        // The cmap table holds its record count at +2 and 8-byte encoding records from +4; each
        // record's offset at +4 points to a subtable whose first field is its format.
        for (int j = 0; j < u16(cmap + 2); ++j) {
            const qsizetype record = cmap + 4 + 8 * j;
            // Only the platform id of a format 12 record is overwritten; the subtable itself
            // stays, so only the 16-bit maps remain where readers look.
            if (u16(cmap + u32(record + 4)) == 12)
                qToBigEndian<quint16>(7, font.data() + record);
        }
    }
    return font;
}

// Builds a 10 pt Arial text item in a box given in millimetres, aligned top left unless another
// alignment is passed.
TextItem text(const QRectF& box, const QString& s, Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignTop)
{
    TextItem t;
    t.box = box;
    t.text = s;
    t.font = QFont(QStringLiteral("Arial"));
    t.font.setPointSizeF(10);
    t.alignment = alignment;
    return t;
}

// The top left quarter is blue (0, 90, 160) and the bottom right quarter red; the other two are
// white, or transparent when asked. Later checks sample these quarters.
QImage picture(int width, int height, bool transparent)
{
    QImage image(width, height, transparent ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    image.fill(transparent ? Qt::transparent : Qt::white);
    QPainter p(&image);
    p.fillRect(QRect(0, 0, width / 2, height / 2), QColor(0, 90, 160));
    p.fillRect(QRect(width / 2, height / 2, width / 2, height / 2), QColor(200, 30, 30));
    return image;
}

// Encodes at quality 90 and returns an empty array when encoding fails.
QByteArray jpeg(const QImage& image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(90);
    return writer.write(image) ? bytes : QByteArray();
}

// Carries both the decoded picture and its JPEG bytes, so the writer may embed those bytes as they
// are.
ImageItem jpegItem(const QRectF& box, const QImage& image)
{
    ImageItem item;
    item.box = box;
    item.image = image;
    item.jpegData = jpeg(image);
    return item;
}

// Everything the writer knows how to draw, over two pages.
Document sampleDocument()
{
    Document doc;
    doc.title = QStringLiteral("Kontoauszug Müller");
    Page first;
    first.background = QColor(255, 250, 220);
    TextItem title = text(QRectF(20, 20, 170, 10), QStringLiteral("Grüße aus Köln: Paletten für 12,50 €"));
    title.font.setBold(true);
    title.font.setPointSizeF(14);
    first.items.append(title);
    // Ł and ź lie outside Windows-1252, so this italic text needs an embedded face even when fonts
    // are not embedded, as fonts_data expects.
    TextItem framed = text(QRectF(20, 40, 60, 30), QStringLiteral("Straße Łódź\nzweite Zeile mit einem langen Text"),
                           Qt::AlignRight | Qt::AlignBottom);
    framed.wordWrap = true;
    framed.fill = QColor(230, 230, 230);
    framed.frame = {true, true, true, true, 0.3, Qt::darkBlue};
    framed.font.setItalic(true);
    framed.font.setUnderline(true);
    first.items.append(framed);
    first.items.append(LineItem{QPointF(20, 80), QPointF(190, 80), 0.5, Qt::red});
    first.items.append(
        RectItem{QRectF(20, 90, 50, 20), QColor(0, 128, 0), Frame{true, false, true, false, 1, Qt::black}});
    first.items.append(jpegItem(QRectF(100, 90, 40, 30), picture(200, 150, false)));
    ImageItem logo;
    logo.box = QRectF(150, 90, 40, 40);
    // The logo has an alpha channel and no JPEG bytes, so the writer must encode it itself.
    logo.image = picture(64, 64, true);
    first.items.append(logo);
    ImageItem paper = jpegItem(QRectF(0, 0, 210, 297), picture(100, 140, false));
    paper.background = true;
    paper.keepAspect = false;
    // Prepended so that the full-page background picture is drawn first, beneath every other item.
    first.items.prepend(paper);
    doc.pages.append(first);

    Page second;
    // The second page is landscape, 297 by 210 mm.
    second.size = QSizeF(297, 210);
    TextItem boldItalic = text(QRectF(20, 20, 100, 10), QStringLiteral("Seite 2 von 2"), Qt::AlignCenter);
    boldItalic.font.setBold(true);
    boldItalic.font.setItalic(true);
    second.items.append(boldItalic);
    second.items.append(logo); // the same picture again: one object in the file
    doc.pages.append(second);
    return doc;
}

// Sets the four flags; every other PdfOptions member keeps its default.
PdfOptions options(bool compressed, bool embeddedFonts, bool printOptimized, bool background)
{
    PdfOptions o;
    o.compressed = compressed;
    o.embeddedFonts = embeddedFonts;
    o.printOptimized = printOptimized;
    o.background = background;
    return o;
}

// Six option sets, the defaults among them, for checks that must hold whatever the options.
void addOptionRows()
{
    QTest::addColumn<PdfOptions>("options");
    QTest::newRow("defaults") << PdfOptions();
    QTest::newRow("all off") << options(false, false, false, false);
    QTest::newRow("all on") << options(true, true, true, true);
    QTest::newRow("embedded, plain") << options(false, true, true, false);
    QTest::newRow("reduced, background") << options(true, false, false, true);
    QTest::newRow("embedded, reduced, plain") << options(false, true, false, true);
}

} // namespace

// Lets PdfOptions travel in test data columns and through QFETCH.
Q_DECLARE_METATYPE(PdfOptions)

#define REQUIRE_TOOL(name)                                                                                             \
    do {                                                                                                               \
        if (QStandardPaths::findExecutable(QStringLiteral(name)).isEmpty()) {                                          \
            if (qEnvironmentVariable("CI") == QLatin1String("true"))                                                   \
                QFAIL(name " is missing: scripts/build.sh --tests installs it");                                       \
            QSKIP(name " is not installed (scripts/build.sh --tests installs qpdf and poppler-utils)");                \
        }                                                                                                              \
    } while (false)

class TestPdfWriter : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    // Writes to a path in the temporary folder; on failure the error only goes to the log, and the
    // path is returned all the same.
    QString written(const Document& doc, const PdfOptions& o, const QString& name = QStringLiteral("out.pdf"))
    {
        const QString path = m_dir.filePath(name);
        QString error;
        if (!PdfWriter(o).write(doc, path, &error))
            qWarning() << error;
        return path;
    }

    // Renders one page at 20 dpi, about 165 by 234 pixels for A4; -singlefile names the output as
    // the prefix plus ".ppm" with no page number. A null image means the tool failed.
    QImage rendered(const QString& pdf, int page = 1)
    {
        const QString prefix = m_dir.filePath(QStringLiteral("page"));
        const Run r = run(QStringLiteral("pdftoppm"),
                          {QStringLiteral("-r"), QStringLiteral("20"), QStringLiteral("-f"), QString::number(page),
                           QStringLiteral("-l"), QString::number(page), QStringLiteral("-singlefile"), pdf, prefix});
        return r.exitCode == 0 ? QImage(prefix + QStringLiteral(".ppm")) : QImage();
    }

private slots:
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    void checkedClean_data() { addOptionRows(); }
    void checkedClean()
    {
        REQUIRE_TOOL("qpdf");
        QFETCH(PdfOptions, options);
        const Run r = run(QStringLiteral("qpdf"), {QStringLiteral("--check"), written(sampleDocument(), options)});
        QVERIFY2(r.exitCode == 0, (r.out + r.err).constData());
        // A passing check must also be silent: no warning in the output and nothing on stderr.
        QVERIFY2(!r.out.contains("WARNING") && r.err.isEmpty(), (r.out + r.err).constData());
        QVERIFY2(r.out.contains("No syntax or stream encoding errors"), r.out.constData());
    }

    void info_data() { addOptionRows(); }
    void info()
    {
        REQUIRE_TOOL("pdfinfo");
        QFETCH(PdfOptions, options);
        const Run r = run(QStringLiteral("pdfinfo"), {written(sampleDocument(), options)});
        QCOMPARE(r.exitCode, 0);
        const QString out = QString::fromUtf8(r.out);
        // pdfinfo pads each label to a fixed column, so the expected strings include its spaces.
        QVERIFY2(out.contains(QStringLiteral("Title:           Kontoauszug Müller")), qPrintable(out));
        QVERIFY2(out.contains(QStringLiteral("Producer:        VovozIdizada")), qPrintable(out));
        QVERIFY2(out.contains(QStringLiteral("CreationDate:    ")), qPrintable(out));
        QVERIFY2(out.contains(QStringLiteral("Pages:           2")), qPrintable(out));
        QVERIFY2(out.contains(QStringLiteral("PDF version:     1.7")), qPrintable(out));
    }

    void pageCountAndSize_data()
    {
        QTest::addColumn<int>("pages");
        QTest::addColumn<QSizeF>("size");
        QTest::addColumn<QString>("expected");
        // No page at all still gives a file a viewer opens.
        QTest::newRow("none") << 0 << QSizeF() << "Page size:       595.276 x 841.89 pts (A4)";
        QTest::newRow("one A4") << 1 << QSizeF(210, 297) << "Page size:       595.276 x 841.89 pts (A4)";
        // 297 by 210 mm is 841.89 by 595.276 pt, A4 turned on its side.
        QTest::newRow("seven landscape") << 7 << QSizeF(297, 210) << "Page size:       841.89 x 595.276 pts (A4)";
    }
    void pageCountAndSize()
    {
        REQUIRE_TOOL("pdfinfo");
        QFETCH(int, pages);
        QFETCH(QSizeF, size);
        QFETCH(QString, expected);
        Document doc;
        for (int i = 0; i < pages; ++i) {
            Page page;
            page.size = size;
            page.items.append(text(QRectF(10, 10, 50, 10), QStringLiteral("Seite %1").arg(i + 1)));
            doc.pages.append(page);
        }
        const Run r = run(QStringLiteral("pdfinfo"), {written(doc, {})});
        QCOMPARE(r.exitCode, 0);
        const QString out = QString::fromUtf8(r.out);
        // An empty document still gets one page, hence max(pages, 1).
        QVERIFY2(out.contains(QStringLiteral("Pages:           %1\n").arg(std::max(pages, 1))), qPrintable(out));
        QVERIFY2(out.contains(expected), qPrintable(out));
    }

    void extractedText_data()
    {
        QTest::addColumn<bool>("embedded");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        const QString german = QStringLiteral("Grüße: Äpfel, Öl, Übermaß – 1.234,50 €");
        // German text with €, – and umlauts fits Windows-1252, so the standard font can show it.
        QTest::newRow("standard, Windows-1252") << false << german << german;
        QTest::newRow("embedded, Windows-1252") << true << german << german;
        // Helvetica with WinAnsi cannot show it: such a text is set in the embedded font.
        QTest::newRow("standard, outside the code page")
            << false << QStringLiteral("Łódź α") << QStringLiteral("Łódź α");
        QTest::newRow("embedded, outside the code page")
            << true << QStringLiteral("Łódź ł") << QStringLiteral("Łódź ł");
        // Parentheses and backslashes must be escaped in PDF string literals; these rows check
        // that they are extracted as written.
        QTest::newRow("standard, brackets") << false << QStringLiteral("(a) \\ [b]") << QStringLiteral("(a) \\ [b]");
        QTest::newRow("embedded, brackets") << true << QStringLiteral("(a) \\ [b]") << QStringLiteral("(a) \\ [b]");
    }
    void extractedText()
    {
        REQUIRE_TOOL("pdftotext");
        QFETCH(bool, embedded);
        QFETCH(QString, text);
        QFETCH(QString, expected);
        Document doc;
        doc.pages.append(Page());
        doc.pages[0].items.append(::text(QRectF(20, 20, 170, 10), text));
        // Each text is checked in both a compressed and an uncompressed file.
        for (const bool compressed : {true, false}) {
            const Run r = run(QStringLiteral("pdftotext"),
                              {QStringLiteral("-enc"), QStringLiteral("UTF-8"),
                               written(doc, options(compressed, embedded, true, false)), QStringLiteral("-")});
            QCOMPARE(r.exitCode, 0);
            QCOMPARE(QString::fromUtf8(r.out).trimmed(), expected);
        }
    }

    void fonts_data()
    {
        QTest::addColumn<bool>("embedded");
        QTest::addColumn<QStringList>("expected");
        // Without embedding only the text with "Łódź" needs the font in the file.
        QTest::newRow("standard") << false
                                  << QStringList{
                                         QStringLiteral("Helvetica-Bold Type 1 WinAnsi no no no"),
                                         QStringLiteral("DejaVuSans-Oblique CID TrueType Identity-H yes yes yes"),
                                         QStringLiteral("Helvetica-BoldOblique Type 1 WinAnsi no no no")};
        QTest::newRow("embedded") << true
                                  << QStringList{
                                         QStringLiteral("DejaVuSans-Bold CID TrueType Identity-H yes yes yes"),
                                         QStringLiteral("DejaVuSans-Oblique CID TrueType Identity-H yes yes yes"),
                                         QStringLiteral("DejaVuSans-BoldOblique CID TrueType Identity-H yes yes yes")};
    }
    void fonts()
    {
        REQUIRE_TOOL("pdffonts");
        QFETCH(bool, embedded);
        QFETCH(QStringList, expected);
        const Run r =
            run(QStringLiteral("pdffonts"), {written(sampleDocument(), options(true, embedded, true, false))});
        QCOMPARE(r.exitCode, 0);
        // Columns: name type encoding emb sub uni object.
        QStringList lines = QString::fromUtf8(r.out).split(QLatin1Char('\n'), Qt::SkipEmptyParts).mid(2);
        // Two header lines are skipped before this. Three faces remain: the bold title, the italic
        // framed text and the bold italic on page 2; the regular face is not used.
        QCOMPARE(lines.size(), 3);
        // Keeps the columns from name through uni by cutting the last two tokens, the object
        // number and generation, then removes a subset tag ending in "+": "ABCDEF+DejaVuSans-Bold
        // CID TrueType Identity-H yes yes yes 12 0" becomes the expected form.
        for (QString& line : lines)
            line = line.simplified().section(QLatin1Char(' '), 0, -3).section(QLatin1Char('+'), -1);
        for (const QString& e : expected)
            QVERIFY2(lines.contains(e), qPrintable(lines.join(QLatin1Char('\n'))));
    }

    // The subset must still draw: the embedded glyphs leave ink on the page.
    void embeddedSubsetDraws()
    {
        REQUIRE_TOOL("pdftoppm");
        Document doc;
        Page page;
        TextItem big = text(QRectF(0, 0, 210, 100), QStringLiteral("ÄÖÜ €"), Qt::AlignCenter);
        // At 120 pt the glyphs leave many dark pixels even at 20 dpi.
        big.font.setPointSizeF(120);
        page.items.append(big);
        doc.pages.append(page);
        const QImage image = rendered(written(doc, options(true, true, true, false)));
        QVERIFY(!image.isNull());
        int dark = 0;
        // The box covers the top 100 mm of a 297 mm page, so its text lies in the top third
        // scanned here; pixels darker than gray 100 are counted.
        for (int y = 0; y < image.height() / 3; ++y) {
            for (int x = 0; x < image.width(); ++x)
                dark += qGray(image.pixel(x, y)) < 100;
        }
        QVERIFY2(dark > 200, qPrintable(QString::number(dark)));
    }

    void flateOnlyWhenCompressed_data()
    {
        QTest::addColumn<bool>("compressed");
        QTest::addColumn<bool>("embedded");
        QTest::newRow("compressed") << true << false;
        QTest::newRow("compressed, embedded") << true << true;
        QTest::newRow("plain") << false << false;
        QTest::newRow("plain, embedded") << false << true;
    }
    void flateOnlyWhenCompressed()
    {
        QFETCH(bool, compressed);
        QFETCH(bool, embedded);
        const QByteArray pdf = PdfWriter(options(compressed, embedded, true, true)).toPdf(sampleDocument());
        // Flate appears only in compressed output, so an uncompressed file holds no Flate stream
        // at all, even with embedded fonts and drawn pictures.
        QCOMPARE(pdf.contains("/FlateDecode"), compressed);
        // The content streams can be read as they are.
        QCOMPARE(pdf.contains(" Tf "), !compressed);
    }

    void pictures_data()
    {
        QTest::addColumn<bool>("fromJpeg");
        QTest::addColumn<bool>("printOptimized");
        QTest::addColumn<bool>("compressed");
        QTest::addColumn<bool>("originalBytes");
        QTest::addColumn<QString>("filter");
        // 40 mm is 1.575 in, which at 150 dpi is 236.2 pixels, so the check below accepts 236 and
        // 237.
        QTest::addColumn<int>("maxWidth");
        // 1600 pixels over 40 mm; reduced to 150 dpi these are 237.
        QTest::newRow("JPEG, full") << true << true << true << true << "/DCTDecode" << 1600;
        // A reduced JPEG is encoded again, so the original bytes are absent; only the full JPEG
        // keeps them.
        QTest::newRow("JPEG, reduced") << true << false << true << false << "/DCTDecode" << 237;
        // A drawn picture is Flate-compressed when compression is on; uncompressed or reduced, it
        // is stored as JPEG.
        QTest::newRow("drawn, full") << false << true << true << false << "/FlateDecode" << 1600;
        QTest::newRow("drawn, full, plain") << false << true << false << false << "/DCTDecode" << 1600;
        QTest::newRow("drawn, reduced") << false << false << true << false << "/DCTDecode" << 237;
    }
    void pictures()
    {
        QFETCH(bool, fromJpeg);
        QFETCH(bool, printOptimized);
        QFETCH(bool, compressed);
        QFETCH(bool, originalBytes);
        QFETCH(QString, filter);
        QFETCH(int, maxWidth);
        Document doc;
        doc.pages.append(Page());
        ImageItem item = jpegItem(QRectF(20, 20, 40, 30), picture(1600, 1200, false));
        const QByteArray original = item.jpegData;
        // Without JPEG bytes the item is a drawn picture that the writer must encode itself.
        if (!fromJpeg)
            item.jpegData.clear();
        doc.pages[0].items.append(item);
        doc.pages[0].items.append(item); // drawn twice, stored once
        const QByteArray pdf = PdfWriter(options(compressed, false, printOptimized, false)).toPdf(doc);
        QVERIFY(pdf.contains("/Subtype /Image"));
        // One image object, however often the item is drawn.
        QCOMPARE(pdf.count("/Subtype /Image"), 1);
        QVERIFY(pdf.contains(filter.toLatin1()));
        QCOMPARE(pdf.contains(original), originalBytes);

        REQUIRE_TOOL("pdfimages");
        const QString path = m_dir.filePath(QStringLiteral("picture.pdf"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(pdf);
        file.close();
        const Run r = run(QStringLiteral("pdfimages"), {QStringLiteral("-list"), path});
        QCOMPARE(r.exitCode, 0);
        // pdfimages lists each use of an image, so two lines follow the two header lines.
        const QStringList lines = QString::fromUtf8(r.out).split(QLatin1Char('\n'), Qt::SkipEmptyParts).mid(2);
        QCOMPARE(lines.size(), 2);
        const QStringList columns = lines.first().simplified().split(QLatin1Char(' '));
        // Columns 3 and 4 hold the width and height, column 5 the colour space and column 8 the
        // encoding.
        const int width = columns.value(3).toInt(), height = columns.value(4).toInt();
        QVERIFY2(width >= maxWidth - 1 && width <= maxWidth, qPrintable(lines.first()));
        // The picture is 4:3, so the height is three quarters of the width rounded up: 237 gives
        // 178, and 1600 gives 1200.
        QCOMPARE(height, (width * 3 + 3) / 4);
        QCOMPARE(columns.value(5), QStringLiteral("rgb"));
        // pdfimages reports "jpeg" for DCT data and "image" for Flate data.
        QCOMPARE(columns.value(8),
                 filter == QLatin1String("/DCTDecode") ? QStringLiteral("jpeg") : QStringLiteral("image"));
    }

    void transparentPicture()
    {
        REQUIRE_TOOL("pdftoppm");
        Document doc;
        Page page;
        // A yellow rectangle over the whole page shows through wherever the logo is transparent.
        page.items.append(RectItem{QRectF(0, 0, 210, 297), QColor(255, 255, 0), Frame()});
        ImageItem logo;
        logo.box = QRectF(0, 0, 210, 297);
        // The logo is stretched over the whole page, so each quarter of the picture covers a
        // quarter of the page.
        logo.keepAspect = false;
        logo.image = picture(64, 64, true);
        page.items.append(logo);
        doc.pages.append(page);
        for (const bool compressed : {true, false}) {
            const QImage image = rendered(written(doc, options(compressed, false, true, false)));
            QVERIFY(!image.isNull());
            // The empty quarters let the yellow through; the painted ones cover it.
            QCOMPARE(image.pixelColor(image.width() * 3 / 4, image.height() / 4), QColor(255, 255, 0));
            // The painted top left quarter shows the picture's blue of 160, give or take 12.
            QVERIFY(qAbs(image.pixelColor(image.width() / 4, image.height() / 4).blue() - 160) < 12);
        }
    }

    void background_data()
    {
        QTest::addColumn<bool>("background");
        QTest::newRow("drawn") << true;
        QTest::newRow("left out") << false;
    }
    void background()
    {
        QFETCH(bool, background);
        Document doc;
        Page page;
        page.background = QColor(255, 0, 0);
        ImageItem stamp = jpegItem(QRectF(105, 0, 105, 297), picture(40, 40, false));
        stamp.background = true;
        stamp.keepAspect = false;
        page.items.append(stamp);
        page.items.append(text(QRectF(20, 20, 50, 10), QStringLiteral("Vordergrund")));
        doc.pages.append(page);
        const QByteArray pdf = PdfWriter(options(false, false, true, background)).toPdf(doc);
        // "1 0 0 rg" sets the red fill of the page colour; both it and the stamp picture go only
        // into files with the background option.
        QCOMPARE(pdf.contains("1 0 0 rg"), background);
        QCOMPARE(pdf.contains("/Subtype /Image"), background);

        REQUIRE_TOOL("pdftoppm");
        const QImage image = rendered(written(doc, options(true, false, true, background)));
        QVERIFY(!image.isNull());
        // Near the bottom left corner the page colour shows, or white without the background.
        QCOMPARE(image.pixelColor(2, image.height() - 2), background ? QColor(255, 0, 0) : QColor(255, 255, 255));
        // The stamp's top left quarter is blue.
        const QColor stampColor = image.pixelColor(image.width() * 5 / 8, image.height() / 8);
        QCOMPARE(stampColor.blue() > 120 && stampColor.red() < 60, background);
    }

    void placement_data()
    {
        QTest::addColumn<bool>("embedded");
        QTest::addColumn<int>("alignment");
        QTest::addColumn<QString>("edge"); // which edge of the text lies on which edge of the box
        for (const bool embedded : {false, true}) {
            const char* font = embedded ? "embedded" : "standard";
            QTest::addRow("%s, left top", font) << embedded << int(Qt::AlignLeft | Qt::AlignTop) << "left top";
            QTest::addRow("%s, right bottom", font)
                << embedded << int(Qt::AlignRight | Qt::AlignBottom) << "right bottom";
            QTest::addRow("%s, centre", font) << embedded << int(Qt::AlignCenter) << "centre";
        }
    }
    void placement()
    {
        REQUIRE_TOOL("pdftotext");
        QFETCH(bool, embedded);
        QFETCH(int, alignment);
        QFETCH(QString, edge);
        // 40, 50, 80 and 30 mm are about 113.4, 141.7, 226.8 and 85.0 pt.
        const QRectF box(40, 50, 80, 30);
        Document doc;
        doc.pages.append(Page());
        doc.pages[0].items.append(text(box, QStringLiteral("Leergut"), Qt::Alignment(alignment)));
        const QString path = written(doc, options(true, embedded, true, false));
        const Run r = run(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), path, QStringLiteral("-")});
        QCOMPARE(r.exitCode, 0);
        const QList<Word> found = words(r.out);
        // The single word "Leergut" gives a single box.
        QCOMPARE(found.size(), 1);
        const QRectF w = found.first().box;
        const QRectF b(box.topLeft() * PtPerMm, box.size() * PtPerMm);
        // The width is the font's own: 10 pt "Leergut" is about 35 pt wide in either face.
        QVERIFY2(w.width() > 30 && w.width() < 42, qPrintable(QString::number(w.width())));
        // Viewers size a word by their own idea of the face's height: a little slack upwards and downwards.
        const double tolerance = 1.5, vertical = 2.5;
        if (edge == QLatin1String("left top")) {
            QVERIFY(qAbs(w.left() - b.left()) < tolerance);
            // The baseline lies where Qt sets it in the preview: the font's ascent below the top.
            QImage device(8, 8, QImage::Format_RGB32);
            // 10000 dots per metre is 10 per millimetre, about 254 dpi, so the ascent in dots
            // times 72 / 254 gives points.
            device.setDotsPerMeterX(10000);
            device.setDotsPerMeterY(10000);
            const double baseline =
                b.top() +
                QFontMetricsF(doc.pages[0].items.size() ? std::get<TextItem>(doc.pages[0].items[0]).font : QFont(),
                              &device)
                        .ascent() *
                    72 / 254;
            // The baseline must cross the word's box, and the box may rise at most 2.5 pt above
            // the top of the item's box.
            QVERIFY2(w.top() < baseline && w.bottom() > baseline && w.top() > b.top() - vertical,
                     qPrintable(QStringLiteral("%1 %2 %3").arg(w.top()).arg(baseline).arg(w.bottom())));
        } else if (edge == QLatin1String("right bottom")) {
            QVERIFY(qAbs(w.right() - b.right()) < tolerance);
            QVERIFY(qAbs(w.bottom() - b.bottom()) < vertical);
        } else {
            // Centred text has its centre on the box's centre in both directions, within the same
            // slack.
            QVERIFY(qAbs(w.center().x() - b.center().x()) < tolerance);
            QVERIFY(qAbs(w.center().y() - b.center().y()) < vertical);
        }
    }

    void wordWrap_data()
    {
        QTest::addColumn<bool>("embedded");
        QTest::addColumn<bool>("wrap");
        QTest::newRow("standard, wrapped") << false << true;
        QTest::newRow("embedded, wrapped") << true << true;
        QTest::newRow("standard, one line") << false << false;
    }
    void wordWrap()
    {
        REQUIRE_TOOL("pdftotext");
        QFETCH(bool, embedded);
        QFETCH(bool, wrap);
        // The box is 40 mm wide and 60 mm high.
        const QRectF box(20, 20, 40, 60);
        TextItem t = text(box, QStringLiteral("Europaletten und Gitterboxen werden gegen Pfand getauscht "
                                              "Donaudampfschifffahrtsgesellschaftskapitänsmütze"));
        t.wordWrap = wrap;
        Document doc;
        doc.pages.append(Page());
        doc.pages[0].items.append(t);
        const Run r =
            run(QStringLiteral("pdftotext"),
                {QStringLiteral("-bbox"), written(doc, options(true, embedded, true, false)), QStringLiteral("-")});
        QCOMPARE(r.exitCode, 0);
        const QList<Word> found = words(r.out);
        const QRectF b(box.topLeft() * PtPerMm, box.size() * PtPerMm);
        QSet<int> lines;
        for (const Word& w : found) {
            // Words are grouped into lines by their rounded top.
            lines.insert(qRound(w.box.top()));
            // Wrapped words stay within the box's sides, with 0.5 pt of slack.
            if (wrap)
                QVERIFY2(w.box.left() >= b.left() - 0.5 && w.box.right() <= b.right() + 0.5, qPrintable(w.text));
        }
        // Too long for one line of 40 mm: the last word is broken too.
        QVERIFY2(wrap ? lines.size() >= 5 : lines.size() == 1, qPrintable(QString::number(lines.size())));
    }

    // A wrapped text takes as many lines, each as high, as the report engine measured for its band:
    // in the embedded face too, which is wider than the one measured, no line runs into the next.
    void wrappedLinesAsMeasured_data()
    {
        QTest::addColumn<bool>("embedded");
        QTest::newRow("standard") << false;
        QTest::newRow("embedded") << true;
    }
    void wrappedLinesAsMeasured()
    {
        REQUIRE_TOOL("pdftotext");
        QFETCH(bool, embedded);
        const QRectF box(20, 20, 45, 80);
        TextItem t = text(box, QStringLiteral("Rückgabe über Fahrer Meier, Europaletten und Gitterboxen "
                                              "gegen Pfand getauscht, Lieferschein folgt mit der nächsten Tour"));
        t.wordWrap = true;
        // The engine's measure: Qt's layout of the font at 10 dots per millimetre.
        QImage device(8, 8, QImage::Format_RGB32);
        device.setDotsPerMeterX(10000);
        device.setDotsPerMeterY(10000);
        // The same device as in placement, 254 dpi, so the box width in dots is its millimetres
        // times 10.
        const QFontMetricsF metrics(t.font, &device);
        // A height of 1e7 leaves the wrap unbounded downwards; the height needed divided by one
        // line height gives the number of lines.
        const QRectF need =
            metrics.boundingRect(QRectF(0, 0, box.width() * 10, 1e7), int(t.alignment) | Qt::TextWordWrap, t.text);
        const int measured = qRound(need.height() / metrics.height());
        QVERIFY(measured >= 3);

        Document doc;
        doc.pages.append(Page());
        doc.pages[0].items.append(t);
        const Run r =
            run(QStringLiteral("pdftotext"),
                {QStringLiteral("-bbox"), written(doc, options(true, embedded, true, false)), QStringLiteral("-")});
        QCOMPARE(r.exitCode, 0);
        // Keyed by the rounded top, so words of one line share an entry.
        QMap<int, double> tops; // line top to its lowest word bottom
        const QRectF b(box.topLeft() * PtPerMm, box.size() * PtPerMm);
        for (const Word& w : words(r.out)) {
            tops[qRound(w.box.top())] = std::max(tops.value(qRound(w.box.top())), w.box.bottom());
            // No word passes the box's right edge, even in the wider embedded face.
            QVERIFY2(w.box.right() <= b.right() + 0.5, qPrintable(w.text));
        }
        // The file has exactly as many lines as Qt measured.
        QCOMPARE(int(tops.size()), measured);
        // The lines stand one Qt line height apart.
        const QList<int> lineTops = tops.keys();
        // One line height in dots, converted to points; the tops are rounded to whole points,
        // which allows up to 1 pt of error, hence 1.01.
        const double step = metrics.height() * 72 / 254;
        for (qsizetype i = 1; i < lineTops.size(); ++i)
            QVERIFY2(qAbs(lineTops[i] - lineTops[i - 1] - step) < 1.01, qPrintable(QString::number(step)));
    }

    // Qt's own reading of the font is the yardstick for the writer's.
    void trueTypeGlyphs_data()
    {
        QTest::addColumn<uint>("character");
        QTest::newRow("A") << uint('A');
        QTest::newRow("sharp s") << uint(0xDF);
        QTest::newRow("euro") << uint(0x20AC);
        QTest::newRow("l with stroke") << uint(0x142);
        QTest::newRow("omega") << uint(0x3A9);
        QTest::newRow("private use") << uint(0xE000);
        QTest::newRow("beyond 16 bits") << uint(0x1D400);
        QTest::newRow("last of 16 bits") << uint(0xFFFF);
    }
    void trueTypeGlyphs()
    {
        QFETCH(uint, character);
        QFile file(dejaVu());
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray data = file.readAll();
        const QRawFont raw(data, 2048, QFont::PreferNoHinting);
        const auto c = char32_t(character);
        const QList<quint32> expected = raw.glyphIndexesForString(QString::fromUcs4(&c, 1));
        // Characters above 0xFFFF are found only in the format 12 map.
        const bool wide = c > 0xFFFF;
        // Both kinds of character map: the 32-bit one DejaVu prefers, and the 16-bit one alone.
        for (const QByteArray& variant : {data, withoutWideCharacterMaps(data)}) {
            const auto font = Pdf::TrueTypeFont::fromData(variant, "DejaVuSans");
            QVERIFY(font);
            const quint16 glyph = font->glyph(c);
            // With the wide maps moved away, such a character gets glyph 0; every other character
            // gets Qt's glyph in both variants.
            QCOMPARE(glyph, quint16(variant == data || !wide ? expected.value(0) : 0));
            // Glyph 0, the missing glyph, has no width worth comparing.
            if (glyph) {
                const double advance = raw.advancesForGlyphIndexes(expected, QRawFont::UseDesignMetrics).value(0).x();
                // At a pixel size of 2048, design advances are in 2048ths of an em, so the
                // writer's width, scaled by 2048 / 1000, is compared as thousandths of an em.
                QCOMPARE(qRound(font->width(QString::fromUcs4(&c, 1)) * 2048 / 1000), qRound(advance));
            }
        }
    }

    void trueTypeSubset()
    {
        const auto font = Pdf::TrueTypeFont::load(dejaVu());
        QVERIFY(font);
        // encode records the characters used, and subset then keeps their glyphs.
        font->encode(QStringLiteral("Grüße €"));
        const QByteArray subset = font->subset();
        // The subset must be under a quarter of the size of the whole file.
        QVERIFY(subset.size() < QFileInfo(dejaVu()).size() / 4);
        const QRawFont raw(subset, 100);
        QVERIFY(raw.isValid());
        // Kept glyphs keep their outlines and their ids; the rest are empty.
        for (const char32_t c : std::u32string_view(U"Grüße€"))
            QVERIFY2(!raw.pathForGlyph(font->glyph(c)).isEmpty(), qPrintable(QString::fromUcs4(&c, 1)));
        // Glyphs that were never encoded keep their ids but lose their outlines.
        for (const char32_t c : std::u32string_view(U"Zx$"))
            QVERIFY(raw.pathForGlyph(font->glyph(c)).isEmpty());
    }

    void cp1252_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("expected");
        QTest::newRow("ascii") << "Pfand 1" << QByteArray("Pfand 1");
        QTest::newRow("latin-1") << "äöüß" << QByteArray("\xE4\xF6\xFC\xDF");
        QTest::newRow("euro and quotes") << "€„“–" << QByteArray("\x80\x84\x93\x96");
        // Each character outside the code page becomes one '?', the emoji too, although it takes
        // two UTF-16 units.
        QTest::newRow("outside") << "łΩ😀" << QByteArray("???");
        // A tab becomes a space.
        QTest::newRow("tab") << "a\tb" << QByteArray("a b");
    }
    void cp1252()
    {
        QFETCH(QString, text);
        QFETCH(QByteArray, expected);
        QCOMPARE(Pdf::toCp1252(text), expected);
    }

    void numbers_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QByteArray>("expected");
        QTest::newRow("integer") << 595.0 << QByteArray("595");
        // Values are rounded to two decimals with trailing zeros dropped; values that round to
        // zero, of either sign, are written as "0", and large values are written without an
        // exponent.
        QTest::newRow("fraction") << 841.8898 << QByteArray("841.89");
        QTest::newRow("tiny") << 1e-9 << QByteArray("0");
        QTest::newRow("negative tiny") << -1e-9 << QByteArray("0");
        QTest::newRow("negative") << -2.5 << QByteArray("-2.5");
        QTest::newRow("large") << 1e7 << QByteArray("10000000");
    }
    void numbers()
    {
        QFETCH(double, value);
        QFETCH(QByteArray, expected);
        QCOMPARE(Pdf::number(value), expected);
    }

    void unwritablePath()
    {
        QString error;
        const QString path = m_dir.filePath(QStringLiteral("missing/folder/out.pdf"));
        // The folder does not exist, so writing fails; the error names the path and no file is
        // left behind.
        QVERIFY(!PdfWriter().write(sampleDocument(), path, &error));
        QVERIFY2(error.contains(path), qPrintable(error));
        QVERIFY(!QFile::exists(path));
    }
};

QTEST_MAIN(TestPdfWriter)
#include "tst_pdfwriter.moc"
