#pragma once

#include "platform/Field.h"

#include <QFont>
#include <QObject>
#include <QString>
#include <QUrl>
#include <QVariant>

#include <functional>
#include <memory>

class Connection;
class DataGrid;
class DataSet;
class Field;
class FocusHelper;
class QWidget;
class ReportEngine;

namespace Report {
struct Document;
struct PdfOptions;
class ReportPreview;
class ReportPrinter;
} // namespace Report

// Fetches a page and cuts one value out of it between markers.
class TWebData : public QObject
{
    Q_OBJECT
public:
    explicit TWebData(QObject* parent = nullptr);

    QByteArray userAgent() const { return m_userAgent; }
    int timeoutMs() const { return m_timeoutMs; }
    void setTimeoutMs(int ms) { m_timeoutMs = ms; }

    // The text after the first `first`, then after the next `from`, up to the next `to`; empty when
    // the page cannot be read or a marker is missing.
    QString scan(const QUrl& url, const QString& first, const QString& from, const QString& to) const;
    static QString cut(const QString& page, const QString& first, const QString& from, const QString& to);

private:
    QByteArray m_userAgent = "WebData";
    int m_timeoutMs = 5000;
};

class TGF : public QObject
{
    Q_OBJECT
public:
    using UrlOpener = std::function<void(const QUrl&)>;

    explicit TGF(QObject* parent = nullptr);
    ~TGF() override;

    // Needs no instance: the main window logs before the services module exists.
    static void writelogentry(const QString& entrytext);
    static QString getuserfromwindows();
    // The value for WindowsUser.
    static QString windowsUserName() { return lowerAZ(getuserfromwindows()); }
    // Lower case for the letters A to Z only, as the stored user names and help pages have it.
    static QString lowerAZ(const QString& text);

    // Fits a window to the user's scale, centred in the work area of its screen, and gives it and
    // its controls the font, row colour and settings of the run, scaled with the window. The fit
    // starts from the window's design size (property "designSize", else its size at the first
    // fit); the ratio its contents were scaled by is left in the property "contentScale". A window
    // whose property "userPlacement" is true keeps its size and place while it fits the work area.
    static void translation(QWidget* formname);
    // The run's font at the window's content scale.
    static QFont scaledFont(const QWidget* window);

    // Without a help site configured it says so and opens nothing.
    void hilfeaufruf(const QString& urlpart);
    QUrl helpUrl(const QString& urlpart) const;
    bool checkinternetconnection();

    // Base addresses of the maker's help site and web server, from the program INI; empty keeps
    // the program offline.
    void setHelpBaseUrl(const QString& url) { m_helpBaseUrl = QUrl(url); }
    void setWebBaseUrl(const QString& url) { m_webBaseUrl = QUrl(url); }
    QUrl helpBaseUrl() const { return m_helpBaseUrl; }
    QUrl webBaseUrl() const { return m_webBaseUrl; }

    // Replaces the browser, for tests.
    void setUrlOpener(UrlOpener opener) { m_urlOpener = std::move(opener); }
    // Opens an address in the browser.
    void openUrl(const QUrl& url);
    // Starts a program of the workstation, not waiting for it; false when it cannot be started.
    // By default a detached process in the program folder; tests replace it.
    using ProgramStarter = std::function<bool(const QString& program)>;
    void setProgramStarter(ProgramStarter starter) { m_programStarter = std::move(starter); }
    bool startProgram(const QString& program);

    TWebData* WebData1 = nullptr;
    // Highlights the focused input control while active.
    FocusHelper* AdvFocusHelper1 = nullptr;

    // Whether the maker's servers are to be asked: at least one of their addresses is configured.
    bool WebConnect1Connected() const;

    // Helpers that every data grid shares (GridHelpers.cpp). Errors of the data layer propagate.

    // Sizes every data column to its content; the record indicator keeps its width.
    static void wwgridautosize(DataGrid* tempgrid);
    // A title click: sorts by the column, descending on a second click; with Ctrl held the column
    // is added to the sort.
    static void wwgridsortier(DataGrid* tempgrid, const QString& feld);
    static QString nextSort(const QString& current, const QString& field, bool ctrl);
    // The grid's title-image hook: the sort mark of a column.
    static void wwgridtitel(DataGrid* tempgrid, Field* field, int& imageIndex);
    static int titleImage(const QString& sort, const QString& field, bool menuEnabled, int proposed = -1);
    // Deletes the grid's selected records with the grid's display suspended.
    static void wwgridDatensaetzeLoeschen(DataGrid* tempgrid);
    // Deletes the records in list order, all or none, and returns how many went. A refused delete
    // keeps every one of them; the prompt says which one and why, and nothing is thrown.
    static int deleteRecords(DataSet* dataSet, const QList<qint64>& bookmarks);
    // Appends a copy of the current record and leaves it unposted. The autonumber key and the
    // lookup and calculated fields keep what the append gave them.
    static void DuplicateCurrentRecord(DataSet* aDataSet);

    // Writes the grid's columns in display order and every record in the current sort to
    // ExePath + the name, replacing an existing file, and opens it. Throws UserError
    // when the file cannot be written.
    void wwgridexcelexport(DataGrid* tempgrid, const QString& Dateiname);
    // The file and sheet names of an export: the name's extension becomes ".xls", or is dropped.
    static QString xlsFileName(const QString& Dateiname);
    // A field's value as a spreadsheet cell takes it: numbers, dates and truth values as such,
    // texts as text; a picture becomes `blobText`.
    static QVariant sheetValue(const QVariant& value, FieldType type, const QString& blobText = {});
    static QString xlsSheetName(const QString& Dateiname);
    // Column 0 stays empty, row 0 holds the titles; false with the reason on failure.
    static bool writeXls(DataSet* dataSet, const QList<Field*>& columns, const QString& path, const QString& sheetName,
                         QString* error);
    // Opens an exported file; by default the desktop's program for it. Tests replace it. False when
    // no program took the file.
    using FileOpener = std::function<bool(const QString& path)>;
    void setFileOpener(FileOpener opener) { m_fileOpener = std::move(opener); }
    // Opens a file the program has just written; when no program opens it, tells the user where it
    // is. False in that case.
    bool openWrittenFile(const QString& path);
    static QString notOpenedMessage(const QString& path);

    // The report service (ReportServices.cpp). A caller sets Berichtsname, the slots of
    // BerichtsDatasets (and for a mail MailBetreff, MailEmpfaenger, MailInhalt), then calls one
    // routine. A name that is not a plain file name counts as a missing layout. Preview, print and
    // designer let their errors through to the caller's error display; export and mail tell their
    // own.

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
    // Runs once, as the module is created.
    void FormCreate();
    // Answers berichtsvariable01 to 05 (exact case) from BerichtsWerte; leaves other names alone.
    void frxReport1GetValue(const QString& VarName, QVariant& Value) const;
    void frxReport1Preview(Report::ReportPreview* preview);
    // Stores the copies under the section of the request in progress; none outside print requests.
    void frxReport1AfterPrintReport(int copies);

    ReportEngine& frxReport1();
    // The printer of print and copy requests; its choices carry over to the next print.
    Report::ReportPrinter& reportPrinter();
    // The pages of the last prepare.
    const Report::Document& preparedReport() const;
    QString layoutPath() const;  // empty for a name that is not a plain file name
    QString pdfFileName() const; // the full path once a mail request has run
    QString pdfDisplayName() const;
    QString copiesSection() const; // "KOPIEN", "COPYKOPIEN" or empty
    bool printDialogForPrints() const;
    bool printDialogForCopies() const;
    QString designerSaveFolder() const;
    QString designerOpenFolder() const;

    static bool isPlainReportName(const QString& name);

    // Shows the preview; by default modally over the active window. Tests replace it.
    using PreviewHook = std::function<void(Report::ReportPreview& preview)>;
    void setPreviewHook(PreviewHook hook);
    // The export dialog: proposes the file and the options and returns the user's choice; false
    // when cancelled. By default a PdfExportDialog.
    using ExportDialogHook = std::function<bool(QString& fileName, Report::PdfOptions& options)>;
    void setExportDialogHook(ExportDialogHook hook);
    // The report designer on a layout (a missing file opens an empty report), saving proposed in
    // saveFolder. By default the ReportDesigner over the bound data sets, previewing through this
    // service; an empty hook ends the designer request after its notice.
    using DesignerHook = std::function<void(const QString& layoutPath, const QString& saveFolder)>;
    void setDesignerHook(DesignerHook hook);

    // Further service routines (ServiceRoutines.cpp), which no window of the program calls.

    // Encodes a text for the query part of a URL: a "%" with two hexadecimal digits is kept as it
    // is; control characters, the blank, every character beyond ASCII and * < > # % { } | \ ^ [ ] "
    // and ` become "%" and two upper-case hexadecimal digits per byte of their UTF-8 form.
    static QString makeuri(const QString& altertext);
    // Escapes "%", "&", "#", "'", '"' and "+" by their percent codes, "%" first, so that the escapes
    // written by the later steps are not escaped again.
    static QString makeurlparam(const QString& altertext);
    // Compacts the embedded database file DB in place. The file is replaced only by a compacted
    // copy (DB + "x") that has passed its checks, in one rename; until then, and whenever anything
    // fails, the file stays as it was. PW takes no part: the embedded files carry no password.
    // False when the file is open elsewhere (another program or connection) or anything fails.
    static bool CompactAndRepair(const QString& DB, const QString& PW);
    // A keyed, reversible scrambler: the result has as many characters as s, each one taken
    // within its own kind (printable ASCII, printable Latin-1 with the umlauts, the rest of the
    // basic plane); control characters and the halves of surrogate pairs stay as they are. Decoding
    // with the same key gives s back.
    static QString myCoder(const QString& s, int password, bool decode);
    // Accepts an address, trimmed and in lower case, that has no blank, an "@", and after the first
    // "@" a "." and no further "@". A rejection says "Fehlerhafte Emailadresse".
    static bool MailTest(const QString& S);
    // True, with a message, when the two tax rates are equal or either is 0. The third rate m3
    // takes no part in the check.
    static bool pruefungmwst(double m1, double m2, double m3);
    // Store a customer's (a supplier's) price of an article in ArtikelKundenpreise
    // (ArtikelLieferantenpreise), tables that only some databases have: the row of the customer
    // number, found regardless of case, is updated, or one is added. Every value is bound; the
    // read and the write run in one transaction. Errors of the data layer reach the caller.
    void kundenpreisuebernehmen(const QString& Kundennummer, const QString& Nachname, const QString& Artikelnummer,
                                double Preis, double Rabatt);
    void lieferantenpreisuebernehmen(const QString& Kundennummer, const QString& Nachname, const QString& Artikelnummer,
                                     double Preis);
    // Reads the local settings row into AccessDatenbankpfad, AccessPasswort and AccessConnString.
    // A settings file that cannot be read is reported and the program asked to end.
    void databasesettings();
    // The close button of the module's window.
    void btnBeendenClick();
    // Whether databasesettings has asked the program to end.
    bool endRequested() const { return m_endRequested; }

    DataSet* queryKundenpreis = nullptr;
    DataSet* querylieferantenpreis = nullptr;
    // The module's own connection to the local settings file, for when the program does not hold it.
    Connection* localconnect = nullptr;
    DataSet* tablelocalsysdat = nullptr;
    // Long report work (preparing, writing a PDF) reports its progress here with a text naming the
    // page; returning false cancels it. By default a progress window with a cancel button, shown
    // once the work takes longer than a moment. Tests replace it.
    using ProgressHook = std::function<bool(const QString& text)>;
    void setProgressHook(ProgressHook hook);

private:
    struct ReportService;
    static ReportService* newReportService();
    static void deleteReportService(ReportService* service);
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

    QUrl m_helpBaseUrl;
    QUrl m_webBaseUrl;
    UrlOpener m_urlOpener;
    FileOpener m_fileOpener;
    ProgramStarter m_programStarter;
    bool m_endRequested = false;
    std::unique_ptr<ReportService, void (*)(ReportService*)> m_report{newReportService(), &deleteReportService};

    // Last, so that the create handler finds every other member built.
    struct CreateHandler
    {
        explicit CreateHandler(TGF* gf) { gf->FormCreate(); }
    };
    CreateHandler m_createHandler{this};
};
