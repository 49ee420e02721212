#pragma once

#include "platform/report/ReportEngine.h"
#include "platform/report/ReportPage.h"
#include "platform/report/gui/ReportPrinter.h"

#include <QString>
#include <QVariant>

#include <functional>

class LogAndWeb;

namespace Report {
struct PdfOptions;
class ReportPreview;
} // namespace Report

// The report service: one report engine for the whole program, and the routines that design,
// preview, print, export and mail a report by its name. A caller sets Berichtsname, the slots of
// BerichtsDatasets (and for a mail MailBetreff, MailEmpfaenger, MailInhalt), then calls one
// routine. A name that is not a plain file name counts as a missing layout. Preview, print and
// designer let their errors through to the caller's error display; export and mail tell their own.
class ReportService
{
public:
    // Written files are opened through `logAndWeb`.
    explicit ReportService(LogAndWeb& logAndWeb);
    ReportService(const ReportService&) = delete;
    ReportService& operator=(const ReportService&) = delete;

    // Binds the slots to the engine and resolves the layout: the user's copy in ReportsDir wins over
    // the program folder's.
    void fastreportsettings();
    // The notice, then the designer on the layout, proposing ReportsDir for saving.
    void BerichtsBearbeitung();
    void BerichtsVorschau();
    // Prints with the copies stored under "KOPIEN" for the report, the print dialog as Drucker1 says.
    void BerichtsDruck();
    // The same under "COPYKOPIEN" and Drucker2, with berichtsvariable05 = "Copy" for the run only.
    void BerichtsDruckKopie();
    // PDF through the export dialog; the options chosen there become the next defaults.
    void BerichtsExport();
    // ExePath + Berichtsname + ".pdf" written without asking, then handed to the mail program.
    void BerichtsVersand();
    // Runs once, as the services module is created: the reports folder, the designer's folders and
    // the print and mail settings of the program INI.
    void FormCreate();
    // Answers berichtsvariable01 to 05 (exact case) from BerichtsWerte; leaves other names alone.
    void frxReport1GetValue(const QString& VarName, QVariant& Value) const;
    void frxReport1Preview(Report::ReportPreview* preview);
    // Stores the copies under the section of the request in progress; none outside print requests.
    void frxReport1AfterPrintReport(int copies);

    ReportEngine& frxReport1() { return m_engine; }
    // The printer of print and copy requests; its choices carry over to the next print.
    Report::ReportPrinter& reportPrinter() { return m_printer; }
    // The pages of the last prepare.
    const Report::Document& preparedReport() const { return m_document; }
    QString layoutPath() const { return m_layoutPath; }   // empty for a name that is not a plain file name
    QString pdfFileName() const { return m_pdfFileName; } // the full path once a mail request has run
    QString pdfDisplayName() const { return m_pdfDisplayName; }
    QString copiesSection() const { return m_copiesSection; } // "KOPIEN", "COPYKOPIEN" or empty
    bool printDialogForPrints() const { return m_printDialogForPrints; }
    bool printDialogForCopies() const { return m_printDialogForCopies; }
    QString designerSaveFolder() const { return m_designerSaveFolder; }
    QString designerOpenFolder() const { return m_designerOpenFolder; }

    static bool isPlainReportName(const QString& name);

    // Shows the preview; by default modally over the active window. Tests replace it.
    using PreviewHook = std::function<void(Report::ReportPreview& preview)>;
    void setPreviewHook(PreviewHook hook) { m_previewHook = std::move(hook); }
    // The export dialog: proposes the file and the options and returns the user's choice; false
    // when cancelled. By default a PdfExportDialog.
    using ExportDialogHook = std::function<bool(QString& fileName, Report::PdfOptions& options)>;
    void setExportDialogHook(ExportDialogHook hook) { m_exportDialogHook = std::move(hook); }
    // The report designer on a layout (a missing file opens an empty report), saving proposed in
    // saveFolder. By default the ReportDesigner over the bound data sets, previewing through this
    // service; an empty hook ends the designer request after its notice.
    using DesignerHook = std::function<void(const QString& layoutPath, const QString& saveFolder)>;
    void setDesignerHook(DesignerHook hook) { m_designerHook = std::move(hook); }
    // Long report work (preparing, writing a PDF) reports its progress here with a text naming the
    // page; returning false cancels it. By default a progress window with a cancel button, shown
    // once the work takes longer than a moment. Tests replace it.
    using ProgressHook = std::function<bool(const QString& text)>;
    void setProgressHook(ProgressHook hook) { m_progressHook = std::move(hook); }

private:
    void exportDocument(const Report::Document& document);
    // The export dialog, then the PDF: of the given pages, or prepared page by page from the loaded
    // layout when there are none.
    void exportPdf(const Report::Document* document);
    // False with an empty error when the user cancelled; no file is left in either case.
    bool writePdf(const Report::PdfOptions& options, const QString& path, const Report::Document* document,
                  QString* error);
    void showPreview();
    void showDesigner(const QString& layoutPath, const QString& saveFolder);
    void loadLayout();
    // False when the user cancelled.
    bool loadAndPrepare();
    std::function<bool(const QString&)> progress();
    void printPrepared();

    LogAndWeb& m_logAndWeb;
    ReportEngine m_engine;
    Report::ReportPrinter m_printer;
    Report::Document m_document;
    QString m_layoutPath;
    QString m_pdfFileName;
    QString m_pdfDisplayName;
    QString m_copiesSection;
    bool m_printDialogForPrints = false;
    bool m_printDialogForCopies = false;
    QString m_designerSaveFolder;
    QString m_designerOpenFolder;
    PreviewHook m_previewHook;
    ExportDialogHook m_exportDialogHook;
    DesignerHook m_designerHook;
    ProgressHook m_progressHook;
};
