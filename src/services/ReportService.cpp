#include "ReportService.h"

#include "LogAndWeb.h"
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

const QString Kopien = QStringLiteral("KOPIEN");
const QString CopyKopien = QStringLiteral("COPYKOPIEN");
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
    if (name.size() != prefix.size() + 1 || !name.startsWith(prefix))
        return 0;
    const int digit = name.back().unicode() - '0';
    return digit >= 1 && digit <= BerichtsWerte.size() ? digit : 0;
}

// A name that cannot be a file of the program folder becomes one there: no separators, no control
// characters. Only the mail routine needs a file for such a name; it is never a layout.
QString pdfBaseName(const QString& name)
{
    QString base = name;
    for (QChar& c : base)
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c.category() == QChar::Other_Control)
            c = QLatin1Char('_');
    return base;
}

QWidget* dialogParent()
{
    return qobject_cast<QApplication*>(QCoreApplication::instance()) ? QApplication::activeWindow() : nullptr;
}

void createReportsDir()
{
    ReportsDir = ExePath + QStringLiteral("EigeneBerichte/");
    // Only below an existing program folder: never a program folder of its own, never wherever the
    // process happens to run, never in a network folder that the start refuses.
    if (!ExePath.isEmpty() && !isNetworkPath(ExePath))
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
        if (!m_dialog && m_clock.elapsed() >= ShowAfterMs &&
            qobject_cast<QApplication*>(QCoreApplication::instance())) {
            m_dialog = std::make_unique<QProgressDialog>(text, QStringLiteral("Abbrechen"), 0, 0, dialogParent());
            m_dialog->setObjectName(QStringLiteral("ReportProgress"));
            m_dialog->setWindowTitle(QStringLiteral("Bericht"));
            m_dialog->setWindowModality(Qt::ApplicationModal);
            m_dialog->setMinimumDuration(0);
            m_dialog->setAutoClose(false);
            m_dialog->setAutoReset(false);
            m_dialog->show();
        }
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

QString writingText(int page, int pages)
{
    return pages > 0 ? QStringLiteral("Die PDF-Datei wird geschrieben: Seite %1 von %2").arg(page).arg(pages)
                     : QStringLiteral("Die PDF-Datei wird geschrieben: Seite %1").arg(page);
}

} // namespace

ReportService::ReportService(LogAndWeb& logAndWeb) : m_logAndWeb(logAndWeb)
{
    m_engine.setVariableHandler([this](const QString& name, QVariant* value) {
        if (!variableNumber(name))
            return false;
        frxReport1GetValue(name, *value);
        return true;
    });
    m_designerHook = [this](const QString& layoutPath, const QString& saveFolder) {
        showDesigner(layoutPath, saveFolder);
    };
}

bool ReportService::isPlainReportName(const QString& name)
{
    if (name.isEmpty() || name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')) ||
        name.contains(QStringLiteral("..")))
        return false;
    for (const QChar c : name)
        if (c.category() == QChar::Other_Control)
            return false;
    return true;
}

void ReportService::FormCreate()
{
    createReportsDir();
    m_designerSaveFolder = ExePath;
    m_designerOpenFolder = ExePath;
    try {
        if (IniFile) {
            m_printDialogForPrints = IniFile->drucker1();
            m_printDialogForCopies = IniFile->drucker2();
            EmailPerOutlook = IniFile->mailMsOutlook();
        }
        // The settings page's choice of mail client follows EmailPerOutlook once that page exists.
    } catch (...) {
    }
}

void ReportService::fastreportsettings()
{
    // Unbinding first keeps a data set of an earlier request out of this one.
    m_engine.clearDataSets();
    for (int k = 1; k <= BerichtsDatasets.size(); ++k)
        if (DataSet* dataSet = BerichtsDatasets[k])
            m_engine.setDataSet(k - 1, dataSet);
    m_engine.setProgramFolder(ExePath);

    createReportsDir();
    m_layoutPath.clear();
    if (!isPlainReportName(Berichtsname))
        return;
    m_layoutPath = ExePath + Berichtsname + LayoutSuffix;
    const QString own = ReportsDir + Berichtsname + LayoutSuffix;
    if (QFileInfo(own).isFile())
        m_layoutPath = own;
}

namespace {

bool layoutExists(const QString& path)
{
    return !path.isEmpty() && QFileInfo(path).isFile();
}

} // namespace

std::function<bool(const QString&)> ReportService::progress()
{
    if (m_progressHook)
        return m_progressHook;
    auto window = std::make_shared<ProgressWindow>();
    return [window](const QString& text) { return window->step(text); };
}

void ReportService::loadLayout()
{
    const QString error = m_engine.load(m_layoutPath);
    if (!error.isEmpty())
        fail(error);
}

bool ReportService::loadAndPrepare()
{
    loadLayout();
    m_document = Report::Document();
    const auto step = progress();
    m_engine.setProgressHandler([&step](int page) { return step(preparingText(page)); });
    const auto unset = qScopeGuard([this] { m_engine.setProgressHandler({}); });
    m_document = m_engine.prepare();
    return !m_engine.stopped();
}

bool ReportService::writePdf(const Report::PdfOptions& options, const QString& path, const Report::Document* document,
                             QString* error)
{
    const auto step = progress();
    Report::PdfFile file(options);
    if (!file.open(path)) {
        *error = file.errorString();
        return false;
    }
    bool cancelled = false;
    if (document) {
        for (qsizetype i = 0; i < document->pages.size() && !cancelled; ++i) {
            file.addPage(document->pages[i]);
            cancelled = !step(writingText(int(i) + 1, int(document->pages.size())));
        }
    } else {
        // Page by page as they are prepared: memory holds one page, however long the report.
        m_engine.setProgressHandler(
            [&step, &file](int page) { return step(file.pageCount() ? writingText(page, 0) : preparingText(page)); });
        const auto unset = qScopeGuard([this] { m_engine.setProgressHandler({}); });
        m_engine.prepare([&file](Report::Page&& page) { file.addPage(page); });
        cancelled = m_engine.stopped();
    }
    if (cancelled) {
        file.cancel(); // nothing half-written stays behind
        error->clear();
        return false;
    }
    if (!file.finish(document ? document->title : m_engine.title())) {
        *error = file.errorString();
        return false;
    }
    return true;
}

void ReportService::printPrepared()
{
    if (m_printer.print(m_document, dialogParent()))
        frxReport1AfterPrintReport(m_printer.copies());
    else if (!m_printer.cancelled())
        fail(m_printer.errorString());
}

void ReportService::BerichtsBearbeitung()
{
    m_copiesSection.clear();
    fastreportsettings();
    Prompt::current().message(DesignerNotice);
    // The notice asks for EigeneBerichte, so that is where saving starts.
    m_designerSaveFolder = ReportsDir;
    if (!layoutExists(m_layoutPath) || !m_engine.load(m_layoutPath).isEmpty())
        m_engine.setLayout(Report::ReportLayout(), m_layoutPath);
    if (m_designerHook)
        m_designerHook(m_layoutPath, m_designerSaveFolder);
}

void ReportService::BerichtsVorschau()
{
    // Prints from the preview belong to no print request and store no copies.
    m_copiesSection.clear();
    fastreportsettings();
    if (!layoutExists(m_layoutPath))
        return;
    if (!loadAndPrepare())
        return; // cancelled by the user
    showPreview();
}

void ReportService::showPreview()
{
    Report::ReportPreview preview(dialogParent());
    preview.setDocument(m_document);
    frxReport1Preview(&preview);
    QObject::connect(&preview, &Report::ReportPreview::printed, &preview,
                     [this](int copies) { frxReport1AfterPrintReport(copies); });
    preview.setExportHandler([this](const Report::Document& document) { exportDocument(document); });
    if (m_previewHook)
        m_previewHook(preview);
    else
        preview.exec();
}

void ReportService::showDesigner(const QString& layoutPath, const QString& saveFolder)
{
    QList<DataSet*> dataSets;
    for (int k = 1; k <= BerichtsDatasets.size(); ++k)
        if (BerichtsDatasets[k])
            dataSets << BerichtsDatasets[k];
    Report::ReportDesigner designer(layoutPath, dataSets, Report::ReportDesigner::defaultVariables(), dialogParent());
    designer.setSaveFolder(saveFolder);
    designer.setProgramFolder(ExePath);
    // The designer's preview runs like a preview request, with the report variables answered.
    designer.setPreviewHook([this, &designer](const Report::ReportLayout& layout) {
        m_engine.setLayout(layout, designer.layoutPath());
        m_document = m_engine.prepare();
        showPreview();
    });
    designer.exec();
}

void ReportService::BerichtsDruck()
{
    m_copiesSection = Kopien;
    fastreportsettings();
    if (!layoutExists(m_layoutPath))
        return;
    if (!loadAndPrepare())
        return;
    m_printer.setShowDialog(m_printDialogForPrints);
    m_printer.setCopies(IniFile ? IniFile->copies(Berichtsname) : 1);
    printPrepared();
}

void ReportService::BerichtsDruckKopie()
{
    m_copiesSection = CopyKopien;
    fastreportsettings();

    // The mark belongs to this run only, however it ends.
    struct CopyMarkGuard
    {
        CopyMarkGuard() { BerichtsWerte[5] = CopyMark; }
        ~CopyMarkGuard() { BerichtsWerte[5].clear(); }
        CopyMarkGuard(const CopyMarkGuard&) = delete;
        CopyMarkGuard& operator=(const CopyMarkGuard&) = delete;
    } mark;

    if (!layoutExists(m_layoutPath))
        return;
    if (!loadAndPrepare())
        return;
    m_printer.setShowDialog(m_printDialogForCopies);
    m_printer.setCopies(IniFile ? IniFile->copyCopies(Berichtsname) : 1);
    printPrepared();
}

void ReportService::BerichtsExport()
{
    m_copiesSection.clear();
    fastreportsettings();
    m_pdfFileName = Berichtsname + PdfSuffix;
    if (!layoutExists(m_layoutPath))
        return;
    try {
        loadLayout();
    } catch (...) {
        Prompt::current().error(FileNotCreated);
        return;
    }
    exportPdf(nullptr);
}

void ReportService::exportDocument(const Report::Document& document)
{
    exportPdf(&document);
}

void ReportService::exportPdf(const Report::Document* document)
{
    QString written;
    try {
        Report::PdfOptions options = storedPdfOptions();
        QString fileName = ExePath + pdfBaseName(Berichtsname) + PdfSuffix;
        const bool accepted = m_exportDialogHook ? m_exportDialogHook(fileName, options)
                                                 : PdfExportDialog::ask(fileName, options, dialogParent());
        if (!accepted || fileName.trimmed().isEmpty())
            return;
        QFileInfo target(QDir(ExePath).filePath(fileName.trimmed()));
        if (target.suffix().compare(QStringLiteral("pdf"), Qt::CaseInsensitive) != 0)
            target.setFile(target.filePath() + PdfSuffix);
        written = target.absoluteFilePath();
        QString error;
        if (!writePdf(options, written, document, &error)) {
            if (error.isEmpty())
                return; // cancelled: no file, nothing to say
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
    m_logAndWeb.openWrittenFile(written);
}

void ReportService::BerichtsVersand()
{
    m_copiesSection.clear();
    // A name that is no plain file name still gets a file of the program folder, never a path.
    const QString base = pdfBaseName(Berichtsname);
    m_pdfDisplayName = base + PdfSuffix;
    fastreportsettings();
    m_pdfFileName = base + PdfSuffix;
    const QString fullPath = ExePath + m_pdfFileName;
    if (QFileInfo::exists(fullPath))
        QFile::remove(fullPath);
    if (layoutExists(m_layoutPath)) {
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
    m_pdfFileName = fullPath;
    // A missing PDF is the mail step's to report. The texts go on as UTF-8.
    if (EmailPerOutlook)
        Mail::SendOutlookMail(m_pdfFileName);
    else
        Mail::SendMail(MailBetreff, MailInhalt, QStringLiteral(" "), QStringLiteral(" "), MailEmpfaenger,
                       MailEmpfaenger, m_pdfFileName, m_pdfDisplayName, true);
}

void ReportService::frxReport1GetValue(const QString& VarName, QVariant& Value) const
{
    if (const int number = variableNumber(VarName))
        Value = BerichtsWerte[number];
}

void ReportService::frxReport1Preview(Report::ReportPreview* preview)
{
    preview->setWindowTitle(preview->windowTitle() + QStringLiteral(" - ") +
                            QFileInfo(m_engine.layoutPath()).absoluteFilePath());
}

void ReportService::frxReport1AfterPrintReport(int copies)
{
    const QString& section = m_copiesSection;
    if (!IniFile || section.isEmpty())
        return;
    try {
        if (section == Kopien)
            IniFile->setCopies(Berichtsname, copies);
        else if (section == CopyKopien)
            IniFile->setCopyCopies(Berichtsname, copies);
    } catch (...) {
    }
}
