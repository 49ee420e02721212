#pragma once

#include <QMainWindow>

#include "WindowPlacementIni.h"
#include "data/DatabaseConnector.h"

#include <memory>

class EntryPage;
class GridLayoutIni;
class ProgramIni;
class QAction;
class QCheckBox;
class QDateTimeEdit;
class QColorDialog;
class QFileDialog;
class QMenu;
class QCommandLinkButton;
class QFrame;
class QLabel;
class QMenuBar;
class QProgressBar;
class QStatusBar;
class QTabWidget;
class QTimer;

// The main window: menu, quick menu, the pages with hidden tabs and the status bar.
class TForm1 : public QMainWindow, public ConnectionView
{
    Q_OBJECT
public:
    explicit TForm1(QWidget* parent = nullptr);
    ~TForm1() override;

    // Menu and quick-menu actions.
    QAction* ActProgrammBeenden = nullptr;
    QAction* ActProgrammoptionen = nullptr;
    QAction* ActNetzwerkeinstellungen = nullptr;
    QAction* ActDatenbanksicherung = nullptr;
    QAction* ActDatenbankreparatur = nullptr;
    QAction* ActDatenExport = nullptr;
    QAction* ActKunden = nullptr;
    QAction* ActLeergutarten = nullptr;
    QAction* Erfassung = nullptr;
    QAction* ActSchnellerfassung = nullptr;
    QAction* ActBewegungenEinzeln = nullptr;
    QAction* ActBewegungenSummen = nullptr;
    QAction* ActSummenLeergutart = nullptr;
    QAction* ActSonstigeStatistik = nullptr;
    QAction* ActAnleitungPDF = nullptr;
    QAction* ActHelpdesk = nullptr;
    QAction* ActKundenlogin = nullptr;
    QAction* actVovozIdizadaimInternet = nullptr;
    QAction* ActTavroImInternet = nullptr;
    QAction* ActInfo = nullptr;
    QAction* ActFAQ = nullptr;
    // In no menu: works by its shortcut on the entry page.
    QAction* Actduplizieren = nullptr;

    QMenuBar* ActionMainMenuBar1 = nullptr;

    // Quick menu.
    QFrame* SplitView1 = nullptr;
    QLabel* LabelQuickmenu = nullptr;
    QCommandLinkButton* Button9 = nullptr;
    QCommandLinkButton* Button10 = nullptr;
    QCommandLinkButton* Button12 = nullptr;
    QCommandLinkButton* Button11 = nullptr;
    QCommandLinkButton* Button16 = nullptr;
    QCommandLinkButton* Button17 = nullptr;
    QCommandLinkButton* Button15 = nullptr;
    QCommandLinkButton* Button13 = nullptr;
    QCommandLinkButton* Button21 = nullptr;
    QCommandLinkButton* Button18 = nullptr;
    QCommandLinkButton* Button20 = nullptr;

    // Page area.
    QWidget* Panel6 = nullptr;
    QTabWidget* PageControl1 = nullptr;
    QWidget* AdvErfassung = nullptr;
    QWidget* AdvBewegungen = nullptr;
    QWidget* AdvBewegungSummen = nullptr;
    QWidget* AdvSummenLeergutart = nullptr;
    QWidget* AdvKontenabschluss = nullptr;
    QWidget* AdvLeergutarten = nullptr;
    QWidget* AdvKunden = nullptr;
    QWidget* AdvStart = nullptr;
    QWidget* AdvDatenexport = nullptr;
    QWidget* AdvEinstellungen = nullptr;

    // Period pickers of the movements and grouped-balances pages.
    QDateTimeEdit* wwDBDateTimePicker1 = nullptr;
    QDateTimeEdit* wwDBDateTimePicker2 = nullptr;
    QDateTimeEdit* pickdatumvon11 = nullptr;
    QDateTimeEdit* pickdatumbis11 = nullptr;
    // Settings page.
    QCheckBox* checkfocushelper = nullptr;

    // Start page.
    QLabel* Image2 = nullptr;
    QLabel* LabelStart = nullptr;
    QProgressBar* ProgressBar1 = nullptr;

    // Status bar, its panels from left to right.
    QStatusBar* AdvOfficeStatusBar1 = nullptr;
    QLabel* PanelDatum = nullptr;
    QLabel* PanelUhrzeit = nullptr;
    QLabel* PanelInternet = nullptr;
    QLabel* PanelDatenbank = nullptr;

    // Armed by the show handler; its tick is the start-up sequence.
    QTimer* Timer1 = nullptr;

    // Components without a control of their own.
    QObject* ActionManager1 = nullptr;
    QObject* WebUpdate1 = nullptr;
    QObject* WebUpdateWizard1 = nullptr;
    QObject* WebUpdateWizardGerman1 = nullptr;
    QObject* WebCopy1 = nullptr;
    QObject* ExeInfo1 = nullptr;
    QObject* VirtualImageList1 = nullptr;
    QObject* wwController1 = nullptr;
    QObject* wwIntl2 = nullptr;
    QObject* AdvToolBarOfficeStyler1 = nullptr;
    QObject* AdvOfficeStatusBarOfficeStyler1 = nullptr;
    QMenu* AdvPopupMenu3 = nullptr;
    QFileDialog* SaveDialog2 = nullptr;
    QColorDialog* ColorDialog1 = nullptr;
    // The entry page, built once the data module exists.
    EntryPage* entryPage() const { return m_entryPage; }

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

signals:
    // A status text (empty: unchanged) and a progress value (-1: unchanged) of the start-up.
    void startupStep(const QString& status, int progress);

public:
    // Shows the page of the given object name; false when there is none.
    bool showPage(const QString& pageName);

    // Raises the window on request of a second start.
    void bringToFront();

    // Whether the window has asked the application to end (refused program folder).
    bool endRequested() const { return m_endRequested; }

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    // Builds the components from their definition (the window's form file).
    void createComponents();
    void createWindowComponents();
    void assignActionIcons();
    // Builds the pages whose controls need the data module, once it exists.
    void createPages();
    // The stored column layouts of the page grids, and saving them.
    void loadGridLayouts();
    bool saveGridLayouts();
    void bindEvents();
    void requestEnd();
    void updateClockPanels();
    // Work area and pixels per inch into the globals and the log.
    void measureWorkarea();

    void checkfocushelperClick();
    void ActduplizierenExecute();
    void ActProgrammBeendenExecute();
    void ActProgrammoptionenExecute();
    void ActDatenExportExecute();
    void ActKundenExecute();
    void ActLeergutartenExecute();
    void ErfassungExecute();
    void ActBewegungenEinzelnExecute();
    void ActBewegungenSummenExecute();
    void ActSummenLeergutartExecute();
    void ActSonstigeStatistikExecute();

    // The steps of the start-up after the timer's tick; errors end it.
    void runStartup();
    void setStatus(const QString& status, int progress);
    void processMessages();
    DatabaseConnector& connector();

    // Writes what the close saves: window placement and the INI values of the run.
    void saveSettings();

    std::unique_ptr<ProgramIni> m_programIni;
    std::unique_ptr<DatabaseConnector> m_connector;
    std::unique_ptr<GridLayoutIni> m_gridLayouts;
    EntryPage* m_entryPage = nullptr;
    bool m_startupRunning = false;
    bool m_placementRestored = false;
    QTimer* m_clockTimer = nullptr;
    bool m_endRequested = false;
};
