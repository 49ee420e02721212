/*
 * Checks the helper that marks the focused control, run with a light and a dark palette. With the
 * helper active, the line edit that has the focus takes the helper's highlight as its base colour,
 * and its text must keep a contrast ratio of at least 4.5 against it. Once the focus moves on, the
 * first control must hold no palette of its own, so a later change to the window's palette reaches
 * it.
 */
#include "TestSupport.h"
#include "services/FocusHelper.h"

#include <QApplication>
#include <QLineEdit>
#include <QVBoxLayout>
#include <QtTest>

class TestFocusHelper : public QObject
{
    Q_OBJECT
private slots:
    // The marked control's text stays readable on the highlight on a light and on a dark ground,
    // and the control follows its window's colours again when the focus leaves it.
    void markedTextReadableAndColoursGivenBack_data()
    {
        QTest::addColumn<QColor>("base");
        QTest::addColumn<QColor>("text");
        QTest::newRow("light") << QColor(Qt::white) << QColor(Qt::black);
        QTest::newRow("dark") << QColor(0x1E1E1E) << QColor(0xF0F0F0);
    }
    void markedTextReadableAndColoursGivenBack()
    {
        QFETCH(QColor, base);
        QFETCH(QColor, text);
        const QPalette original = QApplication::palette();
        // The application palette is changed for this row only; the guard restores it on every
        // exit, a failed check included, so the next data row and test start from the original.
        const auto reset = qScopeGuard([&original] { QApplication::setPalette(original); });
        QPalette style = original;
        style.setColor(QPalette::Base, base);
        style.setColor(QPalette::Text, text);
        QApplication::setPalette(style);

        QWidget window;
        auto* first = new QLineEdit(&window);
        auto* second = new QLineEdit(&window);
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(first);
        layout->addWidget(second);
        FocusHelper helper;
        helper.setActive(true);
        window.show();
        QApplication::setActiveWindow(&window);
        first->setFocus();
        QVERIFY(first->hasFocus());
        QCOMPARE(first->palette().color(QPalette::Base), helper.highlight());
        // 4.5 is the least contrast the marked text must keep against the highlight, checked for
        // both the light and the dark data row.
        QVERIFY(TestSupport::contrast(first->palette().color(QPalette::Text), helper.highlight()) >= 4.5);

        second->setFocus();
        QVERIFY(second->hasFocus());
        // Without WA_SetPalette the control inherits its window's palette, which the two
        // comparisons below rely on.
        QVERIFY(!first->testAttribute(Qt::WA_SetPalette));
        QPalette changed = window.palette();
        changed.setColor(QPalette::Base, QColor(0x203040));
        window.setPalette(changed);
        QCOMPARE(first->palette().color(QPalette::Base), QColor(0x203040));
        // Text was never touched by the window change, so it still comes from the application
        // palette set for this row.
        QCOMPARE(first->palette().color(QPalette::Text), text);
    }
};

QTEST_MAIN(TestFocusHelper)
#include "tst_focushelper.moc"
