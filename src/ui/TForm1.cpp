#include "TForm1.h"

#include "StyleManager.h"
#include "UiGlobals.h"
#include "data/Globals.h"
#include "data/TDM2.h"
#include "data/TDatabaseChecker.h"
#include "platform/Clock.h"
#include "platform/Errors.h"
#include "platform/Prompt.h"
#include "services/FocusHelper.h"
#include "services/ProgramIni.h"
#include "services/ServicesGlobals.h"
#include "services/TGF.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDateTimeEdit>
#include <QDir>
#include <QGuiApplication>
#include <QLabel>
#include <QLocale>
#include <QMenuBar>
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

bool stampIsCurrent(TDM2& dm)
{
    try {
        dm.queryDBVersion->open();
        dm.queryDBVersion->first();
        const QDateTime stamp = dm.queryDBVersion->fieldByName(QStringLiteral("DVersion"))->asDateTime();
        dm.queryDBVersion->close();
        return stamp == QDateTime(Schemadatum, QTime(0, 0));
    } catch (const DbError&) {
        return false; // no stamp table yet
    }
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
    Timer1->stop();
    setfontsize();
    if (!DM2 || !DatabaseChecker)
        return;
    LabelStart->setText(prepareEmbeddedDatabase(ExePath));
    PanelDatenbank->setText(QDir::toNativeSeparators(ExePath) + QStringLiteral(" | ") +
                            DM2->ADOConnection1->settings().file);
}

QString TForm1::prepareEmbeddedDatabase(const QString& folder)
{
    ConnectionSettings settings;
    settings.file = QDir(folder).filePath(QStringLiteral("Leergut.db"));
    try {
        IsSqlServer = false;
        DM2->ADOConnection1->close();
        DM2->ADOConnection1->setSettings(settings);
        DM2->ADOConnection1->open();
        const bool current = stampIsCurrent(*DM2);
        if (!current) {
            DatabaseChecker->datenbankcheck();
            DatabaseChecker->datenbankpflege();
        }
        return current ? QStringLiteral("Database structure is current") : QStringLiteral("Database structure created");
    } catch (const DbError& e) {
        Prompt::current().message(e.text());
        return QStringLiteral("Database not available");
    }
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
