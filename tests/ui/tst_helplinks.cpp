/*
 * Checks that the main form's help and web links build the right addresses from the configured
 * server bases, and that they open nothing when a base is missing. Each test builds a
 * LinksFixture. The fixture starts a Program in the test's folder and sets the server and help
 * bases unless told not to. It also swaps the browser and the program launcher for lambdas that
 * only record what they receive. A test then triggers an action or clicks a button, and compares
 * the recorded addresses, the started programs and the messages the prompt recorder collected.
 */
#include "FileContents.h"
#include "ProgramFixture.h"
#include "TestSupport.h"
#include "platform/Prompt.h"
#include "services/LogAndWeb.h"
#include "services/ProgramIni.h"
#include "ui/pages/MainPage.h"

#include <QAction>
#include <QCommandLinkButton>
#include <QFile>
#include <QToolButton>
#include <QtTest>

namespace {
// Made-up bases, one for each server key; every expected address below is one of these plus a
// fixed path.
const QString Help = QStringLiteral("https://hilfe.example");
const QString Portal = QStringLiteral("https://portal.example");
const QString Homepage = QStringLiteral("https://produkt.example");
const QString Maker = QStringLiteral("https://tavro.example");
} // namespace

// A started program whose links go to the test instead of the browser.
class LinksFixture
{
public:
    // Passing false for configured leaves every server base and the help base unset, which
    // unconfiguredLinksSaySo relies on to draw its messages.
    explicit LinksFixture(const QString& folder, bool configured = true) : program(folder)
    {
        if (configured) {
            IniFile->setServerBase(ProgramIni::Server::Portal, QUrl(Portal));
            IniFile->setServerBase(ProgramIni::Server::Homepage, QUrl(Homepage));
            IniFile->setServerBase(ProgramIni::Server::Maker, QUrl(Maker));
            GF->logAndWeb().setHelpBaseUrl(Help);
        }
        // Addresses are kept fully encoded, so a compare sees the percent escapes the link really
        // carried, as portalCarriesTheCompanyEmail needs.
        GF->logAndWeb().setUrlOpener([this](const QUrl& url) { urls << url.toString(QUrl::FullyEncoded); });
        // The starter always reports success, so a start counts as done and raises no failure
        // message.
        GF->logAndWeb().setProgramStarter([this](const QString& tool) {
            started << tool;
            return true;
        });
        // The form's timer handler is run by hand only after the bases and both hooks are in
        // place.
        program.form->Timer1Timer();
    }
    // Looks an action up by object name; the result is null when the form has no such child.
    QAction* action(const char* name) const { return program.form->findChild<QAction*>(QString::fromLatin1(name)); }
    void setCompanyEmail(const QString& email)
    {
        // Edits the current row of the sysdat table and posts it, so the portal link reads a saved
        // address rather than one in edit.
        DataSet* sysdat = DM2->tablesysdat;
        sysdat->edit();
        sysdat->fieldByName(QStringLiteral("Email"))->setValue(email);
        sysdat->post();
    }

    Program program;
    // Every address opened, in order; tests compare the whole list, so one extra open fails them.
    QStringList urls;
    QStringList started;
};

// m_dir and m_prompt used below come from ProgramTestBase, wound up and down through the three
// slots that follow.
class TestHelpLinks : public QObject, private ProgramTestBase
{
    Q_OBJECT
private slots:
    void initTestCase() { startProgramTests(); }
    void init() { beginProgramTest(); }
    void cleanup() { endProgramTest(); }

    void menuActions_data()
    {
        // The row tag doubles as the action's object name, which menuActions looks up through
        // QTest::currentDataTag.
        QTest::addColumn<QString>("address");
        QTest::newRow("ActAnleitungPDF") << Help + QStringLiteral("/hilfe4/");
        QTest::newRow("ActFAQ") << Help + QStringLiteral("/hilfe4/faq.htm");
        QTest::newRow("actVovozIdizadaimInternet") << Homepage + QStringLiteral("/");
        QTest::newRow("ActTavroImInternet") << Maker;
        QTest::newRow("ActKundenlogin") << Portal + QStringLiteral("/kundenportal/index.html");
        // With no remote-help tool found, the helpdesk action opens the tool's download under the
        // Maker base.
        QTest::newRow("ActHelpdesk") << Maker + QStringLiteral("/AnyDesk.exe");
    }
    void menuActions()
    {
        QFETCH(QString, address);
        LinksFixture fx(m_dir->path());
        QAction* action = fx.action(QTest::currentDataTag());
        QVERIFY(action);
        action->trigger();
        QCOMPARE(fx.urls, QStringList{address});
        QVERIFY(m_prompt.messages.isEmpty());
    }

    // F1 and the quick menu's button open the help site's start page.
    void f1OpensTheHelpStartPage()
    {
        LinksFixture fx(m_dir->path());
        // Only the shortcuts set on the actions are checked; no key press is simulated.
        QCOMPARE(fx.program.form->ActAnleitungPDF->shortcut(), QKeySequence(Qt::Key_F1));
        QCOMPARE(fx.program.form->ActHelpdesk->shortcut(), QKeySequence(Qt::Key_F2));
        // Button18 leads to the same start page that ActAnleitungPDF opens in menuActions.
        fx.program.form->Button18->click();
        QCOMPARE(fx.urls, QStringList{Help + QStringLiteral("/hilfe4/")});
    }

    void infoDoesNothing()
    {
        LinksFixture fx(m_dir->path());
        // The info action must open no address and show no message, yet stay visible.
        fx.program.form->ActInfo->trigger();
        QVERIFY(fx.urls.isEmpty());
        QVERIFY(m_prompt.messages.isEmpty());
        QVERIFY(fx.program.form->ActInfo->isVisible());
    }

    // The company e-mail travels as one query value, "+" and "&" included.
    void portalCarriesTheCompanyEmail()
    {
        LinksFixture fx(m_dir->path());
        // Worked example: '+' becomes %2B, '&' becomes %26 and '@' becomes %40, so the value
        // cannot split into a second query parameter or be read as a space.
        fx.setCompanyEmail(QStringLiteral("a+b&c@x.de"));
        fx.program.form->ActKundenlogin->trigger();
        QCOMPARE(fx.urls, QStringList{Portal + QStringLiteral("/kundenportal/index.html?Email=a%2Bb%26c%40x.de")});
    }

    // Where an address is not configured the user is told so, once, and nothing opens.
    void unconfiguredLinksSaySo_data()
    {
        QTest::addColumn<QString>("key");
        // Both help actions report the Help key; each other action reports the key of its own
        // server base.
        QTest::newRow("ActAnleitungPDF") << "Help";
        QTest::newRow("ActFAQ") << "Help";
        QTest::newRow("actVovozIdizadaimInternet") << "Homepage";
        QTest::newRow("ActTavroImInternet") << "Maker";
        QTest::newRow("ActKundenlogin") << "Portal";
        QTest::newRow("ActHelpdesk") << "Maker";
    }
    void unconfiguredLinksSaySo()
    {
        QFETCH(QString, key);
        LinksFixture fx(m_dir->path(), false);
        fx.action(QTest::currentDataTag())->trigger();
        QVERIFY(fx.urls.isEmpty());
        // Exactly one message per trigger, with the key quoted inside it as [Server] unter "Key";
        // the whole message is printed on failure.
        QCOMPARE(m_prompt.messages.size(), 1);
        QVERIFY2(m_prompt.messages.first().contains(QStringLiteral("[Server] unter \"%1\"").arg(key)),
                 qPrintable(m_prompt.messages.first()));
    }

    // The remote-help tool configured in the INI runs where it is installed; elsewhere its
    // download opens, or, without a download address, the user is told it is missing.
    void remoteHelpTool()
    {
        LinksFixture fx(m_dir->path());
        // The tool name is looked for in the program's folder, here this test's folder, as the
        // started path below shows.
        const QString tool = m_dir->filePath(QStringLiteral("fernhilfe"));
        QVERIFY(IniFile->setRemoteHelpProgram(QStringLiteral("fernhilfe")));
        fx.program.form->ActHelpdesk->trigger();
        // First step: the name is set but no file exists yet, so the download under Maker opens.
        QCOMPARE(fx.urls, QStringList{Maker + QStringLiteral("/AnyDesk.exe")});

        QVERIFY(writeFile(tool, "#!/bin/sh\n"));
        // Owner-only execute permission is enough for the tool to count as installed.
        QVERIFY(QFile::setPermissions(tool, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        fx.program.form->ActHelpdesk->trigger();
        QCOMPARE(fx.started, QStringList{tool});
        // Still only the earlier address: starting the tool opens no download.
        QCOMPARE(fx.urls.size(), 1);

        QVERIFY(QFile::remove(tool));
        // An empty Maker base removes the download fallback, which leaves only the message.
        IniFile->setServerBase(ProgramIni::Server::Maker, QUrl());
        fx.program.form->ActHelpdesk->trigger();
        QCOMPARE(m_prompt.messages,
                 QStringList{QStringLiteral("Das Programm für den Helpdesk (%1) wurde nicht gefunden.").arg(tool)});
        // The last step opened no new address either.
        QCOMPARE(fx.urls.size(), 1);
    }

    // Every page's help button requests its own page, in lower case.
    void helpButtons()
    {
        LinksFixture fx(m_dir->path());
        const QHash<QString, QString> pages{
            {QStringLiteral("AdvToolBarButton20"), QStringLiteral("manuelleerfassung.htm")},
            {QStringLiteral("AdvToolBarButton22"), QStringLiteral("bewegungeneinzeln.htm")},
            {QStringLiteral("AdvToolBarButton23"), QStringLiteral("bewegungensummen.htm")},
            {QStringLiteral("AdvToolBarButton24"), QStringLiteral("summenleergutart.htm")},
            {QStringLiteral("AdvToolBarButton25"), QStringLiteral("sonstigestatistik.htm")},
            {QStringLiteral("AdvToolBarButton28"), QStringLiteral("leergutarten.htm")},
            {QStringLiteral("AdvToolBarButton29"), QStringLiteral("kunden.htm")},
            {QStringLiteral("AdvToolBarButton2"), QStringLiteral("datenexport.htm")},
        };
        QStringList clicked;
        for (MainPage* page : fx.program.form->pages()) {
            for (QToolButton* button : page->findChildren<QToolButton*>()) {
                // Help buttons are picked out by their tooltip text, not by their names.
                if (button->toolTip() != QLatin1String("zur Hilfe zu diesem Formular"))
                    continue;
                // An unexpected help button fails the test with its name printed.
                QVERIFY2(pages.contains(button->objectName()), qPrintable(button->objectName()));
                // Cleared before each click, so every button is compared on its own address alone.
                fx.urls.clear();
                button->click();
                QCOMPARE(fx.urls, QStringList{Help + QStringLiteral("/hilfe4/") + pages[button->objectName()]});
                clicked << button->objectName();
            }
        }
        // Without these checks a tooltip filter that matched nothing would let the loop pass
        // untested; the hash lookup uses whole names, so button 2 and button 20 never mix.
        QVERIFY(clicked.contains(QStringLiteral("AdvToolBarButton20")));
        QVERIFY(clicked.contains(QStringLiteral("AdvToolBarButton2")));
        QVERIFY(m_prompt.messages.isEmpty());
    }
};

QTEST_MAIN(TestHelpLinks)
#include "tst_helplinks.moc"
