#include "TestSupport.h"
#include "data/Globals.h"
#include "data/LocalSettings.h"
#include "data/TDM2.h"
#include "data/TDatabaseChecker.h"
#include "platform/Clock.h"
#include "platform/IniStore.h"
#include "platform/Prompt.h"
#include "ui/SingleInstance.h"
#include "ui/TForm1.h"
#include "ui/UiGlobals.h"

#include <QAction>
#include <QCheckBox>
#include <QCommandLinkButton>
#include <QDateTimeEdit>
#include <QDir>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QScreen>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QVBoxLayout>
#include <QtTest>
#include <memory>

namespace {
const QString UncRefusal = QStringLiteral("Tavro wurde nicht ordnungsgemäß auf dem lokalen Client installiert");
}

class TestMainWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void menuItem_data();
    void menuItem();
    void menuGroupsInOrder();
    void duplicateActionInNoMenu();
    void quickMenu();
    void pagesInOrder();
    void actionShowsPage_data();
    void actionShowsPage();
    void statusPanels();
    void quickMenuWidth_data();
    void quickMenuWidth();

    void programFolder_data();
    void programFolder();
    void createPreparesProgramFolder();
    void workareaLoggedOnCreateAndShow();
    void showArmsTimerOnStartPage();
    void actionsCarryIconsOnceShown();
    void networkFolderRefused_data();
    void networkFolderRefused();
    void closePostsOpenCompanyEdit();
    void appearanceFromIniAndSettingsWrittenOnClose();
    void unwritableProgramFolderSaysSoAndCloses();

    void secondInstanceRefused();
    void secondStartRestoresMinimisedWindow();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<TForm1> m_form;
    RecordingPrompt m_prompt;
    QString m_startDir;

    TForm1& form()
    {
        if (!m_form)
            m_form = std::make_unique<TForm1>();
        return *m_form;
    }
    QMenu* menuOf(const QString& group)
    {
        for (QAction* a : form().ActionMainMenuBar1->actions()) {
            if (a->text() == group)
                return a->menu();
        }
        return nullptr;
    }
};

void TestMainWindow::initTestCase()
{
    TestSupport::useGermanLocale();
    m_startDir = QDir::currentPath();
}

void TestMainWindow::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    qputenv("VOVOZIDIZADA_PROGRAM_DIR", m_dir->path().toLocal8Bit());
    m_prompt = RecordingPrompt();
    Prompt::install(&m_prompt);
}

void TestMainWindow::cleanup()
{
    m_form.reset();
    Prompt::install(nullptr);
    Clock::fix(QDateTime());
    QDir::setCurrent(m_startDir);
    qunsetenv("VOVOZIDIZADA_PROGRAM_DIR");
    ExePath.clear();
    LogDir.clear();
    m_dir.reset();
}

void TestMainWindow::menuItem_data()
{
    QTest::addColumn<QString>("group");
    QTest::addColumn<int>("position");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("shortcut");
    QTest::addColumn<QString>("hint");

    const struct
    {
        const char* name;
        const char* group;
        int position;
        const char* caption;
        const char* shortcut;
        const char* hint;
    } rows[] = {
        {"ActProgrammBeenden", "&Programm", 0, "&Beenden", "", "Programm verlassen"},
        {"ActProgrammoptionen", "&Administration", 0, "&Einstellungen (Prog.Opt.)", "",
         "Grundeinstellungen zu diesem Programm"},
        {"ActNetzwerkeinstellungen", "&Administration", 1, "&Netzwerkeinstellungen", "",
         "Datenbankpfad und Netzwerkeinstellungen"},
        {"ActDatenbanksicherung", "&Administration", 2, "&Datenbanksicherung", "",
         "Kopie der Datenbank machen (sichern)"},
        {"ActDatenbankreparatur", "&Administration", 3, "D&atenbankpflege /-Reparatur", "",
         "MS-Access Datenbank reparieren & komprimieren"},
        {"ActDatenExport", "&Administration", 4, "Da&ten-Export", "", "Daten aus der Datenbank exportieren"},
        {"ActKunden", "&Grundeinstellungen", 0, "&Kunden", "", ""},
        {"ActLeergutarten", "&Grundeinstellungen", 1, "&Diverov-Arten", "", "genutzte Leergutarten anlegen"},
        {"Erfassung", "&Diverov", 0, "&Erfassung", "", "die Ein- und Ausgänge von Diverov erfassen"},
        {"ActSchnellerfassung", "&Diverov", 1, "&Schnellerfassung", "",
         "schnell mehrere Leergutarten für 1 Kunden erfassen"},
        {"ActBewegungenEinzeln", "&Diverov", 2, "&Bewegungen", "", "Anzeige einzelner Leergutbewegungen"},
        {"ActBewegungenSummen", "&Diverov", 3, "Be&wegungen gruppiert", "",
         "zusammengefasste Leergutbewegungen anzeigen"},
        {"ActSummenLeergutart", "&Diverov", 4, "S&ummen nach Leergutart", "",
         "Bewegungssummen und Saldo nach Leergutart"},
        {"ActSonstigeStatistik", "&Diverov", 5, "S&onstige Statistik", "", "diverse Auswertungen und Statistiken"},
        {"ActAnleitungPDF", "&Hilfe", 0, "&Hilfe/Benutzerhandbuch", "F1", ""},
        {"ActHelpdesk", "&Hilfe", 1, "H&elpdesk (remote)", "F2",
         "Support-Team für Remote-Zugang einladen (nach Anruf)"},
        {"ActKundenlogin", "&Hilfe", 2, "z&um Kundenbereich", "", ""},
        {"actVovozIdizadaimInternet", "&Hilfe", 3, "&zur Homepage", "", "zur Homepage von Tavro Diverov"},
        {"ActTavroImInternet", "&Hilfe", 4, "&weitere Tavro-Produkte", "", "zur Homepage von Tavro (alle Produkte)"},
        {"ActInfo", "&Hilfe", 5, "I&nfo und Impressum", "", ""},
        {"ActFAQ", "&Hilfe", 6, "&FAQ", "", ""},
    };
    for (const auto& r : rows) {
        QTest::newRow(r.name) << QString::fromUtf8(r.group) << r.position << QString::fromUtf8(r.caption)
                              << QString::fromUtf8(r.shortcut) << QString::fromUtf8(r.hint);
    }
}

void TestMainWindow::menuItem()
{
    QFETCH(QString, group);
    QFETCH(int, position);
    QFETCH(QString, caption);
    QFETCH(QString, shortcut);
    QFETCH(QString, hint);

    auto* action = form().findChild<QAction*>(QString::fromLatin1(QTest::currentDataTag()));
    QVERIFY(action);
    QMenu* menu = menuOf(group);
    QVERIFY2(menu, qPrintable(group));
    QCOMPARE(menu->actions().indexOf(action), position);
    QCOMPARE(action->text(), caption);
    QCOMPARE(action->shortcut(), QKeySequence(shortcut));
    // Without a hint the tooltip is the bare caption.
    QCOMPARE(action->toolTip(), hint.isEmpty() ? action->iconText() : hint);
}

void TestMainWindow::menuGroupsInOrder()
{
    QStringList groups;
    for (QAction* a : form().ActionMainMenuBar1->actions())
        groups << a->text();
    QCOMPARE(groups, (QStringList{QStringLiteral("&Programm"), QStringLiteral("&Administration"),
                                  QStringLiteral("&Grundeinstellungen"), QStringLiteral("&Diverov"),
                                  QStringLiteral("&Hilfe")}));
    QCOMPARE(form().menuBar(), form().ActionMainMenuBar1);
    QCOMPARE(form().ActionMainMenuBar1->objectName(), QStringLiteral("ActionMainMenuBar1"));
}

void TestMainWindow::duplicateActionInNoMenu()
{
    auto* action = form().findChild<QAction*>(QStringLiteral("Actduplizieren"));
    QVERIFY(action);
    QCOMPARE(action->shortcut(), QKeySequence(QStringLiteral("Ctrl+U")));
    QCOMPARE(action->toolTip(), QStringLiteral("Datensatz duplizieren"));
    for (QMenu* menu : form().ActionMainMenuBar1->findChildren<QMenu*>())
        QVERIFY(!menu->actions().contains(action));
    // A shortcut works only on an action that belongs to a shown widget.
    QVERIFY(form().actions().contains(action));
}

void TestMainWindow::quickMenu()
{
    auto* split = form().findChild<QWidget*>(QStringLiteral("SplitView1"));
    QVERIFY(split);
    QCOMPARE(split->width(), 250);
    QCOMPARE(form().LabelQuickmenu->text(), QStringLiteral("QUICKMENÜ"));

    const QList<QPair<QString, QString>> expected = {
        {QStringLiteral("Button9"), QStringLiteral("ActKunden")},
        {QStringLiteral("Button10"), QStringLiteral("ActLeergutarten")},
        {QStringLiteral("Button12"), QStringLiteral("Erfassung")},
        {QStringLiteral("Button11"), QStringLiteral("ActSchnellerfassung")},
        {QStringLiteral("Button16"), QStringLiteral("ActBewegungenEinzeln")},
        {QStringLiteral("Button17"), QStringLiteral("ActBewegungenSummen")},
        {QStringLiteral("Button15"), QStringLiteral("ActSummenLeergutart")},
        {QStringLiteral("Button13"), QStringLiteral("ActSonstigeStatistik")},
        {QStringLiteral("Button21"), QStringLiteral("ActProgrammoptionen")},
        {QStringLiteral("Button18"), QStringLiteral("ActAnleitungPDF")},
        {QStringLiteral("Button20"), QStringLiteral("ActProgrammBeenden")},
    };
    QStringList order;
    auto* layout = qobject_cast<QVBoxLayout*>(split->layout());
    QVERIFY(layout);
    for (int i = 0; i < layout->count(); ++i) {
        if (auto* button = qobject_cast<QCommandLinkButton*>(layout->itemAt(i)->widget()))
            order << button->objectName();
    }
    QStringList expectedOrder;
    for (const auto& [button, action] : expected)
        expectedOrder << button;
    QCOMPARE(order, expectedOrder);

    for (const auto& [buttonName, actionName] : expected) {
        auto* button = split->findChild<QCommandLinkButton*>(buttonName);
        auto* action = form().findChild<QAction*>(actionName);
        QVERIFY(button && action);
        QCOMPARE(button->text(), action->iconText());
        QSignalSpy triggered(action, &QAction::triggered);
        // Beenden would close the window under test.
        if (actionName != QLatin1String("ActProgrammBeenden")) {
            button->click();
            QCOMPARE(triggered.count(), 1);
        }
        action->setEnabled(false);
        QVERIFY2(!button->isEnabled(), qPrintable(buttonName));
        action->setEnabled(true);
    }
    QCOMPARE(form().Button21->text(), QStringLiteral("Einstellungen (Prog.Opt.)"));
}

void TestMainWindow::pagesInOrder()
{
    const QList<QPair<QString, QString>> pages = {
        {QStringLiteral("AdvErfassung"), QStringLiteral("Erfassung")},
        {QStringLiteral("AdvBewegungen"), QStringLiteral("Bewegungen")},
        {QStringLiteral("AdvBewegungSummen"), QStringLiteral("Bewegungen (zusammengefaßt)")},
        {QStringLiteral("AdvSummenLeergutart"), QStringLiteral("SummenLeergutart")},
        {QStringLiteral("AdvKontenabschluss"), QStringLiteral("Kontenabschluß")},
        {QStringLiteral("AdvLeergutarten"), QStringLiteral("Leergutarten")},
        {QStringLiteral("AdvKunden"), QStringLiteral("Kunden")},
        {QStringLiteral("AdvStart"), QStringLiteral("Start")},
        {QStringLiteral("AdvDatenexport"), QStringLiteral("Datenexport")},
        {QStringLiteral("AdvEinstellungen"), QStringLiteral("Einstellungen")},
    };
    auto* pageControl = form().findChild<QTabWidget*>(QStringLiteral("PageControl1"));
    QVERIFY(pageControl);
    QCOMPARE(pageControl->count(), pages.size());
    for (int i = 0; i < pages.size(); ++i) {
        QCOMPARE(pageControl->widget(i)->objectName(), pages[i].first);
        QCOMPARE(pageControl->tabText(i), pages[i].second);
    }
    QCOMPARE(pageControl->currentWidget(), form().AdvStart);
    QCOMPARE(form().findChild<QLabel*>(QStringLiteral("LabelStart"))->text(), QStringLiteral("..."));
    auto* bar = form().findChild<QProgressBar*>(QStringLiteral("ProgressBar1"));
    QVERIFY(bar);
    QCOMPARE(bar->minimum(), 0);
    QCOMPARE(bar->maximum(), 100);
    QCOMPARE(bar->value(), 0);
    QVERIFY(form().AdvStart->isAncestorOf(bar));
}

void TestMainWindow::actionShowsPage_data()
{
    QTest::addColumn<QString>("page");
    QTest::newRow("ActProgrammoptionen") << "AdvEinstellungen";
    QTest::newRow("ActDatenExport") << "AdvDatenexport";
    QTest::newRow("ActKunden") << "AdvKunden";
    QTest::newRow("ActLeergutarten") << "AdvLeergutarten";
    QTest::newRow("Erfassung") << "AdvErfassung";
    QTest::newRow("ActBewegungenEinzeln") << "AdvBewegungen";
    QTest::newRow("ActBewegungenSummen") << "AdvBewegungSummen";
    QTest::newRow("ActSummenLeergutart") << "AdvSummenLeergutart";
    QTest::newRow("ActSonstigeStatistik") << "AdvKontenabschluss";
}

void TestMainWindow::actionShowsPage()
{
    QFETCH(QString, page);
    auto* action = form().findChild<QAction*>(QString::fromLatin1(QTest::currentDataTag()));
    QVERIFY(action);
    action->trigger();
    QCOMPARE(form().PageControl1->currentWidget()->objectName(), page);
}

void TestMainWindow::statusPanels()
{
    Clock::fix(QDateTime(QDate(2026, 3, 5), QTime(8, 9, 10)));
    form().resize(1100, 700);
    form().show();
    QVERIFY(QTest::qWaitForWindowExposed(&form()));

    const QStringList names = {QStringLiteral("PanelDatum"), QStringLiteral("PanelUhrzeit"),
                               QStringLiteral("PanelInternet"), QStringLiteral("PanelDatenbank")};
    int left = -1;
    for (const QString& name : names) {
        auto* panel = form().AdvOfficeStatusBar1->findChild<QLabel*>(name);
        QVERIFY2(panel, qPrintable(name));
        QVERIFY2(panel->x() > left, qPrintable(name));
        left = panel->x();
    }
    QTRY_COMPARE(form().PanelDatum->text(), QStringLiteral("05.03.2026"));
    QTRY_COMPARE(form().PanelUhrzeit->text(), QStringLiteral("08:09:10"));
    QCOMPARE(form().PanelInternet->textFormat(), Qt::RichText);
    QCOMPARE(form().PanelDatenbank->textFormat(), Qt::PlainText);
}

void TestMainWindow::quickMenuWidth_data()
{
    QTest::addColumn<int>("fontSize");
    QTest::addColumn<int>("dpi");
    QTest::addColumn<int>("width");
    for (const auto& [font, dpi, width] : {std::tuple{8, 96, 280},
                                           {11, 96, 280},
                                           {12, 96, 330},
                                           {13, 96, 330},
                                           {14, 96, 380},
                                           {10, 120, 350},
                                           {12, 120, 412},
                                           {14, 120, 475},
                                           {10, 144, 420}})
        QTest::addRow("%d pt at %d dpi", font, dpi) << font << dpi << width;
}

void TestMainWindow::quickMenuWidth()
{
    QFETCH(int, fontSize);
    QFETCH(int, dpi);
    QFETCH(int, width);
    QCOMPARE(TForm1::quickMenuWidth(fontSize, dpi), width);
    TForm1& window = form(); // reads the appearance of the run at creation
    FontSize = fontSize;
    WorkareaDPI = dpi;
    window.setfontsize();
    QCOMPARE(form().SplitView1->width(), width);
    QCOMPARE(form().font().pointSize(), fontSize);
    FontSize = 10;
}

void TestMainWindow::programFolder_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("environment");
    QTest::addColumn<QString>("folder");
    const QString app = QCoreApplication::applicationDirPath();
    QTest::newRow("argument wins") << QStringList{QStringLiteral("prog"), QStringLiteral("--program-dir"),
                                                  QStringLiteral("/opt/a")}
                                   << "/opt/b"
                                   << "/opt/a";
    QTest::newRow("environment") << QStringList{QStringLiteral("prog")} << "/opt/b/"
                                 << "/opt/b";
    QTest::newRow("executable's") << QStringList{QStringLiteral("prog")} << "" << app;
    QTest::newRow("dangling option") << QStringList{QStringLiteral("prog"), QStringLiteral("--program-dir")} << ""
                                     << app;
    QTest::newRow("network path kept") << QStringList{QStringLiteral("prog"), QStringLiteral("--program-dir"),
                                                      QStringLiteral("//srv/share")}
                                       << ""
                                       << "//srv/share";
    QTest::newRow("backslash network path kept") << QStringList{QStringLiteral("prog")} << "\\\\srv\\share"
                                                 << "\\\\srv\\share";
}

void TestMainWindow::programFolder()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, environment);
    QFETCH(QString, folder);
    qputenv("VOVOZIDIZADA_PROGRAM_DIR", environment.toLocal8Bit());
    QCOMPARE(TForm1::programFolder(arguments), folder);
}

void TestMainWindow::createPreparesProgramFolder()
{
    const QString folder = QDir(m_dir->path()).canonicalPath() + QLatin1Char('/');
    form();
    QCOMPARE(QDir(ExePath).canonicalPath() + QLatin1Char('/'), folder);
    QVERIFY(ExePath.endsWith(QLatin1Char('/')));
    QCOMPARE(LogDir, ExePath + QStringLiteral("log/"));
    QCOMPARE(QDir::current().canonicalPath() + QLatin1Char('/'), folder);
    QVERIFY(QFileInfo(folder + QStringLiteral("log")).isDir());
    QVERIFY(QFileInfo(folder + QStringLiteral("EigeneBerichte")).isDir());
    QCOMPARE(form().windowTitle(), QStringLiteral("VovozIdizada"));
    QCOMPARE(form().minimumSize(), QSize(980, 650));
    QVERIFY(!form().Timer1->isActive());
}

void TestMainWindow::workareaLoggedOnCreateAndShow()
{
    Clock::fix(QDateTime(QDate(2026, 3, 5), QTime(8, 0)));
    const auto logLines = [this] {
        QFile file(QDir(m_dir->path()).filePath(QStringLiteral("log/2026_03_05.txt")));
        if (!file.open(QIODevice::ReadOnly))
            return QStringList();
        QStringList lines;
        for (const QByteArray& line : file.readAll().split('\n')) {
            if (!line.trimmed().isEmpty())
                lines << QString::fromLatin1(line.trimmed()).section(QLatin1Char(' '), 2);
        }
        return lines;
    };
    form();
    const QStringList created = logLines();
    QCOMPARE(created.size(), 5);
    const QStringList keys = {QStringLiteral("Workarea-Höhe: "), QStringLiteral("Workarea-Breite: "),
                              QStringLiteral("Workarea-DPI: "), QStringLiteral("Total-Screen: "),
                              QStringLiteral("Workarea-DPI-Aware-Font-Size: ")};
    for (int i = 0; i < keys.size(); ++i)
        QVERIFY2(created[i].startsWith(keys[i]), qPrintable(created[i]));
    QCOMPARE(created[0], QStringLiteral("Workarea-Höhe: %1").arg(WorkareaHoehe));
    QVERIFY(QRegularExpression(QStringLiteral("^Total-Screen: \\d+\\*\\d+$")).match(created[3]).hasMatch());

    form().show();
    QCOMPARE(logLines().size(), 10);
}

void TestMainWindow::showArmsTimerOnStartPage()
{
    form().Erfassung->trigger();
    form().show();
    QVERIFY(form().PageControl1->tabBar()->isHidden());
    QCOMPARE(form().PageControl1->currentWidget(), form().AdvStart);
    QVERIFY(form().Timer1->isActive());
    QVERIFY(form().Timer1->isSingleShot());
    QCOMPARE(form().Timer1->interval(), 1000);
    QVERIFY(m_prompt.messages.isEmpty());
    QVERIFY(!form().endRequested());
}

void TestMainWindow::actionsCarryIconsOnceShown()
{
    form();
    TDM2 dm; // created after the window, as at program start
    DM2 = &dm;
    const auto reset = qScopeGuard([] { DM2 = nullptr; });
    QVERIFY(form().ActKunden->icon().isNull());
    form().show();
    for (QAction* action : form().findChildren<QAction*>(Qt::FindDirectChildrenOnly))
        QVERIFY2(!action->icon().isNull(), qPrintable(action->objectName()));
    QCOMPARE(form().Button9->icon().cacheKey(), form().ActKunden->icon().cacheKey());
}

void TestMainWindow::networkFolderRefused_data()
{
    QTest::addColumn<QString>("folder");
    QTest::newRow("slashes") << "//server/share/vovozidizada";
    QTest::newRow("backslashes") << "\\\\server\\share\\vovozidizada";
}

void TestMainWindow::networkFolderRefused()
{
    QFETCH(QString, folder);
    qputenv("VOVOZIDIZADA_PROGRAM_DIR", folder.toLocal8Bit());
    form().show();
    QCOMPARE(m_prompt.messages, QStringList{UncRefusal});
    QVERIFY(!form().Timer1->isActive());
    QVERIFY(form().endRequested());
    QCOMPARE(form().PageControl1->currentWidget(), form().AdvStart);
}

void TestMainWindow::closePostsOpenCompanyEdit()
{
    TDM2 dm;
    TDatabaseChecker checker(dm);
    DM2 = &dm;
    DatabaseChecker = &checker;
    const auto reset = qScopeGuard([] {
        DM2 = nullptr;
        DatabaseChecker = nullptr;
    });
    LocalSettings::createFile(m_dir->filePath(QStringLiteral("grunddat.mdb")));
    form().Timer1Timer();
    dm.ADOConnection1->execute(QStringLiteral("DELETE FROM sysdat"));
    dm.ADOConnection1->execute(QStringLiteral("INSERT INTO sysdat (NameK) VALUES ('alt')"));
    dm.tablesysdat->refresh();
    dm.tablesysdat->edit();
    dm.tablesysdat->fieldByName(QStringLiteral("NameK"))->setValue(QStringLiteral("neu"));
    dm.tablekunden->open();

    form().show();
    QVERIFY(form().close());
    QVERIFY(!dm.ADOConnection1->isOpen());
    QVERIFY(!dm.tablekunden->isActive());

    dm.ADOConnection1->open();
    QSqlQuery q(dm.ADOConnection1->database());
    QVERIFY(q.exec(QStringLiteral("SELECT NameK FROM sysdat")));
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toString(), QStringLiteral("neu"));
}

void TestMainWindow::appearanceFromIniAndSettingsWrittenOnClose()
{
    QFile ini(m_dir->filePath(QStringLiteral("VOVOZIDIZADA.INI")));
    QVERIFY(ini.open(QIODevice::WriteOnly));
    ini.write("[Grids]\r\nFontsize=20\r\nAlternatingRowColor=255\r\n[Skalierung]\r\nScaleFactor=300\r\n"
              "[Style]\r\nCurrentStyle=Onyx Blue\r\n");
    ini.close();

    form();
    QCOMPARE(FontSize, 14);
    QCOMPARE(ScaleFactor, 300); // bounds apply only to a choice on the settings page
    QCOMPARE(AlternatingRowColor, 255);
    QCOMPARE(CurrentStyle, QStringLiteral("Onyx Blue"));
    QCOMPARE(FontName, QStringLiteral("Segoe UI"));

    form().show();
    form().setGeometry(40, 50, 1000, 700);
    form().checkfocushelper->setChecked(true);
    form().wwDBDateTimePicker1->setDate(QDate(2025, 3, 7));
    QVERIFY(form().close());

    IniStore program(m_dir->filePath(QStringLiteral("VOVOZIDIZADA.INI")));
    QCOMPARE(program.readString(QStringLiteral("Grids"), QStringLiteral("Fontsize"), {}), QStringLiteral("14"));
    QCOMPARE(program.readString(QStringLiteral("Focus"), QStringLiteral("helper"), {}), QStringLiteral("1"));
    QCOMPARE(program.readString(QStringLiteral("Diverov"), QStringLiteral("Datumvon"), {}),
             QStringLiteral("07.03.2025"));
    IniStore placement(m_dir->filePath(QStringLiteral("tavroform.ini")));
    QCOMPARE(placement.readString(QStringLiteral("TavroHauptform"), QStringLiteral("Maximized"), {}),
             QStringLiteral("0"));
    const int dpi = form().screen()->logicalDotsPerInch();
    QCOMPARE(placement.readInteger(QStringLiteral("TavroHauptform"), QStringLiteral("Right"), 0) -
                 placement.readInteger(QStringLiteral("TavroHauptform"), QStringLiteral("Left"), 0),
             form().width() * 96 / dpi);
    QVERIFY(m_prompt.messages.isEmpty());
}

void TestMainWindow::unwritableProgramFolderSaysSoAndCloses()
{
    // Folders where the files should be: every write fails, as in a read-only program folder.
    QVERIFY(QDir(m_dir->path()).mkdir(QStringLiteral("VOVOZIDIZADA.INI")));
    QVERIFY(QDir(m_dir->path()).mkdir(QStringLiteral("tavroform.ini")));
    form().show();
    QCOMPARE(FontSize, 10);
    QVERIFY(form().close());
    QCOMPARE(m_prompt.messages.size(), 1);
    QVERIFY2(m_prompt.messages.first().startsWith(QStringLiteral("Die Einstellungen konnten nicht gespeichert werden")),
             qPrintable(m_prompt.messages.first()));
}

void TestMainWindow::secondInstanceRefused()
{
    const QString key = QStringLiteral("VovozIdizada");
    auto first = std::make_unique<SingleInstance>(key, m_dir->path());
    QVERIFY(first->runOnce());
    QSignalSpy raised(first.get(), &SingleInstance::activationRequested);

    {
        SingleInstance second(key, m_dir->path());
        QVERIFY(!second.runOnce());
        QCOMPARE(m_prompt.messages, QStringList{QStringLiteral("Das Programm läuft bereits.")});
        QTRY_COMPARE(raised.count(), 1);
    }

    // Another title is another program.
    SingleInstance other(QStringLiteral("Anderes"), m_dir->path());
    QVERIFY(other.tryRun());

    first.reset();
    SingleInstance next(key, m_dir->path());
    QVERIFY(next.tryRun());
    QCOMPARE(m_prompt.messages.size(), 1);
}

void TestMainWindow::secondStartRestoresMinimisedWindow()
{
    SingleInstance running(QStringLiteral("VovozIdizada"), m_dir->path());
    QVERIFY(running.tryRun());
    connect(&running, &SingleInstance::activationRequested, &form(), &TForm1::bringToFront);
    form().showMinimized();
    QVERIFY(form().isMinimized());

    SingleInstance second(QStringLiteral("VovozIdizada"), m_dir->path());
    QVERIFY(second.activateRunning());
    QTRY_VERIFY(!form().isMinimized());
    QVERIFY(form().isVisible());
}

QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
