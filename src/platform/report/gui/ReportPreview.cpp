/*
 * Shows a report document in a modal dialog with a toolbar for printing, export, zoom, search and
 * page turning, a side panel of page names and thumbnails, and one ReportPageView inside a scroll
 * area. setCurrentPage is the single place the page changes: it keeps the spin box and both lists
 * in step with their signals blocked, and calls showPage only on a real change. Zoom is either a
 * factor or a fit mode that applyZoom recomputes from the viewport on each resize. Search collects
 * matching text items, and showMatch turns to a match's page and scrolls its box into view.
 */
#include "ReportPreview.h"

#include "ReportPageView.h"
#include "platform/Prompt.h"
#include "platform/report/ReportPainter.h"

#include <QAction>
#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QShowEvent>
#include <QSpinBox>
#include <QSplitter>
#include <QStyle>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <cmath>

namespace Report {

namespace {

constexpr int SidePanelWidth = 140;
constexpr int ThumbnailWidth = 96;
constexpr int ThumbnailsPerTick = 10;
// Every zoom path clamps to these bounds, 10 % to 800 %.
constexpr double MinZoom = 0.1, MaxZoom = 8.0;
// Grey around the page, so that fitting leaves the paper's edge visible.
constexpr int PageMargin = 10;

// Shared by the toolbar actions and the zoom box; zoomBoxChosen compares the box's text with them,
// so they must stay identical.
const QString PageWidthText = QStringLiteral("Seitenbreite");
const QString WholePageText = QStringLiteral("Ganze Seite");

// A thumbnail fits the icon size of an A4 portrait page.
double thumbnailDpi(const Report::Page& page)
{
    // Picks the dpi at which the page's larger fitting dimension is 96 px, with the height scaled
    // to A4's 210/297 proportion. An A4 portrait page (210 mm) gives 96*25.4/210 ≈ 11.6 dpi, so 96
    // px wide and about 136 px tall. The qMax with 1 guards a zero size.
    return ThumbnailWidth * 25.4 / qMax(1.0, qMax(page.size.width(), page.size.height() * 210 / 297));
}

QSize thumbnailSize(const Report::Page& page)
{
    const double dpi = thumbnailDpi(page);
    // expandedTo keeps at least 1×1 pixels, so the blank placeholder pixmap is never null.
    return Report::ReportPainter::deviceSize(page, dpi, dpi).toSize().expandedTo(QSize(1, 1));
}

QString percent(double zoom)
{
    // Rounds to a tenth of a percent and drops the decimal when it is whole, in the user's locale:
    // 1.0 gives 100, and 0.3333 gives 333 tenths, so 33.3.
    const double p = qRound(zoom * 1000) / 10.0;
    return QStringLiteral("%1 %").arg(QLocale().toString(p, 'f', p == qRound(p) ? 0 : 1));
}

QAction* toolAction(QToolBar* bar, const QString& name, const QString& text, QStyle::StandardPixmap icon,
                    const QKeySequence& key = {})
{
    QAction* action = bar->addAction(bar->style()->standardIcon(icon), text);
    action->setObjectName(name);
    // When a shortcut is given, the tooltip shows it in the platform's own notation.
    action->setToolTip(key.isEmpty() ? text
                                     : QStringLiteral("%1 (%2)").arg(text, key.toString(QKeySequence::NativeText)));
    if (!key.isEmpty())
        action->setShortcut(key);
    return action;
}

} // namespace

ReportPreview::ReportPreview(QWidget* parent) : QDialog(parent), m_caption(QStringLiteral("Vorschau"))
{
    setObjectName(QStringLiteral("ReportPreview"));
    setWindowTitle(m_caption);
    setModal(true);
    setWindowFlags(windowFlags() | Qt::WindowMinMaxButtonsHint);
    resize(1000, 750); // when the window is restored from maximised
    setWindowState(windowState() | Qt::WindowMaximized);

    auto* bar = new QToolBar(this);
    bar->setObjectName(QStringLiteral("toolBar"));
    bar->setToolButtonStyle(Qt::ToolButtonIconOnly);
    buildToolBar(bar);

    // Row n of the outline and of the thumbnails is always page index n.
    m_outline = new QListWidget;
    m_outline->setObjectName(QStringLiteral("outline"));
    m_thumbnails = new QListWidget;
    m_thumbnails->setObjectName(QStringLiteral("thumbnails"));
    m_thumbnails->setViewMode(QListView::IconMode);
    m_thumbnails->setFlow(QListView::TopToBottom);
    m_thumbnails->setWrapping(false);
    m_thumbnails->setMovement(QListView::Static);
    m_thumbnails->setIconSize(QSize(ThumbnailWidth, ThumbnailWidth * 297 / 210));
    // A fixed grid: the pictures come after the items, and must not pile up on one another.
    m_thumbnails->setGridSize(m_thumbnails->iconSize() + QSize(12, 24));
    // Both at once: tabs would not leave their captions room in the panel's width.
    // The splitter sets its own maximum width, so the panel around it holds the width.
    auto* splitter = new QSplitter(Qt::Vertical);
    splitter->addWidget(m_outline);
    splitter->addWidget(m_thumbnails);
    // Thumbnails get three quarters of the height and the outline one quarter.
    splitter->setStretchFactor(0, 1);
    splitter->setStretchFactor(1, 3);
    // Neither list can be dragged shut.
    splitter->setChildrenCollapsible(false);
    m_side = new QWidget;
    m_side->setObjectName(QStringLiteral("sidePanel"));
    auto* sideLayout = new QVBoxLayout(m_side);
    sideLayout->setContentsMargins(0, 0, 0, 0);
    sideLayout->addWidget(splitter);
    m_side->setFixedWidth(SidePanelWidth);

    m_view = new ReportPageView;
    m_scroll = new QScrollArea;
    m_scroll->setObjectName(QStringLiteral("pageScroll"));
    // Centres the page when it is smaller than the viewport. The desk grows with the viewport
    // because widgetResizable is set.
    m_scroll->setAlignment(Qt::AlignCenter);
    m_scroll->setBackgroundRole(QPalette::Dark);
    // Grey around the paper, so that its edges show.
    auto* desk = new QWidget;
    desk->setObjectName(QStringLiteral("desk"));
    auto* deskLayout = new QVBoxLayout(desk);
    deskLayout->setContentsMargins(PageMargin, PageMargin, PageMargin, PageMargin);
    // AlignCenter keeps the view at its fixed size instead of stretching it over the desk.
    deskLayout->addWidget(m_view, 0, Qt::AlignCenter);
    m_scroll->setWidget(desk);
    m_scroll->setWidgetResizable(true);
    // The filter catches viewport resizes for the fit modes and wheel turns for zooming and page
    // turning.
    m_scroll->viewport()->installEventFilter(this);

    auto* body = new QHBoxLayout;
    body->setContentsMargins(0, 0, 0, 0);
    body->addWidget(m_side);
    body->addWidget(m_scroll, 1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(bar);
    layout->addLayout(body, 1);

    // Row -1 means no current row and is ignored.
    connect(m_outline, &QListWidget::currentRowChanged, this, [this](int row) {
        if (row >= 0)
            setCurrentPage(row);
    });
    connect(m_thumbnails, &QListWidget::currentRowChanged, this, [this](int row) {
        if (row >= 0)
            setCurrentPage(row);
    });

    // An empty document puts every control in its no-pages state: page field 0..0, print and
    // export disabled, page -1.
    setDocument({});
}

ReportPreview::~ReportPreview()
{
    // Hiding the window moves the focus away from the zoom box, which would still report its text.
    for (QObject* sender : std::initializer_list<QObject*>{m_zoomBox, m_zoomBox->lineEdit(), m_findField, m_pageField,
                                                           m_outline, m_thumbnails})
        sender->disconnect(this);
}

void ReportPreview::buildToolBar(QToolBar* bar)
{
    m_print = toolAction(bar, QStringLiteral("actPrint"), QStringLiteral("Drucken"), QStyle::SP_DialogSaveButton,
                         QKeySequence::Print);
    connect(m_print, &QAction::triggered, this, &ReportPreview::print);
    m_export = toolAction(bar, QStringLiteral("actExport"), QStringLiteral("PDF-Export"), QStyle::SP_FileIcon);
    connect(m_export, &QAction::triggered, this, &ReportPreview::exportPdf);
    // Only print and export show their text beside the icon; the rest stay icon-only.
    for (QAction* action : {m_print, m_export})
        if (auto* button = qobject_cast<QToolButton*>(bar->widgetForAction(action)))
            button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    bar->addSeparator();

    auto* zoom100 = toolAction(bar, QStringLiteral("actZoom100"), QStringLiteral("100 %"), QStyle::SP_DesktopIcon);
    // A fixed 100 % switches the mode to Factor, so later resizes no longer refit.
    connect(zoom100, &QAction::triggered, this, [this] { setZoom(1.0); });
    auto* width = toolAction(bar, QStringLiteral("actFitWidth"), PageWidthText, QStyle::SP_TitleBarMaxButton);
    connect(width, &QAction::triggered, this, &ReportPreview::fitWidth);
    auto* whole = toolAction(bar, QStringLiteral("actFitPage"), WholePageText, QStyle::SP_TitleBarNormalButton);
    connect(whole, &QAction::triggered, this, &ReportPreview::fitPage);
    m_zoomBox = new QComboBox;
    m_zoomBox->setObjectName(QStringLiteral("zoomBox"));
    m_zoomBox->setEditable(true);
    // NoInsert keeps typed values out of the list; the returnPressed handler below reads them
    // instead.
    m_zoomBox->setInsertPolicy(QComboBox::NoInsert);
    m_zoomBox->setToolTip(QStringLiteral("Zoom"));
    for (int p : {25, 50, 75, 100, 150, 200, 300, 400})
        m_zoomBox->addItem(percent(p / 100.0));
    m_zoomBox->addItem(PageWidthText);
    m_zoomBox->addItem(WholePageText);
    m_zoomBox->setMinimumContentsLength(9);
    connect(m_zoomBox, &QComboBox::textActivated, this, &ReportPreview::zoomBoxChosen);
    // A typed zoom matches no entry of the list, so the box itself would not report it.
    connect(m_zoomBox->lineEdit(), &QLineEdit::returnPressed, this,
            [this] { zoomBoxChosen(m_zoomBox->lineEdit()->text()); });
    bar->addWidget(m_zoomBox);
    bar->addSeparator();

    m_findField = new QLineEdit;
    m_findField->setObjectName(QStringLiteral("findField"));
    m_findField->setPlaceholderText(QStringLiteral("Suchen"));
    m_findField->setClearButtonEnabled(true);
    m_findField->setFixedWidth(160);
    connect(m_findField, &QLineEdit::returnPressed, this, &ReportPreview::findFromField);
    bar->addWidget(m_findField);
    auto* findAction = toolAction(bar, QStringLiteral("actFind"), QStringLiteral("Suchen"),
                                  QStyle::SP_FileDialogContentsView, QKeySequence::Find);
    // With an empty field, the Find shortcut only focuses it; with text, it searches or steps on
    // as Return would.
    connect(findAction, &QAction::triggered, this, [this] {
        if (m_findField->text().isEmpty()) {
            m_findField->setFocus();
            return;
        }
        findFromField();
    });
    // This action is added to the dialog rather than the bar, so its FindNext shortcut works
    // anywhere in the window.
    auto* findNextAction = new QAction(QStringLiteral("Weitersuchen"), this);
    findNextAction->setObjectName(QStringLiteral("actFindNext"));
    findNextAction->setShortcut(QKeySequence::FindNext);
    connect(findNextAction, &QAction::triggered, this, &ReportPreview::findFromField);
    addAction(findNextAction);
    m_findStatus = new QLabel;
    m_findStatus->setObjectName(QStringLiteral("findStatus"));
    m_findStatus->setContentsMargins(6, 0, 6, 0);
    bar->addWidget(m_findStatus);
    bar->addSeparator();

    m_first = toolAction(bar, QStringLiteral("actFirst"), QStringLiteral("Erste Seite"), QStyle::SP_MediaSkipBackward,
                         Qt::CTRL | Qt::Key_Home);
    connect(m_first, &QAction::triggered, this, &ReportPreview::firstPage);
    m_previous = toolAction(bar, QStringLiteral("actPrevious"), QStringLiteral("Vorherige Seite"),
                            QStyle::SP_MediaSeekBackward, Qt::Key_PageUp);
    connect(m_previous, &QAction::triggered, this, &ReportPreview::previousPage);
    m_pageField = new QSpinBox;
    m_pageField->setObjectName(QStringLiteral("pageField"));
    // Without keyboard tracking, the page changes when typing ends or Return is pressed, not at
    // each digit.
    m_pageField->setKeyboardTracking(false);
    m_pageField->setToolTip(QStringLiteral("Seite"));
    // The field counts pages from 1, while setCurrentPage takes an index from 0.
    connect(m_pageField, &QSpinBox::valueChanged, this, [this](int value) { setCurrentPage(value - 1); });
    bar->addWidget(m_pageField);
    m_pageCount = new QLabel;
    m_pageCount->setObjectName(QStringLiteral("pageCount"));
    m_pageCount->setContentsMargins(4, 0, 4, 0);
    bar->addWidget(m_pageCount);
    m_next = toolAction(bar, QStringLiteral("actNext"), QStringLiteral("Nächste Seite"), QStyle::SP_MediaSeekForward,
                        Qt::Key_PageDown);
    connect(m_next, &QAction::triggered, this, &ReportPreview::nextPage);
    m_last = toolAction(bar, QStringLiteral("actLast"), QStringLiteral("Letzte Seite"), QStyle::SP_MediaSkipForward,
                        Qt::CTRL | Qt::Key_End);
    connect(m_last, &QAction::triggered, this, &ReportPreview::lastPage);
    bar->addSeparator();

    auto* close =
        toolAction(bar, QStringLiteral("actClose"), QStringLiteral("Schließen"), QStyle::SP_DialogCloseButton);
    connect(close, &QAction::triggered, this, &QDialog::reject);
}

void ReportPreview::setDocument(Document document)
{
    // All search results refer to the old pages, so every piece of find state is dropped.
    m_document = std::move(document);
    m_matches.clear();
    m_match = -1;
    m_findText.clear();
    m_findStatus->clear();

    // Blocked so that clearing and refilling the lists does not call setCurrentPage with stale
    // rows.
    const QSignalBlocker outlineBlock(m_outline), thumbBlock(m_thumbnails);
    m_outline->clear();
    m_thumbnails->clear();
    // Thumbnail rendering starts again from the first page.
    m_thumbnailsDone = 0;
    for (int i = 0; i < pageCount(); ++i) {
        m_outline->addItem(QStringLiteral("Seite %1").arg(i + 1));
        // Blank paper until the picture is drawn, so that the list has its final layout at once.
        QPixmap blank(thumbnailSize(m_document.pages.at(i)));
        blank.fill(Qt::white);
        auto* thumb = new QListWidgetItem(QIcon(blank), QString::number(i + 1), m_thumbnails);
        thumb->setTextAlignment(Qt::AlignHCenter);
    }
    {
        const QSignalBlocker block(m_pageField);
        // The range is 0..0 with no pages and 1..pageCount otherwise; blocked so setting it does
        // not move the page.
        m_pageField->setRange(pageCount() > 0 ? 1 : 0, pageCount());
    }
    m_pageCount->setText(QStringLiteral("von %1").arg(pageCount()));
    m_print->setEnabled(pageCount() > 0);
    m_export->setEnabled(pageCount() > 0);
    // Makes setCurrentPage(0) count as a change, so showPage runs even when the old document was
    // also on page 0.
    m_page = -1;
    setCurrentPage(0);
    // Returns at once while the list is still hidden; showEvent starts the batches again.
    renderThumbnails();
}

void ReportPreview::setLayoutFile(const QString& path)
{
    setWindowTitle(m_caption + QStringLiteral(" - ") + path);
}

void ReportPreview::setCurrentPage(int index)
{
    // Out-of-range indices are clamped, so previousPage on the first page or nextPage on the last
    // stays put; without pages the index is -1. With 7 pages, index 9 gives 6.
    const int page = pageCount() > 0 ? qBound(0, index, pageCount() - 1) : -1;
    const bool changed = page != m_page;
    m_page = page;
    {
        // Blocked so these widgets' change signals do not call back into setCurrentPage.
        const QSignalBlocker a(m_pageField), b(m_outline), c(m_thumbnails);
        m_pageField->setValue(page + 1);
        m_outline->setCurrentRow(page);
        m_thumbnails->setCurrentRow(page);
    }
    m_first->setEnabled(page > 0);
    m_previous->setEnabled(page > 0);
    m_next->setEnabled(page >= 0 && page < pageCount() - 1);
    m_last->setEnabled(page >= 0 && page < pageCount() - 1);
    // Only a real change rebuilds the view and resets scrolling; choosing the same page again
    // keeps the scroll position.
    if (changed)
        showPage();
}

void ReportPreview::firstPage()
{
    setCurrentPage(0);
}

void ReportPreview::previousPage()
{
    setCurrentPage(m_page - 1);
}

void ReportPreview::nextPage()
{
    setCurrentPage(m_page + 1);
}

void ReportPreview::lastPage()
{
    setCurrentPage(pageCount() - 1);
}

void ReportPreview::showPage()
{
    // The view borrows a pointer into m_document's pages, so it is replaced here whenever the page
    // or document changes.
    m_view->setPage(m_page >= 0 ? &m_document.pages.at(m_page) : nullptr);
    // The fit modes depend on the page's size, which can differ from page to page.
    applyZoom();
    // The highlight is kept only when the current match lies on this page.
    const bool matchHere = m_match >= 0 && m_matches.at(m_match).page == m_page;
    m_view->setHighlight(matchHere ? highlight() : QRectF());
    // A newly shown page starts at its top.
    m_scroll->verticalScrollBar()->setValue(0);
}

void ReportPreview::setZoom(double factor)
{
    m_zoomMode = ZoomMode::Factor;
    // Clamped, so a factor of 10 becomes 8.
    m_zoom = qBound(MinZoom, factor, MaxZoom);
    applyZoom();
}

void ReportPreview::fitWidth()
{
    m_zoomMode = ZoomMode::PageWidth;
    applyZoom();
}

void ReportPreview::fitPage()
{
    m_zoomMode = ZoomMode::WholePage;
    applyZoom();
}

void ReportPreview::applyZoom()
{
    // Page size at zoom 1 in screen pixels. It is empty without a page, and the fit modes then
    // keep the previous zoom.
    const QSizeF page = m_view->pageSize();
    if (m_zoomMode != ZoomMode::Factor && !page.isEmpty()) {
        // The room is the viewport less the grey margin on each side.
        const QSize room = m_scroll->viewport()->size() - QSize(2 * PageMargin, 2 * PageMargin);
        const double byWidth = room.width() / page.width();
        if (m_zoomMode == ZoomMode::PageWidth) {
            // The vertical scroll bar a tall page needs takes width away, so leave room for it.
            const int bar = m_scroll->verticalScrollBar()->isVisible()
                                ? 0
                                : style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, m_scroll);
            // When the page fitted to the width would be taller than the room, a scroll bar will
            // appear, so its width comes off first. For a room of 800×600 and a page of 794×1123
            // px, byWidth is about 1.008 and the height 1132 exceeds 600, so with a 16 px bar the
            // zoom is 784/794 ≈ 0.987.
            m_zoom = page.height() * byWidth > room.height() ? (room.width() - bar) / page.width() : byWidth;
        } else {
            // Whole page takes the smaller of the width and height ratios, so both fit.
            m_zoom = qMin(byWidth, room.height() / page.height());
        }
        m_zoom = qBound(MinZoom, m_zoom, MaxZoom);
    }
    m_view->setZoom(m_zoom);
    // Blocked so setting the edit text does not report a chosen zoom back.
    const QSignalBlocker block(m_zoomBox);
    m_zoomBox->setEditText(m_zoomMode == ZoomMode::PageWidth   ? PageWidthText
                           : m_zoomMode == ZoomMode::WholePage ? WholePageText
                                                               : percent(m_zoom));
}

void ReportPreview::zoomBoxChosen(const QString& text)
{
    if (text == PageWidthText) {
        fitWidth();
        return;
    }
    if (text == WholePageText) {
        fitPage();
        return;
    }
    // Accepts "150 %", "150%" or "150" in the user's locale; 150 gives a factor of 1.5.
    QString number = text;
    number.remove(QLatin1Char('%'));
    bool ok = false;
    const double value = QLocale().toDouble(number.trimmed(), &ok);
    // Zero, negative or unreadable text keeps the current zoom and puts its text back in the box.
    if (ok && value > 0)
        setZoom(value / 100);
    else
        applyZoom(); // back to the zoom in force
}

void ReportPreview::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Deferred to the event loop, so the thumbnail list counts as visible when renderThumbnails
    // checks it.
    QTimer::singleShot(0, this, [this] { renderThumbnails(); });
}

bool ReportPreview::eventFilter(QObject* watched, QEvent* event)
{
    // The refit is queued until the resize has been handled, so it reads the viewport's new size;
    // Factor mode needs no refit.
    if (watched == m_scroll->viewport() && event->type() == QEvent::Resize && m_zoomMode != ZoomMode::Factor)
        QTimer::singleShot(0, this, [this] { applyZoom(); });
    // Returning wheel's result means a handled turn is swallowed, while an unhandled one lets the
    // scroll area scroll as usual.
    if (watched == m_scroll->viewport() && event->type() == QEvent::Wheel)
        return wheel(static_cast<QWheelEvent*>(event));
    return QDialog::eventFilter(watched, event);
}

bool ReportPreview::wheel(QWheelEvent* event)
{
    // One notch is 120 units, so smaller touchpad deltas give 0 steps and pass through.
    const int steps = event->angleDelta().y() / 120;
    if (steps == 0)
        return false;
    if (event->modifiers() & Qt::ControlModifier) {
        // Each notch multiplies the zoom by 1.1: two notches up from 100 % give 121 %, two down
        // about 82.6 %.
        setZoom(m_zoom * std::pow(1.1, steps));
        return true;
    }
    // Scrolling on past the end of a page turns it, as in a document that runs on.
    QScrollBar* bar = m_scroll->verticalScrollBar();
    // Turning down at the bottom opens the next page, which showPage puts at its top.
    if (steps < 0 && bar->value() == bar->maximum() && m_page < pageCount() - 1) {
        nextPage();
        return true;
    }
    if (steps > 0 && bar->value() == bar->minimum() && m_page > 0) {
        previousPage();
        // Goes to the end of the previous page, so scrolling up runs on from its bottom.
        bar->setValue(bar->maximum());
        return true;
    }
    return false;
}

bool ReportPreview::find(const QString& text)
{
    m_findText = text;
    m_matches.clear();
    m_match = -1;
    if (!text.isEmpty()) {
        // Every text item of every page is checked case-insensitively; non-text items are skipped.
        for (int p = 0; p < pageCount(); ++p) {
            const Page& page = m_document.pages.at(p);
            for (int i = 0; i < page.items.size(); ++i) {
                const auto* item = std::get_if<TextItem>(&page.items.at(i));
                if (item && item->text.contains(text, Qt::CaseInsensitive)) {
                    // The first match on or after the current page becomes the current one; if all
                    // matches lie on earlier pages, the search wraps to the first match. With
                    // matches on pages 1 and 4 and page 2 current, the match on page 4 is chosen.
                    if (m_match < 0 && p >= m_page)
                        m_match = int(m_matches.size());
                    // Matches are kept in page-then-item order, which findNext steps through.
                    m_matches.append({p, i});
                }
            }
        }
    }
    if (!m_matches.isEmpty() && m_match < 0)
        m_match = 0;
    showMatch();
    return m_match >= 0;
}

bool ReportPreview::findNext()
{
    // Without stored matches, it searches again for the last text.
    if (m_matches.isEmpty())
        return find(m_findText);
    // Wraps from the last match back to the first.
    m_match = (m_match + 1) % int(m_matches.size());
    showMatch();
    return true;
}

void ReportPreview::findFromField()
{
    const QString text = m_findField->text();
    // Return on an unchanged text steps on; a new text starts a fresh search from the current
    // page.
    if (text == m_findText && !m_matches.isEmpty())
        findNext();
    else
        find(text);
}

QRectF ReportPreview::highlight() const
{
    if (m_match < 0)
        return {};
    const Match& m = m_matches.at(m_match);
    // The item is a TextItem, because find records only text items.
    return std::get<TextItem>(m_document.pages.at(m.page).items.at(m.item)).box;
}

void ReportPreview::showMatch()
{
    if (m_match < 0) {
        m_view->setHighlight({});
        // With no search text the status stays empty; otherwise it reports that nothing was found.
        m_findStatus->setText(m_findText.isEmpty() ? QString() : QStringLiteral("„%1“ nicht gefunden").arg(m_findText));
        return;
    }
    m_findStatus->setText(QStringLiteral("Treffer %1 von %2").arg(m_match + 1).arg(m_matches.size()));
    // showPage sets the highlight when the page changes; the line below sets it for a match on the
    // page already shown.
    setCurrentPage(m_matches.at(m_match).page);
    const QRect box = m_view->toView(highlight());
    m_view->setHighlight(highlight());
    // The view's fixed size may just have changed with the page, so activating the desk's layout
    // places it first and mapTo gives the right position.
    m_scroll->widget()->layout()->activate();
    const QPoint centre = m_view->mapTo(m_scroll->widget(), box.center());
    // Brings the box's centre into view with 50 px to spare beyond each half side.
    m_scroll->ensureVisible(centre.x(), centre.y(), box.width() / 2 + 50, box.height() / 2 + 50);
}

void ReportPreview::renderThumbnails()
{
    // Rendered in small portions while the window stays responsive, and only once they are seen.
    if (!m_thumbnails->isVisible() || m_thumbnailsDone >= pageCount())
        return;
    // At most 10 pages per pass, with the rest queued on the event loop so input is handled in
    // between; 35 pages take four passes.
    const int end = qMin(pageCount(), m_thumbnailsDone + ThumbnailsPerTick);
    for (; m_thumbnailsDone < end; ++m_thumbnailsDone) {
        const Page& page = m_document.pages.at(m_thumbnailsDone);
        // Rendered at the same dpi that sized the blank placeholder.
        QImage image = ReportPainter::render(page, thumbnailDpi(page));
        {
            QPainter edge(&image); // white paper on a white list needs its edge
            edge.setPen(Qt::gray);
            edge.drawRect(image.rect().adjusted(0, 0, -1, -1));
        }
        // Replaces the blank placeholder set in setDocument; the item index equals the page index.
        m_thumbnails->item(m_thumbnailsDone)->setIcon(QPixmap::fromImage(image));
    }
    if (m_thumbnailsDone < pageCount())
        QTimer::singleShot(0, this, [this] { renderThumbnails(); });
}

void ReportPreview::print()
{
    if (pageCount() == 0)
        return;
    // A handler replaces the printer entirely, with no dialog and no printed signal.
    if (m_printHandler) {
        m_printHandler(m_document);
        return;
    }
    m_printer.setShowDialog(true);
    // False means either a cancel in the dialog or a failure, and only a failure is reported.
    if (m_printer.print(m_document, this))
        emit printed(m_printer.copies());
    else if (!m_printer.cancelled())
        Prompt::current().message(m_printer.errorString());
}

void ReportPreview::exportPdf()
{
    if (pageCount() == 0)
        return;
    // The signal goes out before the handler runs, and both happen only when there are pages.
    emit exportRequested();
    if (m_exportHandler)
        m_exportHandler(m_document);
}

} // namespace Report
