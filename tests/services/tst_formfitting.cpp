/*
 * Tests how a window designed at one size is fitted to the work area at a scale factor.
 * FormFitting::fit gives the target geometry and the content ratio, or nothing when the window
 * keeps its size and place. TGF::translation applies that to a real widget through the globals
 * that a GlobalsScope sets and restores: it resizes and centres the window, scales the window's,
 * grids' and controls' own fonts by the same ratio, and sets the grids' font and row colours.
 * Calling it again must not compound the scaling.
 */
#include "GlobalsScope.h"
#include "TestSupport.h"
#include "services/FormFitting.h"
#include "services/ServicesGlobals.h"
#include "services/TGF.h"

#include <QHeaderView>
#include <QLabel>
#include <QTableView>
#include <QVBoxLayout>
#include <QtTest>

class TestFormFitting : public QObject
{
    Q_OBJECT
private slots:
    void arithmetic_data()
    {
        QTest::addColumn<QSize>("design");
        QTest::addColumn<int>("scale");
        QTest::addColumn<QSize>("workarea");
        QTest::addColumn<QRect>("expected"); // null: the window keeps size and place
        QTest::addColumn<bool>("widthReference");
        const QSize fullHd(1920, 1040);
        QTest::newRow("100 keeps even when too large") << QSize(2500, 1200) << 100 << fullHd << QRect() << false;
        // 800x600 at 125 % gives 1000x750, centred in 1920x1040 at ((1920-1000)/2, (1040-750)/2) =
        // (460, 145).
        QTest::newRow("125 fits") << QSize(800, 600) << 125 << fullHd << QRect(460, 145, 1000, 750) << false;
        // 150 % would give 1500x1050, taller than 1040; the expected 1480x1036 is a ratio of
        // 1036/700 = 1.48, centred at x = (1920-1480)/2 = 220 and y = (1040-1036)/2 = 2.
        QTest::newRow("height limits") << QSize(1000, 700) << 150 << fullHd << QRect(220, 2, 1480, 1036) << false;
        // 1500x900 is too large both ways for 1366x820; here the width decides: 1360/1000 = 1.36,
        // height 600*1.36 = 816, centred at (3, 2).
        QTest::newRow("both limit, width reference")
            << QSize(1000, 600) << 150 << QSize(1366, 820) << QRect(3, 2, 1360, 816) << true;
        QTest::newRow("exactly the work area keeps") << QSize(1200, 800) << 160 << fullHd << QRect() << false;
        // 1000x700 at 75 % gives 750x525; y = (1040-525)/2 = 257.5, which the expected rectangle
        // puts at 257.
        QTest::newRow("75 shrinks and centres")
            << QSize(1000, 700) << 75 << fullHd << QRect(585, 257, 750, 525) << false;
    }
    void arithmetic()
    {
        QFETCH(QSize, design);
        QFETCH(int, scale);
        QFETCH(QSize, workarea);
        QFETCH(QRect, expected);
        QFETCH(bool, widthReference);
        const auto fit = FormFitting::fit(design, scale, workarea);
        if (expected.isNull()) {
            QVERIFY(!fit);
            return;
        }
        QVERIFY(fit);
        QCOMPARE(fit->geometry, expected);
        // Each row says which side fixes the ratio, so contentScale is checked against the fitted
        // geometry itself, e.g. 750/600 = 1.25 for the 125 % row.
        const double ratio =
            widthReference ? double(expected.width()) / design.width() : double(expected.height()) / design.height();
        QCOMPARE(fit->contentScale, ratio);
    }

    void fittingTwiceEqualsOnce()
    {
        GlobalsScope globals;
        globals.set(WorkareaBreite, 1920).set(WorkareaHoehe, 1040).set(ScaleFactor, 125);
        QWidget window;
        window.resize(800, 600);
        TGF::translation(&window);
        const QRect once = window.geometry();
        // A second call starts from the already fitted 1000x750. If it scaled again, it would give
        // 1250x937 and a different place.
        TGF::translation(&window);
        QCOMPARE(window.geometry(), once);
        QCOMPARE(window.size(), QSize(1000, 750));
    }

    // The contents of a fitted window scale by the same ratio as the window: its font, the grids'
    // fonts and the fonts its controls set for themselves; fitting again does not compound.
    void contentsScaleWithTheWindow()
    {
        GlobalsScope globals;
        globals.set(WorkareaBreite, 1920).set(WorkareaHoehe, 1040).set(ScaleFactor, 150);
        globals.set(FontName, QStringLiteral("DejaVu Sans")).set(FontSize, 10);
        QWidget window;
        window.resize(1000, 600);
        auto* layout = new QVBoxLayout(&window);
        auto* title = new QLabel(QStringLiteral("Erfassung"));
        QFont titleFont = title->font();
        titleFont.setPointSizeF(14);
        title->setFont(titleFont);
        auto* plain = new QLabel(QStringLiteral("Kunde"));
        auto* grid = new QTableView;
        layout->addWidget(title);
        layout->addWidget(plain);
        layout->addWidget(grid);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // Both passes must give the same sizes; the second pass proves that fonts are scaled from
        // their designed size and not from the last result.
        for (int pass = 0; pass < 2; ++pass) {
            TGF::translation(&window);
            QCOMPARE(window.size(), QSize(1500, 900));
            QCOMPARE(window.property("contentScale").toDouble(), 1.5);
            QCOMPARE(window.font().pointSizeF(), 15.0);
            QCOMPARE(plain->font().pointSizeF(), 15.0); // follows the window
            // The title set its own 14 pt font, so it scales on its own: 14*1.5 = 21, while the
            // plain label inherits 15 from the window's 10 pt.
            QCOMPARE(title->font().pointSizeF(), 21.0);
            QCOMPARE(grid->font().pointSizeF(), 15.0);
            QCOMPARE(grid->horizontalHeader()->font().pointSizeF(), 15.0);
        }
        // Back to 100 %: design size kept, contents as designed.
        globals.set(ScaleFactor, 100);
        // At 100 % the window keeps its size, yet the contents go back to their designed fonts, 14
        // for the title and 10 for the window.
        TGF::translation(&window);
        QCOMPARE(window.property("contentScale").toDouble(), 1.0);
        QCOMPARE(title->font().pointSizeF(), 14.0);
        QCOMPARE(window.font().pointSizeF(), 10.0);
    }

    void fontsAndGrids()
    {
        GlobalsScope globals;
        globals.set(FontName, QStringLiteral("DejaVu Sans")).set(FontSize, 13);
        // The value is read as blue, green and red bytes from high to low, so 0x0000FF sets the
        // red byte to 255.
        globals.set(AlternatingRowColor, 0x0000FF); // red, as $00BBGGRR
        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        auto* withMenu = new QTableView;
        withMenu->setContextMenuPolicy(Qt::CustomContextMenu);
        auto* plain = new QTableView;
        layout->addWidget(withMenu);
        layout->addWidget(plain);
        TGF::translation(&window);
        QCOMPARE(window.font().pointSize(), 13);
        QCOMPARE(withMenu->horizontalHeader()->font().pointSize(), 13);
        QVERIFY(withMenu->alternatingRowColors());
        QCOMPARE(withMenu->palette().color(QPalette::AlternateBase), QColor(255, 0, 0));
        QCOMPARE(withMenu->toolTip(),
                 QStringLiteral("Hier finden Sie spezielle Funktionen über re.Maustaste (Kontextmenü)"));
        // Only a grid with a custom context menu gets the hint tooltip; a plain grid's stays
        // empty.
        QVERIFY(plain->toolTip().isEmpty());

        globals.set(AlternatingRowColor, 0x1FFFFFFF); // none
        TGF::translation(&window);
        QVERIFY(!plain->alternatingRowColors());
    }
};

QTEST_MAIN(TestFormFitting)
#include "tst_formfitting.moc"
