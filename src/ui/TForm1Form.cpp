/*
 * Builds the main window's widgets from four static tables, so that a new action, quick button or
 * page is mostly a new table row. setupUi walks the tables in a fixed order: actions and menus
 * first, then the quick-menu buttons, then the pages and the status bar. The buttons are bound to
 * actions created just before them. Each page is built into its typed member through a createPage
 * instantiation, and every page is recorded with the action that shows it in m_pageActions.
 * pages() and pageActions() read that list, and assignActionIcons sets icons on the action
 * members, so both only give results once setupUi has run.
 */
#include "TForm1Form.h"

#include "pages/CustomersPage.h"
#include "pages/DataExportPage.h"
#include "pages/EntryPage.h"
#include "pages/GroupedBalancesPage.h"
#include "pages/KindTotalsPage.h"
#include "pages/KindsPage.h"
#include "pages/MovementsPage.h"
#include "pages/SettingsPage.h"
#include "pages/StartPage.h"
#include "pages/StatisticsPage.h"
#include "platform/IconCollection.h"
#include "platform/gui/ProgramShortcuts.h"

#include <QAction>
#include <QCommandLinkButton>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <type_traits>

namespace {

// The tables hold UTF-8 literals with umlauts and ß, such as "QUICKMENÜ" or "zusammengefaßt";
// fromUtf8 keeps those characters intact.
QString text(const char* s)
{
    return QString::fromUtf8(s);
}

// The member pointer lets one loop in setupUi store each new action in its own field of the form.
struct ActionDef
{
    QAction* TForm1Form::*member;
    const char* name;
    const char* group; // menu group; nullptr for an action in no menu
    const char* caption;
    // hint and shortcut must never be nullptr, with "" meaning none, because setupUi reads their
    // first character to decide whether to set them.
    const char* hint;
    const char* shortcut;
};

// In menu order; a new group starts where the group text changes.
const ActionDef Actions[] = {
    {&TForm1Form::ActProgrammBeenden, "ActProgrammBeenden", "&Programm", "&Beenden", "Programm verlassen", ""},
    {&TForm1Form::ActProgrammoptionen, "ActProgrammoptionen", "&Administration", "&Einstellungen (Prog.Opt.)",
     "Grundeinstellungen zu diesem Programm", ""},
    {&TForm1Form::ActNetzwerkeinstellungen, "ActNetzwerkeinstellungen", "&Administration", "&Netzwerkeinstellungen",
     "Datenbankpfad und Netzwerkeinstellungen", ""},
    {&TForm1Form::ActDatenbanksicherung, "ActDatenbanksicherung", "&Administration", "&Datenbanksicherung",
     "Kopie der Datenbank machen (sichern)", ""},
    {&TForm1Form::ActDatenbankreparatur, "ActDatenbankreparatur", "&Administration", "D&atenbankpflege /-Reparatur",
     "SQLite-Datenbank reparieren & komprimieren", ""},
    {&TForm1Form::ActDatenExport, "ActDatenExport", "&Administration", "Da&ten-Export",
     "Daten aus der Datenbank exportieren", ""},
    {&TForm1Form::ActKunden, "ActKunden", "&Grundeinstellungen", "&Kunden", "", ""},
    {&TForm1Form::ActLeergutarten, "ActLeergutarten", "&Grundeinstellungen", "&Diverov-Arten",
     "genutzte Leergutarten anlegen", ""},
    {&TForm1Form::Erfassung, "Erfassung", "&Diverov", "&Erfassung", "die Ein- und Ausgänge von Diverov erfassen", ""},
    {&TForm1Form::ActSchnellerfassung, "ActSchnellerfassung", "&Diverov", "&Schnellerfassung",
     "schnell mehrere Leergutarten für 1 Kunden erfassen", ""},
    {&TForm1Form::ActBewegungenEinzeln, "ActBewegungenEinzeln", "&Diverov", "&Bewegungen",
     "Anzeige einzelner Leergutbewegungen", ""},
    {&TForm1Form::ActBewegungenSummen, "ActBewegungenSummen", "&Diverov", "Be&wegungen gruppiert",
     "zusammengefasste Leergutbewegungen anzeigen", ""},
    {&TForm1Form::ActSummenLeergutart, "ActSummenLeergutart", "&Diverov", "S&ummen nach Leergutart",
     "Bewegungssummen und Saldo nach Leergutart", ""},
    {&TForm1Form::ActSonstigeStatistik, "ActSonstigeStatistik", "&Diverov", "S&onstige Statistik",
     "diverse Auswertungen und Statistiken", ""},
    {&TForm1Form::ActAnleitungPDF, "ActAnleitungPDF", "&Hilfe", "&Hilfe/Benutzerhandbuch", "", "F1"},
    {&TForm1Form::ActHelpdesk, "ActHelpdesk", "&Hilfe", "H&elpdesk (remote)",
     "Support-Team für Remote-Zugang einladen (nach Anruf)", "F2"},
    {&TForm1Form::ActKundenlogin, "ActKundenlogin", "&Hilfe", "z&um Kundenbereich", "", ""},
    {&TForm1Form::actVovozIdizadaimInternet, "actVovozIdizadaimInternet", "&Hilfe", "&zur Homepage",
     "zur Homepage von Tavro Diverov", ""},
    {&TForm1Form::ActTavroImInternet, "ActTavroImInternet", "&Hilfe", "&weitere Tavro-Produkte",
     "zur Homepage von Tavro (alle Produkte)", ""},
    {&TForm1Form::ActInfo, "ActInfo", "&Hilfe", "I&nfo und Impressum", "", ""},
    {&TForm1Form::ActFAQ, "ActFAQ", "&Hilfe", "&FAQ", "", ""},
    {&TForm1Form::Actduplizieren, "Actduplizieren", nullptr, "Duplizieren", "Datensatz duplizieren", "Ctrl+U"},
};

// Each quick-menu button is tied to an action member; group numbers decide where separator lines
// go.
struct QuickButtonDef
{
    QCommandLinkButton* TForm1Form::*member;
    const char* name;
    QAction* TForm1Form::*action;
    int group;
};

// Top-to-bottom order of the quick menu. A separator goes before each button whose group differs
// from the one before it; with groups 1,1,2,2,3,3,3,3,4,4,4 that is four lines, the first between
// the heading and Button9.
const QuickButtonDef QuickButtons[] = {
    {&TForm1Form::Button9, "Button9", &TForm1Form::ActKunden, 1},
    {&TForm1Form::Button10, "Button10", &TForm1Form::ActLeergutarten, 1},
    {&TForm1Form::Button12, "Button12", &TForm1Form::Erfassung, 2},
    {&TForm1Form::Button11, "Button11", &TForm1Form::ActSchnellerfassung, 2},
    {&TForm1Form::Button16, "Button16", &TForm1Form::ActBewegungenEinzeln, 3},
    {&TForm1Form::Button17, "Button17", &TForm1Form::ActBewegungenSummen, 3},
    {&TForm1Form::Button15, "Button15", &TForm1Form::ActSummenLeergutart, 3},
    {&TForm1Form::Button13, "Button13", &TForm1Form::ActSonstigeStatistik, 3},
    {&TForm1Form::Button21, "Button21", &TForm1Form::ActProgrammoptionen, 4},
    {&TForm1Form::Button18, "Button18", &TForm1Form::ActAnleitungPDF, 4},
    {&TForm1Form::Button20, "Button20", &TForm1Form::ActProgrammBeenden, 4},
};

// Builds the page of the member's class into the member.
template <auto member> MainPage* createPage(TForm1Form& form, ProgramParts& parts, QWidget* parent)
{
    using Page = std::remove_pointer_t<std::remove_reference_t<decltype(form.*member)>>;
    // Page is deduced from the member's pointer type, so &TForm1Form::AdvErfassung builds an
    // EntryPage; every page class needs a constructor taking (ProgramParts&, QWidget*). The tab
    // widget passed as parent owns the page.
    auto* page = new Page(parts, parent);
    form.*member = page;
    return page;
}

struct PageDef
{
    // Every createPage instantiation has this one signature, so pages of different classes fit in
    // one table.
    MainPage* (*create)(TForm1Form& form, ProgramParts& parts, QWidget* parent);
    const char* caption;          // on its tab, which is never shown
    QAction* TForm1Form::*action; // the action that shows it; nullptr: none
};

// The pages in their fixed index order. A new page is an entry here and its member in the form.
const PageDef Pages[] = {
    {createPage<&TForm1Form::AdvErfassung>, "Erfassung", &TForm1Form::Erfassung},
    {createPage<&TForm1Form::AdvBewegungen>, "Bewegungen", &TForm1Form::ActBewegungenEinzeln},
    {createPage<&TForm1Form::AdvBewegungSummen>, "Bewegungen (zusammengefaßt)", &TForm1Form::ActBewegungenSummen},
    {createPage<&TForm1Form::AdvSummenLeergutart>, "SummenLeergutart", &TForm1Form::ActSummenLeergutart},
    {createPage<&TForm1Form::AdvKontenabschluss>, "Kontenabschluß", &TForm1Form::ActSonstigeStatistik},
    {createPage<&TForm1Form::AdvLeergutarten>, "Leergutarten", &TForm1Form::ActLeergutarten},
    {createPage<&TForm1Form::AdvKunden>, "Kunden", &TForm1Form::ActKunden},
    {createPage<&TForm1Form::AdvStart>, "Start", nullptr},
    {createPage<&TForm1Form::AdvDatenexport>, "Datenexport", &TForm1Form::ActDatenExport},
    {createPage<&TForm1Form::AdvEinstellungen>, "Einstellungen", &TForm1Form::ActProgrammoptionen},
};

// A command-link button that stands for its action: caption, hint, icon and enabled state follow
// the action, and a click runs it.
void bindToAction(QCommandLinkButton* button, QAction* action)
{
    // follow reads the action's current state on each call rather than copying it once.
    const auto follow = [button, action] {
        button->setText(action->iconText());
        // For an action without a hint, QAction falls back to its text for the tooltip, which then
        // equals iconText; the comparison drops that duplicate tooltip, while a real hint is kept.
        button->setToolTip(action->toolTip() == action->iconText() ? QString() : action->toolTip());
        // Without an icon of its own the button keeps the arrow of its kind.
        if (!action->icon().isNull())
            button->setIcon(action->icon());
        button->setEnabled(action->isEnabled());
        button->setVisible(action->isVisible());
    };
    // Run once now so that the button starts in the action's present state; afterwards on each
    // change of the action.
    follow();
    // With the button as context, the connection ends when the button is destroyed.
    QObject::connect(action, &QAction::changed, button, follow);
    // A click triggers the action itself, so the button runs the same handlers as the menu entry
    // and shortcut, and is disabled whenever the action is.
    QObject::connect(button, &QAbstractButton::clicked, action, &QAction::trigger);
}

// The sunken horizontal line placed between quick-menu groups.
QFrame* separatorLine(QWidget* parent)
{
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    return line;
}

} // namespace

void TForm1Form::setupUi(QMainWindow* window, ProgramParts& parts)
{
    window->setObjectName(QStringLiteral("Form1"));
    window->setWindowTitle(QStringLiteral("VovozIdizada"));
    window->setMinimumSize(980, 650);
    QFont windowFont = window->font();
    // Segoe UI is preferred; where it is not installed, the window's previous family is used.
    windowFont.setFamilies({QStringLiteral("Segoe UI"), windowFont.family()});
    window->setFont(windowFont);

    // Actions and the menu bar.
    ActionMainMenuBar1 = new QMenuBar(window);
    ActionMainMenuBar1->setObjectName(QStringLiteral("ActionMainMenuBar1"));
    window->setMenuBar(ActionMainMenuBar1);
    QMenu* menu = nullptr;
    // Actions are parented to the window; the loop keeps the table's order for the menus.
    for (const ActionDef& def : Actions) {
        auto* action = new QAction(text(def.caption), window);
        action->setObjectName(text(def.name));
        // An empty hint leaves tooltip and status tip unset.
        if (*def.hint) {
            action->setToolTip(text(def.hint));
            action->setStatusTip(text(def.hint));
        }
        if (*def.shortcut)
            action->setShortcut(QKeySequence(text(def.shortcut)));
        // Stored before any further use, so the members are filled by the time the quick buttons
        // are bound below.
        this->*def.member = action;
        // Actduplizieren takes this branch; continue leaves the current menu untouched, so a
        // following grouped action would still join the menu before it.
        if (!def.group) {
            // Its shortcut wins over a cell editor's own binding of the key.
            ProgramShortcuts::add(action);
            // Adding the action to the window lets its shortcut work although it sits in no menu.
            window->addAction(action);
            continue;
        }
        // A new menu opens only when the group text differs from the last menu's title, so rows of
        // one group must be adjacent; an "&Administration" row placed after "&Grundeinstellungen"
        // would open a second Administration menu.
        if (!menu || menu->title() != text(def.group)) {
            menu = ActionMainMenuBar1->addMenu(text(def.group));
            menu->setToolTipsVisible(true);
        }
        menu->addAction(action);
    }

    auto* central = new QWidget(window);
    central->setObjectName(QStringLiteral("CentralPanel"));
    auto* centralLayout = new QHBoxLayout(central);
    centralLayout->setContentsMargins(0, 0, 0, 0);
    centralLayout->setSpacing(0);
    window->setCentralWidget(central);

    // Quick menu, always open on the left.
    SplitView1 = new QFrame(central);
    SplitView1->setObjectName(QStringLiteral("SplitView1"));
    SplitView1->setFrameShape(QFrame::StyledPanel);
    // Only the starting width; setfontsize in TForm1 sets the quick menu's width for the font size
    // and the screen.
    SplitView1->setFixedWidth(250);
    auto* quickLayout = new QVBoxLayout(SplitView1);
    LabelQuickmenu = new QLabel(text("QUICKMENÜ"), SplitView1);
    LabelQuickmenu->setObjectName(QStringLiteral("LabelQuickmenu"));
    LabelQuickmenu->setAlignment(Qt::AlignCenter);
    QFont headingFont = LabelQuickmenu->font();
    headingFont.setBold(true);
    LabelQuickmenu->setFont(headingFont);
    quickLayout->addWidget(LabelQuickmenu);
    // No table group is 0, so a separator always comes before the first button.
    int group = 0;
    for (const QuickButtonDef& def : QuickButtons) {
        if (def.group != group) {
            quickLayout->addWidget(separatorLine(SplitView1));
            group = def.group;
        }
        auto* button = new QCommandLinkButton(SplitView1);
        button->setObjectName(text(def.name));
        // Reached by mouse, menu and shortcut; typing that leaves a grid must not press one.
        button->setFocusPolicy(Qt::NoFocus);
        // The action member was set by the Actions loop above.
        bindToAction(button, this->*def.action);
        quickLayout->addWidget(button);
        this->*def.member = button;
    }
    quickLayout->addStretch();
    centralLayout->addWidget(SplitView1);

    // Page area; its tabs are hidden by the show handler.
    Panel6 = new QWidget(central);
    Panel6->setObjectName(QStringLiteral("Panel6"));
    auto* pageLayout = new QVBoxLayout(Panel6);
    pageLayout->setContentsMargins(0, 0, 0, 0);
    PageControl1 = new QTabWidget(Panel6);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    PageControl1->setDocumentMode(true);
    // Tabs are added in table order, so a tab index and the position in m_pageActions name the
    // same page.
    for (const PageDef& def : Pages) {
        MainPage* page = def.create(*this, parts, PageControl1);
        PageControl1->addTab(page, text(def.caption));
        // The Start page's entry has no action and keeps nullptr here.
        m_pageActions.append({page, def.action ? this->*def.action : nullptr});
    }
    pageLayout->addWidget(PageControl1);
    centralLayout->addWidget(Panel6, 1);

    // Status bar: date, time, internet and database panels.
    AdvOfficeStatusBar1 = new QStatusBar(window);
    AdvOfficeStatusBar1->setObjectName(QStringLiteral("AdvOfficeStatusBar1"));
    window->setStatusBar(AdvOfficeStatusBar1);
    // Permanent widgets sit at the right in the order they are added, so the panels appear date,
    // time, internet, database from left to right; stretch 0 sizes each one to its text.
    const auto panel = [this](const char* name, Qt::TextFormat format, int stretch) {
        auto* label = new QLabel(AdvOfficeStatusBar1);
        label->setObjectName(text(name));
        label->setTextFormat(format);
        label->setFrameShape(QFrame::StyledPanel);
        AdvOfficeStatusBar1->addPermanentWidget(label, stretch);
        return label;
    };
    PanelDatum = panel("PanelDatum", Qt::PlainText, 0);
    PanelUhrzeit = panel("PanelUhrzeit", Qt::PlainText, 0);
    // Only the internet panel renders markup; the other panels show their text literally.
    PanelInternet = panel("PanelInternet", Qt::RichText, 0);
    PanelDatenbank = panel("PanelDatenbank", Qt::PlainText, 0);
    // Room on the left for the hints the window's widgets give in the status line.
    AdvOfficeStatusBar1->addWidget(new QWidget(AdvOfficeStatusBar1), 1);

    StatusClock = new QTimer(window);
    StatusClock->setObjectName(QStringLiteral("StatusClock"));
    // Neither timer is started in setupUi.
    StatusClock->setInterval(1000);

    Timer1 = new QTimer(window);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(1000);
    // Single-shot: each start() gives one tick a second later, which is how the administration
    // actions re-run the start-up sequence through Timer1->start().
    Timer1->setSingleShot(true);
}

// Built from m_pageActions, so the list is empty before setupUi and in tab order afterwards.
QList<MainPage*> TForm1Form::pages() const
{
    QList<MainPage*> pages;
    for (const auto& [page, action] : m_pageActions)
        pages << page;
    return pages;
}

void TForm1Form::assignActionIcons(const IconCollection& icons)
{
    // Must run after setupUi, as it calls setIcon on every listed action member; the names are
    // keys into the icon collection.
    static const std::pair<QAction * TForm1Form::*, const char*> names[] = {
        {&TForm1Form::ActProgrammBeenden, "exit"},
        {&TForm1Form::ActProgrammoptionen, "zahnrad"},
        {&TForm1Form::ActNetzwerkeinstellungen, "netzwerk"},
        {&TForm1Form::ActDatenbanksicherung, "sichern"},
        {&TForm1Form::ActDatenbankreparatur, "wartung"},
        {&TForm1Form::ActDatenExport, "csv"},
        {&TForm1Form::ActKunden, "person"},
        {&TForm1Form::ActLeergutarten, "paket"},
        {&TForm1Form::Erfassung, "edit2"},
        {&TForm1Form::ActSchnellerfassung, "Quickform"},
        {&TForm1Form::ActBewegungenEinzeln, "liste"},
        {&TForm1Form::ActBewegungenSummen, "liste2"},
        {&TForm1Form::ActSummenLeergutart, "plusMinus"},
        {&TForm1Form::ActSonstigeStatistik, "statistik"},
        {&TForm1Form::ActAnleitungPDF, "Hilfe"},
        {&TForm1Form::ActHelpdesk, "helpdesk"},
        {&TForm1Form::ActKundenlogin, "key"},
        {&TForm1Form::actVovozIdizadaimInternet, "globe"},
        {&TForm1Form::ActTavroImInternet, "link"},
        {&TForm1Form::ActInfo, "info"},
        {&TForm1Form::ActFAQ, "suche"},
        {&TForm1Form::Actduplizieren, "duplizieren"},
    };
    for (const auto& [action, name] : names)
        (this->*action)->setIcon(icons.icon(text(name)));
}
