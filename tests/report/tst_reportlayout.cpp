/*
 * Tests that a ReportLayout survives its XML form unchanged and that bad input is rejected
 * completely. everything() builds one layout with every band type and each kind of object. The
 * tests use it in two ways: as the source for a save, load, save round trip, and as a filled
 * starting state that a failed read must empty. Other tests read a hand-written file and check
 * that it stabilises after one write, and check that a missing file gives an error.
 */
#include "FileContents.h"
#include "platform/report/ReportLayout.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace Report;

namespace {

// Every element and every attribute away from its default.
ReportLayout everything()
{
    ReportLayout l;
    // The title mixes a non-ASCII letter with & and <, so the writer must escape them and the
    // reader must restore them.
    l.title = QStringLiteral("Übersicht & <Summen>");
    l.page.landscape = true;
    l.page.size = QSizeF(297, 210);
    // Each margin is an exact binary fraction, so its decimal text reads back as the same double.
    l.page.marginLeft = 12.5;
    l.page.marginTop = 7.25;
    l.page.marginRight = 8;
    l.page.marginBottom = 9.125;
    // Both numbers and all three flags differ from the defaults that handWrittenFileSettles
    // expects (Arial, 10).
    l.page.font = FontSpec{QStringLiteral("DejaVu Sans"), 9.5, true, true, true};
    l.page.background = QColor(250, 250, 240);
    l.page.backgroundPicture = QStringLiteral("hintergrund.png");

    // The order of this list fixes the indexes used below: 0 is ReportTitle, 3 GroupHeader, 4
    // MasterData, 5 DetailData and 8 ReportSummary.
    for (BandType t : {BandType::ReportTitle, BandType::PageHeader, BandType::ColumnHeader, BandType::GroupHeader,
                       BandType::MasterData, BandType::DetailData, BandType::GroupFooter, BandType::MasterFooter,
                       BandType::ReportSummary, BandType::PageFooter}) {
        Band b;
        b.type = t;
        // Appending "1" to the type name gives each band a distinct name.
        b.name = bandTypeName(t) + QStringLiteral("1");
        b.height = 5.5;
        l.bands << b;
    }
    // These references stay valid because nothing is appended to l.bands after this point. Only
    // each band's own objects list grows.
    Band& group = l.bands[3];
    // The condition holds quotes and brackets, which must survive as attribute text.
    group.condition = QStringLiteral("[tablebewegungen.\"Kundennummer\"]");
    group.startNewPage = true;
    group.repeatOnNewPage = true;
    Band& master = l.bands[4];
    master.dataSet = QStringLiteral("tablebewegungen");
    Band& detail = l.bands[5];
    detail.dataSet = QStringLiteral("tablekunden");
    detail.masterFields = QStringLiteral("Kundennummer;Art");
    detail.detailFields = QStringLiteral("Nummer;Art");

    LayoutObject text;
    text.name = QStringLiteral("Menge");
    text.rect = QRectF(1.5, 0.25, 30, 4.75);
    // The text holds a bracketed expression, a newline, a euro sign and a literal <&>, which
    // covers escaping inside element text.
    text.text = QStringLiteral("Summe: [SUM(tablebewegungen.\"geliefert\")] €\nzweite Zeile <&>");
    text.font = FontSpec{QStringLiteral("Liberation Serif"), 11, true, false, true};
    text.color = QColor(10, 20, 30);
    // Alpha 128 means the colour text must also carry transparency.
    text.fill = QColor(255, 0, 0, 128);
    text.alignment = Qt::AlignRight | Qt::AlignBottom;
    text.wordWrap = true;
    text.format = QStringLiteral("#,##0.00");
    // This frame has one side turned off, with its own width and colour.
    text.frame = Frame{true, false, true, true, 0.5, QColor(0, 0, 255)};
    text.stretch = Stretch::Auto;
    master.objects << text;
    // QList << stores a copy, so changing text now affects only the second object. That object
    // covers another alignment, a full frame, BandHeight stretch and empty text.
    text.alignment = Qt::AlignJustify | Qt::AlignVCenter;
    text.frame = Frame{true, true, true, true, 0.3, Qt::black};
    text.stretch = Stretch::BandHeight;
    text.text.clear();
    master.objects << text;

    LayoutObject line;
    // A line uses line and lineWidth in place of rect.
    line.type = ObjectType::Line;
    line.name = QStringLiteral("Strich");
    line.line = QLineF(0, 0.5, 190, 0.5);
    line.lineWidth = 0.75;
    line.color = QColor(128, 128, 128);
    line.stretch = Stretch::BandHeight;
    master.objects << line;

    LayoutObject rect;
    // This object has no name, so the test also covers an unnamed object.
    rect.type = ObjectType::Rect;
    rect.rect = QRectF(0, 0, 100, 5);
    rect.fill = QColor(238, 238, 238);
    rect.frame = Frame{false, true, false, true, 0.2, Qt::black};
    l.bands[8].objects << rect;

    LayoutObject picture;
    picture.type = ObjectType::Picture;
    picture.name = QStringLiteral("Logo");
    picture.rect = QRectF(150, 0, 40, 20);
    picture.file = QStringLiteral("logo.jpg");
    // Both a file and a data field are set, and keepAspect is turned off.
    picture.dataField = QStringLiteral("tablesysdat.grafik");
    picture.keepAspect = false;
    l.bands[0].objects << picture;
    return l;
}

} // namespace

class TestReportLayout : public QObject
{
    Q_OBJECT
private slots:
    void writtenReadWrittenIsIdentical_data()
    {
        // One row starts from the full layout and the other from a default one. Both must
        // round-trip.
        QTest::addColumn<bool>("full");
        QTest::newRow("every attribute") << true;
        QTest::newRow("defaults only") << false;
    }
    void writtenReadWrittenIsIdentical()
    {
        QFETCH(bool, full);
        // The temporary directory and its files are removed when dir goes out of scope.
        QTemporaryDir dir;
        const ReportLayout original = full ? everything() : ReportLayout();
        const QString first = dir.filePath(QStringLiteral("a.fr3")), second = dir.filePath(QStringLiteral("b.fr3"));
        // save and load return an empty string on success and an error message otherwise.
        QCOMPARE(original.save(first), QString());
        ReportLayout read;
        QCOMPARE(read.load(first), QString());
        QCOMPARE(read.save(second), QString());
        // If the second save matches the first byte for byte, the writer's output does not change
        // after a read.
        QCOMPARE(readFile(second), readFile(first));

        // What was read is what was written, not only its text.
        QCOMPARE(read.title, original.title);
        QCOMPARE(read.page.size, original.page.size);
        QCOMPARE(read.page.landscape, original.page.landscape);
        QCOMPARE(read.page.marginBottom, original.page.marginBottom);
        // FontSpec is checked with its own operator==, not QCOMPARE.
        QVERIFY(read.page.font == original.page.font);
        QCOMPARE(read.page.background, original.page.background);
        QCOMPARE(read.bands.size(), original.bands.size());
        for (qsizetype b = 0; b < read.bands.size(); ++b) {
            const Band &x = read.bands[b], &y = original.bands[b];
            QCOMPARE(x.type, y.type);
            QCOMPARE(x.name, y.name);
            QCOMPARE(x.condition, y.condition);
            QCOMPARE(x.masterFields, y.masterFields);
            QCOMPARE(x.detailFields, y.detailFields);
            QCOMPARE(x.startNewPage, y.startNewPage);
            QCOMPARE(x.repeatOnNewPage, y.repeatOnNewPage);
            QCOMPARE(x.objects.size(), y.objects.size());
            for (qsizetype o = 0; o < x.objects.size(); ++o) {
                const LayoutObject &p = x.objects[o], &q = y.objects[o];
                QCOMPARE(p.type, q.type);
                QCOMPARE(p.text, q.text);
                QCOMPARE(p.rect, q.rect);
                QCOMPARE(p.line, q.line);
                QVERIFY(p.font == q.font);
                QCOMPARE(p.fill, q.fill);
                QCOMPARE(p.alignment, q.alignment);
                QCOMPARE(p.frame.width, q.frame.width);
                QCOMPARE(p.frame.any(), q.frame.any());
                QCOMPARE(p.frame.top, q.frame.top);
                QCOMPARE(p.stretch, q.stretch);
                QCOMPARE(p.format, q.format);
                QCOMPARE(p.dataField, q.dataField);
                QCOMPARE(p.keepAspect, q.keepAspect);
            }
        }
    }

    // A file written by hand, with its own spacing and rounding, settles after one save.
    void handWrittenFileSettles()
    {
        // The spacing, the redundant ".0", the long fraction and align="center" are unlike what
        // the writer itself produces.
        const QByteArray xml = R"(<?xml version="1.0"?>
<report version="1">
    <page orientation="landscape" marginLeft="15.00001"/>
    <band type="masterData" height="4.0" dataSet="tablekunden">
        <text left="0" top="0" width="20" height="4" align="center">[tablekunden.Kundenname]</text>
    </band>
</report>
)";
        ReportLayout l;
        QCOMPARE(l.fromXml(xml), QString());
        // Attributes that are absent take default values: this page size and an Arial 10 font.
        QCOMPARE(l.page.size, QSizeF(297, 210));
        QCOMPARE(l.page.font.family, QStringLiteral("Arial"));
        QCOMPARE(l.page.font.size, 10.0);
        QCOMPARE(l.bands.size(), 1);
        // "center" sets only the horizontal centre. The vertical part falls back to top.
        QCOMPARE(l.bands[0].objects[0].alignment, Qt::AlignHCenter | Qt::AlignTop);
        // The first write normalises the hand-written text. After that, a read followed by a write
        // must give the same bytes.
        const QByteArray once = l.toXml();
        ReportLayout again;
        QCOMPARE(again.fromXml(once), QString());
        QCOMPARE(again.toXml(), once);
    }

    void brokenFilesAreRefused_data()
    {
        QTest::addColumn<QByteArray>("xml");
        QTest::addColumn<QString>("message");
        // A null message matches any error, so this row only checks that an error is returned.
        QTest::newRow("not xml") << QByteArray("Hallo") << QString();
        QTest::newRow("other root") << QByteArray("<layout version=\"1\"/>") << QStringLiteral("<report>");
        QTest::newRow("version") << QByteArray("<report version=\"2\"/>") << QStringLiteral("Version");
        QTest::newRow("band type") << QByteArray("<report version=\"1\"><band type=\"middle\"/></report>")
                                   << QStringLiteral("middle");
        QTest::newRow("object") << QByteArray(
                                       "<report version=\"1\"><band type=\"masterData\"><circle/></band></report>")
                                << QStringLiteral("circle");
        QTest::newRow("number") << QByteArray(
                                       "<report version=\"1\"><band type=\"masterData\" height=\"5,5\"/></report>")
                                << QStringLiteral("5,5");
        QTest::newRow("flag") << QByteArray(
                                     "<report version=\"1\"><band type=\"groupHeader\" startNewPage=\"ja\"/></report>")
                              << QStringLiteral("ja");
        QTest::newRow("colour") << QByteArray("<report version=\"1\"><page background=\"blau\"/></report>")
                                << QStringLiteral("blau");
        QTest::newRow("frame side") << QByteArray("<report version=\"1\"><band type=\"masterData\"><text "
                                                  "frame=\"oben\"/></band></report>")
                                    << QStringLiteral("oben");
        // The elements are never closed, so the reader must fail on the early end of input, not on
        // any content.
        QTest::newRow("cut off") << QByteArray("<report version=\"1\"><band type=\"masterData\">") << QString();
    }
    void brokenFilesAreRefused()
    {
        QFETCH(QByteArray, xml);
        QFETCH(QString, message);
        // Starting from a fully filled layout makes it visible whether a failed read clears the
        // earlier state.
        ReportLayout l = everything();
        const QString error = l.fromXml(xml);
        QVERIFY(!error.isEmpty());
        QVERIFY2(error.contains(message), qPrintable(error));
        QVERIFY(l.bands.isEmpty()); // nothing half-read stays
        // An empty title shows the whole layout was reset, not only its bands.
        QCOMPARE(l.title, QString());
    }

    void missingFileIsAnError()
    {
        QTemporaryDir dir;
        ReportLayout l = everything();
        // The path lies inside a new, empty temporary directory, so the file cannot exist.
        QVERIFY(!l.load(dir.filePath(QStringLiteral("fehlt.fr3"))).isEmpty());
        QVERIFY(l.bands.isEmpty());
    }
};

// The test needs no GUI, so a core application object is enough here.
QTEST_GUILESS_MAIN(TestReportLayout)
#include "tst_reportlayout.moc"
