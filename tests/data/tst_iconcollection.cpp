/*
 * Qt Test cases for IconCollection. They check the module's SVG_IC collection (its size, the name
 * at each position, and that every entry paints at 16, 24 and 32 pixels from the installed theme).
 * They also build small collections from name/theme-icon pairs to check unknown names,
 * out-of-range indexes, glyphs missing from the theme and a missing theme. Each test makes its own
 * objects.
 */
#include "data/TDM2.h"
#include "platform/IconCollection.h"

#include <QImage>
#include <QtTest>

namespace {

// True when the icon paints at least one visible pixel at that size.
bool draws(const QIcon& icon, int size)
{
    // The pixmap is scanned as an image for any pixel with nonzero alpha; a null image counts as
    // not drawn.
    const QImage image = icon.pixmap(size, size).toImage();
    if (image.isNull())
        return false;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (qAlpha(image.pixel(x, y)) > 0)
                return true;
        }
    }
    return false;
}

} // namespace

class tst_IconCollection : public QObject
{
    Q_OBJECT

private slots:
    void moduleCollection();
    void positions_data();
    void positions();
    void everyEntryDrawsFromTheInstalledTheme();
    void missingIconsAreNull_data();
    void missingIconsAreNull();
    void missingTheme();
};

void tst_IconCollection::moduleCollection()
{
    TDM2 dm;
    QVERIFY(dm.SVG_IC);
    QCOMPARE(dm.findChild<IconCollection*>(QStringLiteral("SVG_IC")), dm.SVG_IC);
    // 155 entries, so valid indexes run from 0 to 154.
    QCOMPARE(dm.SVG_IC->count(), 155);
}

void tst_IconCollection::positions_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("name");
    QTest::newRow("first") << 0 << "activity";
    QTest::newRow("exit") << 3 << "exit";
    QTest::newRow("check, first") << 14 << "check";
    QTest::newRow("barcode, first") << 29 << "barcode";
    // The name holds an umlaut, so it is built with fromUtf8.
    QTest::newRow("umlaut") << 42 << QString::fromUtf8("übernehmen");
    QTest::newRow("barcode, second") << 49 << "barcode";
    QTest::newRow("check, second") << 72 << "check";
    QTest::newRow("before the unnamed") << 108 << "Quickform";
    // Position 109 has an empty name, between two named entries.
    QTest::newRow("unnamed") << 109 << "";
    QTest::newRow("after the unnamed") << 110 << "Rahmen";
    QTest::newRow("last") << 154 << "B_fill";
}

void tst_IconCollection::positions()
{
    QFETCH(int, index);
    QFETCH(QString, name);
    TDM2 dm;
    // Names repeat (check at 14 and 72, barcode at 29 and 49), so indexOf may return an earlier
    // position than the one tested.
    QCOMPARE(dm.SVG_IC->nameAt(index), name);
    // A repeated name finds its first position.
    if (!name.isEmpty())
        QVERIFY(dm.SVG_IC->indexOf(name) <= index);
}

void tst_IconCollection::everyEntryDrawsFromTheInstalledTheme()
{
    TDM2 dm;
    const IconCollection& icons = *dm.SVG_IC;
    QStringList missing;
    for (int i = 0; i < icons.count(); ++i) {
        for (int size : {16, 24, 32}) {
            // Each failure records index, name, theme icon and size, so one run lists every entry
            // that does not draw.
            if (!draws(icons.icon(i), size))
                missing
                    << QStringLiteral("%1 %2 (%3) at %4").arg(i).arg(icons.nameAt(i), icons.themeIconAt(i)).arg(size);
        }
    }
    QVERIFY2(missing.isEmpty(), qPrintable(missing.join(QStringLiteral(", "))));
    QVERIFY(draws(icons.icon(QStringLiteral("exit")), 16));
    // Looking up "check" by name gives the same cached icon as index 14, its first position, not
    // 72.
    QCOMPARE(icons.icon(QStringLiteral("check")).cacheKey(), icons.icon(14).cacheKey());
}

void tst_IconCollection::missingIconsAreNull_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("index");
    QTest::newRow("unknown name") << "gibtsnicht" << -1;
    QTest::newRow("case differs") << "EXIT" << -1;
    QTest::newRow("empty name") << "" << -1;
    // "fehlt" has index 1, but its theme icon does not exist, so its icon is null.
    QTest::newRow("glyph not in the theme") << "fehlt" << 1;
}

void tst_IconCollection::missingIconsAreNull()
{
    QFETCH(QString, name);
    QFETCH(int, index);
    const IconCollection icons({{QStringLiteral("exit"), QStringLiteral("application-exit")},
                                {QStringLiteral("fehlt"), QStringLiteral("no-such-glyph-anywhere")}});
    // For the unknown names the index is -1, and icon(-1) must be null as well.
    QCOMPARE(icons.indexOf(name), index);
    QVERIFY(icons.icon(name).isNull());
    QVERIFY(icons.icon(index).isNull());
    // Entry 0 maps to application-exit and must draw, so the null results above come from the
    // lookup, not from an empty theme.
    QVERIFY(!icons.icon(0).isNull());
}

void tst_IconCollection::missingTheme()
{
    // The second argument is nullptr and the third is a theme name that does not exist.
    const IconCollection icons({{QStringLiteral("exit"), QStringLiteral("application-exit")}}, nullptr,
                               QStringLiteral("no-such-theme"));
    // The entry is still counted, even though the theme does not exist.
    QCOMPARE(icons.count(), 1);
    QVERIFY(icons.icon(QStringLiteral("exit")).isNull());
    QVERIFY(icons.icon(-1).isNull());
    // Index 1 is past the single entry, so its icon is null and its name empty.
    QVERIFY(icons.icon(1).isNull());
    QCOMPARE(icons.nameAt(1), QString());
}

QTEST_MAIN(tst_IconCollection)
#include "tst_iconcollection.moc"
