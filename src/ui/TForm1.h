#pragma once

#include "ProgramParts.h"
#include "TForm1Form.h"
#include "WindowPlacementIni.h"
#include "data/DatabaseConnector.h"
#include "services/ProgramIni.h"

#include <QMainWindow>
#include <functional>
#include <memory>

class GridLayoutIni;
class MainPage;
class ProgramIni;
class TNetzwerkeinstellungen;

// The main window: menu, quick menu, the pages with hidden tabs and the status bar. It keeps what
// others call by name and the actions; each page does its own work.
class TForm1 : public QMainWindow, public TForm1Form, public ConnectionView
{
    Q_OBJECT
public:
    explicit TForm1(QWidget* parent = nullptr);
    ~TForm1() override;

    // Room for the quick menu, the entry page's toolbar with every button and a useful grid.
    static constexpr QSize DesignSize{1280, 800};

    // Keeps the window's place and size in "tavroform.ini".
    std::unique_ptr<WindowPlacementIni> FormSize1;

    void FormCreate();
    // Applies the appearance of the run: fitting, fonts, the style's colours, quick-menu width.
    void setfontsize();
    // Width of the quick menu for a font size on a screen of the given pixels per inch.
    static int quickMenuWidth(int fontSize, int dpi);
    void FormShow();
    void FormCloseQuery(bool& CanClose);
    void Timer1Timer();

    // The program folder: --program-dir DIR, else VOVOZIDIZADA_PROGRAM_DIR, else the executable's.
    // A network path ("//" or "\\\\" at its start) is returned as written, so that it can be refused.
    static QString programFolder(const QStringList& arguments);

    // Connects the main database from the workstation's settings, and closes it again.
    void datenbankverbinden();
    void datenbanktrennen();

    // The window caption: product, version, copyright, build time and user.
    QString caption() const;

    // What the connection step shows on the Start page.
    void setProgress(int value, bool repaintNow) override;
    void showDatabaseWaitCursor() override;
    void setEmbeddedAdminActionsVisible(bool visible) override;

    // Prepares the page just shown by an action: posts an open edit of the company record and
    // (re)opens the page's data.
    void PageControl1Change();

    // The quick entry: the entry page, the quick entry dialog over its list, then the list's other
    // mode.
    void ActSchnellerfassungExecute();

    // Shows the page of the given object name; false when there is none.
    bool showPage(const QString& pageName);

    // Raises the window on request of a second start.
    void bringToFront();
    // Closes the window as the user would, when the session ends (logout, shutdown): nothing is
    // asked; a booking that cannot be saved is written to the log before it is given up.
    void closeForShutdown();

    // Whether the window has asked the application to end (refused program folder).
    bool endRequested() const { return m_endRequested; }

    // What the pages' last refreshes and customer choices left for the reports that follow.
    const ReportValues& reportValues() const { return m_parts.reportValues; }

    // The administration actions (TForm1Administration.cpp): network settings, repair and backup
    // of the embedded database. Each shows the Start page and closes the main connection; the
    // start-up sequence connects again afterwards, whatever the outcome.
    void ActNetzwerkeinstellungenExecute();
    void ActDatenbankreparaturExecute();
    void ActDatenbanksicherungExecute();
    // Shows the network settings dialog; by default modally. Tests replace it.
    using NetworkDialogHook = std::function<void(TNetzwerkeinstellungen& dialog)>;
    void setNetworkDialogHook(NetworkDialogHook hook) { m_networkDialogHook = std::move(hook); }
    // SaveDialog2: the backup's target, proposed as the given path; empty when cancelled. By
    // default a save dialog that asks before it overwrites. Tests replace it.
    using BackupFileHook = std::function<QString(const QString& proposedPath)>;
    void setBackupFileHook(BackupFileHook hook) { m_backupFileHook = std::move(hook); }

signals:
    // A status text (empty: unchanged) and a progress value (-1: unchanged) of the start-up.
    void startupStep(const QString& status, int progress);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    // Builds what needs the data module into the pages, once it exists.
    void attachPages();
    void bindEvents();
    // The jumps from one page into another: a new movement from the movements page, the details
    // of a grouped balance.
    void bindPageJumps();
    void requestEnd();
    void updateClockPanels();
    // Work area and pixels per inch into the globals and the log.
    void measureWorkarea();
    // Makes the page the one shown, with the keys going to its grid, also while the grid has no
    // row: a page is worked with the keyboard from the moment it shows.
    void setCurrentPage(MainPage* page);
    // Shows a page; with `prepare` as the actions that prepare their page do. A main connection
    // that broke is made anew first; while that fails, the page is shown unprepared.
    void showPage(MainPage* page, bool prepare);
    // Makes the main connection anew when it broke since the last action; false (and said) when
    // that fails.
    bool reconnectIfLost();

    void ActduplizierenExecute();
    void bindAdministrationActions();
    QString chooseBackupFile(const QString& proposedPath);

    // The menu "Hilfe"; "Info und Impressum" has no handler.
    void ActAnleitungPDFExecute();
    void ActHelpdeskExecute();
    void ActKundenloginExecute();
    void actVovozIdizadaimInternetExecute();
    void ActTavroImInternetExecute();
    void ActFAQExecute();
    // Opens an address below a configured base; without the base it says so.
    void openWebLink(ProgramIni::Server server, const QUrl& url);

    // A style confirmed on the settings page: stored, applied with the connection closed, then the
    // start-up sequence runs again and ends connected on the entry page.
    void applyStyle(const QString& style);

    // The steps of the start-up after the timer's tick; errors end it.
    void runStartup();
    void setStatus(const QString& status, int progress);
    void processMessages();
    DatabaseConnector& connector();
    // What the window hands its pages and dialogs, with the data module and the services as the
    // program has them by now.
    ProgramParts& programParts();

    // Writes what the close saves: window placement, grid layouts and the pages' INI values.
    void saveSettings();

    ProgramParts m_parts;
    std::unique_ptr<ProgramIni> m_programIni;
    std::unique_ptr<DatabaseConnector> m_connector;
    std::unique_ptr<GridLayoutIni> m_gridLayouts;
    bool m_startupRunning = false;
    bool m_placementRestored = false;
    // What the last fit left: the magnification it fitted for and the window's size after it.
    int m_fittedScale = 0;
    QSize m_fittedSize;
    bool m_endRequested = false;
    // Started from a network folder: the start is refused, and nothing is written there.
    bool m_networkFolder = false;
    bool m_shuttingDown = false;
    NetworkDialogHook m_networkDialogHook;
    BackupFileHook m_backupFileHook;
};
