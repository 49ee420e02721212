#pragma once

#include "ReportPrinter.h"
#include "platform/report/ReportPage.h"

#include <QDialog>
#include <functional>

class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QScrollArea;
class QSpinBox;
class QToolBar;
class QWheelEvent;

namespace Report {

class ReportPageView;

// The preview of a prepared report: modal, maximised, one page at a time at 100 % to start, with the
// pages listed and shown as thumbnails beside it. Printing goes through its own ReportPrinter unless a
// print handler is set; the PDF export belongs to the caller.
class ReportPreview : public QDialog
{
    Q_OBJECT

public:
    using Handler = std::function<void(const Document&)>;
    enum class ZoomMode
    {
        Factor,
        PageWidth,
        WholePage
    };

    explicit ReportPreview(QWidget* parent = nullptr);
    ~ReportPreview() override;

    void setDocument(Document document);
    const Document& document() const { return m_document; }

    // The caption becomes "Vorschau - " and the layout file shown.
    void setLayoutFile(const QString& path);

    int pageCount() const { return int(m_document.pages.size()); }
    int currentPage() const { return m_page; } // from 0; -1 without pages
    void setCurrentPage(int index);
    void firstPage();
    void previousPage();
    void nextPage();
    void lastPage();

    double zoom() const { return m_zoom; } // 1.0 is 100 %
    ZoomMode zoomMode() const { return m_zoomMode; }
    void setZoom(double factor);
    void fitWidth();
    void fitPage();

    // Looks for the text in the pages' texts, ignoring case, from the current page on and round again;
    // the match is highlighted and its page shown. False when it is nowhere.
    bool find(const QString& text);
    bool findNext();
    int matchCount() const { return int(m_matches.size()); }
    QRectF highlight() const; // box of the current match on its page, in mm

    // Replaces the print through printer(); the handler prints and stores what it needs itself.
    void setPrintHandler(Handler handler) { m_printHandler = std::move(handler); }
    void setExportHandler(Handler handler) { m_exportHandler = std::move(handler); }
    ReportPrinter& printer() { return m_printer; }

    // Prints through printer() with its dialog; a printer that fails says so through the prompt.
    void print();
    void exportPdf();

signals:
    // After a print through printer(), with the copies the user chose.
    void printed(int copies);
    void exportRequested();

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Match
    {
        int page, item;
    };

    void buildToolBar(QToolBar* bar);
    void showPage();
    void applyZoom();
    void zoomBoxChosen(const QString& text);
    void findFromField();
    void showMatch();
    void renderThumbnails();
    bool wheel(QWheelEvent* event);

    Document m_document;
    QString m_caption;
    int m_page = -1;
    double m_zoom = 1.0;
    ZoomMode m_zoomMode = ZoomMode::Factor;
    QString m_findText;
    QList<Match> m_matches;
    int m_match = -1;
    int m_thumbnailsDone = 0;
    ReportPrinter m_printer;
    Handler m_printHandler, m_exportHandler;

    QAction *m_first = nullptr, *m_previous = nullptr, *m_next = nullptr, *m_last = nullptr;
    QAction *m_print = nullptr, *m_export = nullptr;
    QSpinBox* m_pageField = nullptr;
    QLabel* m_pageCount = nullptr;
    QComboBox* m_zoomBox = nullptr;
    QLineEdit* m_findField = nullptr;
    QLabel* m_findStatus = nullptr;
    QWidget* m_side = nullptr;
    QListWidget* m_outline = nullptr;
    QListWidget* m_thumbnails = nullptr;
    QScrollArea* m_scroll = nullptr;
    ReportPageView* m_view = nullptr;
};

} // namespace Report
