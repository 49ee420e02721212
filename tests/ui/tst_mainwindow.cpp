/*
 * Exercises the main window TForm1 under Qt Test: its pages and actions, the quick-menu buttons,
 * the status panels, the appearance read from and written to the INI files, window placement,
 * styles, and the single-instance guard. Before each test, init gives it a fresh temporary program
 * folder through the VOVOZIDIZADA_PROGRAM_DIR environment variable, a fresh GlobalsScope and a
 * RecordingPrompt that collects the messages the program would show. After each test, cleanup
 * destroys the window first and the folder last. The window is built lazily by form(), so a test
 * can write INI files or set globals before the constructor reads them. The helpers in the
 * anonymous namespace write the program INI, show the window with a fixed work area, and measure
 * the colour an icon is drawn in.
 */
#include "../services/GlobalsScope.h"
#include "TestSupport.h"
#include "data/Globals.h"
#include "data/LocalSettings.h"
#include "data/TDM2.h"
#include "data/TDatabaseChecker.h"
#include "platform/Clock.h"
#include "platform/IniStore.h"
#include "platform/Prompt.h"
#include "platform/gui/DataGrid.h"
#include "platform/gui/DataNavigator.h"
#include "platform/gui/GridHeader.h"
#include "ui/QtTranslations.h"
#include "ui/SingleInstance.h"
#include "ui/StyleManager.h"
#include "ui/TForm1.h"
#include "ui/UiGlobals.h"
#include "ui/WindowPlacementIni.h"
#include "ui/pages/CustomersPage.h"
#include "ui/pages/EntryPage.h"
#include "ui/pages/GroupedBalancesPage.h"
#include "ui/pages/MainPage.h"
#include "ui/pages/MovementsPage.h"
#include "ui/pages/SettingsPage.h"
#include "ui/pages/StartPage.h"

#include <QAction>
#include <QCheckBox>
#include <QCommandLinkButton>
#include <QDateTimeEdit>
#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QLockFile>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QScreen>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtTest>
#include <iterator>
#include <memory>
#include <optional>
#include <thread>

namespace {
// The exact message the window must prompt when its program folder is a network path;
// networkFolderRefused expects it as the only recorded message.
const QString UncRefusal = QStringLiteral("Tavro wurde nicht ordnungsgemäß auf dem lokalen Client installiert");

using TestSupport::contrast;

// The mean colour of the opaque pixels of an icon as drawn.
QColor drawnColor(const QIcon& icon)
{
    // The icon is drawn at 24 x 24 and converted to ARGB32, so every pixel's alpha can be read the
    // same way whatever format the icon engine produced.
    const QImage image = icon.pixmap(24, 24).toImage().convertToFormat(QImage::Format_ARGB32);
    double r = 0, g = 0, b = 0;
    int n = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            // Pixels with alpha below 200 are skipped, so the transparent ground and the
            // antialiased edges do not pull the mean toward the background. For example, 100
            // opaque glyph pixels among 576 are averaged on their own.
            if (c.alpha() < 200)
                continue;
            r += c.redF();
            g += c.greenF();
            b += c.blueF();
            ++n;
        }
    }
    // An icon with no pixel at alpha 200 or more gives an invalid QColor. The readability test
    // checks for that with isValid before it measures contrast.
    return n == 0 ? QColor() : QColor::fromRgbF(r / n, g / n, b / n);
}

// Writes the three keys the window reads at construction: the grid font size, the magnification in
// percent and the style name. It must therefore run before the TForm1 under test is created.
void writeProgramIni(const QString& folder, int fontSize, int scale, const QString& style)
{
    IniStore ini(QDir(folder).filePath(QStringLiteral("VOVOZIDIZADA.INI")));
    ini.writeString(QStringLiteral("Grids"), QStringLiteral("Fontsize"), QString::number(fontSize));
    ini.writeString(QStringLiteral("Skalierung"), QStringLiteral("ScaleFactor"), QString::number(scale));
    ini.writeString(QStringLiteral("Style"), QStringLiteral("CurrentStyle"), style);
}

// Shows the window as the start does, on a work area of 1600 x 1000 unless told another, without
// the start-up's timer.
void showFitted(TForm1& window, GlobalsScope& globals, QSize workarea = QSize(1600, 1000))
{
    // Shown first, then Timer1 is stopped, so the single-shot start step that show arms does not
    // run during the test. The work-area globals are overwritten afterwards, and setfontsize
    // applies them again, so size and layout follow the given work area rather than the real
    // screen.
    window.show();
    window.Timer1->stop();
    globals.set(WorkareaBreite, workarea.width()).set(WorkareaHoehe, workarea.height());
    window.setfontsize();
}

// A work area with room for the window magnified, so that 125 % magnifies the contents too.
const QSize FullHdWorkarea(1920, 1040);

// The window on a data module at a font size and magnification, shown as the start shows it on a
// work area of 1920 x 1040, in the plain style; its pages shown one by one.
struct ShownPages
{
    // The comma expression writes the INI while initialising written. Because written is declared
    // before window, the file exists before the TForm1 constructor reads it.
    ShownPages(const QString& folder, int fontSize, int scale)
        : written((writeProgramIni(folder, fontSize, scale, QStringLiteral("Windows")), true))
    {
        // DM2 is pointed at this data module before the window is shown, so its pages find the
        // data module when they build their grids.
        globals.set(DM2, &dm);
        showFitted(window, globals, FullHdWorkarea);
    }
    void show(MainPage* page)
    {
        window.PageControl1->setCurrentWidget(page);
        // Each round of processEvents handles the layout requests posted by the round before it,
        // so nested layouts settle before a test measures the page.
        for (int level = 0; level < 4; ++level)
            QCoreApplication::processEvents();
    }

    // Destroyed last of the members, after the window and the globals that point at it.
    TDM2 dm;
    GlobalsScope globals;
    bool written;
    // Last: the window goes before the data module its grids show.
    TForm1 window;
};
} // namespace

// QTest runs each private slot as a test, with init before and cleanup after every one;
// initTestCase runs once. The slots ending in _data supply the rows for the slot of the same name
// without the suffix.
class TestMainWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void duplicateActionInNoMenu();
    void startsOnTheStartPage();
    void pagesInIndexOrder_data();
    void pagesInIndexOrder();
    void actionShowsPage_data();
    void actionShowsPage();
    void quickMenuFollowsItsActions();
    void quickMenuTakesNoKeyboardFocus();
    void clickedQuickMenuButtonLooksUntouchedOnceLeft_data();
    void clickedQuickMenuButtonLooksUntouchedOnceLeft();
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
    void closeWithOpenCompanyEdit_data();
    void closeWithOpenCompanyEdit();
    void styleRecoloursStatusBarAndToolbars();
    void appearanceFromIniAndSettingsWrittenOnClose();
    void magnifiedWindowKeepsItsSizeFromRunToRun();
    void userSizeComesBackAtEveryMagnification_data();
    void userSizeComesBackAtEveryMagnification();
    void restoredWindowLiesInTheWorkarea_data();
    void restoredWindowLiesInTheWorkarea();
    void toolbarsLookTheSameAfterARestart();
    void namedStylesKeepTitlesAndIconsReadable_data();
    void namedStylesKeepTitlesAndIconsReadable();
    void toolbarButtonsTakeTheStyleColours_data();
    void toolbarButtonsTakeTheStyleColours();
    void statusBarFollowsTheFontSize_data();
    void statusBarFollowsTheFontSize();
    void gridTitlesReadWhole_data();
    void gridTitlesReadWhole();
    void pageButtonsKeepWholeCaptions_data();
    void pageButtonsKeepWholeCaptions();
    void unwritableProgramFolderSaysSoAndCloses();

    void secondInstanceRefused();
    void startAfterUpdateWaitsForTheOneBefore();
    void installationInAnotherFolderRunsBeside();
    void secondStartRestoresMinimisedWindow();
    void qtDialogsSpeakGerman();

private:
    // A new temporary folder per test serves as the program folder, so INI, log and lock files
    // never carry over from one test to the next.
    std::unique_ptr<QTemporaryDir> m_dir;
    // Empty until a test calls form(); tests that need several windows or a particular destruction
    // order build their own TForm1 instead.
    std::unique_ptr<TForm1> m_form;
    // Reassigned in init and installed through Prompt::install, so messages counts only what the
    // current test caused.
    RecordingPrompt m_prompt;
    // Holds the working directory from before any window was created. Creating the window moves
    // the current directory into the program folder, and cleanup moves it back.
    QString m_startDir;
    // An optional so that init can emplace a fresh scope and cleanup can end it at a chosen point,
    // after the window is gone and before the folder is removed.
    std::optional<GlobalsScope> m_globals;

    // Creates the window on the first call and returns the same one afterwards within a test.
    // Calling it first only after writing INI files or setting globals is what lets a test control
    // what the constructor reads.
    TForm1& form()
    {
        if (!m_form)
            m_form = std::make_unique<TForm1>();
        return *m_form;
    }
};

void TestMainWindow::initTestCase()
{
    // Set once for the whole run: date and time texts such as "05.03.2026" and "07.03.2025" are
    // compared in German format.
    TestSupport::useGermanLocale();
    m_startDir = QDir::currentPath();
}

void TestMainWindow::init()
{
    m_globals.emplace();
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    // This variable is how TForm1 finds its program folder when no --program-dir argument is
    // given, as the programFolder rows show.
    qputenv("VOVOZIDIZADA_PROGRAM_DIR", m_dir->path().toLocal8Bit());
    m_prompt = RecordingPrompt();
    Prompt::install(&m_prompt);
}

void TestMainWindow::cleanup()
{
    // The window goes first, while the prompt, the globals and the folder it was built with are
    // still in place. The folder is removed only at the very end.
    m_form.reset();
    Prompt::install(nullptr);
    // Given a null QDateTime after the tests that fix the clock to a known moment.
    Clock::fix(QDateTime());
    QDir::setCurrent(m_startDir);
    qunsetenv("VOVOZIDIZADA_PROGRAM_DIR");
    m_globals.reset();
    m_dir.reset();
}

void TestMainWindow::duplicateActionInNoMenu()
{
    // The duplicate action is looked up by object name. It must keep its shortcut and tooltip, yet
    // sit in none of the menu bar's menus.
    auto* action = form().findChild<QAction*>(QStringLiteral("Actduplizieren"));
    QVERIFY(action);
    QCOMPARE(action->shortcut(), QKeySequence(QStringLiteral("Ctrl+U")));
    QCOMPARE(action->toolTip(), QStringLiteral("Datensatz duplizieren"));
    for (QMenu* menu : form().ActionMainMenuBar1->findChildren<QMenu*>())
        QVERIFY(!menu->actions().contains(action));
    // A shortcut works only on an action that belongs to a shown widget.
    QVERIFY(form().actions().contains(action));
}

void TestMainWindow::startsOnTheStartPage()
{
    // A freshly built window shows the start page with its placeholder label and an empty progress
    // bar, before show or the timer has run.
    QCOMPARE(form().PageControl1->currentWidget(), static_cast<QWidget*>(form().AdvStart));
    QCOMPARE(form().AdvStart->LabelStart->text(), QStringLiteral("..."));
    QCOMPARE(form().AdvStart->ProgressBar1->value(), 0);
    // Every page is in the page control, under its own name.
    for (MainPage* page : form().pages())
        QVERIFY2(form().PageControl1->indexOf(page) >= 0, qPrintable(page->objectName()));
}

void TestMainWindow::pagesInIndexOrder_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("caption"); // on the tab, which is never shown
    // Each pair is the page's object name, used as the row tag, and its tab caption. A row's
    // position in this table is the index the page must have in the page control.
    const char* const pages[][2] = {
        {"AdvErfassung", "Erfassung"},
        {"AdvBewegungen", "Bewegungen"},
        {"AdvBewegungSummen", "Bewegungen (zusammengefaßt)"},
        {"AdvSummenLeergutart", "SummenLeergutart"},
        {"AdvKontenabschluss", "Kontenabschluß"},
        {"AdvLeergutarten", "Leergutarten"},
        {"AdvKunden", "Kunden"},
        {"AdvStart", "Start"},
        {"AdvDatenexport", "Datenexport"},
        {"AdvEinstellungen", "Einstellungen"},
    };
    // The row tag is taken from the first column, so the test can compare the page's objectName
    // with QTest::currentDataTag().
    for (int i = 0; i < int(std::size(pages)); ++i)
        QTest::newRow(pages[i][0]) << i << QString::fromUtf8(pages[i][1]);
}

// Every page in its fixed place, with its caption.
void TestMainWindow::pagesInIndexOrder()
{
    QFETCH(int, index);
    QFETCH(QString, caption);
    // The ten pages of the table, and no others, must be in the page control.
    QCOMPARE(form().PageControl1->count(), 10);
    QCOMPARE(form().PageControl1->widget(index)->objectName(), QString::fromLatin1(QTest::currentDataTag()));
    QCOMPARE(form().PageControl1->tabText(index), caption);
    // pages() must list the pages in the page control's order, because other tests walk pages()
    // and expect to cover every tab.
    QCOMPARE(form().pages().at(index), form().PageControl1->widget(index));
}

void TestMainWindow::actionShowsPage_data()
{
    QTest::addColumn<QString>("quickButton");
    QTest::addColumn<QString>("page");
    // The row tag is the action's object name, the first column is the quick-menu button's object
    // name, and the second is the page the action must show. ActDatenExport has an empty button
    // name, so its row only checks the menu path.
    QTest::newRow("ActProgrammoptionen") << "Button21"
                                         << "AdvEinstellungen";
    QTest::newRow("ActDatenExport") << ""
                                    << "AdvDatenexport";
    QTest::newRow("ActKunden") << "Button9"
                               << "AdvKunden";
    QTest::newRow("ActLeergutarten") << "Button10"
                                     << "AdvLeergutarten";
    QTest::newRow("Erfassung") << "Button12"
                               << "AdvErfassung";
    QTest::newRow("ActBewegungenEinzeln") << "Button16"
                                          << "AdvBewegungen";
    QTest::newRow("ActBewegungenSummen") << "Button17"
                                         << "AdvBewegungSummen";
    QTest::newRow("ActSummenLeergutart") << "Button15"
                                         << "AdvSummenLeergutart";
    QTest::newRow("ActSonstigeStatistik") << "Button13"
                                          << "AdvKontenabschluss";
}

void TestMainWindow::actionShowsPage()
{
    QFETCH(QString, quickButton);
    QFETCH(QString, page);
    // From the menu, and from the quick menu where the action has a button there.
    QMenu* menu = nullptr;
    // The action is found by the row tag, anywhere among the window's children.
    auto* action = form().findChild<QAction*>(QString::fromLatin1(QTest::currentDataTag()));
    QVERIFY(action);
    // Collects the menu that holds the action. When several menus hold it, the last one found is
    // kept; only its presence is asserted.
    for (QMenu* m : form().ActionMainMenuBar1->findChildren<QMenu*>()) {
        if (m->actions().contains(action))
            menu = m;
    }
    QVERIFY2(menu, "the action is in no menu");
    action->trigger();
    QCOMPARE(form().PageControl1->currentWidget()->objectName(), page);
    if (quickButton.isEmpty())
        return;
    // Back on the start page before the click, so the final comparison shows that the button
    // itself changed the page.
    form().PageControl1->setCurrentWidget(form().AdvStart);
    auto* button = form().SplitView1->findChild<QCommandLinkButton*>(quickButton);
    QVERIFY(button);
    button->click();
    QCOMPARE(form().PageControl1->currentWidget()->objectName(), page);
}

// Reached by mouse, menu and shortcut: typing that leaves a grid never lands on one of them.
void TestMainWindow::quickMenuTakesNoKeyboardFocus()
{
    const QList<QCommandLinkButton*> buttons = form().SplitView1->findChildren<QCommandLinkButton*>();
    // The quick menu holds exactly eleven command-link buttons; a button added or removed without
    // a matching focus policy fails here.
    QCOMPARE(buttons.size(), 11);
    for (QCommandLinkButton* button : buttons)
        QVERIFY2(button->focusPolicy() == Qt::NoFocus, qPrintable(button->objectName()));
}

// A clicked quick-menu button that showed its page looks like the others again once the mouse has
// left it, whichever style the window was built in and whichever it takes from its settings.
void TestMainWindow::clickedQuickMenuButtonLooksUntouchedOnceLeft_data()
{
    QTest::addColumn<QString>("builtIn");
    QTest::addColumn<QString>("style");
    QTest::newRow("named style, then Windows") << "Windows10"
                                               << "Windows";
    QTest::newRow("Windows, then a named style") << "Windows"
                                                 << "Onyx Blue";
    QTest::newRow("Windows throughout") << "Windows"
                                        << "Windows";
}

void TestMainWindow::clickedQuickMenuButtonLooksUntouchedOnceLeft()
{
    QFETCH(QString, builtIn);
    QFETCH(QString, style);
    // The style is application-wide, so the guard resets it to Windows on every exit from the
    // test, including a failed check, keeping it from leaking into later tests.
    const auto reset = qScopeGuard([] { StyleManager::trySetStyle(QStringLiteral("Windows")); });
    // The built-in style is set before the window is created. The style written to the INI is the
    // one the window takes from its settings at construction.
    QVERIFY(StyleManager::trySetStyle(builtIn));
    writeProgramIni(m_dir->path(), 10, 100, style);
    showFitted(form(), *m_globals);
    QVERIFY(QTest::qWaitForWindowExposed(&form()));

    QWindow* window = form().windowHandle();
    // Maps a widget's centre into window coordinates, because QTest mouse events on a QWindow are
    // positioned relative to that window.
    const auto centre = [this](const QWidget* widget) { return widget->mapTo(&form(), widget->rect().center()); };
    QCommandLinkButton* clicked = form().Button9;
    // The move before the click lets the button see the mouse enter it, as a real click would, so
    // it has a hover frame to lose later.
    QTest::mouseMove(window, centre(clicked));
    QTest::mouseClick(window, Qt::LeftButton, {}, centre(clicked));
    QCOMPARE(form().PageControl1->currentWidget(), static_cast<QWidget*>(form().AdvKunden));

    // As the window shows it: a strip at the button's right end, where neither icon nor caption reach.
    const auto shown = [this](const QWidget* button) {
        // A strip 6 pixels wide at the right end of the button and as high as it. It is grabbed
        // from the screen, so it shows what is actually on screen rather than a fresh render.
        const QRect strip(button->mapTo(&form(), QPoint(button->width() - 6, 0)), QSize(6, button->height()));
        return form()
            .screen()
            ->grabWindow(form().winId(), strip.x(), strip.y(), strip.width(), strip.height())
            .toImage();
    };
    // Under the mouse it has its frame; once left, it is drawn again without.
    QTRY_VERIFY(shown(clicked) != shown(form().Button10));
    QTest::mouseMove(window, centre(form().AdvKunden));
    QTRY_COMPARE(shown(clicked), shown(form().Button10));
}

void TestMainWindow::quickMenuFollowsItsActions()
{
    // Button9 mirrors ActKunden: disabling, enabling and renaming the action must reach the button
    // without any call on the button itself.
    form().ActKunden->setEnabled(false);
    QVERIFY(!form().Button9->isEnabled());
    form().ActKunden->setEnabled(true);
    QVERIFY(form().Button9->isEnabled());
    form().ActKunden->setText(QStringLiteral("Kunden neu"));
    QCOMPARE(form().Button9->text(), QStringLiteral("Kunden neu"));
}

void TestMainWindow::statusPanels()
{
    // The clock is fixed, so the date and time panels show a known text instead of the real time.
    Clock::fix(QDateTime(QDate(2026, 3, 5), QTime(8, 9, 10)));
    form().resize(1100, 700);
    form().show();
    QVERIFY(QTest::qWaitForWindowExposed(&form()));

    const QStringList names = {QStringLiteral("PanelDatum"), QStringLiteral("PanelUhrzeit"),
                               QStringLiteral("PanelInternet"), QStringLiteral("PanelDatenbank")};
    // Starting at -1 lets a first panel at x = 0 pass. Each later name must lie strictly to the
    // right of the one before, which fixes the left-to-right order of date, time, internet and
    // database.
    int left = -1;
    for (const QString& name : names) {
        auto* panel = form().AdvOfficeStatusBar1->findChild<QLabel*>(name);
        QVERIFY2(panel, qPrintable(name));
        QVERIFY2(panel->x() > left, qPrintable(name));
        left = panel->x();
    }
    QTRY_COMPARE(form().PanelDatum->text(), QStringLiteral("05.03.2026"));
    QTRY_COMPARE(form().PanelUhrzeit->text(), QStringLiteral("08:09:10"));
    // Only the internet panel takes rich text, so coloured markup such as the text set in
    // statusBarFollowsTheFontSize is rendered rather than shown literally.
    QCOMPARE(form().PanelInternet->textFormat(), Qt::RichText);
    QCOMPARE(form().PanelDatenbank->textFormat(), Qt::PlainText);
}

void TestMainWindow::quickMenuWidth_data()
{
    QTest::addColumn<int>("fontSize");
    QTest::addColumn<int>("dpi");
    QTest::addColumn<int>("width");
    // At 96 dpi the width rises in steps: 280 up to 11 pt, 330 at 12 and 13 pt, 380 at 14 pt. The
    // other dpi rows are the 96-dpi width times dpi/96, truncated: 330 * 120 / 96 = 412.5 gives
    // 412, and 280 * 144 / 96 gives 420.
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
    // The window is built before the globals are changed, so construction reads the INI. The
    // overridden FontSize and WorkareaDPI take effect only through the setfontsize call that
    // follows.
    TForm1& window = form(); // reads the appearance of the run at creation
    m_globals->set(FontSize, fontSize).set(WorkareaDPI, dpi);
    window.setfontsize();
    // The quick-menu panel's actual width must equal the static quickMenuWidth value for the same
    // inputs.
    QCOMPARE(form().SplitView1->width(), width);
    QCOMPARE(form().font().pointSize(), fontSize);
}

void TestMainWindow::programFolder_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("environment");
    QTest::addColumn<QString>("folder");
    // The rows establish the precedence: a --program-dir value beats the environment, which beats
    // the executable's folder. A trailing slash in the environment value is dropped, an option
    // without a value is ignored, and network paths are returned unchanged because the refusal
    // only happens at show.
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
    // An empty string sets the variable to empty, which the "executable's" row expects to be
    // treated like an unset variable.
    qputenv("VOVOZIDIZADA_PROGRAM_DIR", environment.toLocal8Bit());
    QCOMPARE(TForm1::programFolder(arguments), folder);
}

void TestMainWindow::createPreparesProgramFolder()
{
    // Canonical paths are compared with a trailing slash added, because the temporary folder may
    // be reached through a symbolic link and ExePath ends in a slash.
    const QString folder = QDir(m_dir->path()).canonicalPath() + QLatin1Char('/');
    // Called only for the constructor's side effects on the globals, the current directory and the
    // folder.
    form();
    QCOMPARE(QDir(ExePath).canonicalPath() + QLatin1Char('/'), folder);
    QVERIFY(ExePath.endsWith(QLatin1Char('/')));
    QCOMPARE(LogDir, ExePath + QStringLiteral("log/"));
    QCOMPARE(QDir::current().canonicalPath() + QLatin1Char('/'), folder);
    // Construction creates the log and EigeneBerichte subfolders in the program folder.
    QVERIFY(QFileInfo(folder + QStringLiteral("log")).isDir());
    QVERIFY(QFileInfo(folder + QStringLiteral("EigeneBerichte")).isDir());
    QCOMPARE(form().windowTitle(), QStringLiteral("VovozIdizada"));
    QCOMPARE(form().minimumSize(), QSize(980, 650));
    // The start timer stays idle until show arms it; showArmsTimerOnStartPage covers that case.
    QVERIFY(!form().Timer1->isActive());
}

void TestMainWindow::workareaLoggedOnCreateAndShow()
{
    // The log file is named after the fixed day, so logLines can open a known path.
    Clock::fix(QDateTime(QDate(2026, 3, 5), QTime(8, 0)));
    const auto logLines = [this] {
        QFile file(QDir(m_dir->path()).filePath(QStringLiteral("log/2026_03_05.txt")));
        if (!file.open(QIODevice::ReadOnly))
            return QStringList();
        QStringList lines;
        // Splits on newlines, trims each line and skips blank ones. section(' ', 2) drops the
        // first two space-separated fields, so "x y Workarea-Höhe: 1000" becomes "Workarea-Höhe:
        // 1000".
        for (const QByteArray& line : file.readAll().split('\n')) {
            if (!line.trimmed().isEmpty())
                lines << QString::fromLatin1(line.trimmed()).section(QLatin1Char(' '), 2);
        }
        return lines;
    };
    form();
    const QStringList created = logLines();
    // Construction writes exactly five work-area lines, in the order of keys.
    QCOMPARE(created.size(), 5);
    const QStringList keys = {QStringLiteral("Workarea-Höhe: "), QStringLiteral("Workarea-Breite: "),
                              QStringLiteral("Workarea-DPI: "), QStringLiteral("Total-Screen: "),
                              QStringLiteral("Workarea-DPI-Aware-Font-Size: ")};
    for (int i = 0; i < keys.size(); ++i)
        QVERIFY2(created[i].startsWith(keys[i]), qPrintable(created[i]));
    QCOMPARE(created[0], QStringLiteral("Workarea-Höhe: %1").arg(WorkareaHoehe));
    // The total screen is logged as width*height in digits only, for example "Total-Screen:
    // 1920*1080".
    QVERIFY(QRegularExpression(QStringLiteral("^Total-Screen: \\d+\\*\\d+$")).match(created[3]).hasMatch());

    form().show();
    // show writes the same five lines a second time, giving ten in all.
    QCOMPARE(logLines().size(), 10);
}

void TestMainWindow::showArmsTimerOnStartPage()
{
    // Another page is chosen before show, to prove that show switches back to the start page,
    // hides the tab bar and arms a single one-second start step.
    form().Erfassung->trigger();
    form().show();
    QVERIFY(form().PageControl1->tabBar()->isHidden());
    QCOMPARE(form().PageControl1->currentWidget(), static_cast<QWidget*>(form().AdvStart));
    QVERIFY(form().Timer1->isActive());
    QVERIFY(form().Timer1->isSingleShot());
    QCOMPARE(form().Timer1->interval(), 1000);
    QVERIFY(m_prompt.messages.isEmpty());
    QVERIFY(!form().endRequested());
}

void TestMainWindow::actionsCarryIconsOnceShown()
{
    form();
    // The data module is created after the window but before show. The icons are absent before
    // show and present after it, for every action that is a direct child of the window.
    TDM2 dm; // created after the window, as at program start
    GlobalsScope globals;
    globals.set(DM2, &dm);
    QVERIFY(form().ActKunden->icon().isNull());
    form().show();
    for (QAction* action : form().findChildren<QAction*>(Qt::FindDirectChildrenOnly))
        QVERIFY2(!action->icon().isNull(), qPrintable(action->objectName()));
    // An equal cache key means the button carries the action's own QIcon rather than a separate
    // copy of the image.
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
    // Both slash and backslash spellings must be refused at show, with one message, no start timer
    // and an end request, while the window stays on the start page.
    qputenv("VOVOZIDIZADA_PROGRAM_DIR", folder.toLocal8Bit());
    form().show();
    QCOMPARE(m_prompt.messages, QStringList{UncRefusal});
    QVERIFY(!form().Timer1->isActive());
    QVERIFY(form().endRequested());
    QCOMPARE(form().PageControl1->currentWidget(), static_cast<QWidget*>(form().AdvStart));
}

void TestMainWindow::closeWithOpenCompanyEdit_data()
{
    QTest::addColumn<bool>("deletedElsewhere");
    QTest::newRow("saved") << false;
    QTest::newRow("record deleted by another workstation") << true;
}

// The close stores an open edit of the company record; when it cannot, it says so and still
// closes the connection and the window.
void TestMainWindow::closeWithOpenCompanyEdit()
{
    QFETCH(bool, deletedElsewhere);
    TDM2 dm;
    // The checker and the local settings file must be in place before Timer1Timer, which is called
    // directly to run the start step without showing the window.
    TDatabaseChecker checker(dm);
    GlobalsScope globals;
    globals.set(DM2, &dm).set(DatabaseChecker, &checker);
    LocalSettings::createFile(m_dir->filePath(QStringLiteral("grunddat.mdb")));
    form().Timer1Timer();
    dm.tablekunden->open();
    dm.tablesysdat->edit();
    dm.tablesysdat->fieldByName(QStringLiteral("NameK"))->setValue(QStringLiteral("neu"));
    if (deletedElsewhere) {
        {
            // A second connection under its own name opens the same SQLite file and deletes every
            // sysdat row beneath the open edit. The inner braces end the QSqlDatabase and
            // QSqlQuery before removeDatabase, because Qt warns when a connection that is still in
            // use is removed.
            QSqlDatabase other = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("other"));
            other.setDatabaseName(dm.ADOConnection1->settings().file);
            QVERIFY(other.open());
            QSqlQuery q(other);
            QVERIFY(q.exec(QStringLiteral("DELETE FROM sysdat")));
            other.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("other"));
    }

    form().show();
    QVERIFY(form().close());
    // These checks hold for both rows: a failed save still closes the connection and both tables.
    QVERIFY(!dm.ADOConnection1->isOpen());
    QVERIFY(!dm.tablekunden->isActive());
    QVERIFY(!dm.tablesysdat->isActive());
    if (deletedElsewhere) {
        QCOMPARE(m_prompt.messages.size(), 1);
        QVERIFY2(m_prompt.messages[0].startsWith(QStringLiteral("Die Firmendaten konnten nicht gespeichert werden.")),
                 qPrintable(m_prompt.messages[0]));
        return;
    }
    QVERIFY(m_prompt.messages.isEmpty());
    // Reopened only to read back the stored company name through a plain query.
    dm.ADOConnection1->open();
    QSqlQuery q(dm.ADOConnection1->database());
    QVERIFY(q.exec(QStringLiteral("SELECT NameK FROM sysdat")));
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toString(), QStringLiteral("neu"));
}

void TestMainWindow::styleRecoloursStatusBarAndToolbars()
{
    TDM2 dm;
    const auto reset = qScopeGuard([] { StyleManager::trySetStyle(QStringLiteral("Windows")); });
    GlobalsScope globals;
    globals.set(DM2, &dm);
    form().show(); // the pages get their toolbars
    // The status bar's and the entry toolbar's style sheets are joined, so one contains check can
    // find a colour's #rrggbb name in either.
    const auto colours = [this] {
        return form().AdvOfficeStatusBar1->styleSheet() + form().AdvErfassung->AdvToolBar2->styleSheet();
    };
    QVERIFY(StyleManager::trySetStyle(QStringLiteral("Windows10 Dark")));
    // setfontsize is called after each style change, because that call applies the current style's
    // colours to the status bar and the toolbars.
    form().setfontsize();
    const QString dark = colours();
    QVERIFY(dark.contains(StyleManager::styleColor(StyleManager::scPanel).name()));
    QVERIFY(StyleManager::trySetStyle(QStringLiteral("Windows10 Green")));
    form().setfontsize();
    QVERIFY(colours() != dark);
    QVERIFY(colours().contains(StyleManager::styleColor(StyleManager::scButtonNormal).name()));
}

void TestMainWindow::appearanceFromIniAndSettingsWrittenOnClose()
{
    QFile ini(m_dir->filePath(QStringLiteral("VOVOZIDIZADA.INI")));
    QVERIFY(ini.open(QIODevice::WriteOnly));
    // The file is written raw with CRLF line ends. Fontsize 20 must come back as 14, while
    // ScaleFactor 300 is kept as written.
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
    // The geometry is set after show, so it is the size that the close writes to the placement
    // file.
    form().setGeometry(40, 50, 1000, 700);
    form().AdvEinstellungen->checkfocushelper->setChecked(true);
    form().AdvBewegungen->wwDBDateTimePicker1->setDate(QDate(2025, 3, 7));
    QVERIFY(form().close());

    IniStore program(m_dir->filePath(QStringLiteral("VOVOZIDIZADA.INI")));
    // The font size written back is the 14 in force, not the 20 that was read.
    QCOMPARE(program.readString(QStringLiteral("Grids"), QStringLiteral("Fontsize"), {}), QStringLiteral("14"));
    QCOMPARE(program.readString(QStringLiteral("Focus"), QStringLiteral("helper"), {}), QStringLiteral("1"));
    QCOMPARE(program.readString(QStringLiteral("Diverov"), QStringLiteral("Datumvon"), {}),
             QStringLiteral("07.03.2025"));
    IniStore placement(m_dir->filePath(QStringLiteral("tavroform.ini")));
    QCOMPARE(placement.readString(QStringLiteral("TavroHauptform"), QStringLiteral("Maximized"), {}),
             QStringLiteral("0"));
    // The placement is stored in 96-dpi units: the stored width is the pixel width times 96 / dpi,
    // so 1000 pixels at 120 dpi are stored as 800.
    const int dpi = form().screen()->logicalDotsPerInch();
    QCOMPARE(placement.readInteger(QStringLiteral("TavroHauptform"), QStringLiteral("Right"), 0) -
                 placement.readInteger(QStringLiteral("TavroHauptform"), QStringLiteral("Left"), 0),
             form().width() * 96 / dpi);
    QVERIFY(m_prompt.messages.isEmpty());
}

// At 125 % the window and its contents are scaled from the design size at every start: the size a
// run saved is not the next run's design size, so the window does not grow from run to run.
void TestMainWindow::magnifiedWindowKeepsItsSizeFromRunToRun()
{
    // Only the magnification is written; the font size and style come from their defaults.
    IniStore(m_dir->filePath(QStringLiteral("VOVOZIDIZADA.INI")))
        .writeString(QStringLiteral("Skalierung"), QStringLiteral("ScaleFactor"), QStringLiteral("125"));
    QList<QRect> geometries;
    for (int run = 0; run < 2; ++run) {
        TForm1 window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.Timer1->stop();
        // A work area with room to grow: 1280 x 800 at 125 % is 1600 x 1000, and 1600 x 1000 taken
        // for the design would become 2000 x 1250.
        m_globals->set(WorkareaBreite, 2560).set(WorkareaHoehe, 1400);
        window.setfontsize();
        geometries << window.geometry();
        QCOMPARE(window.size(), QSize(1600, 1000));
        // The contents scale with it.
        QCOMPARE(window.property("contentScale").toDouble(), 1.25);
        // The font is magnified by the same factor as the window, so 10 pt at 125 % becomes 12.5
        // pt.
        QCOMPARE(window.font().pointSizeF(), FontSize * 1.25);
        QVERIFY(window.close());
    }
    // The second run starts from what the first run saved on close and must arrive at the same
    // geometry.
    QCOMPARE(geometries[1], geometries[0]);
}

// A size and place the user gave the window come back at the next start, whatever the
// magnification, while they fit the work area; and they stay when the font size changes.
void TestMainWindow::userSizeComesBackAtEveryMagnification_data()
{
    QTest::addColumn<int>("scale");
    QTest::addColumn<QSize>("stored");
    QTest::addColumn<QSize>("expected");
    QTest::newRow("100 %") << 100 << QSize(1400, 880) << QSize(1400, 880);
    QTest::newRow("125 %") << 125 << QSize(1400, 880) << QSize(1400, 880);
    QTest::newRow("75 %") << 75 << QSize(1100, 700) << QSize(1100, 700);
    // A stored 1700 x 1100 does not fit the 1600 x 1000 work area that showFitted sets, so the
    // window falls back to TForm1::DesignSize.
    QTest::newRow("125 %, too large for the work area") << 125 << QSize(1700, 1100) << TForm1::DesignSize;
}

void TestMainWindow::userSizeComesBackAtEveryMagnification()
{
    QFETCH(int, scale);
    QFETCH(QSize, stored);
    QFETCH(QSize, expected);
    writeProgramIni(m_dir->path(), 10, scale, QStringLiteral("Windows"));
    WindowPlacementIni placement(m_dir->filePath(QStringLiteral("tavroform.ini")));
    // Saved at 96 dpi and not maximised, so the stored pixels are the logical size the window
    // should come back with.
    QVERIFY(placement.save(WindowPlacement{QRect(QPoint(30, 20), stored), false}, 96));

    TForm1 window;
    showFitted(window, *m_globals);
    QCOMPARE(window.size(), expected);
    // When the stored size is replaced, there is no stored place or user size left to check.
    if (expected != stored)
        return;
    QCOMPARE(window.geometry().topLeft(), QPoint(30, 20));
    // A size the user gives the window afterwards must survive a change of font size applied
    // through setfontsize.
    window.resize(stored - QSize(50, 40));
    m_globals->set(FontSize, 12);
    window.setfontsize();
    QCOMPARE(window.size(), stored - QSize(50, 40));
}

void TestMainWindow::restoredWindowLiesInTheWorkarea_data()
{
    QTest::addColumn<int>("scale");
    QTest::addColumn<QRect>("stored");
    QTest::addColumn<bool>("keepsSize");
    // Only the last row fits the work area and keeps its size; the others are too large and must
    // be shrunk as well as moved inside.
    QTest::newRow("as large as the work area") << 125 << QRect(0, 0, 1600, 1000) << false;
    QTest::newRow("larger than the screen") << 125 << QRect(0, 0, 1900, 1200) << false;
    QTest::newRow("larger than the screen at 100 %") << 100 << QRect(0, 0, 1900, 1200) << false;
    QTest::newRow("reaching below the work area") << 125 << QRect(200, 400, 1200, 800) << true;
}

// The window comes back wholly inside the work area, its frame included, whatever place and size
// were stored; a size that fits stays.
void TestMainWindow::restoredWindowLiesInTheWorkarea()
{
    QFETCH(int, scale);
    QFETCH(QRect, stored);
    QFETCH(bool, keepsSize);
    writeProgramIni(m_dir->path(), 12, scale, QStringLiteral("Windows"));
    WindowPlacementIni placement(m_dir->filePath(QStringLiteral("tavroform.ini")));
    QVERIFY(placement.save(WindowPlacement{stored, false}, 96));

    TForm1 window;
    showFitted(window, *m_globals);
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // The work area is rebuilt from the screen's top-left and the 1600 x 1000 that showFitted
    // sets, because the real screen may be larger or smaller.
    const QRect workarea(window.screen()->availableGeometry().topLeft(), QSize(1600, 1000));
    // frameGeometry includes the title bar and borders, so the whole window, not just its client
    // area, must lie inside.
    QVERIFY2(workarea.contains(window.frameGeometry()), qPrintable(QStringLiteral("%1,%2 %3x%4")
                                                                       .arg(window.frameGeometry().x())
                                                                       .arg(window.frameGeometry().y())
                                                                       .arg(window.frameGeometry().width())
                                                                       .arg(window.frameGeometry().height())));
    if (keepsSize)
        QCOMPARE(window.size(), stored.size());
}

// The page toolbars show captions or icons by the room they have, and the window comes back with
// the room it had: after a restart they look as before.
void TestMainWindow::toolbarsLookTheSameAfterARestart()
{
    writeProgramIni(m_dir->path(), 12, 125, QStringLiteral("Windows10 Dark"));
    TDM2 dm;
    const auto reset = qScopeGuard([] { StyleManager::trySetStyle(QStringLiteral("Windows")); });
    GlobalsScope globals;
    globals.set(DM2, &dm);
    // Shows the entry page, lets its layout run once, and lists the styles of the toolbar buttons
    // marked with the fitsToBar property, in child order.
    const auto buttonStyles = [](TForm1& window) {
        window.PageControl1->setCurrentWidget(window.AdvErfassung);
        QCoreApplication::processEvents();
        QList<Qt::ToolButtonStyle> styles;
        for (QToolButton* button : window.AdvErfassung->AdvToolBar2->findChildren<QToolButton*>()) {
            if (button->property("fitsToBar").toBool())
                styles << button->toolButtonStyle();
        }
        return styles;
    };
    QList<Qt::ToolButtonStyle> before;
    {
        TForm1 window;
        showFitted(window, globals);
        window.resize(1560, 960);
        before = buttonStyles(window);
        // At least one caption-only button must appear, or an unchanged list would prove nothing
        // about the room.
        QVERIFY(before.contains(Qt::ToolButtonTextOnly));
        // The close writes the 1560 x 960 size, and the second window reads it back at
        // construction.
        QVERIFY(window.close());
    }
    TForm1 window;
    showFitted(window, globals);
    QCOMPARE(buttonStyles(window), before);
}

// In every named style the grid titles, the quick menu's and the toolbars' icons take the style's
// text colour, readable on its grounds.
void TestMainWindow::namedStylesKeepTitlesAndIconsReadable_data()
{
    QTest::addColumn<QString>("style");
    // Windows is left out here because these rows check only the named styles.
    for (const QString& style : StyleManager::styleNames()) {
        if (style != QStringLiteral("Windows"))
            QTest::newRow(qPrintable(style)) << style;
    }
}

void TestMainWindow::namedStylesKeepTitlesAndIconsReadable()
{
    QFETCH(QString, style);
    TDM2 dm;
    const auto reset = qScopeGuard([] { StyleManager::trySetStyle(QStringLiteral("Windows")); });
    GlobalsScope globals;
    globals.set(DM2, &dm);
    writeProgramIni(m_dir->path(), 10, 100, style);
    showFitted(form(), globals);
    const QPalette palette = QApplication::palette();

    const QHeaderView* titles = form().AdvErfassung->wwDBGrid3->horizontalHeader();
    QCOMPARE(titles->palette().color(QPalette::Button), palette.color(QPalette::Button));
    // The header must use the application's button ground and keep a contrast of at least 4.5 for
    // its text on it.
    QVERIFY(contrast(titles->palette().color(QPalette::ButtonText), palette.color(QPalette::Button)) >= 4.5);

    const std::pair<const char*, QIcon> icons[] = {
        {"quick menu", form().Button9->icon()},
        {"menu", form().ActProgrammoptionen->icon()},
        {"page toolbar", form().AdvErfassung->AdvToolBarButton20->icon()},
        {"navigator", form().AdvErfassung->findChild<QAction*>(QStringLiteral("navNext"))->icon()},
    };
    // Each icon's mean drawn colour must reach a contrast of 3 on the window ground; where names
    // the failing source in the message.
    for (const auto& [where, icon] : icons) {
        const QColor drawn = drawnColor(icon);
        QVERIFY2(drawn.isValid(), where);
        QVERIFY2(contrast(drawn, palette.color(QPalette::Window)) >= 3,
                 qPrintable(QStringLiteral("%1: %2 on %3")
                                .arg(QLatin1String(where), drawn.name(), palette.color(QPalette::Window).name())));
    }
}

// In every style the page toolbars' buttons lie on the style's gradient for category buttons and
// show their captions in its caption colour.
void TestMainWindow::toolbarButtonsTakeTheStyleColours_data()
{
    QTest::addColumn<QString>("style");
    // Unlike the readability rows, this list includes Windows: every style must colour the toolbar
    // buttons.
    for (const QString& style : StyleManager::styleNames())
        QTest::newRow(qPrintable(style)) << style;
}

void TestMainWindow::toolbarButtonsTakeTheStyleColours()
{
    QFETCH(QString, style);
    TDM2 dm;
    GlobalsScope globals;
    globals.set(DM2, &dm);
    const auto reset = qScopeGuard([] { StyleManager::trySetStyle(QStringLiteral("Windows")); });
    writeProgramIni(m_dir->path(), 10, 100, style);
    // Shown on the entry page, the window goes before the data module its grid shows.
    TForm1 window;
    showFitted(window, globals);
    window.PageControl1->setCurrentWidget(window.AdvErfassung);
    QToolButton* button = window.AdvErfassung->Button14;
    // QTRY waits until the toolbar has laid out and shows Button14 with its caption alone, so the
    // grab contains caption ink.
    QTRY_COMPARE(button->toolButtonStyle(), Qt::ToolButtonTextOnly);
    const QImage shot = button->grab().toImage();

    using S = StyleManager;
    // Each channel may differ by up to 6, to allow for gradient interpolation and antialiasing.
    const auto near = [](const QColor& a, const QColor& b) {
        return qAbs(a.red() - b.red()) <= 6 && qAbs(a.green() - b.green()) <= 6 && qAbs(a.blue() - b.blue()) <= 6;
    };
    const auto say = [](const QColor& drawn, const QColor& wanted) {
        return qPrintable(drawn.name() + QStringLiteral(" drawn, ") + wanted.name() + QStringLiteral(" wanted"));
    };
    // Sampled a few pixels inside the top and bottom edges, clear of the border, where the
    // gradient's two end colours should show.
    const QColor top = shot.pixelColor(3, 2);
    const QColor bottom = shot.pixelColor(3, shot.height() - 3);
    QVERIFY2(near(top, S::styleColor(S::scCategoryButtonsGradientBase)),
             say(top, S::styleColor(S::scCategoryButtonsGradientBase)));
    QVERIFY2(near(bottom, S::styleColor(S::scCategoryButtonsGradientEnd)),
             say(bottom, S::styleColor(S::scCategoryButtonsGradientEnd)));
    // The caption's ink: the pixel farthest from the ground.
    QColor ink = top;
    const auto distance = [](const QColor& a, const QColor& b) {
        return qAbs(a.red() - b.red()) + qAbs(a.green() - b.green()) + qAbs(a.blue() - b.blue());
    };
    for (int y = 0; y < shot.height(); ++y) {
        for (int x = 0; x < shot.width(); ++x) {
            if (distance(shot.pixelColor(x, y), top) > distance(ink, top))
                ink = shot.pixelColor(x, y);
        }
    }
    QVERIFY2(near(ink, S::styleFontColor(S::sfCaptionTextNormal)), say(ink, S::styleFontColor(S::sfCaptionTextNormal)));
}

// The status bar's texts take the window's font at every font size and magnification, and the
// panels are as high as their text, however often the appearance is applied.
void TestMainWindow::statusBarFollowsTheFontSize_data()
{
    // The shared rows supply the fontSize and scale columns fetched below.
    TestSupport::addAppearanceRows();
}

void TestMainWindow::statusBarFollowsTheFontSize()
{
    QFETCH(int, fontSize);
    QFETCH(int, scale);
    TDM2 dm;
    GlobalsScope globals;
    globals.set(DM2, &dm);
    writeProgramIni(m_dir->path(), fontSize, scale, QStringLiteral("Windows"));
    showFitted(form(), globals);
    // A longer, coloured rich text gives the internet panel a size hint different from its plain
    // text before the appearance is applied again.
    form().PanelInternet->setText(QStringLiteral("<FONT color=\"#FF0000\">KEIN INTERNET VERFÜGBAR</FONT>"));
    form().setfontsize(); // again, as after the network settings or a change of style
    // The new heights go up from the texts to the window, one posted layout request per level.
    for (int level = 0; level < 4; ++level)
        QCoreApplication::processEvents();
    for (QLabel* panel : {form().PanelDatum, form().PanelUhrzeit, form().PanelInternet, form().PanelDatenbank}) {
        QCOMPARE(panel->font().pointSizeF(), form().font().pointSizeF());
        // The panel must be at least as high as its size hint, so its text is not cut off.
        QVERIFY2(panel->height() >= panel->sizeHint().height(), qPrintable(panel->objectName()));
    }
    for (QToolButton* button : form().AdvErfassung->AdvToolBar2->findChildren<QToolButton*>())
        QCOMPARE(button->font().pointSizeF(), form().font().pointSizeF());
}

void TestMainWindow::gridTitlesReadWhole_data()
{
    TestSupport::addAppearanceRows();
}

// Every column title of the pages' grids is read whole: clear of the title image, wrapped onto
// more lines where the column is narrower than its title, and the title row as high as its lines.
void TestMainWindow::gridTitlesReadWhole()
{
    QFETCH(int, fontSize);
    QFETCH(int, scale);
    // ShownPages writes the INI, builds the window on a 1920 x 1040 work area and keeps the data
    // module alive for its lifetime.
    ShownPages shown(m_dir->path(), fontSize, scale);
    int titles = 0;
    for (MainPage* page : shown.window.pages()) {
        shown.show(page);
        for (DataGrid* grid : page->findChildren<DataGrid*>()) {
            auto* header = static_cast<GridHeader*>(grid->horizontalHeader());
            const QFontMetrics metrics(header->font());
            // Checks visual sections from the second on; the first visual section is not checked.
            for (int visual = 1; visual < header->count(); ++visual) {
                const int logical = header->logicalIndex(visual);
                if (header->isSectionHidden(logical))
                    continue;
                const QString title = grid->model()->headerData(logical, Qt::Horizontal).toString();
                const QString where = grid->objectName() + QLatin1Char('.') + title;
                const QRect text = header->titleTextRect(logical);
                const QRect image = header->titleImageRect(logical);
                QVERIFY2(!text.intersects(image), qPrintable(where));
                const QRect section(header->sectionViewportPosition(logical), 0, header->sectionSize(logical),
                                    header->viewport()->height());
                // Both the text and any title image must lie inside the section's own part of the
                // viewport, not spill into a neighbour.
                QVERIFY2(section.contains(text) && (image.isEmpty() || section.contains(image)), qPrintable(where));
                const QStringList lines = header->titleLines(logical);
                QVERIFY2(!lines.isEmpty(), qPrintable(where));
                // n lines need (n - 1) line spacings plus one line height. With a spacing of 16
                // and a height of 15, two lines need 31 pixels.
                QVERIFY2(
                    (lines.size() - 1) * metrics.lineSpacing() + metrics.height() <= text.height(),
                    qPrintable(where + QStringLiteral(": %1 lines in %2 pixels").arg(lines.size()).arg(text.height())));
                for (const QString& line : lines)
                    QVERIFY2(metrics.horizontalAdvance(line) <= text.width(),
                             qPrintable(where + QStringLiteral(": \"%1\" in %2 pixels").arg(line).arg(text.width())));
                // Joined without spaces, the lines must equal the title without spaces: wrapping
                // may drop spaces at breaks but no other characters.
                QVERIFY2(lines.join(QString()).remove(QLatin1Char(' ')) == QString(title).remove(QLatin1Char(' ')),
                         qPrintable(where + QStringLiteral(": ") + lines.join(QLatin1Char('|')) +
                                    QStringLiteral(" in %1 pixels").arg(text.width())));
                ++titles;
            }
        }
    }
    // More than 50 titles checked ensures that the loops actually reached the pages' grids.
    QVERIFY(titles > 50);
}

void TestMainWindow::pageButtonsKeepWholeCaptions_data()
{
    QTest::addColumn<int>("fontSize");
    QTest::addColumn<int>("scale");
    QTest::addColumn<QSize>("windowSize");
    // The first window on a work area of 1600 x 1000 at every appearance, and a smaller one a user
    // gave it, with the contents magnified.
    for (int scale : {100, 125}) {
        for (int size : {8, 10, 12})
            QTest::addRow("%d pt at %d %%", size, scale) << size << scale << QSize(1280, 800);
    }
    QTest::newRow("12 pt at 125 %, 1150 x 720") << 12 << 125 << QSize(1150, 720);
}

// The filter drop-downs give way to the buttons beside them, and a toolbar moves what it has no
// room for behind its "»": every button of every page shows its whole caption inside the page.
void TestMainWindow::pageButtonsKeepWholeCaptions()
{
    QFETCH(int, fontSize);
    QFETCH(int, scale);
    QFETCH(QSize, windowSize);
    ShownPages shown(m_dir->path(), fontSize, scale);
    // The resize comes after construction, as a user's own sizing would.
    shown.window.resize(windowSize);
    for (MainPage* page : shown.window.pages()) {
        shown.show(page);
        QList<QAbstractButton*> buttons;
        for (QPushButton* button : page->findChildren<QPushButton*>())
            buttons << button;
        for (QToolBar* bar : page->findChildren<QToolBar*>()) {
            for (QToolButton* button : bar->findChildren<QToolButton*>(Qt::FindDirectChildrenOnly))
                buttons << button;
        }
        for (QAbstractButton* button : std::as_const(buttons)) {
            // Only buttons visible within the page are measured.
            if (!button->isVisibleTo(page))
                continue; // behind the toolbar's "»", or not used on the page
            const QString name = page->objectName() + QLatin1Char('.') + button->objectName();
            // A button narrower than its size hint would cut its caption short.
            QVERIFY2(
                button->width() >= button->sizeHint().width(),
                qPrintable(name + QStringLiteral(": %1 < %2").arg(button->width()).arg(button->sizeHint().width())));
            // The button's rectangle is mapped into page coordinates, so it must lie entirely
            // inside the page, not beneath a neighbour or outside the edge.
            const QRect inPage(button->mapTo(page, QPoint(0, 0)), button->size());
            QVERIFY2(page->rect().contains(inPage), qPrintable(name));
        }
    }
}

void TestMainWindow::unwritableProgramFolderSaysSoAndCloses()
{
    // Folders where the files should be: every write fails, as in a read-only program folder.
    QVERIFY(QDir(m_dir->path()).mkdir(QStringLiteral("VOVOZIDIZADA.INI")));
    QVERIFY(QDir(m_dir->path()).mkdir(QStringLiteral("tavroform.ini")));
    form().show();
    QCOMPARE(FontSize, 10);
    // The close still succeeds, with a single message covering both failed writes.
    QVERIFY(form().close());
    QCOMPARE(m_prompt.messages.size(), 1);
    QVERIFY2(m_prompt.messages.first().startsWith(QStringLiteral("Die Einstellungen konnten nicht gespeichert werden")),
             qPrintable(m_prompt.messages.first()));
}

void TestMainWindow::secondInstanceRefused()
{
    const QString folder = m_dir->path();
    // The first instance takes the folder and leaves its lock file there.
    auto first = std::make_unique<SingleInstance>(folder);
    QVERIFY(first->runOnce());
    QVERIFY(QFileInfo::exists(QDir(folder).filePath(SingleInstance::lockFileName())));
    QSignalSpy raised(first.get(), &SingleInstance::activationRequested);

    {
        // The same folder, however it is spelled.
        SingleInstance second(folder + QStringLiteral("/./"));
        QVERIFY(!second.runOnce());
        QCOMPARE(m_prompt.messages, QStringList{QStringLiteral("Das Programm läuft bereits.")});
        // The refused start must also ask the running instance to come forward, which arrives
        // asynchronously.
        QTRY_COMPARE(raised.count(), 1);
    }

    // Once the first instance is gone, the folder is free again, and tryRun succeeds without a
    // further message.
    first.reset();
    SingleInstance next(folder);
    QVERIFY(next.tryRun());
    QCOMPARE(m_prompt.messages.size(), 1);
}

void TestMainWindow::startAfterUpdateWaitsForTheOneBefore()
{
    // The program that installed the update still holds the folder for a moment, here from another
    // thread, as from another process.
    QLockFile before(QDir(m_dir->path()).filePath(SingleInstance::lockFileName()));
    QVERIFY(before.tryLock(0));
    std::thread ending([&before] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        before.unlock();
    });
    // Joins on every exit, a failed QVERIFY included, because destroying a joinable std::thread
    // ends the program.
    const auto joined = qScopeGuard([&ending] { ending.join(); });

    SingleInstance next(m_dir->path());
    // runOnce is given 10000 to wait past the 300-millisecond release, and it must succeed without
    // any message.
    QVERIFY(next.runOnce(10000));
    QVERIFY(m_prompt.messages.isEmpty());
}

void TestMainWindow::installationInAnotherFolderRunsBeside()
{
    QTemporaryDir otherFolder;
    SingleInstance first(m_dir->path());
    QVERIFY(first.tryRun());
    QSignalSpy firstRaised(&first, &SingleInstance::activationRequested);
    // Each folder gets its own server name, so instances in different folders never meet.
    QVERIFY(SingleInstance::serverName(m_dir->path()) != SingleInstance::serverName(otherFolder.path()));

    SingleInstance other(otherFolder.path());
    QVERIFY(other.runOnce());
    QVERIFY(m_prompt.messages.isEmpty());
    QSignalSpy otherRaised(&other, &SingleInstance::activationRequested);

    // A second start in either folder reaches only the instance of its own folder.
    SingleInstance again(otherFolder.path());
    // The second start in the other folder is refused, but it can still reach the instance running
    // there.
    QVERIFY(!again.tryRun());
    QVERIFY(again.activateRunning());
    QTRY_COMPARE(otherRaised.count(), 1);
    // One more event round gives any stray signal to the first instance a chance to arrive before
    // its count is asserted.
    QCoreApplication::processEvents();
    QCOMPARE(firstRaised.count(), 0);
}

void TestMainWindow::secondStartRestoresMinimisedWindow()
{
    SingleInstance running(m_dir->path());
    QVERIFY(running.tryRun());
    // The activation signal is wired to bringToFront, so a second start raises the minimised
    // window.
    connect(&running, &SingleInstance::activationRequested, &form(), &TForm1::bringToFront);
    form().showMinimized();
    QVERIFY(form().isMinimized());

    SingleInstance second(m_dir->path());
    QVERIFY(second.activateRunning());
    QTRY_VERIFY(!form().isMinimized());
    QVERIFY(form().isVisible());
}

void TestMainWindow::qtDialogsSpeakGerman()
{
    // Installs the German Qt translations, which both QMessageBox buttons and translate() must
    // then use.
    QVERIFY(QtTranslations::installGerman(*QCoreApplication::instance()));
    // The delete question's buttons and the print dialog, as Qt builds them.
    QMessageBox box(QMessageBox::Question, QString(), QStringLiteral("Datensatz löschen?"),
                    QMessageBox::Yes | QMessageBox::No);
    QCOMPARE(box.button(QMessageBox::Yes)->text(), QStringLiteral("&Ja"));
    QCOMPARE(box.button(QMessageBox::No)->text(), QStringLiteral("&Nein"));
    QCOMPARE(QCoreApplication::translate("QPrintDialog", "Print"), QStringLiteral("Drucken"));
}

// QTEST_MAIN creates the application and runs the slots. The moc include is needed because the
// Q_OBJECT class is defined in this .cpp file.
QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
