#pragma once

#include "platform/report/ReportPage.h"

#include <QString>
#include <functional>
#include <memory>

class QPrinter;
class QWidget;

namespace Report {

// Prints prepared documents. The printer lives as long as this object, so the choices made in one print
// dialog (printer, duplex, ...) are the defaults of the next print.
class ReportPrinter
{
public:
    // Shows the print dialog over the printer; false when the user cancelled. Whatever the user chose
    // (copies, page range, printer) is read back from the printer.
    using DialogHook = std::function<bool(QPrinter& printer, int pageCount, QWidget* parent)>;

    ReportPrinter();
    ~ReportPrinter();
    ReportPrinter(const ReportPrinter&) = delete;
    ReportPrinter& operator=(const ReportPrinter&) = delete;

    // The system's default printer unless someone chose another one.
    QPrinter& printer() { return *m_printer; }

    void setShowDialog(bool show) { m_showDialog = show; }
    bool showDialog() const { return m_showDialog; }

    // Copies to print; after a print, the copies the user chose in the dialog.
    void setCopies(int copies);
    int copies() const { return m_copies; }

    // Pages to print, counted from 1; 0 and 0 for all pages. The dialog may change it.
    void setPageRange(int first, int last);
    int firstPage() const { return m_first; }
    int lastPage() const { return m_last; }

    void setDrawBackground(bool draw) { m_drawBackground = draw; }

    // Replaces QPrintDialog, so that tests and scripted runs never wait on a modal dialog.
    void setDialogHook(DialogHook hook);

    // False when the dialog was cancelled or the printer could not be opened (see errorString()).
    bool print(const Document& document, QWidget* parent = nullptr);
    bool cancelled() const { return m_cancelled; }
    QString errorString() const { return m_error; }

    // The pages (indexes from 0) to send for a range counted from 1 (0: open end), each copy in turn or
    // each page repeated.
    static QList<int> pageSequence(int pageCount, int first, int last, int copies, bool collate);

private:
    std::unique_ptr<QPrinter> m_printer;
    DialogHook m_dialog;
    bool m_showDialog = false;
    bool m_drawBackground = true;
    bool m_cancelled = false;
    int m_copies = 1;
    int m_first = 0, m_last = 0;
    QString m_error;
};

} // namespace Report
