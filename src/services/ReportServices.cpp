// The report service of TGF: binding, the six report routines and the engine's events.

#include "TGF.h"

#include "Mail.h"
#include "PdfExportDialog.h"
#include "ProgramIni.h"
#include "ServicesGlobals.h"

#include "data/Globals.h"
#include "platform/Errors.h"
#include "platform/Prompt.h"
#include "platform/report/PdfWriter.h"
#include "platform/report/ReportEngine.h"
#include "platform/report/gui/ReportDesigner.h"
#include "platform/report/gui/ReportPreview.h"
#include "platform/report/gui/ReportPrinter.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProgressDialog>
#include <QScopeGuard>
#include <QUrl>

#include <memory>
#include <stdexcept>

namespace {

// Sections under which the printed copies of a report are stored in the program INI;
// frxReport1AfterPrintReport compares copiesSection against these two.
const QString Kopien = QStringLiteral("KOPIEN");
const QString CopyKopien = QStringLiteral("COPYKOPIEN");
// The value berichtsvariable05 holds only while a copy print runs.
const QString CopyMark = QStringLiteral("Copy");
const QString LayoutSuffix = QStringLiteral(".fr3");
const QString PdfSuffix = QStringLiteral(".pdf");

const QString DesignerNotice =
    QStringLiteral("Sie öffnen jetzt den Berichtseditor zu diesem Berichtslayout. Nehmen Sie Änderungen vor, "
                   "speichern Sie Ihr Layout bitte unter gleichem Namen im Ordner EigeneBerichte ab.");
const QString FileCreated = QStringLiteral("Datei wurde erstellt.");
const QString FileNotCreated = QStringLiteral("Datei konnte nicht erstellt werden.");

// Reaches the caller's error display as the user should read it.
[[noreturn]] void fail(const QString& text)
{
    throw UserError(text);
}

Report::PdfOptions toReport(const ProgramIni::PdfOptions& o)
{
    Report::PdfOptions options;
    options.compressed = o.compressed;
    options.embeddedFonts = o.embeddedFonts;
    options.printOptimized = o.printOptimized;
    options.background = o.background;
    return options;
}

ProgramIni::PdfOptions toIni(const Report::PdfOptions& o)
{
    ProgramIni::PdfOptions options;
    options.compressed = o.compressed;
    options.embeddedFonts = o.embeddedFonts;
    options.printOptimized = o.printOptimized;
    options.background = o.background;
    return options;
}

Report::PdfOptions storedPdfOptions()
{
    return IniFile ? toReport(IniFile->pdfOptions()) : Report::PdfOptions();
}

// 1 to 5 for berichtsvariable01 to 05, otherwise 0.
int variableNumber(const QString& name)
{
    static const QString prefix = QStringLiteral("berichtsvariable0");
    // The name must be exactly one character longer than the prefix and match it with case:
    // "berichtsvariable03" passes, "Berichtsvariable03" and "berichtsvariable013" give 0.
    if (name.size() != prefix.size() + 1 || !name.startsWith(prefix))
        return 0;
    // For "berichtsvariable03" the digit is '3' - '0' = 3. A digit of 0 or one above
    // BerichtsWerte.size() gives 0, so BerichtsWerte is indexed from 1.
    const int digit = name.back().unicode() - '0';
    return digit >= 1 && digit <= BerichtsWerte.size() ? digit : 0;
}

// A name that cannot be a file of the program folder becomes one there: no separators, no control
// characters. Only the mail routine needs a file for such a name; it is never a layout.
QString pdfBaseName(const QString& name)
{
    QString base = name;
    // Each slash, backslash or control character becomes an underscore, as in "A/B" to "A_B"; the
    // length stays the same.
    for (QChar& c : base)
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c.category() == QChar::Other_Control)
            c = QLatin1Char('_');
    return base;
}

QWidget* dialogParent()
{
    // Without a QApplication, as under a plain QCoreApplication, dialogs get no parent.
    return qobject_cast<QApplication*>(QCoreApplication::instance()) ? QApplication::activeWindow() : nullptr;
}

void createReportsDir()
{
    // ReportsDir is set even when ExePath is empty, and is then the relative "EigeneBerichte/". A
    // mkdir on an existing folder just returns false, which is ignored.
    ReportsDir = ExePath + QStringLiteral("EigeneBerichte/");
    // Only below an existing program folder: never a program folder of its own, never wherever the
    // process happens to run.
    if (!ExePath.isEmpty())
        QDir(ExePath).mkdir(QStringLiteral("EigeneBerichte"));
}

// The progress of long report work: a window with the page and a cancel button, shown only once
// the work has taken longer than a moment.
class ProgressWindow
{
public:
    static constexpr int ShowAfterMs = 400;

    ProgressWindow() { m_clock.start(); }

    // False once the user has cancelled.
    bool step(const QString& text)
    {
        // The dialog is created lazily, at the first step after 400 ms, and only under a
        // QApplication; quick work never shows a window.
        if (!m_dialog && m_clock.elapsed() >= ShowAfterMs &&
            qobject_cast<QApplication*>(QCoreApplication::instance())) {
            m_dialog = std::make_unique<QProgressDialog>(text, QStringLiteral("Abbrechen"), 0, 0, dialogParent());
            m_dialog->setObjectName(QStringLiteral("ReportProgress"));
            m_dialog->setWindowTitle(QStringLiteral("Bericht"));
            m_dialog->setWindowModality(Qt::ApplicationModal);
            // The delay is already spent, so the window shows at once. With the range 0 to 0 it
            // shows a busy bar. Auto close and reset stay off, so the window lasts until the
            // ProgressWindow is destroyed.
            m_dialog->setMinimumDuration(0);
            m_dialog->setAutoClose(false);
            m_dialog->setAutoReset(false);
            m_dialog->show();
        }
        // Before the window exists, no step can cancel.
        if (!m_dialog)
            return true;
        m_dialog->setLabelText(text);
        // Lets the window paint and the cancel button be pressed; the window is modal, so nothing
        // else of the program can be reached meanwhile.
        QCoreApplication::processEvents();
        return !m_dialog->wasCanceled();
    }

private:
    QElapsedTimer m_clock;
    std::unique_ptr<QProgressDialog> m_dialog;
};

QString preparingText(int page)
{
    return QStringLiteral("Der Bericht wird aufbereitet: Seite %1").arg(page);
}

// A page count of 0 means the total is not known yet, as when pages are written while they are
// prepared.
QString writingText(int page, int pages)
{
    return pages > 0 ? QStringLiteral("Die PDF-Datei wird geschrieben: Seite %1 von %2").arg(page).arg(pages)
                     : QStringLiteral("Die PDF-Datei wird geschrieben: Seite %1").arg(page);
}

} // namespace

// The state of the report routines, reached through m_report. The engine, printer and prepared
// document are kept from one request to the next.
struct TGF::ReportService
{
    ReportEngine engine;
    Report::ReportPrinter printer;
    // Pages of the last prepare; the preview shows them and printPrepared prints them.
    Report::Document document;
    // Empty for a name that isPlainReportName rejects.
    QString layoutPath;
    // The bare file name after an export request; the full path once a mail request has run.
    QString pdfFileName;
    QString pdfDisplayName;
    // Kopien, CopyKopien or empty. It picks where printed copies are stored.
    QString copiesSection;
    // Read from the INI's Drucker1 and Drucker2 by FormCreate; false until then.
    bool printDialogForPrints = false;
    bool printDialogForCopies = false;
    QString designerSaveFolder;
    QString designerOpenFolder;
    PreviewHook previewHook;
    ExportDialogHook exportDialogHook;
    DesignerHook designerHook;
    ProgressHook progressHook;
};

// Allocates and frees the report state for TGF. Each service from newReportService goes back
// through deleteReportService.
TGF::ReportService* TGF::newReportService()
{
    return new ReportService;
}

void TGF::deleteReportService(ReportService* service)
{
    delete service;
}

TGF::~TGF() = default;

bool TGF::isPlainReportName(const QString& name)
{
    // ".." is rejected anywhere in the name, so "a..b" fails as well as "../x"; "Rechnung" passes.
    if (name.isEmpty() || name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')) ||
        name.contains(QStringLiteral("..")))
        return false;
    for (const QChar c : name)
        if (c.category() == QChar::Other_Control)
            return false;
    return true;
}

void TGF::FormCreate()
{
    auto& r = *m_report;
    // Must be installed before any routine runs. It answers berichtsvariable01 to 05 from
    // BerichtsWerte and returns false for every other name.
    r.engine.setVariableHandler([this](const QString& name, QVariant* value) {
        if (!variableNumber(name))
            return false;
        frxReport1GetValue(name, *value);
        return true;
    });
    r.designerHook = [this](const QString& layoutPath, const QString& saveFolder) {
        showDesigner(layoutPath, saveFolder);
    };
    createReportsDir();
    r.designerSaveFolder = ExePath;
    r.designerOpenFolder = ExePath;
    // Errors while reading the INI are swallowed. The print flags then stay false and
    // EmailPerOutlook keeps its earlier value.
    try {
        if (IniFile) {
            r.printDialogForPrints = IniFile->drucker1();
            r.printDialogForCopies = IniFile->drucker2();
            EmailPerOutlook = IniFile->mailMsOutlook();
        }
        // The settings page's choice of mail client follows EmailPerOutlook once that page exists.
    } catch (...) {
    }
}

void TGF::fastreportsettings()
{
    auto& r = *m_report;
    // Unbinding first keeps a data set of an earlier request out of this one.
    r.engine.clearDataSets();
    // Slot k binds as engine index k-1, so slot 1, the company record, is engine data set 0. Null
    // slots are skipped and leave their index unbound.
    for (int k = 1; k <= BerichtsDatasets.size(); ++k)
        if (DataSet* dataSet = BerichtsDatasets[k])
            r.engine.setDataSet(k - 1, dataSet);
    r.engine.setProgramFolder(ExePath);

    createReportsDir();
    r.layoutPath.clear();
    // A rejected name leaves layoutPath empty, which layoutExists treats as missing, so most
    // routines then return quietly.
    if (!isPlainReportName(Berichtsname))
        return;
    // For "Rechnung" the candidates are ExePath + "Rechnung.fr3" and ReportsDir + "Rechnung.fr3";
    // the second is taken when that file exists.
    r.layoutPath = ExePath + Berichtsname + LayoutSuffix;
    const QString own = ReportsDir + Berichtsname + LayoutSuffix;
    if (QFileInfo(own).isFile())
        r.layoutPath = own;
}

namespace {

bool layoutExists(const QString& path)
{
    return !path.isEmpty() && QFileInfo(path).isFile();
}

} // namespace

std::function<bool(const QString&)> TGF::progress()
{
    auto& r = *m_report;
    if (r.progressHook)
        return r.progressHook;
    // Each call starts a fresh window, so the 400 ms count from the start of this piece of work.
    // The shared_ptr keeps the window alive as long as a copy of the returned function exists.
    auto window = std::make_shared<ProgressWindow>();
    return [window](const QString& text) { return window->step(text); };
}

void TGF::loadLayout()
{
    auto& r = *m_report;
    // load returns an empty string on success and the message otherwise.
    const QString error = r.engine.load(r.layoutPath);
    if (!error.isEmpty())
        fail(error);
}

bool TGF::loadAndPrepare()
{
    auto& r = *m_report;
    loadLayout();
    // Emptied first, so the pages of an earlier run do not remain if preparing throws.
    r.document = Report::Document();
    const auto step = progress();
    // The handler holds step by reference. The guard below removes it before step goes out of
    // scope, on a throw as well.
    r.engine.setProgressHandler([&step](int page) { return step(preparingText(page)); });
    const auto unset = qScopeGuard([&r] { r.engine.setProgressHandler({}); });
    r.document = r.engine.prepare();
    // A stop here comes from the progress handler returning false, that is, from a cancel.
    return !r.engine.stopped();
}

bool TGF::writePdf(const Report::PdfOptions& options, const QString& path, const Report::Document* document,
                   QString* error)
{
    auto& r = *m_report;
    const auto step = progress();
    Report::PdfFile file(options);
    // An open failure returns false with the file's error text, which callers tell apart from a
    // cancel by its being non-empty.
    if (!file.open(path)) {
        *error = file.errorString();
        return false;
    }
    bool cancelled = false;
    if (document) {
        // Progress is checked after each page. With 3 pages and a cancel after page 2, the loop
        // ends and the file is cancelled.
        for (qsizetype i = 0; i < document->pages.size() && !cancelled; ++i) {
            file.addPage(document->pages[i]);
            cancelled = !step(writingText(int(i) + 1, int(document->pages.size())));
        }
    } else {
        // Page by page as they are prepared: memory holds one page, however long the report.
        r.engine.setProgressHandler(
            [&step, &file](int page) { return step(file.pageCount() ? writingText(page, 0) : preparingText(page)); });
        const auto unset = qScopeGuard([&r] { r.engine.setProgressHandler({}); });
        r.engine.prepare([&file](Report::Page&& page) { file.addPage(page); });
        cancelled = r.engine.stopped();
    }
    if (cancelled) {
        file.cancel(); // nothing half-written stays behind
        // An empty error is the only way callers can tell a cancel from a failure.
        error->clear();
        return false;
    }
    // The title comes from the given document, or from the engine after streaming.
    if (!file.finish(document ? document->title : r.engine.title())) {
        *error = file.errorString();
        return false;
    }
    return true;
}

void TGF::printPrepared()
{
    auto& r = *m_report;
    // Copies are stored only after a successful print. A cancelled print ends quietly, and any
    // other failure throws a UserError.
    if (r.printer.print(r.document, dialogParent()))
        frxReport1AfterPrintReport(r.printer.copies());
    else if (!r.printer.cancelled())
        fail(r.printer.errorString());
}

void TGF::BerichtsBearbeitung()
{
    auto& r = *m_report;
    // The copies section is cleared, so prints from the designer's preview store no copies.
    r.copiesSection.clear();
    fastreportsettings();
    Prompt::current().message(DesignerNotice);
    // The notice asks for EigeneBerichte, so that is where saving starts.
    r.designerSaveFolder = ReportsDir;
    // A missing or unreadable layout still opens the designer: an empty layout is bound under the
    // same path, and the load error is dropped.
    if (!layoutExists(r.layoutPath) || !r.engine.load(r.layoutPath).isEmpty())
        r.engine.setLayout(Report::ReportLayout(), r.layoutPath);
    // With no hook, the request ends after the notice.
    if (r.designerHook)
        r.designerHook(r.layoutPath, r.designerSaveFolder);
}

void TGF::BerichtsVorschau()
{
    auto& r = *m_report;
    // Prints from the preview belong to no print request and store no copies.
    r.copiesSection.clear();
    fastreportsettings();
    if (!layoutExists(r.layoutPath))
        return;
    if (!loadAndPrepare())
        return; // cancelled by the user
    showPreview();
}

void TGF::showPreview()
{
    auto& r = *m_report;
    Report::ReportPreview preview(dialogParent());
    preview.setDocument(r.document);
    frxReport1Preview(&preview);
    // frxReport1AfterPrintReport stores nothing while copiesSection is empty, which is how
    // preview, designer and export requests leave it.
    connect(&preview, &Report::ReportPreview::printed, this,
            [this](int copies) { frxReport1AfterPrintReport(copies); });
    preview.setExportHandler([this](const Report::Document& document) { exportDocument(document); });
    // A hook replaces the modal exec; the preview is destroyed when this function returns.
    if (r.previewHook)
        r.previewHook(preview);
    else
        preview.exec();
}

void TGF::showDesigner(const QString& layoutPath, const QString& saveFolder)
{
    auto& r = *m_report;
    QList<DataSet*> dataSets;
    // Unlike the engine binding, the designer gets only the non-null slots, packed in order.
    for (int k = 1; k <= BerichtsDatasets.size(); ++k)
        if (BerichtsDatasets[k])
            dataSets << BerichtsDatasets[k];
    Report::ReportDesigner designer(layoutPath, dataSets, Report::ReportDesigner::defaultVariables(), dialogParent());
    designer.setSaveFolder(saveFolder);
    designer.setProgramFolder(ExePath);
    // The designer's preview runs like a preview request, with the report variables answered.
    designer.setPreviewHook([this, &r, &designer](const Report::ReportLayout& layout) {
        r.engine.setLayout(layout, designer.layoutPath());
        r.document = r.engine.prepare();
        showPreview();
    });
    designer.exec();
}

void TGF::BerichtsDruck()
{
    auto& r = *m_report;
    // The section is set first, so the copies of this print go under Kopien.
    r.copiesSection = Kopien;
    fastreportsettings();
    if (!layoutExists(r.layoutPath))
        return;
    if (!loadAndPrepare())
        return;
    r.printer.setShowDialog(r.printDialogForPrints);
    // Without an INI, one copy is printed.
    r.printer.setCopies(IniFile ? IniFile->copies(Berichtsname) : 1);
    printPrepared();
}

void TGF::BerichtsDruckKopie()
{
    auto& r = *m_report;
    r.copiesSection = CopyKopien;
    fastreportsettings();

    // The mark belongs to this run only, however it ends.
    struct CopyMarkGuard
    {
        // Set when the guard is built and cleared when it is destroyed. That covers the early
        // returns below and a UserError from printPrepared.
        CopyMarkGuard() { BerichtsWerte[5] = CopyMark; }
        ~CopyMarkGuard() { BerichtsWerte[5].clear(); }
        CopyMarkGuard(const CopyMarkGuard&) = delete;
        CopyMarkGuard& operator=(const CopyMarkGuard&) = delete;
    } mark;

    if (!layoutExists(r.layoutPath))
        return;
    if (!loadAndPrepare())
        return;
    r.printer.setShowDialog(r.printDialogForCopies);
    r.printer.setCopies(IniFile ? IniFile->copyCopies(Berichtsname) : 1);
    printPrepared();
}

void TGF::BerichtsExport()
{
    auto& r = *m_report;
    r.copiesSection.clear();
    fastreportsettings();
    // Set to the bare name before the layout check, so it changes even when nothing is exported.
    r.pdfFileName = Berichtsname + PdfSuffix;
    if (!layoutExists(r.layoutPath))
        return;
    // A load error is shown as FileNotCreated instead of reaching the caller.
    try {
        loadLayout();
    } catch (...) {
        Prompt::current().error(FileNotCreated);
        return;
    }
    exportPdf(nullptr);
}

void TGF::exportDocument(const Report::Document& document)
{
    exportPdf(&document);
}

void TGF::exportPdf(const Report::Document* document)
{
    QString written;
    try {
        Report::PdfOptions options = storedPdfOptions();
        // The dialog is offered ExePath + name + ".pdf", for example ExePath + "Rechnung.pdf".
        QString fileName = ExePath + pdfBaseName(Berichtsname) + PdfSuffix;
        auto& r = *m_report;
        const bool accepted = r.exportDialogHook ? r.exportDialogHook(fileName, options)
                                                 : PdfExportDialog::ask(fileName, options, dialogParent());
        if (!accepted || fileName.trimmed().isEmpty())
            return;
        // QDir::filePath keeps an absolute name and puts a relative one below ExePath. "out"
        // becomes "out.pdf", while "x.PDF" keeps its suffix.
        QFileInfo target(QDir(ExePath).filePath(fileName.trimmed()));
        if (target.suffix().compare(QStringLiteral("pdf"), Qt::CaseInsensitive) != 0)
            target.setFile(target.filePath() + PdfSuffix);
        written = target.absoluteFilePath();
        QString error;
        if (!writePdf(options, written, document, &error)) {
            if (error.isEmpty())
                return; // cancelled: no file, nothing to say
            // Caught below, so the user sees FileNotCreated, not the writer's text.
            fail(error);
        }
        // The choices of this export are the defaults of the next export and mail.
        if (IniFile)
            IniFile->setPdfOptions(toIni(options));
    } catch (...) {
        Prompt::current().error(FileNotCreated);
        return;
    }
    Prompt::current().message(FileCreated + written);
    openWrittenFile(written);
}

void TGF::BerichtsVersand()
{
    auto& r = *m_report;
    r.copiesSection.clear();
    // A name that is no plain file name still gets a file of the program folder, never a path.
    const QString base = pdfBaseName(Berichtsname);
    r.pdfDisplayName = base + PdfSuffix;
    fastreportsettings();
    r.pdfFileName = base + PdfSuffix;
    const QString fullPath = ExePath + r.pdfFileName;
    // Removed first, so a skipped or failed write cannot mail an earlier run's PDF.
    if (QFileInfo::exists(fullPath))
        QFile::remove(fullPath);
    if (layoutExists(r.layoutPath)) {
        try {
            // The mail takes the stored options and never changes them.
            const Report::PdfOptions options = storedPdfOptions();
            loadLayout();
            QString error;
            if (!writePdf(options, fullPath, nullptr, &error)) {
                if (error.isEmpty())
                    return; // cancelled by the user: no PDF, no mail
                fail(error);
            }
        } catch (...) {
            Prompt::current().error(FileNotCreated);
        }
    }
    r.pdfFileName = fullPath;
    // A missing PDF is the mail step's to report. The texts go on as UTF-8.
    if (EmailPerOutlook)
        Mail::SendOutlookMail(r.pdfFileName);
    else
        Mail::SendMail(MailBetreff, MailInhalt, QStringLiteral(" "), QStringLiteral(" "), MailEmpfaenger,
                       MailEmpfaenger, r.pdfFileName, r.pdfDisplayName, true);
}

void TGF::frxReport1GetValue(const QString& VarName, QVariant& Value) const
{
    // Other names leave Value as it was. "berichtsvariable02", for example, yields
    // BerichtsWerte[2], the period's last day that runReport sets.
    if (const int number = variableNumber(VarName))
        Value = BerichtsWerte[number];
}

void TGF::frxReport1Preview(Report::ReportPreview* preview)
{
    // The preview title gets " - " and the absolute path of the layout the engine holds.
    preview->setWindowTitle(preview->windowTitle() + QStringLiteral(" - ") +
                            QFileInfo(m_report->engine.layoutPath()).absoluteFilePath());
}

void TGF::frxReport1AfterPrintReport(int copies)
{
    const QString& section = m_report->copiesSection;
    if (!IniFile || section.isEmpty())
        return;
    // INI write failures are swallowed, since the print has already happened.
    try {
        if (section == Kopien)
            IniFile->setCopies(Berichtsname, copies);
        else if (section == CopyKopien)
            IniFile->setCopyCopies(Berichtsname, copies);
    } catch (...) {
    }
}

ReportEngine& TGF::frxReport1()
{
    return m_report->engine;
}

Report::ReportPrinter& TGF::reportPrinter()
{
    return m_report->printer;
}

const Report::Document& TGF::preparedReport() const
{
    return m_report->document;
}

QString TGF::layoutPath() const
{
    // Empty for a name that isPlainReportName rejects, and before the first request.
    return m_report->layoutPath;
}

QString TGF::pdfFileName() const
{
    // The full path only once a mail request has run.
    return m_report->pdfFileName;
}

QString TGF::pdfDisplayName() const
{
    return m_report->pdfDisplayName;
}

QString TGF::copiesSection() const
{
    return m_report->copiesSection;
}

bool TGF::printDialogForPrints() const
{
    return m_report->printDialogForPrints;
}

bool TGF::printDialogForCopies() const
{
    return m_report->printDialogForCopies;
}

QString TGF::designerSaveFolder() const
{
    return m_report->designerSaveFolder;
}

QString TGF::designerOpenFolder() const
{
    return m_report->designerOpenFolder;
}

void TGF::setPreviewHook(PreviewHook hook)
{
    // A hook set here replaces the one before it; the designer hook set by FormCreate is replaced
    // too.
    m_report->previewHook = std::move(hook);
}

void TGF::setExportDialogHook(ExportDialogHook hook)
{
    m_report->exportDialogHook = std::move(hook);
}

void TGF::setProgressHook(ProgressHook hook)
{
    m_report->progressHook = std::move(hook);
}

void TGF::setDesignerHook(DesignerHook hook)
{
    m_report->designerHook = std::move(hook);
}
