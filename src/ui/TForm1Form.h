#pragma once

#include <QList>
#include <utility>

class CustomersPage;
class DataExportPage;
class IconCollection;
class EntryPage;
class GroupedBalancesPage;
class KindTotalsPage;
class KindsPage;
class MainPage;
class MovementsPage;
class QAction;
class QCommandLinkButton;
class QFrame;
class QLabel;
class QMainWindow;
class QMenuBar;
class QStatusBar;
class QTabWidget;
class QTimer;
class QWidget;
class SettingsPage;
class StartPage;
class StatisticsPage;
struct ProgramParts;

// The main window's components: actions with their menu, the quick menu, the pages, the status bar
// and the window's timers.
struct TForm1Form
{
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
    // In no menu: works by its shortcut and the entry page's button.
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

    // Page area, the pages in index order, made from the table of pages (TForm1Form.cpp).
    QWidget* Panel6 = nullptr;
    QTabWidget* PageControl1 = nullptr;
    EntryPage* AdvErfassung = nullptr;
    MovementsPage* AdvBewegungen = nullptr;
    GroupedBalancesPage* AdvBewegungSummen = nullptr;
    KindTotalsPage* AdvSummenLeergutart = nullptr;
    StatisticsPage* AdvKontenabschluss = nullptr;
    KindsPage* AdvLeergutarten = nullptr;
    CustomersPage* AdvKunden = nullptr;
    StartPage* AdvStart = nullptr;
    DataExportPage* AdvDatenexport = nullptr;
    SettingsPage* AdvEinstellungen = nullptr;

    // Status bar, its panels from left to right.
    QStatusBar* AdvOfficeStatusBar1 = nullptr;
    QLabel* PanelDatum = nullptr;
    QLabel* PanelUhrzeit = nullptr;
    QLabel* PanelInternet = nullptr;
    QLabel* PanelDatenbank = nullptr;

    // Armed by the show handler; its tick is the start-up sequence.
    QTimer* Timer1 = nullptr;
    // Ticks the date and time panels.
    QTimer* StatusClock = nullptr;

    // The pages get the window's parts, which outlive them.
    void setupUi(QMainWindow* window, ProgramParts& parts);
    // The pages in index order.
    QList<MainPage*> pages() const;
    // The pages with the actions that show them, in index order; the Start page has none.
    QList<std::pair<MainPage*, QAction*>> pageActions() const { return m_pageActions; }
    // The actions' icons from the program's icon collection.
    void assignActionIcons(const IconCollection& icons);

private:
    QList<std::pair<MainPage*, QAction*>> m_pageActions;
};
