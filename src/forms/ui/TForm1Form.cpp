// The main window's components: actions with their menu, the quick menu, the pages, the Start page,
// the status bar and the window-level timer. Behaviour lives in src/ui/TForm1.cpp.

#include "BuildInfo.h"
#include "data/Globals.h"
#include "data/TDM2.h"
#include "ui/TForm1.h"

#include <QAction>
#include <QCheckBox>
#include <QColorDialog>
#include <QCommandLinkButton>
#include <QDateTimeEdit>
#include <QFileDialog>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Converts a UTF-8 literal to a QString, so that umlauts in the tables' texts, such as "QUICKMENÜ"
// or "Datensatz löschen?", come through intact.
QString text(const char* s)
{
    return QString::fromUtf8(s);
}

// One row of the action table. member is a pointer to the TForm1 field that createComponents fills
// with the new action. An empty hint or shortcut string means that none is set, because the loop
// tests only the first character.
struct ActionDef
{
    QAction* TForm1::*member;
    const char* name;
    const char* group; // menu group; nullptr for an action in no menu
    const char* caption;
    const char* hint;
    const char* shortcut;
};

// In menu order; a new group starts where the group text changes.
const ActionDef Actions[] = {
    {&TForm1::ActProgrammBeenden, "ActProgrammBeenden", "&Programm", "&Beenden", "Programm verlassen", ""},
    {&TForm1::ActProgrammoptionen, "ActProgrammoptionen", "&Administration", "&Einstellungen (Prog.Opt.)",
     "Grundeinstellungen zu diesem Programm", ""},
    {&TForm1::ActNetzwerkeinstellungen, "ActNetzwerkeinstellungen", "&Administration", "&Netzwerkeinstellungen",
     "Datenbankpfad und Netzwerkeinstellungen", ""},
    {&TForm1::ActDatenbanksicherung, "ActDatenbanksicherung", "&Administration", "&Datenbanksicherung",
     "Kopie der Datenbank machen (sichern)", ""},
    {&TForm1::ActDatenbankreparatur, "ActDatenbankreparatur", "&Administration", "D&atenbankpflege /-Reparatur",
     "MS-Access Datenbank reparieren & komprimieren", ""},
    {&TForm1::ActDatenExport, "ActDatenExport", "&Administration", "Da&ten-Export",
     "Daten aus der Datenbank exportieren", ""},
    {&TForm1::ActKunden, "ActKunden", "&Grundeinstellungen", "&Kunden", "", ""},
    {&TForm1::ActLeergutarten, "ActLeergutarten", "&Grundeinstellungen", "&Diverov-Arten",
     "genutzte Leergutarten anlegen", ""},
    {&TForm1::Erfassung, "Erfassung", "&Diverov", "&Erfassung", "die Ein- und Ausgänge von Diverov erfassen", ""},
    {&TForm1::ActSchnellerfassung, "ActSchnellerfassung", "&Diverov", "&Schnellerfassung",
     "schnell mehrere Leergutarten für 1 Kunden erfassen", ""},
    {&TForm1::ActBewegungenEinzeln, "ActBewegungenEinzeln", "&Diverov", "&Bewegungen",
     "Anzeige einzelner Leergutbewegungen", ""},
    {&TForm1::ActBewegungenSummen, "ActBewegungenSummen", "&Diverov", "Be&wegungen gruppiert",
     "zusammengefasste Leergutbewegungen anzeigen", ""},
    {&TForm1::ActSummenLeergutart, "ActSummenLeergutart", "&Diverov", "S&ummen nach Leergutart",
     "Bewegungssummen und Saldo nach Leergutart", ""},
    {&TForm1::ActSonstigeStatistik, "ActSonstigeStatistik", "&Diverov", "S&onstige Statistik",
     "diverse Auswertungen und Statistiken", ""},
    {&TForm1::ActAnleitungPDF, "ActAnleitungPDF", "&Hilfe", "&Hilfe/Benutzerhandbuch", "", "F1"},
    {&TForm1::ActHelpdesk, "ActHelpdesk", "&Hilfe", "H&elpdesk (remote)",
     "Support-Team für Remote-Zugang einladen (nach Anruf)", "F2"},
    {&TForm1::ActKundenlogin, "ActKundenlogin", "&Hilfe", "z&um Kundenbereich", "", ""},
    {&TForm1::actVovozIdizadaimInternet, "actVovozIdizadaimInternet", "&Hilfe", "&zur Homepage",
     "zur Homepage von Tavro Diverov", ""},
    {&TForm1::ActTavroImInternet, "ActTavroImInternet", "&Hilfe", "&weitere Tavro-Produkte",
     "zur Homepage von Tavro (alle Produkte)", ""},
    {&TForm1::ActInfo, "ActInfo", "&Hilfe", "I&nfo und Impressum", "", ""},
    {&TForm1::ActFAQ, "ActFAQ", "&Hilfe", "&FAQ", "", ""},
    {&TForm1::Actduplizieren, "Actduplizieren", nullptr, "Duplizieren", "Datensatz duplizieren", "Ctrl+U"},
};

// One quick-menu button. member receives the button and action is the already created action it is
// bound to. group is a block number: a separator line goes above each button whose group differs
// from the previous button's.
struct QuickButtonDef
{
    QCommandLinkButton* TForm1::*member;
    const char* name;
    QAction* TForm1::*action;
    int group;
};

// The group numbers give four blocks: Button9, Button12, Button16 and Button21 each get a
// separator above them. Groups are compared only with the row before, so a group number used again
// further down would start a new block.
const QuickButtonDef QuickButtons[] = {
    {&TForm1::Button9, "Button9", &TForm1::ActKunden, 1},
    {&TForm1::Button10, "Button10", &TForm1::ActLeergutarten, 1},
    {&TForm1::Button12, "Button12", &TForm1::Erfassung, 2},
    {&TForm1::Button11, "Button11", &TForm1::ActSchnellerfassung, 2},
    {&TForm1::Button16, "Button16", &TForm1::ActBewegungenEinzeln, 3},
    {&TForm1::Button17, "Button17", &TForm1::ActBewegungenSummen, 3},
    {&TForm1::Button15, "Button15", &TForm1::ActSummenLeergutart, 3},
    {&TForm1::Button13, "Button13", &TForm1::ActSonstigeStatistik, 3},
    {&TForm1::Button21, "Button21", &TForm1::ActProgrammoptionen, 4},
    {&TForm1::Button18, "Button18", &TForm1::ActAnleitungPDF, 4},
    {&TForm1::Button20, "Button20", &TForm1::ActProgrammBeenden, 4},
};

// One page of PageControl1: member receives the empty page widget and caption becomes its tab
// text.
struct PageDef
{
    QWidget* TForm1::*member;
    const char* name;
    const char* caption;
};

// In index order.
const PageDef Pages[] = {
    {&TForm1::AdvErfassung, "AdvErfassung", "Erfassung"},
    {&TForm1::AdvBewegungen, "AdvBewegungen", "Bewegungen"},
    {&TForm1::AdvBewegungSummen, "AdvBewegungSummen", "Bewegungen (zusammengefaßt)"},
    {&TForm1::AdvSummenLeergutart, "AdvSummenLeergutart", "SummenLeergutart"},
    {&TForm1::AdvKontenabschluss, "AdvKontenabschluss", "Kontenabschluß"},
    {&TForm1::AdvLeergutarten, "AdvLeergutarten", "Leergutarten"},
    {&TForm1::AdvKunden, "AdvKunden", "Kunden"},
    {&TForm1::AdvStart, "AdvStart", "Start"},
    {&TForm1::AdvDatenexport, "AdvDatenexport", "Datenexport"},
    {&TForm1::AdvEinstellungen, "AdvEinstellungen", "Einstellungen"},
};

// A command-link button that stands for its action: caption, hint, icon and enabled state follow
// the action, and a click runs it.
void bindToAction(QCommandLinkButton* button, QAction* action)
{
    // Copies the action's state onto the button. It runs once now and again on every
    // QAction::changed, so a later change to the action's icon, text, enabled or visible state
    // also shows on the button.
    const auto follow = [button, action] {
        button->setText(action->iconText());
        // QAction derives its tooltip from its text when none is set. A tooltip equal to the
        // caption would only repeat the button text, so actions with an empty hint in the table
        // get no button tooltip.
        button->setToolTip(action->toolTip() == action->iconText() ? QString() : action->toolTip());
        // Without an icon of its own the button keeps the arrow of its kind.
        if (!action->icon().isNull())
            button->setIcon(action->icon());
        button->setEnabled(action->isEnabled());
        button->setVisible(action->isVisible());
    };
    follow();
    // The button is the context object, so the connection ends when either the button or the
    // action is destroyed, and follow never runs on a deleted button.
    QObject::connect(action, &QAction::changed, button, follow);
    // clicked carries a bool that trigger() does not take; Qt drops the extra argument.
    QObject::connect(button, &QAbstractButton::clicked, action, &QAction::trigger);
}

QFrame* separatorLine(QWidget* parent)
{
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    return line;
}

} // namespace

// Builds the window's widgets from the tables above and stores each one in its TForm1 member. The
// order matters: the quick buttons bind to actions made by the first loop, and the Start page,
// date pickers and settings box go onto pages made by the page loop. createWindowComponents runs
// last, after all actions exist.
void TForm1::createComponents()
{
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("VovozIdizada"));
    setMinimumSize(980, 650);
    QFont windowFont = font();
    // Segoe UI comes first and the inherited family stays as the fallback, so the window keeps a
    // usable font where Segoe UI is not installed.
    windowFont.setFamilies({QStringLiteral("Segoe UI"), windowFont.family()});
    setFont(windowFont);

    // Actions and the menu bar.
    ActionMainMenuBar1 = new QMenuBar(this);
    ActionMainMenuBar1->setObjectName(QStringLiteral("ActionMainMenuBar1"));
    setMenuBar(ActionMainMenuBar1);
    QMenu* menu = nullptr;
    // Menus are made as the rows come: a new menu starts whenever the group text differs from the
    // current menu's title. For example, the five "&Administration" rows fill one menu. A group
    // name repeated after a different group would get a second menu with the same title.
    for (const ActionDef& def : Actions) {
        auto* action = new QAction(text(def.caption), this);
        action->setObjectName(text(def.name));
        if (*def.hint) {
            action->setToolTip(text(def.hint));
            action->setStatusTip(text(def.hint));
        }
        // QKeySequence parses the portable text form, e.g. "F1" or "Ctrl+U".
        if (*def.shortcut)
            action->setShortcut(QKeySequence(text(def.shortcut)));
        // Writing through the pointer to member fills the named field, e.g. TForm1::ActKunden. The
        // quick-button loop reads these fields later, so this loop must come first.
        this->*def.member = action;
        // An action without a group is added to the window itself rather than to a menu, so its
        // shortcut (Ctrl+U for Actduplizieren) still works while the window is active.
        if (!def.group) {
            addAction(action);
            continue;
        }
        if (!menu || menu->title() != text(def.group)) {
            menu = ActionMainMenuBar1->addMenu(text(def.group));
            // Menus do not show action tooltips by default; this turns on the table's hints on
            // hover.
            menu->setToolTipsVisible(true);
        }
        menu->addAction(action);
    }

    auto* central = new QWidget(this);
    central->setObjectName(QStringLiteral("CentralPanel"));
    auto* centralLayout = new QHBoxLayout(central);
    centralLayout->setContentsMargins(0, 0, 0, 0);
    centralLayout->setSpacing(0);
    setCentralWidget(central);

    // Quick menu, always open on the left.
    SplitView1 = new QFrame(central);
    SplitView1->setObjectName(QStringLiteral("SplitView1"));
    SplitView1->setFrameShape(QFrame::StyledPanel);
    // The fixed width keeps the quick menu from resizing with the window; the page area takes all
    // the remaining width.
    SplitView1->setFixedWidth(250);
    auto* quickLayout = new QVBoxLayout(SplitView1);
    LabelQuickmenu = new QLabel(text("QUICKMENÜ"), SplitView1);
    LabelQuickmenu->setObjectName(QStringLiteral("LabelQuickmenu"));
    LabelQuickmenu->setAlignment(Qt::AlignCenter);
    QFont headingFont = LabelQuickmenu->font();
    headingFont.setBold(true);
    LabelQuickmenu->setFont(headingFont);
    quickLayout->addWidget(LabelQuickmenu);
    // Starts at 0, which is below every group number in QuickButtons, so the first button also
    // gets a separator under the heading.
    int group = 0;
    for (const QuickButtonDef& def : QuickButtons) {
        if (def.group != group) {
            quickLayout->addWidget(separatorLine(SplitView1));
            group = def.group;
        }
        auto* button = new QCommandLinkButton(SplitView1);
        button->setObjectName(text(def.name));
        // The buttons are bound before any action has an icon. assignActionIcons sets the icons
        // later, and the changed signal carries them to the buttons.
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
    // Document mode draws the tab widget without its frame, so the pages sit flush in Panel6.
    PageControl1->setDocumentMode(true);
    // Each tab's index is its row in Pages; for example, AdvStart is index 7 and AdvEinstellungen
    // is index 9.
    for (const PageDef& def : Pages) {
        auto* page = new QWidget(PageControl1);
        page->setObjectName(text(def.name));
        PageControl1->addTab(page, text(def.caption));
        this->*def.member = page;
    }
    pageLayout->addWidget(PageControl1);
    // Stretch factor 1 gives the page area all the width that the fixed 250-pixel quick menu
    // leaves.
    centralLayout->addWidget(Panel6, 1);

    // Start page: status label above the picture, progress bar at the foot.
    auto* startLayout = new QVBoxLayout(AdvStart);
    // The stretches above the label and below the picture centre both vertically and push the
    // progress bar to the foot of the page.
    startLayout->addStretch();
    LabelStart = new QLabel(QStringLiteral("..."), AdvStart);
    LabelStart->setObjectName(QStringLiteral("LabelStart"));
    LabelStart->setAlignment(Qt::AlignCenter);
    startLayout->addWidget(LabelStart);
    Image2 = new QLabel(AdvStart);
    Image2->setObjectName(QStringLiteral("Image2"));
    Image2->setAlignment(Qt::AlignCenter);
    QFont titleFont = Image2->font();
    // The title font is three times the inherited point size and bold; for example, 9 pt becomes
    // 27 pt.
    titleFont.setPointSize(titleFont.pointSize() * 3);
    titleFont.setBold(true);
    Image2->setFont(titleFont);
    Image2->setText(QStringLiteral("VovozIdizada"));
    startLayout->addWidget(Image2);
    startLayout->addStretch();
    ProgressBar1 = new QProgressBar(AdvStart);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    // The range is 0 to 100, so any value given to the bar reads as a percentage.
    ProgressBar1->setRange(0, 100);
    ProgressBar1->setValue(0);
    startLayout->addWidget(ProgressBar1);

    // Period pickers of the balance pages and the focus-highlight box of the settings page; the
    // pages' other controls come with the pages.
    const auto datePicker = [](QWidget* page, const char* name, const char* format) {
        auto* picker = new QDateTimeEdit(page);
        picker->setObjectName(text(name));
        // The calendar popup lets a date be picked from a month view instead of only typed into
        // the shown format.
        picker->setCalendarPopup(true);
        picker->setDisplayFormat(text(format));
        return picker;
    };
    auto* movementsBar = new QHBoxLayout;
    wwDBDateTimePicker1 = datePicker(AdvBewegungen, "wwDBDateTimePicker1", "dd.MM.yyyy");
    wwDBDateTimePicker2 = datePicker(AdvBewegungen, "wwDBDateTimePicker2", "dd.MM.yyyy");
    movementsBar->addWidget(wwDBDateTimePicker1);
    movementsBar->addWidget(wwDBDateTimePicker2);
    movementsBar->addStretch();
    (new QVBoxLayout(AdvBewegungen))->addLayout(movementsBar);
    // The page's layout was created unnamed on the line before. The expanding spacer keeps the
    // date bar at the top of the page.
    AdvBewegungen->layout()->addItem(new QSpacerItem(0, 0, QSizePolicy::Minimum, QSizePolicy::Expanding));
    auto* balancesBar = new QHBoxLayout;
    pickdatumvon11 = datePicker(AdvBewegungSummen, "pickdatumvon11", "dd.MM.yyyy");
    pickdatumbis11 = datePicker(AdvBewegungSummen, "pickdatumbis11", "dd.MM.yyyy");
    balancesBar->addWidget(pickdatumvon11);
    balancesBar->addWidget(pickdatumbis11);
    balancesBar->addStretch();
    (new QVBoxLayout(AdvBewegungSummen))->addLayout(balancesBar);
    AdvBewegungSummen->layout()->addItem(new QSpacerItem(0, 0, QSizePolicy::Minimum, QSizePolicy::Expanding));
    auto* settingsLayout = new QVBoxLayout(AdvEinstellungen);
    checkfocushelper = new QCheckBox(text("Focushilfe"), AdvEinstellungen);
    checkfocushelper->setObjectName(text("checkfocushelper"));
    settingsLayout->addWidget(checkfocushelper);
    settingsLayout->addStretch();

    // Status bar: date, time, internet and database panels.
    AdvOfficeStatusBar1 = new QStatusBar(this);
    AdvOfficeStatusBar1->setObjectName(QStringLiteral("AdvOfficeStatusBar1"));
    setStatusBar(AdvOfficeStatusBar1);
    // Permanent widgets sit at the right of the status bar and are not covered by temporary
    // messages such as the actions' status tips. Only PanelDatenbank has stretch 1, so it takes
    // any spare width.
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
    // Rich text, so this panel's text may carry markup; the other panels show their text
    // literally.
    PanelInternet = panel("PanelInternet", Qt::RichText, 0);
    PanelDatenbank = panel("PanelDatenbank", Qt::PlainText, 1);

    // The timer is created stopped; only its one-second interval is set here.
    m_clockTimer = new QTimer(this);
    m_clockTimer->setObjectName(QStringLiteral("StatusClock"));
    m_clockTimer->setInterval(1000);

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(1000);
    // Single-shot: once started, it fires one time after one second and then stays stopped until
    // it is started again.
    Timer1->setSingleShot(true);

    createWindowComponents();
}

namespace {
// A component without a control: its name and the settings its users read.
QObject* component(QObject* owner, const char* name, std::initializer_list<std::pair<const char*, QVariant>> settings)
{
    // The object is owned by owner and deleted with it. Each setting is stored as a dynamic
    // property, readable by its key through property(); a repeated key keeps the last value.
    auto* c = new QObject(owner);
    c->setObjectName(text(name));
    for (const auto& [key, value] : settings)
        c->setProperty(key, value);
    return c;
}
} // namespace

void TForm1::createWindowComponents()
{
    // Each action becomes a property named after its object name, e.g. "ActKunden", holding the
    // QAction pointer. Every action from the table was created with the window as parent, so the
    // direct-children search finds all of them. This must run after createComponents' action loop.
    ActionManager1 = component(this, "ActionManager1", {});
    for (QAction* action : findChildren<QAction*>(Qt::FindDirectChildrenOnly))
        ActionManager1->setProperty(action->objectName().toUtf8().constData(), QVariant::fromValue(action));

    // These settings are stored only as properties on a bare QObject; nothing in this file reads
    // them.
    WebUpdate1 = component(this, "WebUpdate1",
                           {{"Path", text("/secure/VovozIdizada.INF")},
                            {"UpdateUpdate", text("silent")},
                            {"UseCRC32", true},
                            {"VersionCheck", text("always")},
                            {"LogFileName", text("WUPDATE.LOG")},
                            {"TempDirectory", text(".")},
                            {"CertCheck", false},
                            {"Agent", text("TWebUpdate")},
                            {"Signature", text("WebUpdate")},
                            {"PostUpdateInfo", false},
                            {"DateFormat", text("dd/mm/yyyy")},
                            {"TimeFormat", text("hh:nn")}});
    WebUpdateWizard1 =
        component(this, "WebUpdateWizard1", {{"AutoStart", true}, {"AutoRun", true}, {"Caption", text("TavroUpdate")}});
    WebUpdateWizardGerman1 = component(this, "WebUpdateWizardGerman1",
                                       {{"Welcome", text("Versionsprüfung starten")},
                                        {"StartButton", text("Start")},
                                        {"NextButton", text("Folgende")},
                                        {"ExitButton", text("Verlassen")},
                                        {"RestartButton", text("Neustart")},
                                        {"CancelButton", text("Löschen")},
                                        {"FailedDownload", text("Failed to download updates")},
                                        {"GetUpdateButton", text("Update")},
                                        {"NewVersionFound", text("Neue Version gefunden")},
                                        {"NewVersion", text("Neue Version")},
                                        {"NoNewVersionAvail", text("Keine neue Version vorhanden.")},
                                        {"NewVersionAvail", text("Neue Version vorhanden.")},
                                        {"CurrentVersion", text("Aktuelle Version")},
                                        {"NoFilesFound", text("Keine Dateien auf dem Server vorhanden")},
                                        {"NoUpdateOnServer", text("kein update vorhanden auf Server ...")},
                                        {"CannotConnect", text("Konnte kein Anschluß am Update Server machen oder")},
                                        {"WhatsNew", text("Neues im Update")},
                                        {"License", text("Lizenzvereinbarung")},
                                        {"AcceptLicense", text("Ich nehme an")},
                                        {"NotAcceptLicense", text("Ich nehme nicht an")},
                                        {"ComponentsAvail", text("Bestandteile des Updates")},
                                        {"DownloadingFiles", text("Lade neue Programmversion herunter")},
                                        {"CurrentProgress", text("Download Datei")},
                                        {"TotalProgress", text("Update-Fortschritt")},
                                        {"UpdateComplete", text("Update komplett ...")},
                                        {"RestartInfo", text("Neustart der Anwendung erforderlich")},
                                        {"WhatsNewPopup", text("View in Notepad")},
                                        {"LicensePopup", text("View in Notepad")}});
    WebCopy1 = component(this, "WebCopy1", {});
    // LinkTime is the build time from BuildInfo.h, read as seconds since the epoch in UTC.
    ExeInfo1 = component(this, "ExeInfo1",
                         {{"ProductName", text(VOVOZIDIZADA_PRODUCT_NAME)},
                          {"ProductVersion", text(VOVOZIDIZADA_PRODUCT_VERSION)},
                          {"LegalCopyright", text(VOVOZIDIZADA_LEGAL_COPYRIGHT)},
                          {"LinkTime", QDateTime::fromSecsSinceEpoch(VOVOZIDIZADA_BUILD_TIME, Qt::UTC)}});
    VirtualImageList1 = component(this, "VirtualImageList1", {});
    wwController1 = component(this, "wwController1", {{"Frame", text("all sides")}});
    wwIntl2 = component(this, "wwIntl2",
                        {{"ConfirmDelete", text("Datensatz löschen?")},
                         {"CancelChanges", text("Änderungen an diesem Datensatz verwerfen ?")},
                         {"InvalidCharacters", text("Ungültige Zeichen ! Feld : ")},
                         {"NoMatch", text("Keine Übereinstimmung gefunden")},
                         {"NoMoreMatches", text("Keine weiteren Übereinstimmungen gefunden")},
                         {"DiscardChanges", text("Es wurden Änderungen vorgenommen! Sollen sie verworfen werden ?")},
                         {"NoCriteria", text("Es wurden keine Suchkriterien ausgewählt")},
                         {"SaveChanges", text("Änderungen speichern ?")},
                         {"OKButton", text("&OK")},
                         {"CancelButton", text("Abbruch")}});
    AdvToolBarOfficeStyler1 = component(this, "AdvToolBarOfficeStyler1", {});
    AdvOfficeStatusBarOfficeStyler1 = component(this, "AdvOfficeStatusBarOfficeStyler1", {});

    AdvPopupMenu3 = new QMenu(this);
    AdvPopupMenu3->setObjectName(text("AdvPopupMenu3"));
    // The returned action is owned by the menu, so it is not a direct child of the window.
    AdvPopupMenu3->addAction(text("Details..."));

    SaveDialog2 = new QFileDialog(this);
    SaveDialog2->setObjectName(text("SaveDialog2"));
    SaveDialog2->setAcceptMode(QFileDialog::AcceptSave);
    // The save dialog appends "mdb" when the name the user types has no extension.
    SaveDialog2->setDefaultSuffix(text("mdb"));

    ColorDialog1 = new QColorDialog(this);
    ColorDialog1->setObjectName(text("ColorDialog1"));
}

// A call made before the data module or its icon collection exists returns without change.
// Otherwise each listed action gets the icon of its name from SVG_IC, and the bound quick buttons
// follow through their changed connection.
void TForm1::assignActionIcons()
{
    // The image list draws from the data module's icon collection, which exists only after the
    // window: the icons are given when the window is first shown.
    static const std::pair<QAction * TForm1::*, const char*> icons[] = {
        {&TForm1::ActProgrammBeenden, "exit"},
        {&TForm1::ActProgrammoptionen, "zahnrad"},
        {&TForm1::ActNetzwerkeinstellungen, "netzwerk"},
        {&TForm1::ActDatenbanksicherung, "sichern"},
        {&TForm1::ActDatenbankreparatur, "wartung"},
        {&TForm1::ActDatenExport, "csv"},
        {&TForm1::ActKunden, "person"},
        {&TForm1::ActLeergutarten, "paket"},
        {&TForm1::Erfassung, "edit2"},
        {&TForm1::ActSchnellerfassung, "Quickform"},
        {&TForm1::ActBewegungenEinzeln, "liste"},
        {&TForm1::ActBewegungenSummen, "liste2"},
        {&TForm1::ActSummenLeergutart, "plusMinus"},
        {&TForm1::ActSonstigeStatistik, "statistik"},
        {&TForm1::ActAnleitungPDF, "Hilfe"},
        {&TForm1::ActHelpdesk, "helpdesk"},
        {&TForm1::ActKundenlogin, "key"},
        {&TForm1::actVovozIdizadaimInternet, "globe"},
        {&TForm1::ActTavroImInternet, "link"},
        {&TForm1::ActInfo, "info"},
        {&TForm1::ActFAQ, "suche"},
        {&TForm1::Actduplizieren, "duplizieren"},
    };
    if (!DM2 || !DM2->SVG_IC)
        return;
    for (const auto& [action, name] : icons)
        (this->*action)->setIcon(DM2->SVG_IC->icon(text(name)));
    // Sets the image list's Source property to the collection as a QObject pointer, so that users
    // of VirtualImageList1 can reach the same icons.
    VirtualImageList1->setProperty("Source", QVariant::fromValue<QObject*>(DM2->SVG_IC));
}
