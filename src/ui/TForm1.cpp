#include "TForm1.h"

#include "EntryPage.h"
#include "StyleManager.h"
#include "TemplateDownload.h"
#include "UiGlobals.h"
#include "data/DatabaseConnector.h"
#include "data/Globals.h"
#include "data/LocalSettings.h"
#include "data/TDM2.h"
#include "data/TDatabaseChecker.h"
#include "platform/Clock.h"
#include "platform/Errors.h"
#include "platform/Prompt.h"
#include "platform/gui/DataGrid.h"
#include "platform/gui/GridLayoutIni.h"
#include "services/FocusHelper.h"
#include "services/ProgramIni.h"
#include "services/ServicesGlobals.h"
#include "services/TGF.h"
#include "services/UpdateCheck.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDateTimeEdit>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QLocale>
#include <QMenuBar>
#include <QProgressBar>
#include <QScopeGuard>
#include <QScreen>
#include <QShowEvent>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTime>
#include <QTimer>

namespace {

bool isNetworkPath(const QString& path)
{
    return path.startsWith(QLatin1String("//")) || path.startsWith(QLatin1String("\\\\"));
}

// Day, month and year with the separator of the workstation's short date.
QString statusDate(const QDate& date)
{
    const QString format = QLocale().dateFormat(QLocale::ShortFormat);
    QChar separator = QLatin1Char('.');
    for (const QChar c : format) {
        if (!c.isLetter()) {
            separator = c;
            break;
        }
    }
    return date.toString(QStringLiteral("dd%1MM%1yyyy").arg(separator));
}

} // namespace

TForm1::TForm1(QWidget* parent) : QMainWindow(parent)
{
    createComponents();
    bindEvents();
    FormCreate();
}

TForm1::~TForm1()
{
    if (FormSize1 && m_placementRestored)
        FormSize1->save(*this); // once more as the window goes; a failure was reported on close
    if (IniFile == m_programIni.get())
        IniFile = nullptr;
}

void TForm1::bindEvents()
{
    connect(ActProgrammBeenden, &QAction::triggered, this, &TForm1::ActProgrammBeendenExecute);
    connect(ActProgrammoptionen, &QAction::triggered, this, &TForm1::ActProgrammoptionenExecute);
    connect(ActDatenExport, &QAction::triggered, this, &TForm1::ActDatenExportExecute);
    connect(ActKunden, &QAction::triggered, this, &TForm1::ActKundenExecute);
    connect(ActLeergutarten, &QAction::triggered, this, &TForm1::ActLeergutartenExecute);
    connect(Erfassung, &QAction::triggered, this, &TForm1::ErfassungExecute);
    connect(ActBewegungenEinzeln, &QAction::triggered, this, &TForm1::ActBewegungenEinzelnExecute);
    connect(ActBewegungenSummen, &QAction::triggered, this, &TForm1::ActBewegungenSummenExecute);
    connect(ActSummenLeergutart, &QAction::triggered, this, &TForm1::ActSummenLeergutartExecute);
    connect(ActSonstigeStatistik, &QAction::triggered, this, &TForm1::ActSonstigeStatistikExecute);
    connect(Timer1, &QTimer::timeout, this, &TForm1::Timer1Timer);
    connect(checkfocushelper, &QCheckBox::clicked, this, &TForm1::checkfocushelperClick);
    connect(Actduplizieren, &QAction::triggered, this, &TForm1::ActduplizierenExecute);
    connect(m_clockTimer, &QTimer::timeout, this, &TForm1::updateClockPanels);
}

QString TForm1::programFolder(const QStringList& arguments)
{
    QString folder;
    const qsizetype i = arguments.indexOf(QStringLiteral("--program-dir"));
    if (i >= 0 && i + 1 < arguments.size())
        folder = arguments[i + 1];
    else
        folder = qEnvironmentVariable("VOVOZIDIZADA_PROGRAM_DIR");
    if (folder.isEmpty())
        return QCoreApplication::applicationDirPath();
    // QDir would fold the leading "//" into "/" and hide a network path.
    return isNetworkPath(folder) ? folder : QDir(folder).absolutePath();
}

void TForm1::FormCreate()
{
    const QString folder = programFolder(QCoreApplication::arguments());
    ExePath = folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
    const bool local = !isNetworkPath(ExePath);
    m_programIni = std::make_unique<ProgramIni>(ExePath + ProgramIni::fileName());
    IniFile = m_programIni.get();
    LogDir = ExePath + QStringLiteral("log/");
    // A network path is refused on show; nothing is created there before that.
    if (local)
        QDir().mkpath(LogDir); // without it the log entries are lost, nothing else
    FormSize1 = std::make_unique<WindowPlacementIni>(ExePath + WindowPlacementIni::fileName());
    m_gridLayouts = std::make_unique<GridLayoutIni>(ExePath + GridLayoutIni::fileName());
    QDir::setCurrent(ExePath);
    ReportsDir = ExePath + QStringLiteral("EigeneBerichte/");
    if (local)
        QDir().mkpath(ReportsDir);
    PageControl1->setCurrentWidget(AdvStart);
    CurrentStyle = IniFile->currentStyle();
    FontSize = IniFile->fontSize();
    FontName = QStringLiteral("Segoe UI");
    ScaleFactor = IniFile->scaleFactor();
    AlternatingRowColor = IniFile->alternatingRowColor();
    measureWorkarea();
    StyleManager::trySetStyle(CurrentStyle); // an unknown name is reported; the look stays
    updateClockPanels();
    m_clockTimer->start();
}

int TForm1::quickMenuWidth(int fontSize, int dpi)
{
    const int base = fontSize <= 11 ? 280 : fontSize <= 13 ? 330 : 380;
    return base * dpi / 96;
}

void TForm1::setfontsize()
{
    TGF::translation(this);
    const QFont font(FontName, FontSize);
    setFont(font);
    SplitView1->setFont(QFont());
    ActionMainMenuBar1->setFont(font);

    using S = StyleManager;
    const auto color = [](S::StyleColor c) { return S::styleColor(c); };
    const auto fontColor = [](S::StyleFont c) { return S::styleFontColor(c); };
    AdvToolBarOfficeStyler1->setProperty("ButtonAppearance.Color", color(S::scCategoryButtonsGradientBase));
    AdvToolBarOfficeStyler1->setProperty("ButtonAppearance.ColorTo", color(S::scCategoryButtonsGradientEnd));
    AdvToolBarOfficeStyler1->setProperty("ButtonAppearance.ColorHot", color(S::scButtonFocused));
    AdvToolBarOfficeStyler1->setProperty("ButtonAppearance.ColorHotTo", color(S::scButtonHot));
    AdvToolBarOfficeStyler1->setProperty("ButtonAppearance.CaptionFont.Color", fontColor(S::sfCaptionTextNormal));
    AdvToolBarOfficeStyler1->setProperty("ButtonAppearance.CaptionTextColor", fontColor(S::sfButtonTextNormal));
    AdvToolBarOfficeStyler1->setProperty("ButtonAppearance.CaptionTextColorHot", fontColor(S::sfButtonTextHot));
    AdvToolBarOfficeStyler1->setProperty("ButtonAppearance.BorderHotColor", fontColor(S::sfButtonTextHot));
    AdvToolBarOfficeStyler1->setProperty("Color.Color", color(S::scButtonNormal));
    AdvToolBarOfficeStyler1->setProperty("Color.ColorTo", color(S::scButtonNormal));

    const QColor panel = color(S::scPanel);
    const QColor border = color(S::scBorder);
    const QColor panelText = fontColor(S::sfButtonTextNormal);
    for (const char* key : {"PanelAppearanceLight.Color", "PanelAppearanceLight.ColorTo",
                            "PanelAppearanceLight.ColorMirror", "PanelAppearanceLight.ColorMirrorTo"})
        AdvOfficeStatusBarOfficeStyler1->setProperty(key, panel);
    AdvOfficeStatusBarOfficeStyler1->setProperty("PanelAppearanceLight.TextColor", panelText);
    for (const char* key : {"PanelAppearanceLight.BorderColor", "PanelAppearanceLight.BorderColorDown", "BorderColor"})
        AdvOfficeStatusBarOfficeStyler1->setProperty(key, border);
    AdvOfficeStatusBar1->setStyleSheet(
        QStringLiteral("QStatusBar QLabel { background: %1; color: %2; border: 1px solid %3; padding: 0 4px; }")
            .arg(panel.name(), panelText.name(), border.name()));

    SplitView1->setFixedWidth(quickMenuWidth(FontSize, WorkareaDPI));
}

void TForm1::FormShow()
{
    if (!m_placementRestored) {
        m_placementRestored = true;
        FormSize1->restore(*this);
        assignActionIcons();
        createPages();
    }
    measureWorkarea();
    PageControl1->tabBar()->hide();
    PageControl1->setCurrentWidget(AdvStart);
    if (isNetworkPath(ExePath)) {
        Prompt::current().message(QStringLiteral("Tavro wurde nicht ordnungsgemäß auf dem lokalen Client installiert"));
        requestEnd();
        return;
    }
    Timer1->start();
}

void TForm1::FormCloseQuery(bool& CanClose)
{
    CanClose = true;
    if (!DM2) {
        saveSettings();
        return;
    }
    if (DM2->tablesysdat->state() == DataSet::State::Edit) {
        try {
            DM2->tablesysdat->post();
        } catch (const std::exception&) {
            // the edit is lost; closing must not be held up by it
        }
    }
    saveSettings();
    try {
        DM2->tablePalettenarten->close();
        DM2->tablekunden->close();
    } catch (const std::exception&) {
        // nothing left to save in them
    }
    DM2->ADOConnection1->close();
}

void TForm1::saveSettings()
{
    // The window closes in any case; a folder that cannot be written is said once, plainly.
    QStringList failed;
    if (!FormSize1->save(*this))
        failed << FormSize1->lastError();
    if (!saveGridLayouts())
        failed << m_gridLayouts->lastError();
    if (!IniFile->setFontSize(FontSize) || !IniFile->setFocusHelper(checkfocushelper->isChecked()) ||
        !IniFile->setDatumVon(wwDBDateTimePicker1->date()))
        failed << IniFile->lastError();
    failed.removeDuplicates();
    if (!failed.isEmpty())
        Prompt::current().message(QStringLiteral("Die Einstellungen konnten nicht gespeichert werden:\n%1")
                                      .arg(failed.join(QLatin1Char('\n'))));
}

void TForm1::Timer1Timer()
{
    // Runs once per arming; the menus stay off while it runs, so that nothing enters it twice.
    if (m_startupRunning)
        return;
    m_startupRunning = true;
    ActionMainMenuBar1->setEnabled(false);
    SplitView1->setEnabled(false);
    const auto done = qScopeGuard([this] {
        m_startupRunning = false;
        ActionMainMenuBar1->setEnabled(true);
        SplitView1->setEnabled(true);
        if (QGuiApplication::overrideCursor())
            QGuiApplication::restoreOverrideCursor();
        if (DM2 && DM2->endRequested())
            requestEnd();
    });
    // On an error the Start page stays; the network settings in the menu run the sequence again.
    showErrors([this] { runStartup(); });
}

void TForm1::setStatus(const QString& status, int progress)
{
    if (!status.isEmpty())
        LabelStart->setText(status);
    if (progress >= 0) {
        ProgressBar1->setValue(progress);
        ProgressBar1->repaint();
    }
    emit startupStep(status, progress);
}

void TForm1::processMessages()
{
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void TForm1::runStartup()
{
    Timer1->stop();
    checkfocushelper->setChecked(IniFile->focusHelper());
    if (GF)
        GF->AdvFocusHelper1->setActive(checkfocushelper->isChecked());
    setStatus({}, 5);
    processMessages();
    setfontsize();
    setStatus(QStringLiteral("loading personal settings ok"), 10);
    processMessages();

    wwDBDateTimePicker1->setDate(IniFile->datumVon());
    const QDate today = Clock::today();
    wwDBDateTimePicker2->setDate(today);
    pickdatumvon11->setDateTime(QDateTime(QDate(1990, 1, 1), QTime(0, 0)));
    pickdatumbis11->setDateTime(QDateTime(QDate(today.year(), 12, 31), QTime(23, 59, 59, 999)));

    setStatus(QStringLiteral("checking grunddat.mdb exists ..."), 15);
    const QString localFile = ExePath + QString::fromLatin1(LocalSettings::FileName);
    if (!QFileInfo::exists(localFile)) {
        Prompt::current().message(QStringLiteral("Auf dem System fehlt die folgende Datei: ") + ExePath +
                                  QStringLiteral("grunddat.mdb, Programm kann nicht gestartet werden."));
        requestEnd();
    }

    setStatus(QStringLiteral("collecting update information"), 20);
    if (GF && GF->WebConnect1Connected()) {
        UpdateCheck update(IniFile->serverBase(ProgramIni::Server::Update), QCoreApplication::applicationVersion());
        if (update.NewVersionAvailable())
            update.Execute(); // tells the user; the running program is never replaced
        setStatus(QStringLiteral("checking Global-Documents ..."), -1);
        TemplateDownload templates(ExePath, IniFile->serverBase(ProgramIni::Server::Downloads), this);
        templates.setBuildDate(ExeInfo1->property("LinkTime").toDateTime().date());
        templates.Berichtsvorlagencheck();
        setStatus({}, 25);
    }
    // After a request to end nothing more is opened or connected.
    if (m_endRequested)
        return;

    LocalSettings::open(*DM2, ExePath);
    LocalSettings::upgradeColumns(*DM2);
    // The report engine keeps its German texts built in.
    createPages();
    loadGridLayouts();
    processMessages();
    WindowsUser = TGF::windowsUserName();

    setStatus(QStringLiteral("connecting to database ..."), -1);
    datenbankverbinden();
    if (QGuiApplication::overrideCursor())
        QGuiApplication::restoreOverrideCursor();

    if (GF && GF->checkinternetconnection()) {
        PanelInternet->setText(QStringLiteral("<FONT color=\"#0B610B\">") + OeffentlicheIP + QStringLiteral("</FONT>"));
    } else {
        PanelInternet->setText(QStringLiteral("<FONT color=\"#FF0000\">KEIN INTERNET VERFÜGBAR</FONT>"));
        TGF::writelogentry(QStringLiteral("KEIN INTERNET VERFÜGBAR"));
    }
    if (IsSqlServer)
        PanelDatenbank->setText(QStringLiteral("Prg: ") + ExePath + QStringLiteral(" --- SQL-Database: ") +
                                SqlServerAdresse + QLatin1Char('\\') + SqlDatenbankname);
    else
        PanelDatenbank->setText(QStringLiteral("Prg: ") + ExePath + QStringLiteral(" --- ACCESS-Database: ") +
                                DM2->tablelocalsysdat->fieldByName(QStringLiteral("Datenbankpfad"))->asString());
    setWindowTitle(caption());
    PageControl1->setCurrentWidget(AdvErfassung);
}

QString TForm1::caption() const
{
    const QString timeSeparator = QLocale().timeFormat(QLocale::LongFormat).contains(QLatin1Char('.'))
                                      ? QStringLiteral(".")
                                      : QStringLiteral(":");
    const QDateTime linked = ExeInfo1->property("LinkTime").toDateTime();
    const QString linkTime = linked.toString(QStringLiteral("dd.MM.yyyy hh%1mm%1ss").arg(timeSeparator));
    return ExeInfo1->property("ProductName").toString() + QLatin1Char(' ') +
           ExeInfo1->property("ProductVersion").toString() + QLatin1Char(' ') +
           ExeInfo1->property("LegalCopyright").toString() + QLatin1Char(' ') + linkTime + QStringLiteral(" (") +
           WindowsUser + QLatin1Char(')');
}

DatabaseConnector& TForm1::connector()
{
    // The data module and the checker exist only after the window.
    if (!m_connector)
        m_connector = std::make_unique<DatabaseConnector>(*DM2, *DatabaseChecker, *this);
    return *m_connector;
}

void TForm1::datenbankverbinden()
{
    connector().datenbankverbinden();
}

void TForm1::datenbanktrennen()
{
    connector().datenbanktrennen();
}

void TForm1::setProgress(int value, bool repaintNow)
{
    ProgressBar1->setValue(value);
    if (repaintNow)
        ProgressBar1->repaint();
    emit startupStep(QString(), value);
}

void TForm1::showDatabaseWaitCursor()
{
    if (!QGuiApplication::overrideCursor())
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
}

void TForm1::setEmbeddedAdminActionsVisible(bool visible)
{
    ActDatenbankreparatur->setVisible(visible);
    ActDatenbanksicherung->setVisible(visible);
}

bool TForm1::showPage(const QString& pageName)
{
    QWidget* page = PageControl1->findChild<QWidget*>(pageName);
    if (!page || PageControl1->indexOf(page) < 0)
        return false;
    PageControl1->setCurrentWidget(page);
    return true;
}

void TForm1::bringToFront()
{
    if (isMinimized())
        showNormal();
    raise();
    activateWindow();
}

void TForm1::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    // A restore from the task bar is no new show.
    if (!event->spontaneous())
        FormShow();
}

void TForm1::closeEvent(QCloseEvent* event)
{
    bool canClose = true;
    FormCloseQuery(canClose);
    if (canClose)
        event->accept();
    else
        event->ignore();
}

void TForm1::requestEnd()
{
    m_endRequested = true;
    // Takes effect in the message loop, as a request of the running program.
    QMetaObject::invokeMethod(QCoreApplication::instance(), &QCoreApplication::quit, Qt::QueuedConnection);
}

void TForm1::measureWorkarea()
{
    QScreen* s = screen();
    if (!s)
        return;
    WorkareaHoehe = s->availableGeometry().height();
    WorkareaBreite = s->availableGeometry().width();
    WorkareaDPI = qRound(s->logicalDotsPerInch());
    const QRect desktop = s->virtualGeometry();
    const QScreen* primary = QGuiApplication::primaryScreen();
    const int systemDpi = primary ? qRound(primary->logicalDotsPerInch()) : 96;
    TGF::writelogentry(QStringLiteral("Workarea-Höhe: %1").arg(WorkareaHoehe));
    TGF::writelogentry(QStringLiteral("Workarea-Breite: %1").arg(WorkareaBreite));
    TGF::writelogentry(QStringLiteral("Workarea-DPI: %1").arg(WorkareaDPI));
    TGF::writelogentry(QStringLiteral("Total-Screen: %1*%2").arg(desktop.width()).arg(desktop.height()));
    TGF::writelogentry(QStringLiteral("Workarea-DPI-Aware-Font-Size: %1").arg(8 * 96 / qMax(systemDpi, 1)));
}

void TForm1::updateClockPanels()
{
    const QDateTime now = Clock::now();
    PanelDatum->setText(statusDate(now.date()));
    PanelUhrzeit->setText(now.time().toString(QStringLiteral("HH:mm:ss")));
}

void TForm1::checkfocushelperClick()
{
    // Stored by the close handler, not now.
    if (GF)
        GF->AdvFocusHelper1->setActive(checkfocushelper->isChecked());
}

void TForm1::createPages()
{
    if (m_entryPage || !DM2)
        return;
    m_entryPage = new EntryPage(AdvErfassung);
}

// The page grids in the order the close saves them, with their sections.
static const std::pair<const char*, const char*> PageGrids[] = {
    {"wwDBGrid1", "kundendaten1d"},      {"wwDBGrid2", "leergutarten1e"},      {"wwDBGrid3", "Erfassung1f"},
    {"wwDBGrid4", "BewegungenSummen1e"}, {"wwDBGrid5", "BewegungenEinzeln1e"}, {"wwDBGrid6", "Uebersicht1c"},
};

void TForm1::loadGridLayouts()
{
    for (const auto& [name, section] : PageGrids) {
        if (auto* grid = findChild<DataGrid*>(QString::fromLatin1(name)))
            grid->loadLayout(*m_gridLayouts, QString::fromLatin1(section));
    }
}

bool TForm1::saveGridLayouts()
{
    bool ok = true;
    for (const auto& [name, section] : PageGrids) {
        if (auto* grid = findChild<DataGrid*>(QString::fromLatin1(name)))
            ok = grid->saveLayout(*m_gridLayouts, QString::fromLatin1(section)) && ok;
    }
    return ok;
}

void TForm1::ActduplizierenExecute()
{
    // Ctrl+U belongs to the entry page: elsewhere it would make a hidden pending row.
    if (m_entryPage && PageControl1->currentWidget() == AdvErfassung)
        m_entryPage->ActduplizierenExecute();
}

void TForm1::ActProgrammBeendenExecute()
{
    close();
}

void TForm1::ActProgrammoptionenExecute()
{
    showPage(QStringLiteral("AdvEinstellungen"));
}

void TForm1::ActDatenExportExecute()
{
    showPage(QStringLiteral("AdvDatenexport"));
}

void TForm1::ActKundenExecute()
{
    showPage(QStringLiteral("AdvKunden"));
}

void TForm1::ActLeergutartenExecute()
{
    showPage(QStringLiteral("AdvLeergutarten"));
}

void TForm1::ErfassungExecute()
{
    showPage(QStringLiteral("AdvErfassung"));
}

void TForm1::ActBewegungenEinzelnExecute()
{
    showPage(QStringLiteral("AdvBewegungen"));
}

void TForm1::ActBewegungenSummenExecute()
{
    showPage(QStringLiteral("AdvBewegungSummen"));
}

void TForm1::ActSummenLeergutartExecute()
{
    showPage(QStringLiteral("AdvSummenLeergutart"));
}

void TForm1::ActSonstigeStatistikExecute()
{
    showPage(QStringLiteral("AdvKontenabschluss"));
}
