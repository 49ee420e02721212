/*
 * Exercises the report services of a TGF object end to end with Qt Test: finding and loading
 * layouts, binding data sets, answering report variables, printing with stored copy counts, PDF
 * export, mail hand-off and the designer. initTestCase builds one SQLite database with two tables,
 * two DataSets shared by every test, and an executable script that records the mail program's
 * arguments. init gives each test a fresh program folder, INI file, GlobalsScope and TGF whose
 * dialog, preview and file hooks are replaced by recorders, and cleanup takes them down in reverse
 * order. Each test calls the public routines and then checks the recorded previews, dialog copy
 * counts, prompt messages, INI contents and written files.
 */
#include "FileContents.h"
#include "GlobalsScope.h"
#include "TestDatabase.h"
#include "TestSupport.h"

#include "data/Globals.h"
#include "platform/Connection.h"
#include "platform/DataSet.h"
#include "platform/Prompt.h"
#include "platform/report/PdfWriter.h"
#include "platform/report/ReportEngine.h"
#include "platform/report/ReportLayout.h"
#include "platform/report/gui/ReportDesigner.h"
#include "platform/report/gui/ReportPreview.h"
#include "platform/report/gui/ReportPrinter.h"
#include "services/LogAndWeb.h"
#include "services/Mail.h"
#include "services/PdfExportDialog.h"
#include "services/ProgramIni.h"
#include "services/ReportRequest.h"
#include "services/ReportService.h"
#include "services/ServicesGlobals.h"
#include "services/TGF.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPrinter>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <memory>
#include <optional>
#include <stdexcept>

namespace {

// The notice the designer request must show before the designer opens; the tests compare it
// character for character, so the service's wording and this copy have to change together.
const QString Notice =
    QStringLiteral("Sie öffnen jetzt den Berichtseditor zu diesem Berichtslayout. Nehmen Sie Änderungen vor, "
                   "speichern Sie Ihr Layout bitte unter gleichem Namen im Ordner EigeneBerichte ab.");
// Prefix of the success message; the tests append the written path directly, without a separator.
const QString Created = QStringLiteral("Datei wurde erstellt.");
// Shown on its own, with no path, whenever an export fails; the tests expect it both as a message
// and as an error.
const QString NotCreated = QStringLiteral("Datei konnte nicht erstellt werden.");

// Records its arguments NUL-separated and exits with 0.
const char StandIn[] = R"sh(#!/bin/sh
here=$(dirname "$0")
for a in "$@"; do printf '%s\0' "$a"; done > "$here/args"
exit 0
)sh";

// Builds one text object 150 wide and 5 high at the given top; the name is derived from the top
// times ten so objects in one band get distinct names, e.g. top 0 gives "T0" and top 6 gives
// "T60".
Report::LayoutObject text(double top, const QString& content)
{
    Report::LayoutObject object;
    object.type = Report::ObjectType::Text;
    object.name = QStringLiteral("T%1").arg(int(top * 10));
    object.rect = QRectF(0, top, 150, 5);
    object.text = content;
    return object;
}

// A page header naming where the layout lies, one row per customer and the copy mark.
// rowHeight: mm per customer row; 250 puts each of the three on a page of its own.
void writeLayout(const QString& path, const QString& marker, double rowHeight = 5)
{
    // The layout has exactly three bands: header, master data and footer; the designer test relies
    // on that count.
    Report::ReportLayout layout;
    layout.title = QStringLiteral("Report");
    Report::Band header;
    header.type = Report::BandType::PageHeader;
    header.name = QStringLiteral("Kopf");
    header.height = 12;
    // The first header line joins the company field with the marker, so a test can tell which copy
    // of the layout was loaded by searching for the company name, a space and the marker; the
    // second line shows variables 01 and 02.
    header.objects << text(0, QStringLiteral("[tablesysdat.Firma] ") + marker)
                   << text(6, QStringLiteral("Von [berichtsvariable01] bis [berichtsvariable02]"));
    Report::Band data;
    data.type = Report::BandType::MasterData;
    data.name = QStringLiteral("Daten");
    // The data band is bound by data-set name, not by slot, so it only yields rows while some slot
    // holds a data set named tablekunden.
    data.dataSet = QStringLiteral("tablekunden");
    data.height = rowHeight;
    data.objects << text(0, QStringLiteral("Kunde [tablekunden.Kundenname]"));
    Report::Band footer;
    footer.type = Report::BandType::PageFooter;
    footer.name = QStringLiteral("Fuss");
    footer.height = 5;
    // The footer shows variable 05 right after "Mark:", so a copy print reads "Mark:Copy" and any
    // other run reads just "Mark:".
    footer.objects << text(0, QStringLiteral("Mark:[berichtsvariable05]"));
    layout.bands << header << data << footer;
    // QVERIFY and QCOMPARE in a void helper only return from the helper on failure; the calling
    // test keeps running but is already marked failed.
    QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
    // save reports success with an empty error string, so any other text fails the comparison and
    // shows the error.
    QCOMPARE(layout.save(path), QString());
}

// Flattens a rendered document into the text of every text item, page by page in order, one per
// line; other item kinds are skipped via std::get_if, so tests can simply search the result with
// contains.
QString texts(const Report::Document& document)
{
    QStringList lines;
    for (const Report::Page& page : document.pages)
        for (const Report::Item& item : page.items)
            if (const auto* t = std::get_if<Report::TextItem>(&item))
                lines << t->text;
    return lines.join(QLatin1Char('\n'));
}

} // namespace

// One fixture for the whole run: the database, connection and data sets live from initTestCase to
// cleanupTestCase, while the folder, INI, globals and TGF are rebuilt for each test.
class TestReportServices : public QObject
{
    Q_OBJECT

    QTemporaryDir m_root;
    // Created once in initTestCase and released last in cleanupTestCase, after the connection and
    // data sets that use it.
    std::unique_ptr<TestDatabase> m_db;
    std::unique_ptr<Connection> m_conn;
    // Bound under the name tablesysdat, which the layout's header field refers to.
    std::unique_ptr<DataSet> m_sysdat;
    // Bound under the name tablekunden, which the layout's data band refers to.
    std::unique_ptr<DataSet> m_kunden;
    // Per test, opened on the INI file inside that test's program folder.
    std::unique_ptr<ProgramIni> m_ini;
    // Replaced by createModule and by theDesignerByDefault; reset in cleanup only after the
    // globals that point at it.
    std::unique_ptr<TGF> m_gf;
    // Optional so init can emplace a fresh scope for each test and cleanup can end it before the
    // objects it refers to are destroyed.
    std::optional<GlobalsScope> m_globals; // one test's
    // Installed for the whole run; collects the texts of messages and errors instead of showing
    // them.
    RecordingPrompt m_prompt;
    // Folder holding the recording mail script and the args file it writes.
    QString m_bin;
    // Always ends with a slash, so file names are appended to it directly.
    QString m_prog; // the program folder, one level below a folder of its own
    // Incremented before use, so the first test works in run1, the next in run2, and no test sees
    // another's files.
    int m_run = 0;

    // What the hooks saw.
    QList<Report::Document> m_previews;
    // Window titles of the recorded previews, in the same order as m_previews.
    QStringList m_captions;
    // Copy count the print dialog proposed at each call, in call order.
    QList<int> m_dialogCopies;
    // Counts calls of the default export dialog hook; tests that install their own hook leave it
    // at zero.
    int m_exportDialogs = 0;

    // Layout in the program folder itself, found only when no user copy exists.
    QString programLayout() const { return m_prog + QStringLiteral("Report.fr3"); }
    // User copy of the layout; the tests expect it to win over the program folder's copy.
    QString userLayout() const { return m_prog + QStringLiteral("EigeneBerichte/Report.fr3"); }
    // The report printer is pointed at this PDF file, so a finished print leaves a file that tests
    // can check for.
    QString printOutput() const { return m_prog + QStringLiteral("printed.pdf"); }

    void writeIni(const QString& section, const QString& key, const QString& value)
    {
        // Fails the current test if the INI write does not succeed.
        QVERIFY(m_ini->file().writeString(section, key, value));
    }

    // The services module as the program creates it, after the INI is open.
    void createModule()
    {
        // Assigning the new TGF destroys the previous one; a test may call this again after
        // writing INI values, because the settings are read at creation.
        m_gf = std::make_unique<TGF>();
        // Registers the new object under GF before hooks are set, so routines that reach it
        // through the globals see this instance.
        m_globals->set(GF, m_gf.get());
        // By default any opening of the designer fails the test; tests that expect the designer
        // install their own hook.
        m_gf->reports().setDesignerHook([](const QString&, const QString&) { QFAIL("designer opened"); });
        // Records the prepared document and the window title instead of showing the preview.
        m_gf->reports().setPreviewHook([this](Report::ReportPreview& preview) {
            m_previews << preview.document();
            m_captions << preview.windowTitle();
        });
        // Counts the call and answers false, as a cancelled dialog would, so no export happens
        // unless a test installs its own hook.
        m_gf->reports().setExportDialogHook([this](QString&, Report::PdfOptions&) {
            ++m_exportDialogs;
            return false;
        });
        // Reports success without opening anything, so exports do not launch a viewer.
        m_gf->logAndWeb().setFileOpener([](const QString&) { return true; });
        // Redirects the report printer to a PDF file instead of a real device.
        QPrinter& printer = m_gf->reports().reportPrinter().printer();
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(printOutput());
        // Records the copy count the dialog was given and accepts it unchanged.
        m_gf->reports().reportPrinter().setDialogHook([this](QPrinter& p, int, QWidget*) {
            m_dialogCopies << p.copyCount();
            return true;
        });
    }

    // Like the default dialog hook, but also sets the copy count to the given number, as a user
    // typing it would.
    void useDialogCopies(int chosen)
    {
        m_gf->reports().reportPrinter().setDialogHook([this, chosen](QPrinter& p, int, QWidget*) {
            m_dialogCopies << p.copyCount();
            p.setCopyCount(chosen);
            return true;
        });
    }

    // Maps the routine names used in data rows to the TGF calls; an unknown name fails the test
    // rather than doing nothing.
    void runRoutine(const QString& routine)
    {
        if (routine == QLatin1String("Bearbeitung"))
            m_gf->BerichtsBearbeitung();
        else if (routine == QLatin1String("Vorschau"))
            m_gf->BerichtsVorschau();
        else if (routine == QLatin1String("Druck"))
            m_gf->BerichtsDruck();
        else if (routine == QLatin1String("DruckKopie"))
            m_gf->BerichtsDruckKopie();
        else if (routine == QLatin1String("Export"))
            m_gf->BerichtsExport();
        else if (routine == QLatin1String("Versand"))
            m_gf->BerichtsVersand();
        else
            QFAIL("unknown routine");
    }

    // Empty when no preview was recorded, so contains checks then fail instead of crashing on
    // last().
    QString lastPreviewText() const { return m_previews.isEmpty() ? QString() : texts(m_previews.last()); }

private slots:
    void initTestCase()
    {
        // Sets the German locale before any object is created.
        TestSupport::useGermanLocale();
        QVERIFY(m_root.isValid());
        // One SQLite database for the whole run; a database that cannot be set up fails the test
        // case with its error text.
        m_db = std::make_unique<TestDatabase>(Engine::Sqlite);
        QVERIFY2(m_db->isValid(), qPrintable(m_db->errorString()));
        m_conn = std::make_unique<Connection>(nullptr, QStringLiteral("reports"));
        m_conn->setSettings(m_db->settings());
        m_conn->open();
        // sysdat holds one company row that the header's field prints.
        m_conn->execute(QStringLiteral("CREATE TABLE sysdat (ID INTEGER PRIMARY KEY, Firma TEXT)"));
        m_conn->execute(QStringLiteral("INSERT INTO sysdat (ID, Firma) VALUES (1, ?)"),
                        {QStringLiteral("Müller Leergut GmbH")});
        m_conn->execute(QStringLiteral("CREATE TABLE Kunden (Kundennummer INTEGER PRIMARY KEY, Kundenname TEXT)"));
        // Customer names with umlauts, a Polish letter and an ampersand check that text passes
        // through binding and rendering unchanged.
        for (const auto& [nr, name] : {std::pair{1, "Meier"}, {2, "Größe & Söhne"}, {3, "Łódź Transporte"}})
            m_conn->execute(QStringLiteral("INSERT INTO Kunden (Kundennummer, Kundenname) VALUES (?, ?)"),
                            {nr, QString::fromUtf8(name)});
        // The data set's own name is what layout fields and findDataSet use; the table it reads is
        // set separately.
        m_sysdat = std::make_unique<DataSet>(m_conn.get(), QStringLiteral("tablesysdat"));
        m_sysdat->setTableName(QStringLiteral("sysdat"));
        m_sysdat->open();
        m_kunden = std::make_unique<DataSet>(m_conn.get(), QStringLiteral("tablekunden"));
        m_kunden->setTableName(QStringLiteral("Kunden"));
        m_kunden->open();

        m_bin = m_root.filePath(QStringLiteral("bin"));
        QVERIFY(QDir().mkpath(m_bin));
        // The script is saved as xdg-email in the bin folder and made executable; init points the
        // mail code at it, and it writes each argument NUL-terminated to bin/args.
        const QString standIn = m_bin + QStringLiteral("/xdg-email");
        QVERIFY(writeFile(standIn, StandIn));
        QVERIFY(QFile::setPermissions(standIn, QFile::permissions(standIn) | QFile::ExeOwner | QFile::ExeUser));
        // From here on every message and error goes to m_prompt.
        Prompt::install(&m_prompt);
    }

    void cleanupTestCase()
    {
        // Uninstalls the prompt first, then releases data sets, connection and database in reverse
        // order of creation.
        Prompt::install(nullptr);
        m_kunden.reset();
        m_sysdat.reset();
        m_conn.reset();
        m_db.reset();
    }

    void init()
    {
        // Each test gets runN/prog/; keeping prog one level below runN means a path such as
        // ../Report.pdf still lands inside the test's own folder.
        m_prog = m_root.filePath(QStringLiteral("run%1/prog/").arg(++m_run));
        QVERIFY(QDir().mkpath(m_prog));
        // A fresh GlobalsScope whose ExePath is the new program folder; ProgramIni and the module
        // are built against it.
        m_globals.emplace().set(ExePath, m_prog);
        // The INI file lies in the program folder under the name ProgramIni reports.
        m_ini = std::make_unique<ProgramIni>(m_prog + ProgramIni::fileName());
        m_globals->set(IniFile, m_ini.get());
        m_globals->set(Berichtsname, QStringLiteral("Report"));
        // set with an empty value clears all slots first; slot 1 then holds sysdat and slot 2 the
        // customers, since slots count from 1.
        m_globals->set(BerichtsDatasets, {}).set(BerichtsDatasets[1], m_sysdat.get());
        m_globals->set(BerichtsDatasets[2], m_kunden.get());
        // Variables 01 and 02 get the period values that the header line prints; the rest stay
        // empty.
        m_globals->set(BerichtsWerte, {}).set(BerichtsWerte[1], QStringLiteral("01.01.2025"));
        m_globals->set(BerichtsWerte[2], QStringLiteral("31.12.2025"));
        m_globals->set(MailBetreff, QStringLiteral("Bewegungen für Größe & Söhne"));
        m_globals->set(MailEmpfaenger, QStringLiteral("kunde@example.org"));
        m_globals->set(MailInhalt, QStringLiteral("Grüße\nÄÖÜß"));
        // With this flag off, a mail goes through the mail program rather than a draft file.
        m_globals->set(EmailPerOutlook, false);
        Mail::setMailProgram(m_bin + QStringLiteral("/xdg-email"));
        // No draft opener by default; only mailAsDraft installs one.
        Mail::setDraftOpener({});
        // Removes the args file of any earlier mail, so its existence proves a mail call within
        // this test.
        QFile::remove(m_bin + QStringLiteral("/args"));
        m_prompt.messages.clear();
        m_prompt.errors.clear();
        m_previews.clear();
        m_captions.clear();
        m_dialogCopies.clear();
        m_exportDialogs = 0;
        // Comes last because the module reads the INI and the folder through the globals set
        // above.
        createModule();
    }

    void cleanup()
    {
        // The modules' globals go back before the modules do.
        m_globals.reset();
        // Destroyed after the globals scope, which still referred to it.
        m_gf.reset();
        m_ini.reset();
        // Clears the mail program and draft opener so nothing points into a folder of this run.
        Mail::setMailProgram({});
        Mail::setDraftOpener({});
    }

    // --- creation and binding -------------------------------------------------------------------

    void creationReadsTheSettings_data()
    {
        // Each entry is key=value, written under section Aktualisierung before the module is
        // created.
        QTest::addColumn<QStringList>("lines"); // key=value under "Aktualisierung"
        QTest::addColumn<bool>("printDialog");
        QTest::addColumn<bool>("copyDialog");
        QTest::addColumn<bool>("outlook");
        // With nothing stored, both print dialogs are on and the EmailPerOutlook flag is off.
        QTest::newRow("nothing stored") << QStringList() << true << true << false;
        // Drucker1 turns off the dialog for prints, Drucker2 the one for copies, and
        // MAILMSOUTLOOK=1 turns the flag on.
        QTest::newRow("dialogs off, Outlook on")
            << QStringList{QStringLiteral("Drucker1=0"), QStringLiteral("Drucker2=0"),
                           QStringLiteral("MAILMSOUTLOOK=1")}
            << false << false << true;
        QTest::newRow("only the copy dialog off")
            << QStringList{QStringLiteral("Drucker2=0")} << true << false << false;
    }

    void creationReadsTheSettings()
    {
        QFETCH(QStringList, lines);
        QFETCH(bool, printDialog);
        QFETCH(bool, copyDialog);
        QFETCH(bool, outlook);
        // Splits at the first '=': section 0 gives the key and everything after it is the value.
        for (const QString& line : lines)
            writeIni(QStringLiteral("Aktualisierung"), line.section(QLatin1Char('='), 0, 0),
                     line.section(QLatin1Char('='), 1));
        // Sets the flag to the opposite of the expected value, so the comparison only passes if
        // creation overwrote it from the INI.
        m_globals->set(EmailPerOutlook, !outlook);
        // Removes the folder that init's module creation made, to check that creating the module
        // makes it again.
        QVERIFY(QDir(m_prog + QStringLiteral("EigeneBerichte")).removeRecursively());
        // Recreated after the INI writes, because the settings are read at creation.
        createModule();
        QCOMPARE(m_gf->reports().printDialogForPrints(), printDialog);
        QCOMPARE(m_gf->reports().printDialogForCopies(), copyDialog);
        QCOMPARE(EmailPerOutlook, outlook);
        // ReportsDir always ends with a slash and lies directly in the program folder.
        QCOMPARE(ReportsDir, m_prog + QStringLiteral("EigeneBerichte/"));
        QVERIFY(QFileInfo(ReportsDir).isDir());
        // Right after creation both designer folders are the program folder; designer() shows the
        // save folder becomes EigeneBerichte/ once a design request runs.
        QCOMPARE(m_gf->reports().designerSaveFolder(), m_prog);
        QCOMPARE(m_gf->reports().designerOpenFolder(), m_prog);
    }

    void userCopyWins()
    {
        // Both copies carry different markers, so the preview text shows which one was loaded.
        writeLayout(programLayout(), QStringLiteral("Programmordner"));
        writeLayout(userLayout(), QStringLiteral("Eigene"));
        // The program folder's copy is the newer one; the user's copy still wins.
        QFile newer(programLayout());
        QVERIFY(newer.open(QIODevice::ReadWrite));
        // The program folder's copy is dated one day ahead, so the user copy must win by its
        // location, not by its modification time.
        QVERIFY(newer.setFileTime(QDateTime::currentDateTime().addDays(1), QFileDevice::FileModificationTime));
        newer.close();

        m_gf->BerichtsVorschau();
        QCOMPARE(m_gf->reports().layoutPath(), userLayout());
        QVERIFY(lastPreviewText().contains(QStringLiteral("Müller Leergut GmbH Eigene")));

        // With the user copy gone, the same request falls back to the program folder's copy.
        QVERIFY(QFile::remove(userLayout()));
        m_gf->BerichtsVorschau();
        QCOMPARE(m_gf->reports().layoutPath(), programLayout());
        QVERIFY(lastPreviewText().contains(QStringLiteral("Müller Leergut GmbH Programmordner")));

        // A deleted folder comes back with the next request.
        QVERIFY(QDir(ReportsDir).removeRecursively());
        m_gf->BerichtsVorschau();
        QVERIFY(QFileInfo(m_prog + QStringLiteral("EigeneBerichte")).isDir());
        // Three requests, three previews: the recreated folder holds no layout, but the request
        // still finds the program folder's copy.
        QCOMPARE(m_previews.size(), 3);
    }

    void emptySlotIsInvisible()
    {
        // An empty marker leaves only the company name and a trailing space in the header.
        writeLayout(programLayout(), {});
        m_gf->BerichtsVorschau();
        QVERIFY(lastPreviewText().contains(QStringLiteral("Kunde Größe & Söhne")));
        // The engine finds a bound data set by its own name and returns the very object from the
        // slot.
        QCOMPARE(m_gf->frxReport1().findDataSet(QStringLiteral("tablekunden")), m_kunden.get());

        // Clearing slot 2 unbinds the customers: the data band prints no rows, while sysdat from
        // slot 1 stays bound.
        m_globals->set(BerichtsDatasets[2], nullptr);
        m_gf->BerichtsVorschau();
        QVERIFY(!m_gf->frxReport1().findDataSet(QStringLiteral("tablekunden")));
        QCOMPARE(m_gf->frxReport1().findDataSet(QStringLiteral("tablesysdat")), m_sysdat.get());
        QVERIFY(!lastPreviewText().contains(QStringLiteral("Kunde ")));
        QVERIFY(lastPreviewText().contains(QStringLiteral("Müller Leergut GmbH")));

        // Bound to a later slot, the same data set is found under its own name again.
        m_globals->set(BerichtsDatasets[10], m_kunden.get());
        m_gf->BerichtsVorschau();
        QVERIFY(lastPreviewText().contains(QStringLiteral("Kunde Meier")));
    }

    void missingLayoutDoesNothing_data()
    {
        QTest::addColumn<QString>("routine");
        // Every routine that needs a layout; the mail and the designer behave differently without
        // one and are tested elsewhere.
        for (const char* routine : {"Vorschau", "Druck", "DruckKopie", "Export"})
            QTest::newRow(routine) << QString::fromLatin1(routine);
    }

    // No layout is written, so the request ends early: no preview, no dialog, no export, no
    // message and no file.
    void missingLayoutDoesNothing()
    {
        QFETCH(QString, routine);
        runRoutine(routine);
        // Even without a file, the path reported is the program folder's, where the search last
        // looked.
        QCOMPARE(m_gf->reports().layoutPath(), programLayout());
        QVERIFY(m_previews.isEmpty());
        QVERIFY(m_dialogCopies.isEmpty());
        QCOMPARE(m_exportDialogs, 0);
        QCOMPARE(m_prompt.messages, QStringList());
        QVERIFY(!QFile::exists(printOutput()));
        // The copy request leaves variable 05 empty even when it ends this early.
        QCOMPARE(BerichtsWerte[5], QString());
    }

    void badReportNameIsAMissingLayout_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("routine");
        // Each name either leaves the reports folder, adds a folder level, uses a backslash, is
        // only dots, holds a control character or is empty.
        const QList<std::pair<const char*, QString>> names{
            {"parent folder", QStringLiteral("../Report")},
            {"sub folder", QStringLiteral("EigeneBerichte/Report")},
            {"backslash", QStringLiteral("EigeneBerichte\\Report")},
            {"dots", QStringLiteral("..")},
            {"control character", QStringLiteral("Rep\nort")},
            {"empty", QString()},
        };
        // Six names times six routines give 36 rows, labelled by name and routine.
        for (const auto& [label, name] : names)
            for (const char* routine : {"Vorschau", "Druck", "DruckKopie", "Export", "Versand", "Bearbeitung"})
                QTest::addRow("%s %s", label, routine) << name << QString::fromLatin1(routine);
    }

    void badReportNameIsAMissingLayout()
    {
        QFETCH(QString, name);
        QFETCH(QString, routine);
        // Each name would reach one of these layouts if it were taken as a path.
        writeLayout(programLayout(), QStringLiteral("Programmordner"));
        writeLayout(userLayout(), QStringLiteral("Eigene"));
        // "EigeneBerichte/Report" under the reports folder, plus the extension, would reach this
        // file.
        writeLayout(m_prog + QStringLiteral("EigeneBerichte/EigeneBerichte/Report.fr3"), {});
        writeLayout(m_prog + QStringLiteral("EigeneBerichte/EigeneBerichte\\Report.fr3"), {});
        // ".." joined with ".fr3" gives "...fr3" inside the reports folder.
        writeLayout(m_prog + QStringLiteral("EigeneBerichte/...fr3"), {});
        // An empty name with the extension gives ".fr3" in the program folder.
        writeLayout(m_prog + QStringLiteral(".fr3"), {});
        // And the mail would replace this one.
        const QString outside = QFileInfo(m_prog + QStringLiteral("../Report.pdf")).absoluteFilePath();
        QVERIFY(writeFile(outside, "fremd"));

        m_globals->set(Berichtsname, name);
        QStringList designed;
        // Replaces the failing default hook, because a design request here must still call the
        // designer, with no layout.
        m_gf->reports().setDesignerHook([&](const QString& layout, const QString&) { designed << layout; });
        runRoutine(routine);

        // A rejected name leaves the layout path empty, unlike a missing layout, which reports the
        // program folder's path.
        QCOMPARE(m_gf->reports().layoutPath(), QString());
        QVERIFY(m_previews.isEmpty());
        QVERIFY(m_dialogCopies.isEmpty());
        QCOMPARE(m_exportDialogs, 0);
        QCOMPARE(readFile(outside), QByteArray("fremd"));
        if (routine == QLatin1String("Bearbeitung")) {
            // The designer is called once with an empty path, and the engine's layout is left with
            // no bands.
            QCOMPARE(designed, QStringList{QString()});
            QVERIFY(m_gf->frxReport1().layout().bands.isEmpty());
        } else if (routine == QLatin1String("Versand")) {
            // The mail goes on with a file of the program folder that was never written.
            QCOMPARE(QFileInfo(m_gf->reports().pdfFileName()).absolutePath() + QLatin1Char('/'), m_prog);
            QVERIFY(!QFile::exists(m_gf->reports().pdfFileName()));
            // The only message is the mail's missing-attachment result.
            QCOMPARE(m_prompt.messages, QStringList{Mail::resultMessage(Mail::AttachmentNotFound)});
        } else {
            // The other routines end silently, as with a missing layout.
            QCOMPARE(m_prompt.messages, QStringList());
        }
    }

    // --- report variables -----------------------------------------------------------------------

    void variables_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QVariant>("expected");
        // The engine's own value, left in place by GetValue for any name it does not answer.
        const QVariant untouched(QStringLiteral("<engine>"));
        // Only names of exactly lowercase berichtsvariable plus two digits from 01 to 05 are
        // answered, from BerichtsWerte slots 1 to 5.
        QTest::newRow("01") << QStringLiteral("berichtsvariable01") << QVariant(QStringLiteral("01.01.2025"));
        QTest::newRow("02") << QStringLiteral("berichtsvariable02") << QVariant(QStringLiteral("31.12.2025"));
        // Slots that were never set answer an empty string instead of the engine's value.
        QTest::newRow("03 never set") << QStringLiteral("berichtsvariable03") << QVariant(QString());
        QTest::newRow("04 never set") << QStringLiteral("berichtsvariable04") << QVariant(QString());
        // Variable 05 carries the copy mark and is empty outside a copy print.
        QTest::newRow("05 outside a copy") << QStringLiteral("berichtsvariable05") << QVariant(QString());
        // Any other case, digit count or number outside 01 to 05 leaves the value untouched.
        QTest::newRow("other case") << QStringLiteral("Berichtsvariable01") << untouched;
        QTest::newRow("upper case") << QStringLiteral("BERICHTSVARIABLE02") << untouched;
        QTest::newRow("06") << QStringLiteral("berichtsvariable06") << untouched;
        QTest::newRow("00") << QStringLiteral("berichtsvariable00") << untouched;
        QTest::newRow("one digit") << QStringLiteral("berichtsvariable1") << untouched;
        QTest::newRow("three digits") << QStringLiteral("berichtsvariable011") << untouched;
        QTest::newRow("other name") << QStringLiteral("Page") << untouched;
    }

    void variables()
    {
        QFETCH(QString, name);
        QFETCH(QVariant, expected);
        // Starts with the sentinel so the test sees whether GetValue replaced it.
        QVariant value(QStringLiteral("<engine>"));
        m_gf->frxReport1GetValue(name, value);
        QCOMPARE(value, expected);
    }

    void parametersCountFromOne()
    {
        // set returns the scope, so calls chain; slot 5 of the values and slot 10 of the data sets
        // are the last valid ones.
        m_globals->set(BerichtsWerte[5], QStringLiteral("x")).set(BerichtsDatasets[10], m_kunden.get());
        // The sizes are fixed at 5 values and 10 data sets, whatever was set.
        QCOMPARE(BerichtsWerte.size(), 5);
        QCOMPARE(BerichtsDatasets.size(), 10);
        // Index 0 and any index past the size throw std::out_of_range, so slots count from 1.
        QVERIFY_THROWS_EXCEPTION(std::out_of_range, BerichtsWerte[0]);
        QVERIFY_THROWS_EXCEPTION(std::out_of_range, BerichtsWerte[6]);
        QVERIFY_THROWS_EXCEPTION(std::out_of_range, BerichtsDatasets[11]);
        // clear empties the values but keeps the size, so slot 5 still reads as an empty string.
        BerichtsWerte.clear();
        QCOMPARE(BerichtsWerte[5], QString());
    }

    void previewShowsVariablesAndCaption()
    {
        writeLayout(programLayout(), {});
        m_gf->BerichtsVorschau();
        // The header line shows both period values substituted into the variable fields.
        QVERIFY(lastPreviewText().contains(QStringLiteral("Von 01.01.2025 bis 31.12.2025")));
        // The footer's mark is empty in a preview.
        QVERIFY(lastPreviewText().contains(QStringLiteral("Mark:")));
        QVERIFY(!lastPreviewText().contains(QStringLiteral("Copy")));
        // Exactly one preview, titled "Vorschau - " followed by the full layout path.
        QCOMPARE(m_captions, QStringList{QStringLiteral("Vorschau - ") + programLayout()});
    }

    // --- printing -------------------------------------------------------------------------------

    void printCopies_data()
    {
        QTest::addColumn<bool>("copy");
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("otherSection");
        QTest::addColumn<QString>("dialogKey");
        // A plain print keeps its count in KOPIEN and reads its dialog switch from Drucker1; a
        // copy print uses COPYKOPIEN and Drucker2.
        QTest::newRow("print") << false << QStringLiteral("KOPIEN") << QStringLiteral("COPYKOPIEN")
                               << QStringLiteral("Drucker1");
        QTest::newRow("copy") << true << QStringLiteral("COPYKOPIEN") << QStringLiteral("KOPIEN")
                              << QStringLiteral("Drucker2");
    }

    void printCopies()
    {
        QFETCH(bool, copy);
        QFETCH(QString, section);
        QFETCH(QString, otherSection);
        QFETCH(QString, dialogKey);
        writeLayout(programLayout(), {});
        // Runs the variant of this row, so both rows follow the same sequence below.
        auto print = [&] { copy ? m_gf->BerichtsDruckKopie() : m_gf->BerichtsDruck(); };
        // The count is stored per report, under the report name as key in the routine's section.
        auto stored = [&](const QString& s) { return m_ini->file().readString(s, QStringLiteral("Report")); };

        // With the dialog: 1 proposed first, the user's 3 stored and proposed next time.
        useDialogCopies(3);
        print();
        QCOMPARE(m_gf->reports().copiesSection(), section);
        QCOMPARE(m_dialogCopies, QList<int>{1});
        QCOMPARE(stored(section), QStringLiteral("3"));
        QCOMPARE(stored(otherSection), QString());
        QVERIFY(QFile::exists(printOutput()));
        useDialogCopies(2);
        print();
        QCOMPARE(m_dialogCopies, (QList<int>{1, 3}));
        QCOMPARE(stored(section), QStringLiteral("2"));

        // Without the dialog the stored number is printed and kept.
        writeIni(QStringLiteral("Aktualisierung"), dialogKey, QStringLiteral("0"));
        createModule();
        // With no dialog, the stored 4 is printed as is and written back unchanged.
        writeIni(section, QStringLiteral("Report"), QStringLiteral("4"));
        print();
        // No dialog call was added: the list still holds only the two earlier proposals.
        QVERIFY(m_dialogCopies.size() == 2);
        QCOMPARE(m_gf->reports().reportPrinter().copies(), 4);
        QCOMPARE(stored(section), QStringLiteral("4"));

        // Another report starts from 1.
        writeLayout(m_prog + QStringLiteral("Anderer.fr3"), {});
        m_globals->set(Berichtsname, QStringLiteral("Anderer"));
        print();
        QCOMPARE(m_gf->reports().reportPrinter().copies(), 1);
        QCOMPARE(m_ini->file().readString(section, QStringLiteral("Anderer")), QStringLiteral("1"));
        QVERIFY(m_prompt.messages.isEmpty());
    }

    void copyPrintCarriesTheMark()
    {
        writeLayout(programLayout(), {});
        QString markDuringPrint, textDuringPrint;
        // The hook runs while the copy print is under way, so it sees the mark and the already
        // prepared report.
        m_gf->reports().reportPrinter().setDialogHook([&](QPrinter&, int, QWidget*) {
            markDuringPrint = BerichtsWerte[5];
            textDuringPrint = texts(m_gf->reports().preparedReport());
            return true;
        });
        m_gf->BerichtsDruckKopie();
        // The mark is "Copy" during the copy print and is rendered into the footer before the
        // dialog appears.
        QCOMPARE(markDuringPrint, QStringLiteral("Copy"));
        QVERIFY(textDuringPrint.contains(QStringLiteral("Mark:Copy")));
        // After the copy print the mark is empty again.
        QCOMPARE(BerichtsWerte[5], QString());

        // A plain print and a preview that follow show an empty mark, so the copy mark does not
        // leak into later runs.
        m_gf->BerichtsDruck();
        QVERIFY(texts(m_gf->reports().preparedReport()).contains(QStringLiteral("Mark:")));
        QVERIFY(!texts(m_gf->reports().preparedReport()).contains(QStringLiteral("Copy")));
        m_gf->BerichtsVorschau();
        QVERIFY(!lastPreviewText().contains(QStringLiteral("Copy")));
    }

    void copyMarkClearedHoweverThePrintEnds_data()
    {
        QTest::addColumn<QString>("ending");
        // Whether BerichtsDruckKopie lets an exception escape for this ending.
        QTest::addColumn<bool>("throws");
        QTest::newRow("missing layout") << QStringLiteral("missing") << false;
        QTest::newRow("dialog cancelled") << QStringLiteral("cancelled") << false;
        QTest::newRow("dialog throws") << QStringLiteral("throws") << true;
        QTest::newRow("printer cannot be opened") << QStringLiteral("printer") << true;
        QTest::newRow("broken layout") << QStringLiteral("broken") << true;
    }

    void copyMarkClearedHoweverThePrintEnds()
    {
        QFETCH(QString, ending);
        QFETCH(bool, throws);
        // A truncated XML layout that exists but cannot be loaded.
        if (ending == QLatin1String("broken"))
            QVERIFY(writeFile(programLayout(), "<report version=\"1\"><band"));
        else if (ending != QLatin1String("missing"))
            writeLayout(programLayout(), {});
        // Stored count 2; it must still read 2 afterwards, since no ending here finishes a print.
        writeIni(QStringLiteral("COPYKOPIEN"), QStringLiteral("Report"), QStringLiteral("2"));
        if (ending == QLatin1String("printer"))
            QTest::ignoreMessage(QtWarningMsg, "QPainter::begin(): Returned false");
        QString markDuringPrint;
        m_gf->reports().reportPrinter().setDialogHook([&](QPrinter& p, int, QWidget*) -> bool {
            markDuringPrint = BerichtsWerte[5];
            // The dialog asks for 5 copies, which must not be stored because nothing gets printed.
            p.setCopyCount(5);
            if (ending == QLatin1String("throws"))
                throw std::runtime_error("Druckdialog");
            if (ending == QLatin1String("printer"))
                p.setOutputFileName(m_prog + QStringLiteral("nirgends/printed.pdf"));
            return ending != QLatin1String("cancelled");
        });
        // Endings with an exception must let it escape; the others must return normally.
        if (throws)
            QVERIFY_THROWS_EXCEPTION(std::exception, m_gf->BerichtsDruckKopie());
        else
            m_gf->BerichtsDruckKopie();
        // The mark is cleared however the copy print ends, including when an exception escapes.
        QCOMPARE(BerichtsWerte[5], QString());
        // Only these endings are checked for the mark, to show it was set before the dialog ran.
        if (ending == QLatin1String("cancelled") || ending == QLatin1String("throws"))
            QCOMPARE(markDuringPrint, QStringLiteral("Copy"));
        // Nothing was printed, so nothing is stored.
        QCOMPARE(m_ini->file().readString(QStringLiteral("COPYKOPIEN"), QStringLiteral("Report")), QStringLiteral("2"));
        QVERIFY(m_prompt.messages.isEmpty());
    }

    void printsFromThePreviewStoreNothing()
    {
        writeLayout(programLayout(), {});
        useDialogCopies(3);
        // A regular print with 3 copies stores 3 under KOPIEN as the baseline.
        m_gf->BerichtsDruck();
        QCOMPARE(m_ini->file().readString(QStringLiteral("KOPIEN"), QStringLiteral("Report")), QStringLiteral("3"));

        int printed = 0;
        // The preview prints through its own printer, into its own PDF, with 7 copies chosen in
        // its dialog.
        m_gf->reports().setPreviewHook([&](Report::ReportPreview& preview) {
            preview.printer().printer().setOutputFormat(QPrinter::PdfFormat);
            preview.printer().printer().setOutputFileName(m_prog + QStringLiteral("preview.pdf"));
            preview.printer().setDialogHook([](QPrinter& p, int, QWidget*) {
                p.setCopyCount(7);
                return true;
            });
            // The printed signal reports the copy count actually used.
            connect(&preview, &Report::ReportPreview::printed, this, [&](int copies) { printed = copies; });
            preview.print();
        });
        m_gf->BerichtsVorschau();
        QCOMPARE(printed, 7);
        // A preview request sets no copies section, so its prints store nothing.
        QCOMPARE(m_gf->reports().copiesSection(), QString());
        // The 7 copies reach neither section, nor an entry under an empty section name.
        QCOMPARE(m_ini->file().readString(QStringLiteral("KOPIEN"), QStringLiteral("Report")), QStringLiteral("3"));
        QCOMPARE(m_ini->file().readString(QStringLiteral("COPYKOPIEN"), QStringLiteral("Report")), QString());
        QCOMPARE(m_ini->file().readString(QString(), QStringLiteral("Report")), QString());
    }

    // --- PDF export -----------------------------------------------------------------------------

    void exportWritesTheChosenOptionsBack()
    {
        writeLayout(programLayout(), {});
        // A fresh INI reads the default options of ProgramIni::PdfOptions.
        const ProgramIni::PdfOptions defaults;
        QCOMPARE(m_ini->pdfOptions(), defaults);
        QString proposedFile;
        Report::PdfOptions proposed;
        // The hook records what is proposed, then gives a bare name without folder or extension
        // and flips two options, as a user would in the dialog.
        m_gf->reports().setExportDialogHook([&](QString& fileName, Report::PdfOptions& options) {
            proposedFile = fileName;
            proposed = options;
            fileName = QStringLiteral("Anders");
            options.compressed = false;
            options.embeddedFonts = true;
            return true;
        });
        QStringList opened;
        m_gf->logAndWeb().setFileOpener([&](const QString& path) {
            opened << path;
            return true;
        });
        m_gf->BerichtsExport();

        // The proposal is the report name with .pdf in the program folder, together with the
        // stored default options.
        QCOMPARE(proposedFile, m_prog + QStringLiteral("Report.pdf"));
        QCOMPARE(proposed.compressed, defaults.compressed);
        QCOMPARE(proposed.embeddedFonts, defaults.embeddedFonts);
        QCOMPARE(proposed.printOptimized, defaults.printOptimized);
        QCOMPARE(proposed.background, defaults.background);
        // The module's own PDF name stays the bare default; the chosen name is used only for this
        // export.
        QCOMPARE(m_gf->reports().pdfFileName(), QStringLiteral("Report.pdf"));
        // The bare name "Anders" is resolved to the program folder and gets the .pdf extension.
        const QString written = m_prog + QStringLiteral("Anders.pdf");
        QCOMPARE(m_prompt.messages, QStringList{Created + written});
        QCOMPARE(opened, QStringList{written});
        const QByteArray pdf = readFile(written);
        QVERIFY(pdf.startsWith("%PDF-"));
        // Uncompressed output has no FlateDecode stream, and embedded fonts show up as FontFile2
        // entries.
        QVERIFY(!pdf.contains("/FlateDecode"));
        QVERIFY(pdf.contains("/FontFile2"));
        ProgramIni::PdfOptions expected = defaults;
        expected.compressed = false;
        expected.embeddedFonts = true;
        // A second ProgramIni reads the file again, proving the chosen options reached the disk.
        QCOMPARE(ProgramIni(m_prog + ProgramIni::fileName()).pdfOptions(), expected);

        // The next export proposes them.
        m_gf->BerichtsExport();
        QCOMPARE(proposed.compressed, false);
        QCOMPARE(proposed.embeddedFonts, true);
    }

    void exportWithoutAFile_data()
    {
        QTest::addColumn<QString>("scenario");
        QTest::addColumn<QStringList>("messages");
        // A cancelled dialog is silent; every other failure shows NotCreated.
        QTest::newRow("dialog cancelled") << QStringLiteral("cancelled") << QStringList();
        QTest::newRow("folder missing") << QStringLiteral("folder") << QStringList{NotCreated};
        QTest::newRow("broken layout") << QStringLiteral("broken") << QStringList{NotCreated};
        QTest::newRow("dialog throws") << QStringLiteral("throws") << QStringList{NotCreated};
    }

    void exportWithoutAFile()
    {
        QFETCH(QString, scenario);
        QFETCH(QStringList, messages);
        if (scenario == QLatin1String("broken"))
            QVERIFY(writeFile(programLayout(), "kein XML"));
        else
            writeLayout(programLayout(), {});
        // The INI bytes before the export, to prove the hook's change to compressed is never
        // written back on any failure.
        const QByteArray iniBefore = readFile(m_ini->file().fileName());
        m_gf->reports().setExportDialogHook([&](QString& fileName, Report::PdfOptions& options) -> bool {
            options.compressed = false;
            if (scenario == QLatin1String("throws"))
                throw std::runtime_error("Dialog");
            if (scenario == QLatin1String("folder"))
                fileName = m_prog + QStringLiteral("nirgends/Report.pdf");
            return scenario != QLatin1String("cancelled");
        });
        QStringList opened;
        m_gf->logAndWeb().setFileOpener([&](const QString& path) {
            opened << path;
            return true;
        });
        m_gf->BerichtsExport();
        QCOMPARE(m_prompt.messages, messages);
        // The failure message is shown as an error, so the error list equals the message list.
        QCOMPARE(m_prompt.errors, messages); // a failure looks like one
        QCOMPARE(readFile(m_ini->file().fileName()), iniBefore);
        QVERIFY(opened.isEmpty());
        // No file is left at the default name either.
        QVERIFY(!QFile::exists(m_prog + QStringLiteral("Report.pdf")));
    }

    void exportThatNothingOpensSaysWhere()
    {
        writeLayout(programLayout(), {});
        m_gf->reports().setExportDialogHook([](QString&, Report::PdfOptions&) { return true; });
        // The viewer reports that it could not open the file.
        m_gf->logAndWeb().setFileOpener([](const QString&) { return false; });
        m_gf->BerichtsExport();
        const QString written = m_prog + QStringLiteral("Report.pdf");
        // The success message comes first, then the one telling where the file lies.
        QCOMPARE(m_prompt.messages, (QStringList{Created + written, LogAndWeb::notOpenedMessage(written)}));
        QVERIFY(readFile(written).startsWith("%PDF-"));
    }

    // Preparing and writing report the page in progress; a cancel ends the request there and
    // leaves no file, no preview, no print and no mail behind.
    void longWorkShowsProgressAndCancels_data()
    {
        QTest::addColumn<QString>("routine");
        // With 2, the second progress report answers cancel.
        QTest::addColumn<int>("cancelAt"); // the progress report that answers cancel; 0 for none
        for (const char* routine : {"preview", "print", "export", "mail"}) {
            QTest::addRow("%s", routine) << QString::fromLatin1(routine) << 0;
            QTest::addRow("%s cancelled", routine) << QString::fromLatin1(routine) << 2;
        }
    }
    void longWorkShowsProgressAndCancels()
    {
        QFETCH(QString, routine);
        QFETCH(int, cancelAt);
        // Row height 250 puts each of the three customers on its own page, giving three pages of
        // progress.
        writeLayout(programLayout(), {}, 250);
        const QString pdf = m_prog + QStringLiteral("Report.pdf");
        // An old PDF with known content shows whether a routine overwrites, keeps or removes it.
        QVERIFY(writeFile(pdf, "alt"));
        QStringList progress;
        m_gf->reports().setProgressHook([&](const QString& text) {
            progress << text;
            // Answers false exactly when the count reaches cancelAt; with 0 it never does, since
            // the count starts at 1.
            return progress.size() != cancelAt;
        });
        // Accepts the export dialog unchanged, so export and mail reach the writing step.
        m_gf->reports().setExportDialogHook([](QString&, Report::PdfOptions&) { return true; });
        if (routine == QLatin1String("preview"))
            m_gf->BerichtsVorschau();
        else if (routine == QLatin1String("print"))
            m_gf->BerichtsDruck();
        else if (routine == QLatin1String("export"))
            m_gf->BerichtsExport();
        else
            m_gf->BerichtsVersand();

        if (!cancelAt) {
            // Every page of the three is reported.
            for (int page = 1; page <= 3; ++page)
                QVERIFY2(progress.filter(QStringLiteral("Seite %1").arg(page)).size() > 0,
                         qPrintable(progress.join(QLatin1Char('|'))));
            QCOMPARE(m_previews.size(), routine == QLatin1String("preview") ? 1 : 0);
            if (routine == QLatin1String("preview"))
                QCOMPARE(m_previews.first().pages.size(), 3);
            // Only the print routine writes the printer's output file.
            QCOMPARE(QFile::exists(printOutput()), routine == QLatin1String("print"));
            if (routine == QLatin1String("export") || routine == QLatin1String("mail"))
                QVERIFY(readFile(pdf).startsWith("%PDF-"));
            return;
        }
        // No progress is reported after the cancel.
        QCOMPARE(progress.size(), cancelAt);
        QVERIFY(m_previews.isEmpty());
        QVERIFY(!QFile::exists(printOutput()));
        // The mail script never ran, as its args file is missing.
        QVERIFY(!QFile::exists(m_bin + QStringLiteral("/args"))); // no mail
        // The export leaves the file as it was; the mail had removed the old one before.
        if (routine == QLatin1String("mail"))
            QVERIFY(!QFile::exists(pdf));
        else
            QCOMPARE(readFile(pdf), QByteArray("alt"));
        // The pattern also catches files with a suffix after .pdf, so no partial output may be
        // left behind.
        QCOMPARE(QDir(m_prog).entryList({QStringLiteral("*.pdf*")}, QDir::Files),
                 routine == QLatin1String("mail") ? QStringList() : QStringList{QStringLiteral("Report.pdf")});
        QVERIFY(m_prompt.messages.isEmpty());
    }

    void exportFromThePreview()
    {
        writeLayout(programLayout(), {});
        m_gf->reports().setExportDialogHook([](QString&, Report::PdfOptions& options) {
            options.background = true;
            return true;
        });
        // The preview's own export goes through the same dialog hook and stores the chosen
        // options.
        m_gf->reports().setPreviewHook([](Report::ReportPreview& preview) { preview.exportPdf(); });
        m_gf->BerichtsVorschau();
        QCOMPARE(m_prompt.messages, QStringList{Created + m_prog + QStringLiteral("Report.pdf")});
        QVERIFY(readFile(m_prog + QStringLiteral("Report.pdf")).startsWith("%PDF-"));
        // The background option chosen there is written to the INI.
        QCOMPARE(m_ini->pdfOptions().background, true);
    }

    void exportDialogShowsFileAndOptions()
    {
        PdfExportDialog dialog;
        Report::PdfOptions options;
        options.compressed = false;
        options.background = true;
        dialog.setFileName(QStringLiteral("/tmp/Bericht.pdf"));
        dialog.setOptions(options);
        // The dialog's widgets are found by object name, so those names must stay as they are.
        auto* file = dialog.findChild<QLineEdit*>(QStringLiteral("fileName"));
        QVERIFY(file);
        QCOMPARE(file->text(), QStringLiteral("/tmp/Bericht.pdf"));
        const QList<std::pair<const char*, bool>> boxes{
            {"compressed", false}, {"embeddedFonts", false}, {"printOptimized", true}, {"background", true}};
        for (const auto& [name, checked] : boxes) {
            auto* box = dialog.findChild<QCheckBox*>(QString::fromLatin1(name));
            QVERIFY2(box, name);
            QCOMPARE(box->isChecked(), checked);
            // Each box is toggled, so options() must return every flag inverted.
            box->setChecked(!checked);
        }
        const Report::PdfOptions chosen = dialog.options();
        QCOMPARE(chosen.compressed, true);
        QCOMPARE(chosen.embeddedFonts, true);
        QCOMPARE(chosen.printOptimized, false);
        QCOMPARE(chosen.background, false);

        // The chooser receives the current file name and returns the new one.
        dialog.setFileChooser([](QWidget*, const QString& current) {
            return current == QLatin1String("/tmp/Bericht.pdf") ? QStringLiteral("/tmp/Neu.pdf") : QString();
        });
        dialog.chooseFile();
        QCOMPARE(dialog.fileName(), QStringLiteral("/tmp/Neu.pdf"));
        // A chooser that was cancelled keeps the name.
        dialog.setFileChooser([](QWidget*, const QString&) { return QString(); });
        dialog.chooseFile();
        QCOMPARE(dialog.fileName(), QStringLiteral("/tmp/Neu.pdf"));

        // Without a file there is nothing to save.
        QPushButton* save = dialog.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok);
        QVERIFY(save->isEnabled());
        // A name of only spaces counts as no file and disables saving.
        dialog.setFileName(QStringLiteral("  "));
        QVERIFY(!save->isEnabled());
    }

    // --- mail -----------------------------------------------------------------------------------

    void reportButtonRequest_data()
    {
        QTest::addColumn<QString>("recipient");
        QTest::addColumn<QString>("sentTo");
        // An empty or too short recipient is replaced by the text asking for an address to be
        // entered.
        QTest::newRow("no customer chosen") << ""
                                            << "bitte noch eintragen";
        QTest::newRow("too short") << "a@b"
                                   << "bitte noch eintragen";
        QTest::newRow("customer's address") << "a@b.de"
                                            << "a@b.de";
    }

    void reportButtonRequest()
    {
        QFETCH(QString, recipient);
        QFETCH(QString, sentTo);
        writeLayout(programLayout(), {});
        m_globals->set(MailEmpfaenger, recipient);
        // A stale binding in slot 5 that the request must clear.
        m_globals->set(BerichtsDatasets[5], m_kunden.get()); // left from an earlier button
        // A request names the report, lists its data sets and carries the mail subject; the Mail
        // routine also exports the PDF.
        runReport(*m_gf, ReportRequest{QStringLiteral("Report"), {m_kunden.get()}, QStringLiteral("Diverov Bestand")},
                  ReportRequest::Routine::Mail);
        // The mail fields come from the request, and the body is set to a single space.
        QCOMPARE(MailEmpfaenger, sentTo);
        QCOMPARE(MailBetreff, QStringLiteral("Diverov Bestand"));
        QCOMPARE(MailInhalt, QStringLiteral(" "));
        QCOMPARE(Berichtsname, QStringLiteral("Report"));
        // The request's first data set lands in slot 2.
        QCOMPARE(BerichtsDatasets[2], m_kunden.get());
        // Every slot after the request's data sets is cleared, up to the last slot.
        for (int slot = 3; slot <= BerichtsDatasets.size(); ++slot)
            QCOMPARE(BerichtsDatasets[slot], nullptr);
        QVERIFY(QFile::exists(m_prog + QStringLiteral("Report.pdf")));

        // Any other routine leaves the mail fields alone.
        m_globals->set(MailEmpfaenger, recipient);
        // A preview request does not touch the recipient set just before.
        runReport(*m_gf, ReportRequest{QStringLiteral("Report"), {m_kunden.get()}, {}},
                  ReportRequest::Routine::Preview);
        QCOMPARE(MailEmpfaenger, recipient);
        QCOMPARE(m_previews.size(), 1);
    }

    void requestCarriesItsValues_data()
    {
        QTest::addColumn<bool>("mail");
        QTest::addColumn<bool>("carried");
        QTest::newRow("preview with values") << false << true;
        QTest::newRow("preview without") << false << false;
        QTest::newRow("mail with values") << true << true;
        QTest::newRow("mail without") << true << false;
    }

    // The period of a request answers the report variables of every routine, its recipient is a
    // mail's; what a request does not carry stays as the requests before left it.
    void requestCarriesItsValues()
    {
        QFETCH(bool, mail);
        QFETCH(bool, carried);
        writeLayout(programLayout(), {});
        ReportRequest request{QStringLiteral("Report"), {m_kunden.get()}, QStringLiteral("Diverov Bestand")};
        // In order: the two period values and the mail recipient.
        if (carried)
            request.values = {QStringLiteral("01.02.2026"), QStringLiteral("28.02.2026"),
                              QStringLiteral("neu@example.org")};
        // Runs as a mail or as a preview, depending on the row.
        runReport(*m_gf, request, mail ? ReportRequest::Routine::Mail : ReportRequest::Routine::Preview);
        QVariant first;
        m_gf->frxReport1GetValue(QStringLiteral("berichtsvariable01"), first);
        // The first value is read back through the engine's variable lookup, the second directly
        // from the globals.
        QCOMPARE(first.toString(), carried ? QStringLiteral("01.02.2026") : QStringLiteral("01.01.2025"));
        QCOMPARE(BerichtsWerte[2], carried ? QStringLiteral("28.02.2026") : QStringLiteral("31.12.2025"));
        // The recipient changes only for a mail that carries values.
        QCOMPARE(MailEmpfaenger,
                 carried && mail ? QStringLiteral("neu@example.org") : QStringLiteral("kunde@example.org"));
    }

    void mailWritesThePdfAndHandsItOn()
    {
        writeLayout(programLayout(), {});
        // Compressed=0 in the PDF section; the mail's export must use it without a dialog.
        writeIni(QStringLiteral("PDF"), QStringLiteral("Compressed"), QStringLiteral("0"));
        const QString pdf = m_prog + QStringLiteral("Report.pdf");
        QVERIFY(writeFile(pdf, "alt"));
        // The INI must stay byte for byte the same, since a mail writes no options back.
        const QByteArray iniBefore = readFile(m_ini->file().fileName());

        m_gf->BerichtsVersand();

        // The mail's PDF name is the full path in the program folder; the display name is only the
        // file name.
        QCOMPARE(m_gf->reports().pdfFileName(), pdf);
        QCOMPARE(m_gf->reports().pdfDisplayName(), QStringLiteral("Report.pdf"));
        const QByteArray written = readFile(pdf);
        QVERIFY(written.startsWith("%PDF-"));
        // Uncompressed as the INI asks, with no export dialog shown.
        QVERIFY(!written.contains("/FlateDecode"));
        QCOMPARE(readFile(m_ini->file().fileName()), iniBefore);
        QCOMPARE(m_exportDialogs, 0);
        const QByteArray raw = readFile(m_bin + QStringLiteral("/args"));
        QVERIFY(!raw.isEmpty());
        QStringList args;
        // Each argument ends with a NUL, so splitting leaves one empty piece after the last one,
        // removed next.
        for (const QByteArray& a : raw.split('\0'))
            args << QString::fromUtf8(a);
        args.removeLast();
        // The script got exactly the arguments Mail builds from subject, body, recipient and PDF
        // path.
        QCOMPARE(args, Mail::xdgEmailArguments(MailBetreff, MailInhalt, MailEmpfaenger, pdf));
        QCOMPARE(m_prompt.messages.filter(NotCreated), QStringList());
    }

    void mailWithoutALayoutStillCallsTheMailStep()
    {
        const QString pdf = m_prog + QStringLiteral("Report.pdf");
        QVERIFY(writeFile(pdf, "alt"));
        // Without a layout the old PDF is still removed, and the mail step runs and reports the
        // missing attachment.
        m_gf->BerichtsVersand();
        QVERIFY(!QFile::exists(pdf));
        QCOMPARE(m_gf->reports().pdfFileName(), pdf);
        QCOMPARE(m_prompt.messages, QStringList{Mail::resultMessage(Mail::AttachmentNotFound)});
        // The mail program is never started for a missing attachment.
        QVERIFY(!QFile::exists(m_bin + QStringLiteral("/args")));
    }

    void mailAfterAFailedExport()
    {
        QVERIFY(writeFile(programLayout(), "kein XML"));
        m_gf->BerichtsVersand();
        // The export's failure message comes first, then the mail's missing-attachment result.
        QCOMPARE(m_prompt.messages, (QStringList{NotCreated, Mail::resultMessage(Mail::AttachmentNotFound)}));
    }

    void mailAsDraft()
    {
        writeLayout(programLayout(), {});
        // With the flag on, the mail goes out as a draft file, opened through the draft opener.
        m_globals->set(EmailPerOutlook, true);
        QStringList opened;
        Mail::setDraftOpener([&](const QString& path) {
            opened << path;
            return true;
        });
        m_gf->BerichtsVersand();
        const QString pdf = m_prog + QStringLiteral("Report.pdf");
        // The draft path is derived from the PDF path and opened exactly once.
        QCOMPARE(opened, QStringList{Mail::draftPath(pdf)});
        const QByteArray draft = readFile(Mail::draftPath(pdf));
        // The draft carries an X-Unsent: 1 header.
        QVERIFY(draft.contains("X-Unsent: 1"));
        QVERIFY(readFile(pdf).startsWith("%PDF-"));
        // The mail program is not used for a draft.
        QVERIFY(!QFile::exists(m_bin + QStringLiteral("/args")));
        QVERIFY(m_prompt.messages.isEmpty());
    }

    void theDesignerByDefault()
    {
        writeLayout(userLayout(), QStringLiteral("Eigene"));
        // A new TGF without createModule's hooks, so its own designer opens; the earlier instance
        // is destroyed here.
        m_gf = std::make_unique<TGF>(); // with its own designer
        m_globals->set(GF, m_gf.get());
        // Only the preview hook is reinstalled, so the designer's preview is recorded instead of
        // shown.
        m_gf->reports().setPreviewHook([this](Report::ReportPreview& preview) {
            m_previews << preview.document();
            m_captions << preview.windowTitle();
        });
        QString path, saveFolder;
        int bands = -1;
        // Runs once the designer's modal loop is under way; any other modal widget is closed and
        // nothing is recorded, leaving path empty and bands at -1 so the checks fail.
        QTimer::singleShot(0, this, [&] {
            QWidget* modal = QApplication::activeModalWidget();
            auto* designer = qobject_cast<Report::ReportDesigner*>(modal);
            if (!designer) {
                if (modal)
                    modal->close();
                return;
            }
            path = designer->layoutPath();
            saveFolder = designer->saveFolder();
            bands = int(designer->layout().bands.size());
            // Changing variable 01 while the designer is open shows its preview reads the values
            // at preview time.
            m_globals->set(BerichtsWerte[1], QStringLiteral("02.02.2025"));
            designer->preview();
            // Rejecting closes the designer, which lets BerichtsBearbeitung return.
            designer->reject();
        });
        m_gf->BerichtsBearbeitung();
        QCOMPARE(path, userLayout());
        QCOMPARE(saveFolder, m_prog + QStringLiteral("EigeneBerichte/"));
        // The three bands of writeLayout, so the designer holds the loaded layout.
        QCOMPARE(bands, 3);
        // Its preview binds the data sets and answers the variables as a preview request does.
        QVERIFY(lastPreviewText().contains(QStringLiteral("Müller Leergut GmbH Eigene")));
        QVERIFY(lastPreviewText().contains(QStringLiteral("Von 02.02.2025 bis 31.12.2025")));
        QVERIFY(lastPreviewText().contains(QStringLiteral("Kunde Meier")));
        QCOMPARE(m_captions, QStringList{QStringLiteral("Vorschau - ") + userLayout()});
    }

    // --- designer -------------------------------------------------------------------------------

    void designer_data()
    {
        // Holds the words program and/or user for the copies to write.
        QTest::addColumn<QString>("present"); // which copies exist
        QTest::addColumn<QString>("opened");
        QTest::addColumn<bool>("empty");
        // Without any copy the designer still opens, on the program folder's path, with an empty
        // layout.
        QTest::newRow("missing") << QString() << QStringLiteral("Report.fr3") << true;
        QTest::newRow("program folder") << QStringLiteral("program") << QStringLiteral("Report.fr3") << false;
        QTest::newRow("user's copy") << QStringLiteral("program user") << QStringLiteral("EigeneBerichte/Report.fr3")
                                     << false;
    }

    void designer()
    {
        QFETCH(QString, present);
        QFETCH(QString, opened);
        QFETCH(bool, empty);
        if (present.contains(QStringLiteral("program")))
            writeLayout(programLayout(), {});
        if (present.contains(QStringLiteral("user")))
            writeLayout(userLayout(), {});
        QStringList calls;
        int messagesBefore = -1;
        m_gf->reports().setDesignerHook([&](const QString& layout, const QString& saveFolder) {
            calls << layout << saveFolder;
            // The number of messages at the time the designer is called, which proves the notice
            // came first.
            messagesBefore = int(m_prompt.messages.size());
        });
        m_gf->BerichtsBearbeitung();
        QCOMPARE(m_prompt.messages, QStringList{Notice});
        QCOMPARE(messagesBefore, 1);
        // The hook gets the opened layout and EigeneBerichte/ as the save folder.
        QCOMPARE(calls, (QStringList{m_prog + opened, m_prog + QStringLiteral("EigeneBerichte/")}));
        QCOMPARE(m_gf->reports().designerSaveFolder(), m_prog + QStringLiteral("EigeneBerichte/"));
        QCOMPARE(m_gf->frxReport1().layout().bands.isEmpty(), empty);
        // A design request sets no copies section.
        QCOMPARE(m_gf->reports().copiesSection(), QString());

        // An empty hook ends the request after the notice.
        m_gf->reports().setDesignerHook({});
        m_gf->BerichtsBearbeitung();
        QCOMPARE(m_prompt.messages, (QStringList{Notice, Notice}));
    }
};

// Generates main; as widget headers are included, it creates a QApplication, which the dialogs,
// previews and modal checks need.
QTEST_MAIN(TestReportServices)
#include "tst_reportservices.moc"
