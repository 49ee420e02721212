#include "platform/Prompt.h"
#include "ui/StyleManager.h"

#include <QApplication>
#include <QStyle>
#include <QtTest>

namespace {

double luminance(const QColor& c)
{
    return 0.2126 * c.redF() + 0.7152 * c.greenF() + 0.0722 * c.blueF();
}

// Enough difference in brightness to read text on a ground.
bool readable(const QColor& text, const QColor& ground)
{
    return qAbs(luminance(text) - luminance(ground)) > 0.4;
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

private:
    QPalette m_desktopPalette;
};

void tst_StyleManager::initTestCase()
{
    m_desktopPalette = QApplication::palette();
}

void tst_StyleManager::init()
{
    QVERIFY(StyleManager::trySetStyle(QStringLiteral("Windows")));
}

void tst_StyleManager::names()
{
    const QStringList expected{
        QStringLiteral("Iceberg Classico"), QStringLiteral("Onyx Blue"),        QStringLiteral("Windows"),
        QStringLiteral("Windows10"),        QStringLiteral("Windows10 Blue"),   QStringLiteral("Windows10 Dark"),
        QStringLiteral("Windows10 Green"),  QStringLiteral("Windows10 Purple"), QStringLiteral("Windows10 SlateGray")};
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
    QVERIFY(StyleManager::trySetStyle(name));
    QVERIFY(prompt.messages.isEmpty());
    QCOMPARE(StyleManager::activeStyle(), active);
    QCOMPARE(QApplication::style()->name().toLower(), widgetStyle);

    const QPalette palette = QApplication::palette();
    const QPalette expected =
        active == QLatin1String("Windows") ? m_desktopPalette : StyleManager::stylePalette(active);
    for (QPalette::ColorRole role : {QPalette::Window, QPalette::WindowText, QPalette::Base, QPalette::Text,
                                     QPalette::Button, QPalette::Highlight})
        QCOMPARE(palette.color(role), expected.color(role));
    QCOMPARE(luminance(palette.color(QPalette::Window)) < 0.3, dark);

    // What the toolbars and the status bar paint must stay legible in every style.
    using S = StyleManager;
    QCOMPARE(S::styleColor(S::scPanel), palette.color(QPalette::Window));
    QVERIFY(readable(S::styleFontColor(S::sfButtonTextNormal), S::styleColor(S::scButtonNormal)));
    QVERIFY(readable(S::styleFontColor(S::sfButtonTextHot), S::styleColor(S::scButtonHot)));
    QVERIFY(readable(S::styleFontColor(S::sfButtonTextNormal), S::styleColor(S::scCategoryButtonsGradientEnd)));
    QVERIFY(readable(S::styleFontColor(S::sfCaptionTextNormal), S::styleColor(S::scPanel)));
    QVERIFY(readable(S::styleFontColor(S::sfCaptionTextNormal), S::styleColor(S::scCategoryButtonsGradientBase)));
    QVERIFY(readable(S::styleFontColor(S::sfCaptionTextNormal), S::styleColor(S::scCategoryButtonsGradientEnd)));
    QVERIFY(readable(palette.color(QPalette::Text), palette.color(QPalette::Base)));
    QVERIFY(readable(palette.color(QPalette::HighlightedText), palette.color(QPalette::Highlight)));
    QVERIFY(S::styleColor(S::scButtonHot) != S::styleColor(S::scButtonNormal));
}

void tst_StyleManager::namedPalettesDiffer()
{
    QSet<QRgb> seen;
    for (const QString& name : StyleManager::styleNames()) {
        const QPalette p = StyleManager::stylePalette(name);
        const QRgb key = p.color(QPalette::Window).rgb() ^ (p.color(QPalette::Highlight).rgb() << 1);
        QVERIFY2(!seen.contains(key), qPrintable(name));
        seen.insert(key);
    }
}

void tst_StyleManager::unknownStyleKeepsTheLook_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("unknown") << "Carbon";
    QTest::newRow("near miss") << "Windows 10";
    QTest::newRow("empty") << "";
}

void tst_StyleManager::unknownStyleKeepsTheLook()
{
    QFETCH(QString, name);
    QVERIFY(StyleManager::trySetStyle(QStringLiteral("Windows10 Green")));
    QStyle* const style = QApplication::style();
    const QPalette palette = QApplication::palette();

    RecordingPrompt prompt;
    ScopedPrompt scoped(&prompt);
    QVERIFY(!StyleManager::trySetStyle(name));
    QCOMPARE(prompt.messages.size(), 1);
    QVERIFY2(prompt.messages.first().contains(QLatin1Char('"') + name + QLatin1Char('"')),
             qPrintable(prompt.messages.first()));
    QCOMPARE(StyleManager::activeStyle(), QStringLiteral("Windows10 Green"));
    QCOMPARE(QApplication::style(), style);
    QCOMPARE(QApplication::palette().color(QPalette::Window), palette.color(QPalette::Window));
    QCOMPARE(QApplication::palette().color(QPalette::Highlight), palette.color(QPalette::Highlight));
}

QTEST_MAIN(tst_StyleManager)
#include "tst_stylemanager.moc"
