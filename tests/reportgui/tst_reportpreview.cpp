/*
 * Qt Test suite that drives the report preview window and the report printer through their public
 * calls and the object names of their child widgets and actions. A helper builds a three-page
 * document whose texts and boxes the tests look up by position. Preview tests set that document,
 * trigger named actions or edit named widgets, and check page, zoom, find and print state. Printer
 * tests send output to PDF files in a temporary folder and swap the print dialog for a hook
 * lambda, then count pages and read the media box straight from the PDF bytes. The expected texts
 * rely on the German locale set once in initTestCase, and cleanup empties the folder after each
 * test.
 */
#include "TestSupport.h"

#include "platform/Prompt.h"
#include "platform/report/gui/ReportPreview.h"
#include "platform/report/gui/ReportPrinter.h"

#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPrinter>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QtTest>

using namespace Report;

namespace {

// Three pages; page n carries "Seite n" and a customer name, page 3 the one "Gitterbox".
Document threePages()
{
    // Item boxes are in millimetres on the page; the document title is what the export handler
    // test reads back.
    Document doc;
    doc.title = QStringLiteral("Kundenliste");
    const QStringList customers{QStringLiteral("Meier"), QStringLiteral("Müller"), QStringLiteral("Zorn")};
    for (int n = 1; n <= 3; ++n) {
        Page page;
        TextItem title;
        title.box = QRectF(20, 20, 100, 10);
        title.text = QStringLiteral("Seite %1 von 3").arg(n);
        title.font.setPointSize(12);
        page.items.append(title);
        // Starting from a copy of the title keeps its 12 pt font, so only box and text need
        // setting.
        TextItem customer = title;
        // Worked example: page 2 (n = 2) puts "Müller" at y 140 mm, 80 x 8 mm, so 20..100 by
        // 140..148 mm; the highlight pixel test depends on this box.
        customer.box = QRectF(20, 100 + 20 * n, 80, 8);
        customer.text = customers.at(n - 1);
        page.items.append(customer);
        // Only page 3 gets this item, so a search for it has exactly one match.
        if (n == 3) {
            TextItem box = title;
            box.box = QRectF(120, 250, 60, 8);
            box.text = QStringLiteral("Gitterbox");
            page.items.append(box);
        }
        doc.pages.append(page);
    }
    return doc;
}

// Counts page objects by matching "/Type /Page" in the raw file; the negative lookahead skips
// "/Pages", the page-tree node. Returns -1 if the file can't be opened.
int pdfPageCount(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    static const QRegularExpression page(QStringLiteral("/Type\\s*/Page(?!s)"));
    // Latin-1 maps each byte to one character, so binary streams in the PDF can't break the text
    // conversion.
    return int(QString::fromLatin1(f.readAll()).count(page));
}

// Reads width and height, in PDF points, of the first MediaBox whose origin is 0 0. An empty size
// means the file couldn't be opened or no box matched.
QSizeF firstMediaBox(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    static const QRegularExpression box(QStringLiteral("/MediaBox\\s*\\[\\s*0\\s+0\\s+([\\d.]+)\\s+([\\d.]+)"));
    const auto m = box.match(QString::fromLatin1(f.readAll()));
    return m.hasMatch() ? QSizeF(m.captured(1).toDouble(), m.captured(2).toDouble()) : QSizeF();
}

void toPdf(ReportPrinter& printer, const QString& path)
{
    // Setting the format before the file name sends the output to the named PDF, so no real
    // printer is needed and the pages can be counted.
    printer.printer().setOutputFormat(QPrinter::PdfFormat);
    printer.printer().setOutputFileName(path);
}

// Looks up a descendant by object name. The warning names the missing object in the log, because
// many callers dereference the result without checking it.
template <class T> T* child(QObject* parent, const char* name)
{
    T* found = parent->findChild<T*>(QString::fromLatin1(name));
    if (!found)
        qWarning("no %s", name);
    return found;
}

void trigger(QObject* parent, const char* name)
{
    QAction* action = child<QAction>(parent, name);
    // On failure QVERIFY returns only from this helper, so the calling test still runs its next
    // line.
    QVERIFY(action);
    action->trigger();
}

// A window of the size given, not maximised, on the screen.
void showWindowed(QWidget& window, const QSize& size)
{
    // The preview opens maximised (see windowAsTheServicesWantIt), so the state is cleared first
    // or the resize would have no effect.
    window.setWindowState(Qt::WindowNoState);
    window.resize(size);
    window.show();
}

} // namespace

class TestReportPreview : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void windowAsTheServicesWantIt();
    void captionNamesTheLayoutFile();
    void navigation_data();
    void navigation();
    void emptyDocumentShowsNothing();
    void zoom();
    void zoomBoxTakesTypedPercent_data();
    void zoomBoxTakesTypedPercent();
    void findJumpsAndHighlights();
    void findNotFoundKeepsPage();
    void thumbnailsRenderedWhenShown();
    void printButtonPrintsWithDialogCopies();
    void handlersReplacePrintAndExport();
    void failedOrCancelledPrintFromPreview_data();
    void failedOrCancelledPrintFromPreview();
    void wheelZoomsAndTurnsPages();

    void pageOrderOfCopies_data();
    void pageOrderOfCopies();
    void printsPagesTimesCopies_data();
    void printsPagesTimesCopies();
    void cancelledDialogPrintsNothing();
    void dialogRangeHoldsForOnePrint();
    void landscapePagesStayLandscape();

private:
    // Holds every PDF these tests write. initTestCase checks that it could be created.
    QTemporaryDir m_dir;
};

void TestReportPreview::initTestCase()
{
    // Texts such as "von 3", "Ganze Seite" and the decimal comma in "62,5 %" are only right under
    // this locale.
    TestSupport::useGermanLocale();
    QVERIFY(m_dir.isValid());
}

void TestReportPreview::cleanup()
{
    // Runs after each test. It removes every file, so an older PDF can't make a page count pass or
    // satisfy the file-exists check in cancelledDialogPrintsNothing.
    for (const QString& name : QDir(m_dir.path()).entryList(QDir::Files))
        QFile::remove(m_dir.filePath(name));
}

void TestReportPreview::windowAsTheServicesWantIt()
{
    ReportPreview preview;
    preview.setDocument(threePages());
    QCOMPARE(preview.objectName(), QStringLiteral("ReportPreview"));
    QVERIFY(preview.isModal());
    QVERIFY(preview.windowState() & Qt::WindowMaximized);
    QCOMPARE(preview.zoom(), 1.0);
    QCOMPARE(child<QComboBox>(&preview, "zoomBox")->currentText(), QStringLiteral("100 %"));
    QCOMPARE(child<QWidget>(&preview, "sidePanel")->width(), 140);
    QListWidget* outline = child<QListWidget>(&preview, "outline");
    QCOMPARE(outline->count(), 3);
    QCOMPARE(outline->item(0)->text(), QStringLiteral("Seite 1"));
    QCOMPARE(outline->item(2)->text(), QStringLiteral("Seite 3"));
    QCOMPARE(child<QListWidget>(&preview, "thumbnails")->count(), 3);
    QCOMPARE(child<QLabel>(&preview, "pageCount")->text(), QStringLiteral("von 3"));
    for (const char* name : {"actPrint", "actExport", "actZoom100", "actFitWidth", "actFitPage", "actFind", "actFirst",
                             "actPrevious", "actNext", "actLast"})
        QVERIFY2(child<QAction>(&preview, name), name);
    QVERIFY(child<QLineEdit>(&preview, "findField"));

    // At 100 % the page has its paper size on the screen.
    QWidget* view = child<QWidget>(&preview, "pageView");
    // A 210 mm page width becomes mm / 25.4 inches times the logical DPI; at 96 DPI that is 210 /
    // 25.4 * 96 ≈ 793.7, so 794 px.
    QCOMPARE(view->width(), qRound(210 / 25.4 * view->logicalDpiX()));
}

void TestReportPreview::captionNamesTheLayoutFile()
{
    ReportPreview preview;
    // With no layout file set, the caption is just the bare word.
    QCOMPARE(preview.windowTitle(), QStringLiteral("Vorschau"));
    preview.setLayoutFile(QStringLiteral("/opt/prog/EigeneBerichte/Diverov.fr3"));
    QCOMPARE(preview.windowTitle(), QStringLiteral("Vorschau - /opt/prog/EigeneBerichte/Diverov.fr3"));
    // A second report in the same window names only its own file.
    preview.setLayoutFile(QStringLiteral("/opt/prog/Kundenliste.fr3"));
    QCOMPARE(preview.windowTitle(), QStringLiteral("Vorschau - /opt/prog/Kundenliste.fr3"));
}

void TestReportPreview::navigation_data()
{
    // Each step is an action object name, or a prefix and a number: "field:N" sets the 1-based
    // spin box, and "outline:N" or "thumbnail:N" selects a 0-based row.
    QTest::addColumn<QStringList>("steps"); // actions, "field:N" for the page field, "outline:N" for a row
    QTest::addColumn<int>("page");

    QTest::newRow("start") << QStringList{} << 0;
    QTest::newRow("next") << QStringList{QStringLiteral("actNext")} << 1;
    QTest::newRow("last") << QStringList{QStringLiteral("actLast")} << 2;
    // Next on the last page clamps instead of wrapping, so the page stays 2.
    QTest::newRow("past the end") << QStringList{QStringLiteral("actLast"), QStringLiteral("actNext")} << 2;
    QTest::newRow("before the start") << QStringList{QStringLiteral("actPrevious")} << 0;
    QTest::newRow("last then previous") << QStringList{QStringLiteral("actLast"), QStringLiteral("actPrevious")} << 1;
    QTest::newRow("first after last") << QStringList{QStringLiteral("actLast"), QStringLiteral("actFirst")} << 0;
    QTest::newRow("page field") << QStringList{QStringLiteral("field:3")} << 2;
    QTest::newRow("outline") << QStringList{QStringLiteral("outline:1")} << 1;
    QTest::newRow("thumbnail") << QStringList{QStringLiteral("thumbnail:2")} << 2;
}

void TestReportPreview::navigation()
{
    QFETCH(QStringList, steps);
    QFETCH(int, page);

    ReportPreview preview;
    preview.setDocument(threePages());
    auto* field = child<QSpinBox>(&preview, "pageField");
    for (const QString& step : steps) {
        // Text after the first colon; for plain action names it is empty and not used.
        const QString arg = step.section(QLatin1Char(':'), 1);
        if (step.startsWith(QLatin1String("field:"))) {
            field->setValue(arg.toInt());
        } else if (step.startsWith(QLatin1String("outline:"))) {
            child<QListWidget>(&preview, "outline")->setCurrentRow(arg.toInt());
        } else if (step.startsWith(QLatin1String("thumbnail:"))) {
            child<QListWidget>(&preview, "thumbnails")->setCurrentRow(arg.toInt());
        } else {
            QAction* action = child<QAction>(&preview, qPrintable(step));
            QVERIFY(action);
            action->trigger();
        }
    }
    QCOMPARE(preview.currentPage(), page);
    // The page field counts from 1 while currentPage counts from 0.
    QCOMPARE(field->value(), page + 1);
    QCOMPARE(child<QListWidget>(&preview, "outline")->currentRow(), page);
    // First/previous are enabled only after page 0 and next/last only before page 2, the last of
    // the three pages.
    QCOMPARE(child<QAction>(&preview, "actFirst")->isEnabled(), page > 0);
    QCOMPARE(child<QAction>(&preview, "actPrevious")->isEnabled(), page > 0);
    QCOMPARE(child<QAction>(&preview, "actNext")->isEnabled(), page < 2);
    QCOMPARE(child<QAction>(&preview, "actLast")->isEnabled(), page < 2);
}

void TestReportPreview::emptyDocumentShowsNothing()
{
    ReportPreview preview;
    preview.setDocument(threePages());
    // Replacing a loaded document with an empty one must clear the outline and actions and leave
    // no current page (-1).
    preview.setDocument({});
    QCOMPARE(preview.currentPage(), -1);
    QCOMPARE(child<QListWidget>(&preview, "outline")->count(), 0);
    QVERIFY(!child<QAction>(&preview, "actNext")->isEnabled());
    QVERIFY(!child<QAction>(&preview, "actPrint")->isEnabled());
    QVERIFY(!preview.find(QStringLiteral("Meier")));
}

void TestReportPreview::zoom()
{
    ReportPreview preview;
    preview.setDocument(threePages());
    // A fixed non-maximised size gives the fit modes a known viewport.
    showWindowed(preview, QSize(900, 700));
    QVERIFY(QTest::qWaitForWindowExposed(&preview));
    QWidget* view = child<QWidget>(&preview, "pageView");
    QWidget* viewport = child<QScrollArea>(&preview, "pageScroll")->viewport();
    // Size at 100 %, the reference for the 200 % check and the final reset.
    const QSize full = view->size();
    auto* box = child<QComboBox>(&preview, "zoomBox");

    box->setCurrentText(QStringLiteral("200 %"));
    // setCurrentText alone doesn't emit textActivated, so the test emits it the way a user's
    // choice from the list would.
    emit box->textActivated(QStringLiteral("200 %"));
    QCOMPARE(preview.zoom(), 2.0);
    // One pixel of tolerance for rounding at 2x.
    QVERIFY(qAbs(view->width() - 2 * full.width()) <= 1);

    trigger(&preview, "actFitPage");
    QCOMPARE(preview.zoomMode(), ReportPreview::ZoomMode::WholePage);
    QVERIFY(view->width() <= viewport->width() && view->height() <= viewport->height());
    // In whole-page mode the page fits both ways, and in a 900 x 700 window its height stays
    // within 30 px of the viewport.
    QVERIFY(view->height() >= viewport->height() - 30);
    QCOMPARE(box->currentText(), QStringLiteral("Ganze Seite"));

    trigger(&preview, "actFitWidth");
    QCOMPARE(preview.zoomMode(), ReportPreview::ZoomMode::PageWidth);
    // QTRY waits for the fit to settle after layout. The 40 px slack allows for margins, and the
    // page is then taller than the viewport, so it scrolls.
    QTRY_VERIFY(view->width() <= viewport->width() && view->width() >= viewport->width() - 40);
    QVERIFY(view->height() > viewport->height());

    // Fitting holds when the window changes its size.
    preview.resize(1200, 700);
    // After the resize the width must fit the wider viewport again, without the mode being chosen
    // anew.
    QTRY_VERIFY(view->width() <= viewport->width() && view->width() >= viewport->width() - 40);

    trigger(&preview, "actZoom100");
    QCOMPARE(preview.zoom(), 1.0);
    // Back at 100 % the view returns to exactly its first size.
    QCOMPARE(view->size(), full);
    QCOMPARE(box->currentText(), QStringLiteral("100 %"));
}

void TestReportPreview::zoomBoxTakesTypedPercent_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<double>("zoom");
    QTest::addColumn<QString>("shown");
    QTest::newRow("with sign") << "75 %" << 0.75 << "75 %";
    // A bare number is read as a percentage and shown with the sign added.
    QTest::newRow("bare number") << "130" << 1.3 << "130 %";
    QTest::newRow("German decimal") << "62,5" << 0.625 << "62,5 %";
    // Values below the lowest zoom are raised to it: 1 % becomes 10 %.
    QTest::newRow("too small") << "1" << 0.1 << "10 %";
    // Unreadable input leaves the zoom and its text unchanged.
    QTest::newRow("nonsense keeps zoom") << "abc" << 1.0 << "100 %";
}

void TestReportPreview::zoomBoxTakesTypedPercent()
{
    QFETCH(QString, typed);
    QFETCH(double, zoom);
    QFETCH(QString, shown);
    ReportPreview preview;
    preview.setDocument(threePages());
    auto* box = child<QComboBox>(&preview, "zoomBox");
    box->lineEdit()->setText(typed);
    // Return in the combo's line edit commits the typed text.
    QTest::keyClick(box->lineEdit(), Qt::Key_Return);
    QCOMPARE(preview.zoom(), zoom);
    QCOMPARE(box->currentText(), shown);
}

void TestReportPreview::findJumpsAndHighlights()
{
    ReportPreview preview;
    preview.setDocument(threePages());
    auto* field = child<QLineEdit>(&preview, "findField");
    auto* status = child<QLabel>(&preview, "findStatus");

    // Mixed case on purpose: the match ignores case and lands on page 3 (index 2).
    field->setText(QStringLiteral("gitterBOX"));
    QTest::keyClick(field, Qt::Key_Return);
    QCOMPARE(preview.currentPage(), 2);
    // The highlight is the matched item's box in page millimetres, the same rectangle set in
    // threePages.
    QCOMPARE(preview.highlight(), QRectF(120, 250, 60, 8));
    QCOMPARE(status->text(), QStringLiteral("Treffer 1 von 1"));

    // "von 3" stands on every page: from the first page on, then on with Enter and round again.
    preview.firstPage();
    field->setText(QStringLiteral("von 3"));
    QTest::keyClick(field, Qt::Key_Return);
    // The first hit is searched from the page shown, here page 0, and the status counts all three.
    QCOMPARE(preview.currentPage(), 0);
    QCOMPARE(preview.matchCount(), 3);
    // Return with the same text goes to the next hit, not a new search.
    QTest::keyClick(field, Qt::Key_Return);
    QCOMPARE(preview.currentPage(), 1);
    QCOMPARE(status->text(), QStringLiteral("Treffer 2 von 3"));
    trigger(&preview, "actFindNext");
    QCOMPARE(preview.currentPage(), 2);
    // After the last hit, findNext wraps to the first page.
    QVERIFY(preview.findNext());
    QCOMPARE(preview.currentPage(), 0);

    // A new search starts at the page shown.
    preview.setCurrentPage(1);
    QVERIFY(preview.find(QStringLiteral("Seite")));
    QCOMPARE(preview.currentPage(), 1);

    // The highlight is drawn over the found text.
    showWindowed(preview, QSize(1000, 1300));
    QVERIFY(QTest::qWaitForWindowExposed(&preview));
    QVERIFY(preview.find(QStringLiteral("Müller")));
    QWidget* view = child<QWidget>(&preview, "pageView");
    const QImage shot = view->grab().toImage();
    const double perMm = view->logicalDpiX() / 25.4;
    // At 98 mm across and 141 mm down the point lies inside the "Müller" box (20..100 x 140..148
    // mm), right of its glyphs. At 160 mm it is below every item on page 2.
    const QColor inside = shot.pixelColor(qRound(98 * perMm), qRound(141 * perMm)); // right in the box, no glyph
    const QColor outside = shot.pixelColor(qRound(98 * perMm), qRound(160 * perMm));
    QCOMPARE(outside, QColor(Qt::white));
    // The highlight tint must differ from white paper: red stays high while blue drops below 230.
    QVERIFY2(inside.blue() < 230 && inside.red() > 200, qPrintable(inside.name()));
}

void TestReportPreview::findNotFoundKeepsPage()
{
    ReportPreview preview;
    preview.setDocument(threePages());
    preview.setCurrentPage(1);
    // A miss returns false, keeps the page, clears the highlight and reports the term in German
    // quotes.
    QVERIFY(!preview.find(QStringLiteral("Fass")));
    QCOMPARE(preview.currentPage(), 1);
    QCOMPARE(preview.highlight(), QRectF());
    QCOMPARE(child<QLabel>(&preview, "findStatus")->text(), QStringLiteral("„Fass“ nicht gefunden"));
    // With no hits, findNext has nothing to move to.
    QVERIFY(!preview.findNext());
}

void TestReportPreview::thumbnailsRenderedWhenShown()
{
    ReportPreview preview;
    Document doc = threePages();
    // Thirty more copies of page 1 give 33 pages, so row 32 is the last and starts well out of
    // view.
    for (int i = 0; i < 30; ++i)
        doc.pages.append(doc.pages.first());
    preview.setDocument(doc);
    auto* thumbnails = child<QListWidget>(&preview, "thumbnails");
    // Blank until the list is seen; then every page's own picture, its text dark on white.
    const auto drawn = [&](int row) {
        // The icon is rendered at 96 x 136 and scanned for any pixel darker than gray 160, leaving
        // a 2 px border so the paper's edge doesn't count as text.
        const QImage image = thumbnails->item(row)->icon().pixmap(QSize(96, 136)).toImage();
        for (int y = 2; y < image.height() - 2; ++y) // inside the paper's edge
            for (int x = 2; x < image.width() - 2; ++x)
                if (qGray(image.pixel(x, y)) < 160)
                    return true;
        return false;
    };
    // Before the window is shown, no thumbnail has been drawn.
    QVERIFY(!drawn(0));
    preview.show();
    QVERIFY(QTest::qWaitForWindowExposed(&preview));
    QCOMPARE(child<QWidget>(&preview, "sidePanel")->width(), 140);
    // QTRY waits because thumbnails are drawn after showing; even the last row must be drawn in
    // the end.
    QTRY_VERIFY(drawn(32));
    QVERIFY(drawn(0));
    const QSize size = thumbnails->item(0)->icon().availableSizes().value(0);
    // The first stored icon size must fit the 140 px side panel and still be over 50 px wide.
    QVERIFY2(size.width() <= 140 && size.width() > 50, qPrintable(QString::number(size.width())));
}

void TestReportPreview::printButtonPrintsWithDialogCopies()
{
    ReportPreview preview;
    preview.setDocument(threePages());
    const QString path = m_dir.filePath(QStringLiteral("preview.pdf"));
    toPdf(preview.printer(), path);
    int dialogs = 0;
    // The hook stands in for the print dialog. It gets the printer and the page count and returns
    // whether to print, and here it picks 2 copies.
    preview.printer().setDialogHook([&](QPrinter& printer, int pages, QWidget*) {
        ++dialogs;
        // QCOMPARE expands to a bare return, which can't compile in a lambda returning bool, so it
        // runs inside a void lambda called at once.
        [&] { QCOMPARE(pages, 3); }();
        printer.setCopyCount(2);
        return true;
    });
    QSignalSpy printed(&preview, &ReportPreview::printed);

    trigger(&preview, "actPrint");
    QCOMPARE(dialogs, 1);
    QCOMPARE(printed.count(), 1);
    // The printed signal carries the copy count chosen in the dialog, and the PDF holds 3 pages x
    // 2 copies = 6.
    QCOMPARE(printed.at(0).at(0).toInt(), 2);
    QCOMPARE(pdfPageCount(path), 6);
}

void TestReportPreview::handlersReplacePrintAndExport()
{
    ReportPreview preview;
    preview.setDocument(threePages());
    QStringList calls;
    // With handlers set, print and export call them with the document. The missing "dialog" entry
    // proves the printer's dialog hook never ran.
    preview.setPrintHandler([&](const Document& d) { calls << QStringLiteral("print %1").arg(d.pages.size()); });
    preview.setExportHandler([&](const Document& d) { calls << QStringLiteral("export %1").arg(d.title); });
    preview.printer().setDialogHook([&](QPrinter&, int, QWidget*) {
        calls << QStringLiteral("dialog");
        return false;
    });
    QSignalSpy exported(&preview, &ReportPreview::exportRequested);

    trigger(&preview, "actPrint");
    trigger(&preview, "actExport");
    QCOMPARE(calls, (QStringList{QStringLiteral("print 3"), QStringLiteral("export Kundenliste")}));
    // Exporting through the handler still emits exportRequested once.
    QCOMPARE(exported.count(), 1);
}

void TestReportPreview::failedOrCancelledPrintFromPreview_data()
{
    QTest::addColumn<bool>("accept");
    QTest::addColumn<QStringList>("messages");
    // Accepting the dialog while the PDF path can't be written makes printing fail with this one
    // message. A cancelled dialog shows nothing.
    QTest::newRow("printer fails") << true << QStringList{QStringLiteral("Der Drucker konnte nicht geöffnet werden.")};
    QTest::newRow("dialog cancelled") << false << QStringList{};
}

void TestReportPreview::failedOrCancelledPrintFromPreview()
{
    QFETCH(bool, accept);
    QFETCH(QStringList, messages);
    RecordingPrompt prompt;
    ScopedPrompt scope(&prompt);
    ReportPreview preview;
    preview.setDocument(threePages());
    // The folder doesn't exist under the temporary directory, so the output file can't be opened.
    toPdf(preview.printer(), m_dir.filePath(QStringLiteral("no/such/folder/x.pdf")));
    preview.printer().setDialogHook([&](QPrinter&, int, QWidget*) { return accept; });
    QSignalSpy printed(&preview, &ReportPreview::printed);

    trigger(&preview, "actPrint");
    // In neither case does the preview emit printed.
    QCOMPARE(printed.count(), 0);
    QCOMPARE(prompt.messages, messages);
}

void TestReportPreview::wheelZoomsAndTurnsPages()
{
    ReportPreview preview;
    preview.setDocument(threePages());
    showWindowed(preview, QSize(900, 700));
    QVERIFY(QTest::qWaitForWindowExposed(&preview));
    auto* scroll = child<QScrollArea>(&preview, "pageScroll");
    // One notch is 120 units of angle delta; positive values turn the wheel away from the user.
    // The event goes straight to the viewport, where the preview reacts to it.
    const auto wheel = [&](int notches, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        const QPointF at(100, 100);
        QWheelEvent event(at, scroll->viewport()->mapToGlobal(at), QPoint(), QPoint(0, 120 * notches), Qt::NoButton,
                          modifiers, Qt::NoScrollPhase, false);
        QApplication::sendEvent(scroll->viewport(), &event);
    };

    wheel(2, Qt::ControlModifier);
    // Two notches with Ctrl give 1.21 = 1.1 x 1.1, so each notch multiplies the zoom by 1.1; two
    // notches back return to 1.0.
    QVERIFY(qAbs(preview.zoom() - 1.21) < 0.001);
    wheel(-2, Qt::ControlModifier);
    QVERIFY(qAbs(preview.zoom() - 1.0) < 0.001);

    // At the top of page 1 the page stays; at its end the next one comes.
    QScrollBar* bar = scroll->verticalScrollBar();
    // At 100 % the page is taller than the 700 px window, so there is room to scroll.
    QVERIFY(bar->maximum() > 0);
    // Wheel up at the top of the first page has no earlier page to go to.
    wheel(1);
    QCOMPARE(preview.currentPage(), 0);
    bar->setValue(bar->maximum());
    // Wheel down at the bottom of page 1 turns to page 2 and starts at its top.
    wheel(-1);
    QCOMPARE(preview.currentPage(), 1);
    QCOMPARE(bar->value(), 0);
    // Wheel up at the top of page 2 goes back to page 1 and lands at its bottom.
    wheel(1);
    QCOMPARE(preview.currentPage(), 0);
    QCOMPARE(bar->value(), bar->maximum());
}

void TestReportPreview::pageOrderOfCopies_data()
{
    QTest::addColumn<int>("copies");
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("last");
    QTest::addColumn<bool>("collate");
    QTest::addColumn<QList<int>>("order");

    // pageSequence(pageCount, first, last, copies, collate) takes a 1-based range where 0 leaves
    // an end open, and returns 0-based page indices. Collated repeats the whole run; uncollated
    // repeats each page.
    QTest::newRow("collated") << 2 << 0 << 0 << true << QList<int>{0, 1, 2, 0, 1, 2};
    QTest::newRow("uncollated") << 2 << 0 << 0 << false << QList<int>{0, 0, 1, 1, 2, 2};
    // Example: first 2 with an open end covers pages 2..3 of 3, so indices {1, 2}.
    QTest::newRow("from page 2") << 1 << 2 << 0 << true << QList<int>{1, 2};
    QTest::newRow("up to page 2") << 2 << 0 << 2 << false << QList<int>{0, 0, 1, 1};
    // A range of 3..7 is cut to the 3 existing pages and leaves page 3 alone, index 2. A range
    // starting at 5 leaves nothing.
    QTest::newRow("range past the end") << 1 << 3 << 7 << true << QList<int>{2};
    QTest::newRow("range behind the end") << 1 << 5 << 7 << true << QList<int>{};
}

void TestReportPreview::pageOrderOfCopies()
{
    QFETCH(int, copies);
    QFETCH(int, first);
    QFETCH(int, last);
    QFETCH(bool, collate);
    QFETCH(QList<int>, order);
    QCOMPARE(ReportPrinter::pageSequence(3, first, last, copies, collate), order);
}

void TestReportPreview::printsPagesTimesCopies_data()
{
    QTest::addColumn<int>("copies");
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("last");
    QTest::addColumn<int>("dialogCopies"); // 0: no dialog
    QTest::addColumn<bool>("collate");
    QTest::addColumn<int>("pages");
    QTest::addColumn<int>("copiesAfter");

    // Expected pages = pages in range x copies; copiesAfter is what copies() reports once printing
    // is done.
    QTest::newRow("one copy") << 1 << 0 << 0 << 0 << true << 3 << 1;
    QTest::newRow("two copies") << 2 << 0 << 0 << 0 << true << 6 << 2;
    QTest::newRow("two copies uncollated") << 2 << 0 << 0 << 0 << false << 6 << 2;
    QTest::newRow("range 2-3") << 1 << 2 << 3 << 0 << true << 2 << 1;
    // The range 3..9 clamps to page 3 alone, so 3 copies make 3 pages.
    QTest::newRow("range past the end") << 3 << 3 << 9 << 0 << true << 3 << 3;
    // The copy count picked in the dialog overrides the one set before and stays in copies(): 3
    // pages x 3 = 9, or 4 lowered to 1 giving 3.
    QTest::newRow("dialog chooses 3") << 1 << 0 << 0 << 3 << true << 9 << 3;
    QTest::newRow("dialog lowers to 1") << 4 << 0 << 0 << 1 << true << 3 << 1;
}

void TestReportPreview::printsPagesTimesCopies()
{
    QFETCH(int, copies);
    QFETCH(int, first);
    QFETCH(int, last);
    QFETCH(int, dialogCopies);
    QFETCH(bool, collate);
    QFETCH(int, pages);
    QFETCH(int, copiesAfter);

    ReportPrinter printer;
    const QString path = m_dir.filePath(QStringLiteral("print.pdf"));
    toPdf(printer, path);
    printer.printer().setCollateCopies(collate);
    printer.setCopies(copies);
    printer.setPageRange(first, last);
    // The dialog runs only in rows that give it a copy count; elsewhere the hook never runs and
    // shownWith stays -1.
    printer.setShowDialog(dialogCopies > 0);
    int shownWith = -1;
    printer.setDialogHook([&](QPrinter& p, int, QWidget*) {
        shownWith = p.copyCount();
        p.setCopyCount(dialogCopies);
        return true;
    });

    QVERIFY2(printer.print(threePages()), qPrintable(printer.errorString()));
    QCOMPARE(pdfPageCount(path), pages);
    QCOMPARE(printer.copies(), copiesAfter);
    QCOMPARE(shownWith, dialogCopies > 0 ? copies : -1); // the dialog proposes the copies given
}

void TestReportPreview::cancelledDialogPrintsNothing()
{
    ReportPrinter printer;
    const QString path = m_dir.filePath(QStringLiteral("cancel.pdf"));
    toPdf(printer, path);
    printer.setCopies(2);
    printer.setShowDialog(true);
    printer.setDialogHook([](QPrinter& p, int, QWidget*) {
        p.setCopyCount(5);
        return false;
    });
    // A cancelled dialog makes print return false and set cancelled(). No file is written, and the
    // 5 copies the hook set don't replace the 2 given before.
    QVERIFY(!printer.print(threePages()));
    QVERIFY(printer.cancelled());
    QVERIFY(!QFile::exists(path));
    QCOMPARE(printer.copies(), 2);
}

void TestReportPreview::dialogRangeHoldsForOnePrint()
{
    ReportPrinter printer;
    const QString path = m_dir.filePath(QStringLiteral("range.pdf"));
    toPdf(printer, path);
    printer.setShowDialog(true);
    printer.setDialogHook([](QPrinter& p, int, QWidget*) {
        // A range picked in the dialog prints only page 2. The print after it, without the dialog,
        // writes all 3 pages to the same file again, so the range held for one print only.
        p.setPrintRange(QPrinter::PageRange);
        p.setFromTo(2, 2);
        return true;
    });
    QVERIFY(printer.print(threePages()));
    QCOMPARE(pdfPageCount(path), 1);

    printer.setShowDialog(false);
    QVERIFY(printer.print(threePages()));
    QCOMPARE(pdfPageCount(path), 3);
}

void TestReportPreview::landscapePagesStayLandscape()
{
    ReportPrinter printer;
    const QString path = m_dir.filePath(QStringLiteral("landscape.pdf"));
    toPdf(printer, path);
    Document doc = threePages();
    for (Page& page : doc.pages)
        page.size = QSizeF(297, 210);
    QVERIFY(printer.print(doc));
    const QSizeF box = firstMediaBox(path); // points
    // 297 mm = 297 / 25.4 * 72 ≈ 841.9 pt and 210 mm ≈ 595.3 pt, checked within 2 pt, so the PDF
    // page stays landscape.
    QVERIFY2(qAbs(box.width() - 842) < 2 && qAbs(box.height() - 595) < 2,
             qPrintable(QStringLiteral("%1 x %2").arg(box.width()).arg(box.height())));
}

// The moc include is needed because the Q_OBJECT test class is declared in this .cpp file.
QTEST_MAIN(TestReportPreview)
#include "tst_reportpreview.moc"
