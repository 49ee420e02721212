/*
 * Tests StyleManager's named looks by switching them on the running application and checking the
 * resulting style, palette and drawing. Each test starts from the "Windows" look set in init().
 * The desktop palette is saved once in initTestCase(), before any switch, as the reference for
 * that look. The anonymous helpers measure colours: luminance() and readable() compare text with
 * its ground, while draw(), ground() and strongest() render a real radio button or check box and
 * sample its pixels for contrast.
 */
#include "platform/Prompt.h"
#include "ui/StyleManager.h"

#include "TestSupport.h"

#include <QApplication>
#include <QCheckBox>
#include <QProxyStyle>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QtTest>

namespace {

// Weights red, green and blue by 0.2126, 0.7152 and 0.0722, so green counts most: white gives 1.0,
// black 0, pure red only 0.2126.
double luminance(const QColor& c)
{
    return 0.2126 * c.redF() + 0.7152 * c.greenF() + 0.0722 * c.blueF();
}

// Enough difference in brightness to read text on a ground.
bool readable(const QColor& text, const QColor& ground)
{
    // Needs a gap of more than 0.4 on that 0–1 scale: white text (1.0) on a mid grey of 0.5
    // passes, while grey 0.7 on white (gap 0.3) fails.
    return qAbs(luminance(text) - luminance(ground)) > 0.4;
}

// A radio button or check box as drawn, and where its indicator lies in the picture.
struct Indicator
{
    // The button's whole picture, with the indicator somewhere inside it.
    QImage image;
    // The indicator's rectangle in the picture's coordinates, as the style reports it.
    QRect box;

    QColor at(int x, int y) const { return image.pixelColor(x, y); }
};

Indicator draw(QAbstractButton& button, bool radio)
{
    // Sizing to the hint first makes rect(), the style's indicator rectangle and the grabbed
    // picture all describe the same geometry.
    button.resize(button.sizeHint());
    QStyleOptionButton option;
    option.initFrom(&button);
    option.rect = button.rect();
    // The indicator rectangle is asked of the button's own style, so it follows whatever look is
    // active.
    const QRect box = button.style()->subElementRect(
        radio ? QStyle::SE_RadioButtonIndicator : QStyle::SE_CheckBoxIndicator, &option, &button);
    // Converting to RGB32 makes every pixel opaque, so ground() counts colours, not alpha variants
    // of them.
    return {button.grab().toImage().convertToFormat(QImage::Format_RGB32), box};
}

// The colour most pixels of a picture have: the ground it is drawn on.
QColor ground(const QImage& image)
{
    // Counts each exact pixel value. Antialiased edges spread over many values, so the plain
    // background wins.
    QHash<QRgb, int> counts;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            ++counts[image.pixel(x, y)];
    }
    QRgb most = 0;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        // On a tie, the colour that the hash yields first is kept.
        if (it.value() > counts.value(most))
            most = it.key();
    }
    return QColor(most);
}

// The strongest contrast to `against` along a line of pixels from `from` by `step`, `count` pixels.
double strongest(const Indicator& drawn, QPoint from, QPoint step, int count, const QColor& against)
{
    // Starts at 1, the lowest possible contrast ratio, so a line lying wholly outside the picture
    // yields 1 and fails any threshold above it.
    double best = 1;
    for (int i = 0; i < count; ++i, from += step) {
        // Pixels off the picture are skipped, so an indicator touching the picture's edge is still
        // measured on its inner pixels.
        if (drawn.image.rect().contains(from))
            best = std::max(best, TestSupport::contrast(drawn.at(from.x(), from.y()), against));
    }
    return best;
}

} // namespace

class tst_StyleManager : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void names();
    void applies_data();
    void applies();
    void namedPalettesDiffer();
    void unknownStyleKeepsTheLook_data();
    void unknownStyleKeepsTheLook();
    void indicatorsStandOut_data();
    void indicatorsStandOut();

private:
    // The application palette before any StyleManager call, which the "Windows" look must restore.
    QPalette m_desktopPalette;
};

void tst_StyleManager::initTestCase()
{
    // Runs once, before init() first switches the look, so the value taken here is untouched by
    // any style.
    m_desktopPalette = QApplication::palette();
}

void tst_StyleManager::init()
{
    // Puts every test back on the same starting look.
    QVERIFY(StyleManager::trySetStyle(QStringLiteral("Windows")));
}

void tst_StyleManager::names()
{
    const QStringList expected{
        QStringLiteral("Iceberg Classico"), QStringLiteral("Onyx Blue"),        QStringLiteral("Windows"),
        QStringLiteral("Windows10"),        QStringLiteral("Windows10 Blue"),   QStringLiteral("Windows10 Dark"),
        QStringLiteral("Windows10 Green"),  QStringLiteral("Windows10 Purple"), QStringLiteral("Windows10 SlateGray")};
    // The comparison also checks order, so the names must come back sorted as listed.
    QCOMPARE(StyleManager::styleNames(), expected);
}

void tst_StyleManager::applies_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("active");
    QTest::addColumn<QString>("widgetStyle");
    QTest::addColumn<bool>("dark");
    QTest::newRow("Windows") << "Windows"
                             << "Windows"
                             << "windows" << false;
    QTest::newRow("Iceberg Classico") << "Iceberg Classico"
                                      << "Iceberg Classico"
                                      << "fusion" << false;
    QTest::newRow("Onyx Blue") << "Onyx Blue"
                               << "Onyx Blue"
                               << "fusion" << true;
    QTest::newRow("Windows10") << "Windows10"
                               << "Windows10"
                               << "fusion" << false;
    QTest::newRow("Windows10 Blue") << "Windows10 Blue"
                                    << "Windows10 Blue"
                                    << "fusion" << false;
    QTest::newRow("Windows10 Dark") << "Windows10 Dark"
                                    << "Windows10 Dark"
                                    << "fusion" << true;
    QTest::newRow("Windows10 Green") << "Windows10 Green"
                                     << "Windows10 Green"
                                     << "fusion" << false;
    QTest::newRow("Windows10 Purple") << "Windows10 Purple"
                                      << "Windows10 Purple"
                                      << "fusion" << false;
    QTest::newRow("Windows10 SlateGray") << "Windows10 SlateGray"
                                         << "Windows10 SlateGray"
                                         << "fusion" << false;
    // The lookup ignores case, and activeStyle() reports the canonical spelling, not the spelling
    // that was passed in.
    QTest::newRow("other case") << "windows10 dark"
                                << "Windows10 Dark"
                                << "fusion" << true;
}

void tst_StyleManager::applies()
{
    QFETCH(QString, name);
    QFETCH(QString, active);
    QFETCH(QString, widgetStyle);
    QFETCH(bool, dark);
    // Start from a different look, so that nothing passes by staying as it was.
    QVERIFY(StyleManager::trySetStyle(dark ? QStringLiteral("Windows10") : QStringLiteral("Windows10 Dark")));

    RecordingPrompt prompt;
    ScopedPrompt scoped(&prompt);
    // A known name must switch without any message reaching the prompt.
    QVERIFY(StyleManager::trySetStyle(name));
    QVERIFY(prompt.messages.isEmpty());
    QCOMPARE(StyleManager::activeStyle(), active);
    // The widget style under the program's own drawing of some of its parts.
    const auto* proxy = qobject_cast<QProxyStyle*>(QApplication::style());
    // The application style must be a QProxyStyle, and its base style carries the widget look.
    QVERIFY(proxy);
    QCOMPARE(proxy->baseStyle()->name().toLower(), widgetStyle);

    const QPalette palette = QApplication::palette();
    const QPalette expected =
        active == QLatin1String("Windows") ? m_desktopPalette : StyleManager::stylePalette(active);
    for (QPalette::ColorRole role : {QPalette::Window, QPalette::WindowText, QPalette::Base, QPalette::Text,
                                     QPalette::Button, QPalette::Highlight})
        QCOMPARE(palette.color(role), expected.color(role));
    // A window luminance below 0.3 counts as dark and must agree with the row's flag.
    QCOMPARE(luminance(palette.color(QPalette::Window)) < 0.3, dark);

    // What the toolbars and the status bar paint must stay legible in every style.
    using S = StyleManager;
    // The panel colour must equal the palette's window colour, so painted panels blend with
    // ordinary widgets.
    QCOMPARE(S::styleColor(S::scPanel), palette.color(QPalette::Window));
    QVERIFY(readable(S::styleFontColor(S::sfButtonTextNormal), S::styleColor(S::scButtonNormal)));
    QVERIFY(readable(S::styleFontColor(S::sfButtonTextHot), S::styleColor(S::scButtonHot)));
    QVERIFY(readable(S::styleFontColor(S::sfButtonTextNormal), S::styleColor(S::scCategoryButtonsGradientEnd)));
    QVERIFY(readable(S::styleFontColor(S::sfCaptionTextNormal), S::styleColor(S::scPanel)));
    QVERIFY(readable(S::styleFontColor(S::sfCaptionTextNormal), S::styleColor(S::scCategoryButtonsGradientBase)));
    QVERIFY(readable(S::styleFontColor(S::sfCaptionTextNormal), S::styleColor(S::scCategoryButtonsGradientEnd)));
    QVERIFY(readable(palette.color(QPalette::Text), palette.color(QPalette::Base)));
    QVERIFY(readable(palette.color(QPalette::HighlightedText), palette.color(QPalette::Highlight)));
    // A hovered button must look different from a normal one.
    QVERIFY(S::styleColor(S::scButtonHot) != S::styleColor(S::scButtonNormal));
}

void tst_StyleManager::namedPalettesDiffer()
{
    QSet<QRgb> seen;
    for (const QString& name : StyleManager::styleNames()) {
        const QPalette p = StyleManager::stylePalette(name);
        // Folds window and highlight into one value. A repeated key fails with the style's name as
        // the message.
        const QRgb key = p.color(QPalette::Window).rgb() ^ (p.color(QPalette::Highlight).rgb() << 1);
        QVERIFY2(!seen.contains(key), qPrintable(name));
        seen.insert(key);
    }
}

void tst_StyleManager::unknownStyleKeepsTheLook_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("unknown") << "Carbon";
    // A space added into a real name is not matched; only case is forgiven.
    QTest::newRow("near miss") << "Windows 10";
    QTest::newRow("empty") << "";
}

void tst_StyleManager::unknownStyleKeepsTheLook()
{
    QFETCH(QString, name);
    QVERIFY(StyleManager::trySetStyle(QStringLiteral("Windows10 Green")));
    // The style object is kept so that the test can show no new one is installed.
    QStyle* const style = QApplication::style();
    const QPalette palette = QApplication::palette();

    RecordingPrompt prompt;
    ScopedPrompt scoped(&prompt);
    QVERIFY(!StyleManager::trySetStyle(name));
    QCOMPARE(prompt.messages.size(), 1);
    // The message must quote the rejected name in double quotes.
    QVERIFY2(prompt.messages.first().contains(QLatin1Char('"') + name + QLatin1Char('"')),
             qPrintable(prompt.messages.first()));
    QCOMPARE(StyleManager::activeStyle(), QStringLiteral("Windows10 Green"));
    // Same pointer: a rejected name must not rebuild the style.
    QCOMPARE(QApplication::style(), style);
    QCOMPARE(QApplication::palette().color(QPalette::Window), palette.color(QPalette::Window));
    QCOMPARE(QApplication::palette().color(QPalette::Highlight), palette.color(QPalette::Highlight));
}

void tst_StyleManager::indicatorsStandOut_data()
{
    QTest::addColumn<QString>("style");
    QTest::addColumn<bool>("radio");
    for (const QString& style : StyleManager::styleNames()) {
        // Two rows for each style name: one radio button and one check box.
        QTest::addRow("%s, radio button", qPrintable(style)) << style << true;
        QTest::addRow("%s, check box", qPrintable(style)) << style << false;
    }
}

// In every style the outline of a radio button's or check box's indicator stands out from the
// ground around it, and its mark from the indicator's inside, by 3:1 at least, as large glyphs.
void tst_StyleManager::indicatorsStandOut()
{
    QFETCH(QString, style);
    QFETCH(bool, radio);
    QVERIFY(StyleManager::trySetStyle(style));
    QWidget window;
    // Declared after window, so it is destroyed first and unhooks itself from its parent before
    // window deletes its children.
    std::unique_ptr<QAbstractButton> button;
    if (radio)
        button = std::make_unique<QRadioButton>(QStringLiteral("Jahr"), &window);
    else
        button = std::make_unique<QCheckBox>(QStringLiteral("Nutzung aktivieren"), &window);
    // Drawn unchecked first; box is taken from this drawing, since both drawings share the size
    // hint.
    const Indicator off = draw(*button, radio);
    button->setChecked(true);
    const Indicator on = draw(*button, radio);
    const QRect box = off.box;
    QVERIFY(!box.isEmpty());

    // The outline: the strongest pixel on each side, from just outside the box three pixels in.
    const QColor around = ground(off.image);
    const QPoint centre = box.center();
    // The outline must hold in both states, because ticking may repaint the indicator's frame.
    for (const Indicator* drawn : {&off, &on}) {
        const double sides[] = {
            strongest(*drawn, QPoint(box.left() - 1, centre.y()), QPoint(1, 0), 4, around),
            strongest(*drawn, QPoint(box.right() + 1, centre.y()), QPoint(-1, 0), 4, around),
            strongest(*drawn, QPoint(centre.x(), box.top() - 1), QPoint(0, 1), 4, around),
            strongest(*drawn, QPoint(centre.x(), box.bottom() + 1), QPoint(0, -1), 4, around),
        };
        for (double side : sides)
            QVERIFY2(side >= 3,
                     qPrintable(QStringLiteral("outline %1:1 on %2").arg(side, 0, 'f', 1).arg(around.name())));
    }

    // The mark: the pixels inside the outline that differ from the inside of an unticked box by
    // 3:1, a fair share of them.
    const QColor inside = off.at(centre.x(), centre.y());
    // Skipping three pixels on each side keeps the outline out of the count. A 13×13 box leaves
    // 7×7 = 49 pixels.
    const QRect inner = box.adjusted(3, 3, -3, -3);
    int marked = 0;
    for (int y = inner.top(); y <= inner.bottom(); ++y) {
        for (int x = inner.left(); x <= inner.right(); ++x)
            marked += TestSupport::contrast(on.at(x, y), inside) >= 3;
    }
    // Needs at least a sixth marked: with 49 pixels, 9 pass (54 ≥ 49) and 8 fail (48).
    const int area = inner.width() * inner.height();
    QVERIFY2(
        marked * 6 >= area,
        qPrintable(
            QStringLiteral("%1 of %2 pixels of the mark stand out from %3").arg(marked).arg(area).arg(inside.name())));
}

QTEST_MAIN(tst_StyleManager)
#include "tst_stylemanager.moc"
