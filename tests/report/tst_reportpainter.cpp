/*
 * Checks how ReportPainter turns a Page of items measured in millimetres into pixels: the image
 * size, where text lands and how large it is, wrapping and clipping, frames, fills and lines,
 * pictures, background items and scaling. Each test builds a page with pageWith and text, draws it
 * with ReportPainter::render (or paint onto an image it prepares), and then reads pixels. It
 * either probes single points at known places or compares the bounding box of the dark pixels from
 * darkBounds. At 254 dpi one millimetre is ten pixels, so px turns expected boxes in mm into pixel
 * rectangles for comparison.
 */
#include "platform/report/ReportPainter.h"

#include <QPainter>
#include <QtTest>

using namespace Report;

namespace {

// 254 dpi: ten pixels to the millimetre, so boxes in mm read directly as pixels / 10.
constexpr double Dpi = 254;

// Multiplies every coordinate by ten and rounds, so (20, 10, 30, 10) mm gives (200, 100, 300, 100)
// px; this holds only for images drawn at Dpi.
QRect px(const QRectF& mm)
{
    return QRect(qRound(mm.x() * 10), qRound(mm.y() * 10), qRound(mm.width() * 10), qRound(mm.height() * 10));
}

// Anti-aliased edge pixels count as dark only once their grey level falls below the midpoint 128.
bool isDark(QRgb c)
{
    return qGray(c) < 128;
}

// Bounding box of the dark pixels within the area.
QRect darkBounds(const QImage& image, const QRect& area)
{
    // Starts empty and grows by union with each dark 1x1 pixel; if no pixel is dark it stays
    // empty, which callers test with isEmpty.
    QRect bounds;
    // Clipping to the image keeps pixel() inside the image for any area passed in.
    const QRect r = area.intersected(image.rect());
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            if (isDark(image.pixel(x, y)))
                bounds |= QRect(x, y, 1, 1);
    return bounds;
}

QRect darkBounds(const QImage& image)
{
    return darkBounds(image, image.rect());
}

QFont font(double pt, bool bold = false)
{
    // The cap-height bounds in fontKeepsPointSizeOnPaper assume this family.
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setPointSizeF(pt);
    f.setBold(bold);
    return f;
}

// The default 100 x 60 mm page is 1000 x 600 px at Dpi.
Page pageWith(Item item, QSizeF size = {100, 60})
{
    Page page;
    page.size = size;
    page.items.append(std::move(item));
    return page;
}

// Text items default to bold 12 pt; tests change font, wordWrap, frame or fill afterwards.
TextItem text(const QRectF& box, const QString& s, Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignTop)
{
    TextItem t;
    t.box = box;
    t.text = s;
    t.font = font(12, true);
    t.alignment = alignment;
    return t;
}

} // namespace

class TestReportPainter : public QObject
{
    Q_OBJECT

private slots:
    void imageSizeFollowsPaperAndDpi();
    void textLiesWhereAligned_data();
    void textLiesWhereAligned();
    void fontKeepsPointSizeOnPaper_data();
    void fontKeepsPointSizeOnPaper();
    void wordWrapAndClipping();
    void framesFollowTheirSides_data();
    void framesFollowTheirSides();
    void fillsLinesAndRects();
    void imageKeepsAspect_data();
    void imageKeepsAspect();
    void backgroundLeftOutOnRequest();
    void scaleEnlargesTheWholePage();
};

void TestReportPainter::imageSizeFollowsPaperAndDpi()
{
    Page a4;
    // A default Page is expected to be A4 portrait: 210 x 297 mm gives 2100 x 2970 px at 254 dpi
    // and 210 x 297 px at 25.4 dpi. deviceSize takes x dpi, y dpi and a scale: 210 mm at 25.4 dpi
    // times 2 is 420, and 297 mm at 50.8 dpi times 2 is 1188.
    QCOMPARE(ReportPainter::render(a4, Dpi).size(), QSize(2100, 2970));
    QCOMPARE(ReportPainter::render(a4, 25.4).size(), QSize(210, 297));
    QCOMPARE(ReportPainter::deviceSize(a4, 25.4, 50.8, 2), QSizeF(420, 1188));
}

void TestReportPainter::textLiesWhereAligned_data()
{
    QTest::addColumn<int>("alignment");
    QTest::addColumn<QRectF>("expectedMm"); // the part of the box the text must stay in

    // The box spans x 20..80 mm and y 10..40 mm, so each expected region is a 30 x 10 mm part of
    // it; for example right bottom is x 50..80, y 30..40.
    QTest::newRow("left top") << int(Qt::AlignLeft | Qt::AlignTop) << QRectF(20, 10, 30, 10);
    QTest::newRow("right bottom") << int(Qt::AlignRight | Qt::AlignBottom) << QRectF(50, 30, 30, 10);
    QTest::newRow("centred") << int(Qt::AlignCenter) << QRectF(35, 20, 30, 10);
    QTest::newRow("h-centre top") << int(Qt::AlignHCenter | Qt::AlignTop) << QRectF(35, 10, 30, 10);
}

void TestReportPainter::textLiesWhereAligned()
{
    QFETCH(int, alignment);
    QFETCH(QRectF, expectedMm);

    const QRectF box(20, 10, 60, 30);
    const QImage image =
        ReportPainter::render(pageWith(text(box, QStringLiteral("Leergut"), Qt::Alignment(alignment))), Dpi);

    // Searching the whole image works because the page holds only this one text item.
    const QRect dark = darkBounds(image);
    QVERIFY2(!dark.isEmpty(), "no text drawn");
    QVERIFY2(
        px(expectedMm).contains(dark),
        qPrintable(
            QStringLiteral("text at %1,%2 %3x%4").arg(dark.x()).arg(dark.y()).arg(dark.width()).arg(dark.height())));
}

void TestReportPainter::fontKeepsPointSizeOnPaper_data()
{
    QTest::addColumn<double>("dpi");
    QTest::newRow("254 dpi") << 254.0;
    QTest::newRow("127 dpi") << 127.0;
    QTest::newRow("600 dpi") << 600.0;
}

void TestReportPainter::fontKeepsPointSizeOnPaper()
{
    QFETCH(double, dpi);
    // 72 pt is one inch; the capital H of DejaVu Sans stands about 0.73 of the em high.
    TextItem t = text(QRectF(5, 5, 90, 50), QStringLiteral("H"));
    t.font = font(72);
    const QRect dark = darkBounds(ReportPainter::render(pageWith(t), dpi));
    // Dividing pixel height by dpi gives inches, so one bound covers every resolution: 72 pt times
    // 0.73 is about 0.73 in, which is about 185 px at 254 dpi or 438 px at 600 dpi.
    const double capInches = dark.height() / dpi;
    QVERIFY2(capInches > 0.65 && capInches < 0.8, qPrintable(QString::number(capInches)));
}

void TestReportPainter::wordWrapAndClipping()
{
    const QRectF box(10, 10, 30, 40);
    const QString words = QStringLiteral("Paletten Gitterboxen Kisten Fässer Europaletten");
    TextItem t = text(box, words);

    t.wordWrap = true;
    const QImage wrapped = ReportPainter::render(pageWith(t), Dpi);
    QVERIFY(px(box).contains(darkBounds(wrapped)));
    // 12 pt at 254 dpi is 12 * 254 / 72, about 42.3 px per em, and three such lines at 0.6 make
    // about 76 px, so a taller dark box means the words broke onto several lines.
    QVERIFY2(darkBounds(wrapped).height() > 3 * 12 * Dpi / 72 * 0.6, "several lines expected");

    t.wordWrap = false;
    const QImage single = ReportPainter::render(pageWith(t), Dpi);
    const QRect dark = darkBounds(single);
    QVERIFY(px(box).contains(dark));
    // A single line must stay under 1.2 em, about 51 px.
    QVERIFY2(dark.height() < 12 * Dpi / 72 * 1.2, "one line expected");
    // The box's right edge is at 400 px; dark pixels reaching 395 while still inside the box
    // (checked just above) show the line runs on and is cut at the edge.
    QVERIFY2(dark.right() >= px(box).right() - 5, "the long line reaches the box's edge and is cut there");
}

void TestReportPainter::framesFollowTheirSides_data()
{
    QTest::addColumn<bool>("left");
    QTest::addColumn<bool>("top");
    QTest::addColumn<bool>("right");
    QTest::addColumn<bool>("bottom");
    QTest::newRow("none") << false << false << false << false;
    QTest::newRow("left") << true << false << false << false;
    QTest::newRow("top bottom") << false << true << false << true;
    QTest::newRow("all") << true << true << true << true;
}

void TestReportPainter::framesFollowTheirSides()
{
    QFETCH(bool, left);
    QFETCH(bool, top);
    QFETCH(bool, right);
    QFETCH(bool, bottom);

    TextItem t = text(QRectF(20, 10, 40, 20), QString());
    // The aggregate is filled with the four side flags in the order fetched, then 0.5 and black.
    t.frame = Frame{left, top, right, bottom, 0.5, Qt::black};
    const QImage image = ReportPainter::render(pageWith(t), Dpi);

    // Middles of the four sides: x 200..600, y 100..300.
    QCOMPARE(isDark(image.pixel(200, 200)), left);
    QCOMPARE(isDark(image.pixel(400, 100)), top);
    QCOMPARE(isDark(image.pixel(600, 200)), right);
    QCOMPARE(isDark(image.pixel(400, 300)), bottom);
    // The box centre and a point 1 mm outside the left side stay light, so the empty text draws
    // nothing and the 0.5 mm (5 px) frame does not spread that far.
    QVERIFY(!isDark(image.pixel(400, 200)));
    QVERIFY(!isDark(image.pixel(190, 200)));
}

void TestReportPainter::fillsLinesAndRects()
{
    Page page;
    page.size = {100, 60};
    RectItem rect;
    rect.box = QRectF(10, 10, 20, 20);
    rect.fill = Qt::red;
    rect.frame = Frame{true, true, true, true, 1.0, Qt::blue};
    page.items.append(rect);
    TextItem filled = text(QRectF(50, 10, 20, 10), QString());
    filled.fill = Qt::green;
    page.items.append(filled);
    LineItem line;
    line.from = QPointF(10, 50);
    line.to = QPointF(90, 50);
    line.width = 1.0;
    page.items.append(line);

    const QImage image = ReportPainter::render(page, Dpi);
    // Probes in px at 254 dpi: (200, 200) is the centre of the red rect, and x 100 is its left
    // edge at 10 mm, where the frame lies over the fill.
    QCOMPARE(image.pixelColor(200, 200), QColor(Qt::red));
    QCOMPARE(image.pixelColor(100, 200), QColor(Qt::blue)); // the frame over the fill's edge
    // (60, 15) mm lies inside the filled text box at x 50..70, y 10..20 mm.
    QCOMPARE(image.pixelColor(600, 150), QColor(Qt::green));
    QCOMPARE(image.pixelColor(500, 500), QColor(Qt::black)); // a 1 mm line is 10 px thick
    QCOMPARE(image.pixelColor(500, 504), QColor(Qt::black));
    // If the line is centred on y 500, it covers about 495..505, so 504 lies inside and 508
    // outside; x 50 and 950 lie 5 mm beyond its ends at 10 and 90 mm.
    QCOMPARE(image.pixelColor(500, 508), QColor(Qt::white));
    QCOMPARE(image.pixelColor(50, 500), QColor(Qt::white));
    QCOMPARE(image.pixelColor(950, 500), QColor(Qt::white));
}

void TestReportPainter::imageKeepsAspect_data()
{
    QTest::addColumn<bool>("keepAspect");
    QTest::newRow("aspect kept") << true;
    QTest::newRow("stretched") << false;
}

void TestReportPainter::imageKeepsAspect()
{
    QFETCH(bool, keepAspect);
    QImage picture(200, 100, QImage::Format_RGB32); // twice as wide as high
    picture.fill(Qt::red);
    ImageItem item;
    item.box = QRectF(10, 10, 40, 40);
    item.image = picture;
    item.keepAspect = keepAspect;

    const QImage image = ReportPainter::render(pageWith(item), Dpi);
    // Kept aspect: 40 x 20 mm centred in the box, from y 20 to 40 mm.
    QCOMPARE(image.pixelColor(300, 300), QColor(Qt::red));
    // y 15 mm and 45 mm lie in the 10..50 mm box but outside the 20..40 mm band of the kept-aspect
    // picture, so they are white only when the aspect is kept; y 55 mm is outside the box either
    // way.
    QCOMPARE(image.pixelColor(300, 150), keepAspect ? QColor(Qt::white) : QColor(Qt::red));
    QCOMPARE(image.pixelColor(300, 450), keepAspect ? QColor(Qt::white) : QColor(Qt::red));
    QCOMPARE(image.pixelColor(300, 550), QColor(Qt::white));
    // For the 2:1 picture in a 40 x 40 box, the width of 40 limits the size to 40 x 20, and the
    // top is 10 + (40 - 20) / 2 = 20.
    QCOMPARE(ReportPainter::imageRect(item), keepAspect ? QRectF(10, 20, 40, 20) : item.box);
}

void TestReportPainter::backgroundLeftOutOnRequest()
{
    QImage picture(10, 10, QImage::Format_RGB32);
    picture.fill(Qt::blue);
    Page page;
    page.size = {100, 60};
    page.background = Qt::yellow;
    ImageItem back;
    back.box = QRectF(0, 0, 50, 60);
    back.image = picture;
    back.keepAspect = false;
    back.background = true;
    page.items.append(back);
    // The copy keeps the blue picture and keepAspect false, so its stretched 40 x 20 mm box is all
    // blue.
    ImageItem logo = back;
    logo.box = QRectF(60, 0, 40, 20);
    logo.background = false;
    page.items.append(logo);

    // At 25.4 dpi one pixel is one millimetre, so the probes read directly in mm.
    const QImage with = ReportPainter::render(page, 25.4);
    QCOMPARE(with.pixelColor(25, 30), QColor(Qt::blue));
    QCOMPARE(with.pixelColor(80, 40), QColor(Qt::yellow));
    QCOMPARE(with.pixelColor(80, 10), QColor(Qt::blue));

    // With the third argument false, the page's yellow and the item marked background are both
    // missing, while the ordinary logo still draws.
    const QImage without = ReportPainter::render(page, 25.4, false);
    QCOMPARE(without.pixelColor(25, 30), QColor(Qt::white));
    QCOMPARE(without.pixelColor(80, 40), QColor(Qt::white));
    QCOMPARE(without.pixelColor(80, 10), QColor(Qt::blue));
}

void TestReportPainter::scaleEnlargesTheWholePage()
{
    const Page page = pageWith(text(QRectF(10, 10, 60, 20), QStringLiteral("Kunde")));
    const QImage full = ReportPainter::render(page, Dpi);

    // 5000 dots per metre is 127 dpi, half of Dpi. The 100 x 60 mm page is 500 x 300 px at that
    // resolution, and scale 2 brings it to 1000 x 600, so the text should cover the same pixels as
    // the full render, up to rounding.
    QImage half(1000, 600, QImage::Format_RGB32);
    half.setDotsPerMeterX(5000); // 127 dpi
    half.setDotsPerMeterY(5000);
    half.fill(Qt::white);
    {
        // The scope ends the painter before the image is read.
        QPainter p(&half);
        ReportPainter::paint(p, page, 2.0);
    }
    const QRect a = darkBounds(full);
    const QRect b = darkBounds(half);
    QVERIFY(!a.isEmpty());
    QVERIFY2(qAbs(a.left() - b.left()) <= 3 && qAbs(a.top() - b.top()) <= 3 && qAbs(a.width() - b.width()) <= 6 &&
                 qAbs(a.height() - b.height()) <= 6,
             "the same text at half the resolution and twice the scale");
}

QTEST_MAIN(TestReportPainter)
#include "tst_reportpainter.moc"
