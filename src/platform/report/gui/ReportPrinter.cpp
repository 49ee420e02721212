/*
 * Prints a prepared report through a held QPrinter, painting page by page with ReportPainter.
 * print sets the name, copies, stored range and first layout, then asks the dialog hook whether to
 * go on; a range chosen there replaces the stored one for that call only. pageSequence lists the
 * page indices to paint, repeating them for copies unless the printer makes the copies itself.
 * Each page gets its own layout before newPage, and the remembered copy count is restored
 * afterwards.
 */
#include "ReportPrinter.h"

#include "platform/report/ReportPainter.h"

#include <QPageRanges>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>

namespace Report {

namespace {

bool execPrintDialog(QPrinter& printer, int pageCount, QWidget* parent)
{
    QPrintDialog dialog(&printer, parent);
    dialog.setWindowTitle(QStringLiteral("Drucken"));
    // Pages count from 1; an empty document still gets 1..1, so the maximum never falls below the
    // minimum.
    dialog.setMinMax(1, qMax(1, pageCount));
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, true);
    dialog.setOption(QAbstractPrintDialog::PrintCollateCopies, true);
    return dialog.exec() == QDialog::Accepted;
}

QPageLayout layoutFor(const Page& page)
{
    // Printers know landscape as a portrait sheet turned round, not as a wide sheet.
    const bool landscape = page.size.width() > page.size.height();
    const QSizeF portrait = landscape ? page.size.transposed() : page.size;
    return QPageLayout(QPageSize(portrait, QPageSize::Millimeter),
                       landscape ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF(0, 0, 0, 0),
                       QPageLayout::Millimeter);
}

} // namespace

ReportPrinter::ReportPrinter()
    : m_printer(std::make_unique<QPrinter>(QPrinter::HighResolution)), m_dialog(execPrintDialog)
{
}

ReportPrinter::~ReportPrinter() = default;

void ReportPrinter::setCopies(int copies)
{
    m_copies = qMax(1, copies);
}

void ReportPrinter::setPageRange(int first, int last)
{
    m_first = qMax(0, first);
    m_last = qMax(0, last);
}

void ReportPrinter::setDialogHook(DialogHook hook)
{
    m_dialog = hook ? std::move(hook) : DialogHook(execPrintDialog);
}

QList<int> ReportPrinter::pageSequence(int pageCount, int first, int last, int copies, bool collate)
{
    QList<int> pages;
    // first and last count from 1, and last 0 means to the end; a last beyond the document is cut
    // to pageCount. For 5 pages, first 2 and last 9 give indices 1 to 4.
    for (int p = qMax(1, first), end = last > 0 ? qMin(last, pageCount) : pageCount; p <= end; ++p)
        pages.append(p - 1);
    QList<int> sequence;
    // Collated, 2 copies of pages 0 and 1 give 0,1,0,1; otherwise they give 0,0,1,1.
    if (collate) {
        for (int c = 0; c < copies; ++c)
            sequence += pages;
    } else {
        for (int p : pages)
            for (int c = 0; c < copies; ++c)
                sequence.append(p);
    }
    return sequence;
}

bool ReportPrinter::print(const Document& document, QWidget* parent)
{
    m_cancelled = false;
    m_error.clear();
    QPrinter& printer = *m_printer;
    printer.setDocName(document.title);
    printer.setFullPage(true);
    printer.setCopyCount(m_copies);
    if (m_first > 0 || m_last > 0) {
        printer.setPrintRange(QPrinter::PageRange);
        printer.setPageRanges(QPageRanges());
        printer.setFromTo(qMax(1, m_first), m_last > 0 ? m_last : qMax(1, int(document.pages.size())));
    } else {
        printer.setPrintRange(QPrinter::AllPages);
        printer.setPageRanges(QPageRanges());
    }
    if (!document.pages.isEmpty())
        printer.setPageLayout(layoutFor(document.pages.first()));

    // A range chosen in the dialog holds for this print only; the copies are remembered.
    int first = m_first, last = m_last;
    if (m_showDialog) {
        if (!m_dialog(printer, int(document.pages.size()), parent)) {
            m_cancelled = true;
            return false;
        }
        m_copies = qMax(1, printer.copyCount());
        // An empty range list counts as all pages, so first and last become 0 and select every
        // page.
        const bool range = printer.printRange() == QPrinter::PageRange && !printer.pageRanges().isEmpty();
        first = range ? printer.pageRanges().firstPage() : 0;
        last = range ? printer.pageRanges().lastPage() : 0;
    }

    // Where the printer makes the copies itself, each page goes out once.
    const bool printerCopies = printer.supportsMultipleCopies();
    const QList<int> pages =
        pageSequence(int(document.pages.size()), first, last, printerCopies ? 1 : m_copies, printer.collateCopies());
    if (pages.isEmpty())
        return true;
    // The copies are painted here instead, so the printer must not multiply them again.
    if (!printerCopies)
        printer.setCopyCount(1);

    printer.setPageLayout(layoutFor(document.pages.at(pages.first())));
    QPainter painter;
    if (!painter.begin(&printer)) {
        m_error = QStringLiteral("Der Drucker konnte nicht geöffnet werden.");
        printer.setCopyCount(m_copies);
        return false;
    }
    for (qsizetype i = 0; i < pages.size(); ++i) {
        const Page& page = document.pages.at(pages.at(i));
        if (i > 0) {
            printer.setPageLayout(layoutFor(page));
            printer.newPage();
        }
        ReportPainter::paint(painter, page, 1.0, m_drawBackground);
    }
    painter.end();
    // Puts back the remembered copies, so the next print starts from them.
    printer.setCopyCount(m_copies);
    return true;
}

} // namespace Report
