#include "TForm1.h"

#include "BuildInfo.h"
#include "StyleManager.h"
#include "TemplateDownload.h"
#include "UiGlobals.h"
#include "data/DatabaseAdministration.h"
#include "data/DatabaseConnector.h"
#include "data/Globals.h"
#include "data/LocalSettings.h"
#include "data/TDM2.h"
#include "data/TDatabaseChecker.h"
#include "dialogs/TSchnellerfassung.h"
#include "dialogs/WebUpdateWizard.h"
#include "pages/CustomersPage.h"
#include "pages/DataExportPage.h"
#include "pages/EntryPage.h"
#include "pages/FormParts.h"
#include "pages/GroupedBalancesPage.h"
#include "pages/KindTotalsPage.h"
#include "pages/KindsPage.h"
#include "pages/MovementsPage.h"
#include "pages/SettingsPage.h"
#include "pages/StartPage.h"
#include "pages/StatisticsPage.h"
#include "platform/Clock.h"
#include "platform/Errors.h"
#include "platform/GuardedConnect.h"
#include "platform/Prompt.h"
#include "platform/gui/DataGrid.h"
#include "platform/gui/GridLayoutIni.h"
#include "services/ProgramIni.h"
#include "services/ServicesGlobals.h"
#include "services/TGF.h"
#include "services/UpdateCheck.h"
#include "services/UpdateInstaller.h"
#include "services/UpdateLog.h"
#include "services/WebLinks.h"

#include <QAbstractButton>
#include <QAction>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QMenuBar>
#include <QScopeGuard>
#include <QScreen>
#include <QShowEvent>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTime>
#include <QTimer>
#include <QToolBar>

namespace {

const QString DiscardBookingQuestion =
    QStringLiteral("Die Buchung in der Erfassung konnte nicht gespeichert werden.\n"
                   "Soll sie verworfen und das Programm beendet werden? (Nein: zurück zur Buchung)");

const QString DiscardKeptRowsQuestion =
    QStringLiteral("Wegen der unterbrochenen Verbindung zum Datenbankserver ist noch nicht gespeichert:\n%1\n"
                   "Soll das verworfen und das Programm beendet werden? (Nein: zurück zum Programm; der nächste "
                   "Seitenwechsel verbindet neu und bringt es zurück)");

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
    FormParts::useIconTheme();
    setupUi(this, m_parts);
    // Fitting to the user's scale starts from the design size, never from a stored placement.
    setProperty("designSize", DesignSize);
    // Without a stored placement the window opens at its design size, as far as the screen has room.
    const QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen();
    resize(s ? DesignSize.boundedTo(s->availableGeometry().size()) : DesignSize);
    bindEvents();
    bindAdministrationActions();
    FormCreate();
    // A button of this window pressed after the server connection broke connects anew first.
    qApp->installEventFilter(this);
}

TForm1::~TForm1()
{
    if (FormSize1 && m_placementRestored && !m_networkFolder)
        FormSize1->save(*this); // once more as the window goes; a failure was reported on close
    if (IniFile == m_programIni.get())
        IniFile = nullptr;
}

void TForm1::bindEvents()
{
    // Every action shows its page prepared; the data export starts without a table, the settings
    // as the run holds them.
    for (const auto& [page, action] : pageActions()) {
        if (action)
            connectGuarded(action, &QAction::triggered, this, [this, page = page] { showPage(page, true); });
    }

    const std::pair<QAction*, void (TForm1::*)()> help[] = {
        {ActAnleitungPDF, &TForm1::ActAnleitungPDFExecute},
        {ActHelpdesk, &TForm1::ActHelpdeskExecute},
        {ActKundenlogin, &TForm1::ActKundenloginExecute},
        {actVovozIdizadaimInternet, &TForm1::actVovozIdizadaimInternetExecute},
        {ActTavroImInternet, &TForm1::ActTavroImInternetExecute},
        {ActFAQ, &TForm1::ActFAQExecute},
    };
    for (const auto& [action, handler] : help)
        connectGuarded(action, &QAction::triggered, this, [this, handler = handler] { (this->*handler)(); });
    connectGuarded(AdvEinstellungen, &SettingsPage::appearanceChanged, this, [this] { setfontsize(); });
    connectGuarded(AdvEinstellungen, &SettingsPage::styleChosen, this,
                   [this](const QString& style) { applyStyle(style); });
    AdvDatenexport->setReportName([this] { return AdvBewegungen->reportName(); });
    connectGuarded(ActProgrammBeenden, &QAction::triggered, this, [this] { close(); });
    connectGuarded(Actduplizieren, &QAction::triggered, this, [this] { ActduplizierenExecute(); });
    connectGuarded(ActSchnellerfassung, &QAction::triggered, this, [this] { ActSchnellerfassungExecute(); });
    connectGuarded(Timer1, &QTimer::timeout, this, [this] { Timer1Timer(); });
    connectGuarded(StatusClock, &QTimer::timeout, this, [this] { updateClockPanels(); });
    bindPageJumps();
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
    m_networkFolder = isNetworkPath(ExePath);
    m_programIni = std::make_unique<ProgramIni>(ExePath + ProgramIni::fileName());
    IniFile = m_programIni.get();
    m_parts.ini = m_programIni.get();
    // A network path is refused on show; nothing is created or logged there before that.
    LogDir = m_networkFolder ? QString() : ExePath + QStringLiteral("log/");
    if (!m_networkFolder)
        QDir().mkpath(LogDir); // without it the log entries are lost, nothing else
    FormSize1 = std::make_unique<WindowPlacementIni>(ExePath + WindowPlacementIni::fileName());
    m_gridLayouts = std::make_unique<GridLayoutIni>(ExePath + GridLayoutIni::fileName());
    QDir::setCurrent(ExePath);
    ReportsDir = ExePath + QStringLiteral("EigeneBerichte/");
    if (!m_networkFolder)
        QDir().mkpath(ReportsDir);
    PageControl1->setCurrentWidget(AdvStart);
    CurrentStyle = IniFile->currentStyle();
    FontSize = IniFile->fontSize();
    FontName = QStringLiteral("Segoe UI");
    ScaleFactor = IniFile->scaleFactor();
    AlternatingRowColor = IniFile->alternatingRowColor();
    AdvEinstellungen->showAppearance(StyleManager::styleNames(), CurrentStyle, FontSize, AlternatingRowColor);
    measureWorkarea();
    StyleManager::trySetStyle(CurrentStyle); // an unknown name is reported; the look stays
    updateClockPanels();
    StatusClock->start();
}

int TForm1::quickMenuWidth(int fontSize, int dpi)
{
    const int base = fontSize <= 11 ? 280 : fontSize <= 13 ? 330 : 380;
    return base * dpi / 96;
}

void TForm1::setfontsize()
{
    // A size the user gave the window since the last fit is kept; a new magnification fits anew.
    if (m_fittedScale != 0 && m_fittedScale != ScaleFactor)
        setProperty("userPlacement", false);
    else if (m_fittedSize.isValid() && size() != m_fittedSize && isVisible())
        setProperty("userPlacement", true);
    TGF::translation(this);
    m_fittedScale = ScaleFactor;
    m_fittedSize = size();
    const QFont font = TGF::scaledFont(this);
    setFont(font);
    SplitView1->setFont(QFont());
    ActionMainMenuBar1->setFont(font);

    // The style's colours on the page toolbars and the status bar.
    using S = StyleManager;
    const auto color = [](S::StyleColor c) { return S::styleColor(c).name(); };
    const auto fontColor = [](S::StyleFont c) { return S::styleFontColor(c).name(); };
    // A widget that a sheet styles takes its font from the sheet: the window's size is named there,
    // or the texts would keep the size they had when the sheet was first set.
    const QString fontSize = QStringLiteral("font-size: %1pt;").arg(font.pointSizeF());
    // The captions take the caption colour; the icons draw in the button text colour of the palette.
    const auto gradient = [](const QString& from, const QString& to) {
        return QStringLiteral("qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 %1, stop:1 %2)").arg(from, to);
    };
    const QString toolBarSheet =
        QStringLiteral("QToolBar { background: %1; }"
                       " QToolButton { background: %2; color: %3; %6 }"
                       " QToolButton:hover { background: %4; color: %5; border: 1px solid %5; }")
            .arg(color(S::scButtonNormal),
                 gradient(color(S::scCategoryButtonsGradientBase), color(S::scCategoryButtonsGradientEnd)),
                 fontColor(S::sfCaptionTextNormal), gradient(color(S::scButtonFocused), color(S::scButtonHot)),
                 fontColor(S::sfButtonTextHot), fontSize);
    for (MainPage* page : pages()) {
        for (QToolBar* bar : page->findChildren<QToolBar*>())
            bar->setStyleSheet(toolBarSheet);
    }
    AdvOfficeStatusBar1->setStyleSheet(
        QStringLiteral("QStatusBar { background: %1; } QStatusBar QLabel { background: %1; color: %2;"
                       " border: 1px solid %3; padding: 0 4px; %4 }")
            .arg(color(S::scPanel), fontColor(S::sfButtonTextNormal), color(S::scBorder), fontSize));

    SplitView1->setFixedWidth(quickMenuWidth(FontSize, WorkareaDPI));
}

void TForm1::FormShow()
{
    if (!m_placementRestored) {
        m_placementRestored = true;
        setProperty("userPlacement", FormSize1->restore(*this));
        // The icons come from the data module's collection, which exists only after the window.
        if (DM2 && DM2->SVG_IC)
            assignActionIcons(*DM2->SVG_IC);
        attachPages();
    }
    measureWorkarea();
    AdvEinstellungen->showScaleFactor(ScaleFactor);
    PageControl1->tabBar()->hide();
    PageControl1->setCurrentWidget(AdvStart);
    if (m_networkFolder) {
        Prompt::current().message(QStringLiteral("Tavro wurde nicht ordnungsgemäß auf dem lokalen Client installiert"));
        requestEnd();
        return;
    }
    Timer1->start();
}

void TForm1::FormCloseQuery(bool& CanClose)
{
    // The window closes in every case; what could not be saved is said, never swallowed.
    CanClose = true;
    // A refused start leaves the folder as it found it and says nothing more.
    if (m_networkFolder)
        return;
    if (!DM2) {
        saveSettings();
        return;
    }
    // Text still in a cell editor belongs to the booking; a value the grid refuses keeps the
    // window open with the editor, so that nothing typed is thrown away unseen.
    if (!DataGrid::commitEditsIn(this) && !m_shuttingDown) {
        CanClose = false;
        return;
    }
    // Rows held back while the server was away are given up only with the user's word, and the
    // log keeps them.
    if (DatabaseChecker) {
        if (const QStringList kept = connector().keptRows(); !kept.isEmpty()) {
            if (!m_shuttingDown &&
                !Prompt::current().confirmDefaultNo(DiscardKeptRowsQuestion.arg(kept.join(QLatin1Char('\n'))))) {
                CanClose = false;
                return;
            }
            for (const QString& row : kept)
                TGF::writelogentry(QStringLiteral("Beim Beenden nicht gespeicherte Zeile verworfen (Verbindung "
                                                  "unterbrochen): ") +
                                   row);
            connector().dropKeptRows();
        }
    }
    // A booking is never given up without the user's word; only the end of the session decides
    // alone, and then the log keeps it.
    if (!AdvErfassung->savePendingRow()) {
        if (m_shuttingDown) {
            TGF::writelogentry(QStringLiteral("Beim Beenden nicht gespeicherte Buchung verworfen: ") +
                               AdvErfassung->pendingRowText());
        } else if (!Prompt::current().confirm(DiscardBookingQuestion)) {
            CanClose = false;
            return;
        }
        DM2->tablebewegungenNeu->cancel();
    }
    if (DM2->tablesysdat->state() == DataSet::State::Edit) {
        showErrors([] {
            try {
                DM2->tablesysdat->post();
            } catch (const DbError& e) {
                throw DbError(QStringLiteral("Die Firmendaten konnten nicht gespeichert werden.\n%1").arg(e.text()));
            }
        });
        if (DM2->tablesysdat->isEditing())
            DM2->tablesysdat->cancel(); // said above; closing must not post it again
    }
    saveSettings();
    showErrors([] {
        DM2->tablePalettenarten->close();
        DM2->tablekunden->close();
    });
    showErrors([] { DM2->ADOConnection1->close(); });
}

void TForm1::saveSettings()
{
    // A folder that cannot be written is said once, plainly.
    QStringList failed;
    if (!FormSize1->save(*this))
        failed << FormSize1->lastError();
    bool gridsSaved = true;
    for (MainPage* page : pages())
        gridsSaved = page->saveGridLayouts(*m_gridLayouts) && gridsSaved;
    if (!gridsSaved)
        failed << m_gridLayouts->lastError();
    bool iniSaved = IniFile->setFontSize(FontSize);
    for (MainPage* page : pages())
        iniSaved = page->saveSettings(*IniFile) && iniSaved;
    if (!iniSaved)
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
    AdvStart->showStatus(status, progress);
    emit startupStep(status, progress);
}

void TForm1::processMessages()
{
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void TForm1::runStartup()
{
    Timer1->stop();
    AdvEinstellungen->loadSettings(*IniFile);
    setStatus({}, 5);
    processMessages();
    setfontsize();
    setStatus(QStringLiteral("loading personal settings ok"), 10);
    processMessages();

    AdvBewegungen->loadSettings(*IniFile);
    AdvBewegungSummen->loadSettings(*IniFile);

    setStatus(QStringLiteral("checking grunddat.mdb exists ..."), 15);
    const QString localFile = ExePath + QString::fromLatin1(LocalSettings::FileName);
    if (!QFileInfo::exists(localFile)) {
        Prompt::current().message(QStringLiteral("Auf dem System fehlt die folgende Datei: ") + ExePath +
                                  QStringLiteral("grunddat.mdb, Programm kann nicht gestartet werden."));
        requestEnd();
    }

    setStatus(QStringLiteral("collecting update information"), 20);
    if (GF && GF->WebConnect1Connected()) {
        UpdateCheck WebUpdate1(IniFile->serverBase(ProgramIni::Server::Update), QCoreApplication::applicationVersion());
        WebUpdate1.setLogFile(ExePath + UpdateLog::fileName());
        if (WebUpdate1.NewVersionAvailable()) {
            WebUpdateWizard WebUpdateWizard1(WebUpdate1, ExePath, QCoreApplication::applicationFilePath(), this);
            // Only a started new version takes this one's place: after a failed update it goes on.
            if (WebUpdateWizard1.Execute())
                requestEnd();
        }
        setStatus(QStringLiteral("checking Global-Documents ..."), -1);
        TemplateDownload templates(ExePath, IniFile->serverBase(ProgramIni::Server::Downloads), this);
        templates.setBuildDate(QDateTime::fromSecsSinceEpoch(VOVOZIDIZADA_BUILD_TIME, Qt::UTC).date());
        templates.Berichtsvorlagencheck();
        setStatus({}, 25);
    }
    // After a request to end nothing more is opened or connected.
    if (m_endRequested)
        return;

    LocalSettings::open(*DM2, ExePath);
    LocalSettings::upgradeColumns(*DM2);
    attachPages();
    for (MainPage* page : pages())
        page->loadGridLayouts(*m_gridLayouts);
    processMessages();
    WindowsUser = TGF::windowsUserName();

    setStatus(QStringLiteral("connecting to database ..."), -1);
    datenbankverbinden();
    if (QGuiApplication::overrideCursor())
        QGuiApplication::restoreOverrideCursor();
    // What backups, repairs and updates of processes that have ended left behind goes; a running
    // one's stays.
    const QString databasePath = DM2->tablelocalsysdat->fieldByName(QStringLiteral("Datenbankpfad"))->asString();
    DatabaseAdministration::removeLeftovers(IsSqlServer || databasePath.trimmed().isEmpty()
                                                ? QString()
                                                : DatabaseAdministration::fullPath(databasePath.trimmed()));
    UpdateInstaller::removeLeftovers(ExePath);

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
        PanelDatenbank->setText(QStringLiteral("Prg: ") + ExePath + QStringLiteral(" --- SQLite-Datenbank: ") +
                                DM2->tablelocalsysdat->fieldByName(QStringLiteral("Datenbankpfad"))->asString());
    setWindowTitle(caption());
    setCurrentPage(AdvErfassung);
}

QString TForm1::caption() const
{
    const QString timeSeparator = QLocale().timeFormat(QLocale::LongFormat).contains(QLatin1Char('.'))
                                      ? QStringLiteral(".")
                                      : QStringLiteral(":");
    const QDateTime linked = QDateTime::fromSecsSinceEpoch(VOVOZIDIZADA_BUILD_TIME, Qt::UTC);
    const QString linkTime = linked.toString(QStringLiteral("dd.MM.yyyy hh%1mm%1ss").arg(timeSeparator));
    return QStringLiteral(VOVOZIDIZADA_PRODUCT_NAME " " VOVOZIDIZADA_PRODUCT_VERSION " " VOVOZIDIZADA_LEGAL_COPYRIGHT
                                                    " ") +
           linkTime + QStringLiteral(" (") + WindowsUser + QLatin1Char(')');
}

ProgramParts& TForm1::programParts()
{
    // Both are created after the window, as the program starts.
    m_parts.dm = DM2;
    m_parts.gf = GF;
    return m_parts;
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
    AdvStart->showStatus(QString(), value, repaintNow);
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
    for (MainPage* page : pages()) {
        if (page->objectName() == pageName) {
            setCurrentPage(page);
            return true;
        }
    }
    return false;
}

bool TForm1::reconnectIfLost()
{
    if (!DM2 || !DatabaseChecker || !connector().connectionLost())
        return true;
    const bool reconnected = showErrors([this] { connector().reconnect(); });
    if (QGuiApplication::overrideCursor())
        QGuiApplication::restoreOverrideCursor();
    return reconnected;
}

bool TForm1::eventFilter(QObject* watched, QEvent* event)
{
    const bool press = event->type() == QEvent::MouseButtonPress ||
                       (event->type() == QEvent::KeyPress && (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Space ||
                                                              static_cast<QKeyEvent*>(event)->key() == Qt::Key_Return ||
                                                              static_cast<QKeyEvent*>(event)->key() == Qt::Key_Enter));
    if (press && DM2 && DatabaseChecker) {
        auto* button = qobject_cast<QAbstractButton*>(watched);
        // A failed attempt has been said: the button would only meet the missing connection.
        if (button && button->isEnabled() && button->window() == this && connector().connectionLost() &&
            !reconnectIfLost())
            return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

void TForm1::setCurrentPage(MainPage* page)
{
    PageControl1->setCurrentWidget(page);
    if (DataGrid* grid = page->mainGrid())
        grid->setFocus(Qt::OtherFocusReason);
}

void TForm1::showPage(MainPage* page, bool prepare)
{
    const bool connected = reconnectIfLost();
    setCurrentPage(page);
    if (!prepare || !connected)
        return;
    // Every preparation empties the data export, until a table is chosen there again.
    AdvDatenexport->closeTable();
    PageControl1Change();
}

void TForm1::PageControl1Change()
{
    if (!DM2)
        return;
    // A filter set on another page is not to hide customers or kinds from this one's lists.
    try {
        for (DataSet* list : {DM2->tablekunden, DM2->tablePalettenarten}) {
            if (list->isFiltered())
                list->clearRowFilter();
        }
    } catch (const std::exception&) {
        // nothing shown: the page's own data follow
    }
    AdvEinstellungen->showRowColor(AlternatingRowColor);
    if (DM2->tablesysdat->state() == DataSet::State::Edit) {
        try {
            DM2->tablesysdat->post();
        } catch (const std::exception&) {
            // the edit stays open; the close says so if it still cannot be saved
        }
    }
    auto* page = qobject_cast<MainPage*>(PageControl1->currentWidget());
    if (page && page->dataAttached())
        showErrors([page] { page->prepare(); });
}

void TForm1::bindPageJumps()
{
    // Into another page only through that page's own operations.
    connectGuarded(AdvBewegungen, &MovementsPage::newMovementRequested, this, [this] {
        showPage(AdvErfassung, false);
        AdvErfassung->insertRow();
    });
    connectGuarded(AdvBewegungSummen, &GroupedBalancesPage::detailsRequested, this, [this](const BalancePair& pair) {
        showPage(AdvBewegungen, false);
        AdvBewegungen->showDetails(pair);
    });
}

void TForm1::bringToFront()
{
    if (isMinimized())
        showNormal();
    raise();
    activateWindow();
}

void TForm1::closeForShutdown()
{
    m_shuttingDown = true;
    close();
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

void TForm1::attachPages()
{
    if (!programParts().dm)
        return;
    for (MainPage* page : pages())
        page->attachData();
}

void TForm1::ActduplizierenExecute()
{
    // Whichever page is shown: the copy waits in the entry list, which posts it when it is next
    // closed. The shortcut connects again first where the server was away, as a button does.
    if (AdvErfassung->dataAttached() && reconnectIfLost())
        AdvErfassung->ActduplizierenExecute();
}

void TForm1::ActSchnellerfassungExecute()
{
    if (!DM2 || !AdvErfassung->dataAttached())
        return;
    showPage(AdvErfassung, true);
    // The dialog takes the entry list over: a booking that cannot be saved keeps it.
    if (!AdvErfassung->savePendingRow())
        return;
    {
        TSchnellerfassung dialog(programParts(), this);
        dialog.showModal();
    }
    AdvErfassung->Button14Click();
}

void TForm1::ActAnleitungPDFExecute()
{
    if (GF)
        GF->hilfeaufruf(QString());
}

void TForm1::ActFAQExecute()
{
    if (GF)
        GF->hilfeaufruf(QStringLiteral("faq.htm"));
}

void TForm1::openWebLink(ProgramIni::Server server, const QUrl& url)
{
    if (url.isEmpty())
        Prompt::current().message(WebLinks::notConfigured(server));
    else if (GF)
        GF->openUrl(url);
}

void TForm1::ActHelpdeskExecute()
{
    // The tool where it is installed, else its download from the maker's site.
    QString program = IniFile->remoteHelpProgram();
    if (!program.isEmpty() && QFileInfo(program).isRelative())
        program = ExePath + program;
    const QFileInfo tool(program);
    if (!program.isEmpty() && tool.isFile() && tool.isExecutable()) {
        if (GF && !GF->startProgram(program))
            Prompt::current().message(
                QStringLiteral("Das Programm für den Helpdesk (%1) konnte nicht gestartet werden.").arg(program));
        return;
    }
    const QUrl download = WebLinks::remoteHelpDownload(IniFile->serverBase(ProgramIni::Server::Maker));
    if (download.isEmpty() && !program.isEmpty()) {
        Prompt::current().message(
            QStringLiteral("Das Programm für den Helpdesk (%1) wurde nicht gefunden.").arg(program));
        return;
    }
    openWebLink(ProgramIni::Server::Maker, download);
}

void TForm1::ActKundenloginExecute()
{
    QString email;
    if (DM2 && DM2->tablesysdat->isActive() && !DM2->tablesysdat->isEmpty())
        email = DM2->tablesysdat->fieldByName(QStringLiteral("Email"))->asString();
    openWebLink(ProgramIni::Server::Portal,
                WebLinks::portal(IniFile->serverBase(ProgramIni::Server::Portal), email.trimmed()));
}

void TForm1::actVovozIdizadaimInternetExecute()
{
    openWebLink(ProgramIni::Server::Homepage, WebLinks::siteRoot(IniFile->serverBase(ProgramIni::Server::Homepage)));
}

void TForm1::ActTavroImInternetExecute()
{
    openWebLink(ProgramIni::Server::Maker, IniFile->serverBase(ProgramIni::Server::Maker));
}

void TForm1::applyStyle(const QString& style)
{
    // Closing the connection must not take a booking or the sender line with it.
    if (!DataGrid::commitEditsIn(this) || !AdvErfassung->savePendingRow()) {
        AdvEinstellungen->showStyle(CurrentStyle);
        return;
    }
    if (DM2 && DM2->tablesysdat->state() == DataSet::State::Edit && !showErrors([] { DM2->tablesysdat->post(); })) {
        AdvEinstellungen->showStyle(CurrentStyle);
        return;
    }
    AdvEinstellungen->storeStyle(style);
    PageControl1->setCurrentWidget(AdvStart);
    if (DM2)
        datenbanktrennen();
    StyleManager::trySetStyle(style);
    // The window is not created anew by a style change, so nothing would start again by itself.
    Timer1Timer();
}
