/*
 * Tests of the administration menu on a started program: the network settings dialog, the database
 * repair and the database backup. Each test builds a Program on the temporary folder that init()
 * makes, runs the start-up sequence at once with Timer1Timer(), and then drives an action. The
 * network dialog is reached through runNetworkDialog, which hooks the dialog, runs the test's
 * checks while it is open and closes it if they did not. Prompts go to m_prompt, whose queued
 * answers decide questions; results are read back from the local settings row, the globals and the
 * main connection.
 */
#include "FileContents.h"
#include "OtherProgram.h"
#include "ProgramFixture.h"
#include "SqlRows.h"
#include "TestDatabase.h"
#include "data/Globals.h"
#include "data/LocalSettings.h"
#include "data/TDM2.h"
#include "platform/Clock.h"
#include "platform/Connection.h"
#include "platform/Errors.h"
#include "platform/Prompt.h"
#include "services/LogAndWeb.h"
#include "ui/TForm1.h"
#include "ui/dialogs/TNetzwerkeinstellungen.h"
#include "ui/pages/CustomersPage.h"
#include "ui/pages/EntryPage.h"
#include "ui/pages/StartPage.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlDatabase>
#include <QTabWidget>
#include <QTcpServer>
#include <QToolButton>
#include <QtTest>

namespace {

// Compared with startsWith, so the repair may append the database's own text after it.
const QString ExclusiveMessage = QStringLiteral(
    "Sie haben keinen exklusiven Zugriff auf die Datenbank, alle anderen Benutzer müssen die Datenbank verlassen.");
// Ends in two line breaks, after which the failure's details may follow; connectionTest also uses
// it to tell the rows that expect an error from the one that expects information.
const QString TestFailed = QStringLiteral("Verbindungsaufbau fehlgeschlagen, bitte die Daten überprüfen\n\n");

// Text as the user types it into an edit.
void type(QLineEdit* edit, const QString& text)
{
    // setText alone does not emit textEdited, so the signal is sent by hand to reach what the
    // dialog does only on the user's edits.
    edit->setText(text);
    emit edit->textEdited(text);
}

QString stored(Program& p, const char* field)
{
    // Reads the data module's local settings row, that is what the dialog posted, not the globals
    // derived from it.
    return p.dm->tablelocalsysdat->fieldByName(QString::fromUtf8(field))->asString();
}

} // namespace

// Each test runs per data row between init() and cleanup(), so every row gets a new program folder
// and an empty prompt record.
class TestAdministrationMenu : public QObject, private ProgramTestBase
{
    Q_OBJECT

private slots:
    void initTestCase() { startProgramTests(); }
    void init() { beginProgramTest(); }
    void cleanup() { endProgramTest(); }

    void networkSettingsThenStartUp();
    void connectionTestSwitchedOff();
    void connectionTest_data();
    void connectionTest();
    void passwordTooLongIsRefused();
    void wrongPortIsRefused_data();
    void wrongPortIsRefused();
    void wrongPortAtClose_data();
    void wrongPortAtClose();
    void networkDialogNamesWhatIsUsed();
    void folderPicker_data();
    void folderPicker();
    void databasePicker_data();
    void databasePicker();
    void editsFollowTheFontSize_data();
    void editsFollowTheFontSize();
    void repairAction_data();
    void repairAction();
    void backupAction_data();
    void backupAction();

private:
    // The program started on its embedded book, with the network settings dialog shown by `work`.
    void runNetworkDialog(Program& p, const std::function<void(TNetzwerkeinstellungen&)>& work)
    {
        bool shown = false;
        // The hook stands in for showing the dialog: it shows it so that isVisible() means
        // something, runs the checks, and if they left it open closes it with AdvToolBarButton12,
        // the close button the other tests click.
        p.form->setNetworkDialogHook([&](TNetzwerkeinstellungen& dialog) {
            shown = true;
            dialog.show();
            work(dialog);
            if (dialog.isVisible())
                dialog.AdvToolBarButton12->click();
        });
        // Cleared so that the statuses counted afterwards are only those of the start-up sequence
        // that runs once the dialog has closed.
        p.statuses.clear();
        p.form->ActNetzwerkeinstellungen->trigger();
        // Fails the test if the action never reached the dialog.
        QVERIFY(shown);
    }
};

void TestAdministrationMenu::networkSettingsThenStartUp()
{
    Program p(m_dir->path());
    // Runs the start-up sequence directly instead of waiting for its timer, so the program is
    // connected to the embedded book in the folder.
    p.form->Timer1Timer();
    // A connection text that does not follow the path: every close rebuilds it.
    DataSet& row = *p.dm->tablelocalsysdat;
    // A connection text that does not match Datenbankpfad; the check after the dialog shows that
    // closing rebuilt it from the path.
    row.edit();
    row.fieldByName(QStringLiteral("AccessString"))->setValue(QStringLiteral("Data Source=Leergut.db"));
    row.post();

    runNetworkDialog(p, [&](TNetzwerkeinstellungen& d) {
        // The main connection is closed and the Start page shown while the dialog is open.
        QCOMPARE(p.form->PageControl1->currentWidget(), static_cast<QWidget*>(p.form->AdvStart));
        QVERIFY(!p.dm->ADOConnection1->isOpen());
        QCOMPARE(d.windowTitle(), QStringLiteral("Datenbankpfade & Netzwerkeinstellungen"));
        QCOMPARE(d.size(), p.form->size()); // laid over the main window
        QCOMPARE(d.DBText1->text(), QStringLiteral("Leergut.db"));
        QVERIFY(!d.checkSQLDB->isChecked());
        QVERIFY(!d.DBAdvToolBarButton8->isEnabled());
        // The help and URL opener are replaced on the services module here, so the help button's
        // URL is captured instead of opened.
        p.gf->logAndWeb().setHelpBaseUrl(QStringLiteral("http://127.0.0.1:9/"));
        QUrl help;
        p.gf->logAndWeb().setUrlOpener([&help](const QUrl& url) { help = url; });
        d.AdvToolBarButton2->click();
        QCOMPARE(help, QUrl(QStringLiteral("http://127.0.0.1:9/hilfe4/netzwerkeinstellungen.htm")));
        d.AdvToolBarButton12->click(); // closed without a change
        QVERIFY(!d.isVisible());
    });
    // Closed without a change, the row still gets the access string built from the path, and the
    // provider global its default.
    QCOMPARE(stored(p, "AccessString"), LocalSettings::accessString(QStringLiteral("Leergut.db")));
    QCOMPARE(SqlProvider, QStringLiteral("SQLOLEDB"));
    // The start-up sequence ran at once and connected again.
    QCOMPARE(p.statuses.size(), 4);
    QCOMPARE(p.form->PageControl1->currentWidget(), static_cast<QWidget*>(p.form->AdvErfassung));
    QVERIFY(p.dm->ADOConnection1->isOpen());
    QVERIFY2(m_prompt.messages.isEmpty(), qPrintable(m_prompt.messages.join(QLatin1Char('|'))));
}

// Every edit in the window's font and as high as its text, the password's as the others, at every
// font size and magnification; the red note in the window's font too.
void TestAdministrationMenu::editsFollowTheFontSize_data()
{
    // Six rows: 8, 10 and 12 points, each at 100 and 125 %.
    TestSupport::addAppearanceRows();
}

void TestAdministrationMenu::editsFollowTheFontSize()
{
    QFETCH(int, fontSize);
    QFETCH(int, scale);
    Program p(m_dir->path());
    p.form->Timer1Timer();
    // Set after the start-up sequence but before the dialog is built, so the dialog is laid out
    // for this size and scale.
    p.globals.set(FontSize, fontSize).set(ScaleFactor, scale);
    runNetworkDialog(p, [&](TNetzwerkeinstellungen& d) {
        // Every bound edit must match wwDBEdit5's height and be at least as tall as its own size
        // hint, so no text is clipped at any size; the field name is printed when one fails.
        for (const auto& bound : d.boundEdits()) {
            QLineEdit* edit = bound.edit;
            QCOMPARE(edit->font().pointSizeF(), d.font().pointSizeF());
            QCOMPARE(edit->height(), d.wwDBEdit5->height());
            QVERIFY2(edit->height() >= edit->sizeHint().height(), bound.field);
        }
        QCOMPARE(d.hlpERLHinweisDB->font().pointSizeF(), d.font().pointSizeF());
    });
}

void TestAdministrationMenu::connectionTestSwitchedOff()
{
    Program p(m_dir->path());
    p.form->Timer1Timer();
    // Counts the connection attempts of the dialog's own connection, kept apart from the main one.
    int attempts = 0;
    runNetworkDialog(p, [&](TNetzwerkeinstellungen& d) {
        d.ADOConnection1->onConnectComplete = [&attempts](Connection&, int) { ++attempts; };
        // Server mode stays off: the address is typed but the SQL check box is not clicked.
        type(d.wwDBEdit5, QStringLiteral("db.example:5433"));
        // The typed edit enables this button; after the test button it is off again, showing the
        // row was posted.
        QVERIFY(d.DBAdvToolBarButton8->isEnabled());
        d.btnVerbindungtesten->click();
        // No message and no attempt; the row is posted and in the globals all the same.
        QVERIFY(m_prompt.messages.isEmpty());
        QCOMPARE(attempts, 0);
        QVERIFY(!p.dm->tablelocalsysdat->isEditing());
        QVERIFY(!d.DBAdvToolBarButton8->isEnabled());
        // The address reaches the globals, yet IsSqlServer stays false, as server mode was never
        // switched on.
        QCOMPARE(SqlServerAdresse, QStringLiteral("db.example:5433"));
        QVERIFY(!IsSqlServer);
    });
    QCOMPARE(stored(p, "IPAdresse"), QStringLiteral("db.example:5433"));
    // After the dialog the main connection is open again on the embedded book.
    QVERIFY(p.dm->ADOConnection1->isOpen());
}

void TestAdministrationMenu::connectionTest_data()
{
    // "postgres" needs the test cluster; "silent" is a local listener that accepts and never
    // answers, "closed" a port freed before the attempt.
    QTest::addColumn<QString>("server"); // postgres: the test cluster; silent, closed: 127.0.0.1
    QTest::addColumn<bool>("rightPassword");
    QTest::addColumn<QString>("message");
    QTest::newRow("password with separators and quotes") << "postgres" << true << "Verbindungsaufbau erfolgreich";
    QTest::newRow("wrong password") << "postgres" << false << TestFailed;
    QTest::newRow("server that never answers") << "silent" << true << TestFailed;
    QTest::newRow("nobody listening") << "closed" << true << TestFailed;
}

void TestAdministrationMenu::connectionTest()
{
    QFETCH(QString, server);
    QFETCH(bool, rightPassword);
    QFETCH(QString, message);
    // Separators, quotes, an equals sign, a backslash, an umlaut and a literal %1 (the string
    // never goes through arg()) check that the password survives the connection settings
    // unaltered.
    const QString password = QStringLiteral("pa;ss 'wo\"rd=ä\\ %1");
    ConnectionSettings target;
    std::unique_ptr<TestDatabase> db;
    QTcpServer listener;
    // The role name carries the process id, so runs in parallel on one cluster do not drop each
    // other's role.
    const QString role = QStringLiteral("vovo_dialog_%1").arg(QCoreApplication::applicationPid());
    if (server == QLatin1String("postgres")) {
        SKIP_IF_NO_ENGINE(Engine::Postgres);
        db = std::make_unique<TestDatabase>(Engine::Postgres);
        QVERIFY2(db->isValid(), qPrintable(db->errorString()));
        target = db->settings();
        Connection admin;
        admin.setSettings(target);
        admin.open();
        // Keeps the notice of DROP ROLE IF EXISTS on a missing role out of the test log; the drop
        // clears a role left by an aborted run.
        admin.execute(QStringLiteral("SET client_min_messages = warning"));
        admin.execute(QStringLiteral("DROP ROLE IF EXISTS %1").arg(role));
        QString literal = password;
        // Each single quote is doubled for the SQL literal; the other characters pass unchanged
        // inside the quotes.
        literal.replace(QLatin1Char('\''), QStringLiteral("''"));
        admin.execute(QStringLiteral("CREATE ROLE %1 LOGIN PASSWORD '%2'").arg(role, literal));
        target.user = role;
    } else {
        // Listens on a free local port chosen by the system; nothing ever reads what arrives, and
        // for "closed" the port is let go so that the connect is refused.
        QVERIFY(listener.listen(QHostAddress::LocalHost));
        target.host = QStringLiteral("127.0.0.1");
        target.port = listener.serverPort();
        target.database = QStringLiteral("leergut");
        target.user = QStringLiteral("vovo");
        // Accepted and never answered, or nobody there at all.
        if (server == QLatin1String("closed"))
            listener.close();
    }
    // Drops the role however the test ends, also after an early return from a failing check; rows
    // without the cluster have no db and do nothing.
    const auto dropRole = qScopeGuard([&] {
        if (!db)
            return;
        Connection admin;
        admin.setSettings(db->settings());
        admin.open();
        admin.execute(QStringLiteral("SET client_min_messages = warning"));
        admin.execute(QStringLiteral("DROP ROLE IF EXISTS %1").arg(role));
    });

    Program p(m_dir->path());
    p.form->Timer1Timer();
    int attempts = 0;
    qint64 waited = 0;
    runNetworkDialog(p, [&](TNetzwerkeinstellungen& d) {
        d.ADOConnection1->onConnectComplete = [&attempts](Connection&, int) { ++attempts; };
        // Switches the dialog to server mode before the server fields are filled.
        d.checkSQLDB->click();
        type(d.wwDBEdit5, QStringLiteral("%1:%2").arg(target.host).arg(target.port));
        type(d.wwDBEdit10, target.database);
        type(d.wwDBEdit3, target.user);
        type(d.wwDBEdit9, rightPassword ? password : QStringLiteral("falsch"));
        // An empty provider means the default; the row keeps it empty and only the globals carry
        // SQLOLEDB, as checked after the dialog.
        QCOMPARE(d.wwDBComboBox1->currentText(), QString()); // no provider: the default
        // The test button blocks until it has an answer; its time is checked below against 12
        // seconds, so the silent server must time out before that.
        QElapsedTimer clock;
        clock.start();
        d.btnVerbindungtesten->click();
        waited = clock.elapsed();
        QCOMPARE(attempts, 1);
        // The connection text has the provider prefix and none of the password's text.
        QVERIFY(ConnString.startsWith(QStringLiteral("Provider=SQLOLEDB.1;")));
        QVERIFY2(!ConnString.contains(QStringLiteral("pa;ss")), qPrintable(ConnString));
        // Back to the embedded book before the start-up sequence connects.
        d.checkSQLDB->click();
    });
    QCOMPARE(m_prompt.messages.size(), 1);
    QVERIFY2(m_prompt.messages.first().startsWith(message), qPrintable(m_prompt.messages.first()));
    // A failure as an error, the success as information.
    QCOMPARE(m_prompt.errors.size(), message == TestFailed ? 1 : 0);
    QVERIFY2(waited < 12000, qPrintable(QString::number(waited)));
    // The row keeps the empty provider; the globals have the default.
    QCOMPARE(stored(p, "FTPBenutzer"), QString());
    QCOMPARE(SqlProvider, QStringLiteral("SQLOLEDB"));
    QCOMPARE(stored(p, "FTPPasswort"), rightPassword ? password : QStringLiteral("falsch"));
    QVERIFY(p.dm->ADOConnection1->isOpen());
}

void TestAdministrationMenu::passwordTooLongIsRefused()
{
    Program p(m_dir->path());
    p.form->Timer1Timer();
    // Forty times five characters make 200 QChars, the umlauts and ß counting one each, well
    // beyond the 50 allowed.
    QString password;
    for (int i = 0; i < 40; ++i)
        password += QStringLiteral("äöüßx");
    QCOMPARE(password.size(), 200);
    const QString refused = QStringLiteral("Die Eingabe bei \"Passwort\" wurde nicht übernommen.\nDer Wert für das "
                                           "Feld \"FTPPasswort\" ist zu lang: höchstens 50 Zeichen, eingegeben 200.");
    int attempts = 0;
    runNetworkDialog(p, [&](TNetzwerkeinstellungen& d) {
        d.ADOConnection1->onConnectComplete = [&attempts](Connection&, int) { ++attempts; };
        type(d.wwDBEdit5, QStringLiteral("127.0.0.1:1"));
        type(d.wwDBEdit9, password);
        d.btnVerbindungtesten->click();
        // Refused once with the field and both lengths named, and no connection tried.
        QCOMPARE(m_prompt.messages, QStringList{refused});
        QCOMPARE(attempts, 0);
        // The close asks whether to drop it; No keeps the dialog open with the text.
        d.AdvToolBarButton12->click();
        QVERIFY(d.isVisible());
        QCOMPARE(m_prompt.messages, QStringList{refused});
        QCOMPARE(m_prompt.questionsDefaultNo.size(), 1);
        QCOMPARE(d.wwDBEdit9->text(), password);
        // A short password lets the close go through and is stored with the address.
        type(d.wwDBEdit9, QStringLiteral("kurz"));
        d.AdvToolBarButton12->click();
        QVERIFY(!d.isVisible());
    });
    QCOMPARE(stored(p, "FTPPasswort"), QStringLiteral("kurz"));
    QCOMPARE(stored(p, "IPAdresse"), QStringLiteral("127.0.0.1:1"));
    // Still the single refusal: neither the question nor the successful close adds a message.
    QCOMPARE(m_prompt.messages.size(), 1);
}

void TestAdministrationMenu::wrongPortIsRefused_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("port");
    // The bracketed IPv6 row has colons inside the host, so only the part after the bracket is the
    // port; each message names the port and the whole address.
    QTest::newRow("port 0") << "db.example:0"
                            << "0";
    QTest::newRow("port 70000") << "db.example:70000"
                                << "70000";
    QTest::newRow("port not a number") << "db.example:abc"
                                       << "abc";
    QTest::newRow("IPv6 with port 65536") << "[::1]:65536"
                                          << "65536";
}

// A port that is none is refused where it is typed: the edit keeps its text and the focus, and
// nothing is stored or tried with it.
void TestAdministrationMenu::wrongPortIsRefused()
{
    QFETCH(QString, address);
    QFETCH(QString, port);
    Program p(m_dir->path());
    p.form->Timer1Timer();
    const QString before = stored(p, "IPAdresse");
    const QString refused =
        QStringLiteral("Die Eingabe bei \"SERVER (DNS oder IP)\" wurde nicht übernommen.\nDer Port \"%1\" in der "
                       "Serveradresse \"%2\" ist ungültig: erlaubt sind die Zahlen 1 bis 65535 (PostgreSQL nutzt meist "
                       "den Port 5432).")
            .arg(port, address);
    int attempts = 0;
    runNetworkDialog(p, [&](TNetzwerkeinstellungen& d) {
        d.ADOConnection1->onConnectComplete = [&attempts](Connection&, int) { ++attempts; };
        d.checkSQLDB->click();
        type(d.wwDBEdit5, address);
        // A wrong port is reported as an error, not as a message, and no connection is tried.
        d.btnVerbindungtesten->click();
        QCOMPARE(m_prompt.errors, QStringList{refused});
        QCOMPARE(attempts, 0);
        QCOMPARE(d.wwDBEdit5->text(), address);
        // The edit keeps its text and the focus, so the user can correct it at once.
        QCOMPARE(d.focusWidget(), d.wwDBEdit5);
        // This button refuses the same port a second time; the close then asks, and the dialog
        // stays open.
        d.DBAdvToolBarButton8->click();
        d.AdvToolBarButton12->click();
        QVERIFY(d.isVisible());
        QCOMPARE(m_prompt.errors, (QStringList{refused, refused}));
        QCOMPARE(m_prompt.questionsDefaultNo.size(), 1);
        QCOMPARE(d.wwDBEdit5->text(), address);
        // Nothing reached the row while the port was wrong.
        QCOMPARE(stored(p, "IPAdresse"), before);
        // A valid address and server mode off let the close go without a question.
        type(d.wwDBEdit5, QStringLiteral("db.example:5433"));
        d.checkSQLDB->click();
        d.AdvToolBarButton12->click();
        QVERIFY(!d.isVisible());
    });
    QCOMPARE(m_prompt.errors.size(), 2);
    QCOMPARE(attempts, 0);
    QCOMPARE(stored(p, "IPAdresse"), QStringLiteral("db.example:5433"));
}

void TestAdministrationMenu::wrongPortAtClose_data()
{
    QTest::addColumn<QString>("way");
    // Three ways of closing, each with the answer No and with Yes: six rows.
    QTest::addColumn<bool>("discard");
    for (const char* way : {"close button", "Escape", "close box"}) {
        QTest::addRow("%s, kept", way) << way << false;
        QTest::addRow("%s, discarded", way) << way << true;
    }
}

// A port that cannot be stored does not hold the dialog: every way of closing asks whether to let
// the changes go. No keeps the dialog with the text as typed; Yes closes it on the settings stored
// before, also dropping the changes that could have been stored.
void TestAdministrationMenu::wrongPortAtClose()
{
    QFETCH(QString, way);
    QFETCH(bool, discard);
    Program p(m_dir->path());
    p.form->Timer1Timer();
    // Read straight from the local settings database, so it shows what was written there and not
    // what the data set holds.
    const auto storedRow = [&p] {
        return rowsOf(p.dm->localconnect->database(),
                      QStringLiteral("SELECT Internetverbindung, IPAdresse, SQLDatenbankname FROM localsysdat"));
    };
    const QList<QVariantList> before = storedRow();
    const QString question = QStringLiteral(
        "Die Einstellungen enthalten bei \"SERVER (DNS oder IP)\" einen ungültigen Wert und können nicht gespeichert "
        "werden.\nDer Port \"70000\" in der Serveradresse \"localhost:70000\" ist ungültig: erlaubt sind die Zahlen 1 "
        "bis 65535 (PostgreSQL nutzt meist den Port 5432).\n\nÄnderungen verwerfen?");
    // True when the dialog let itself be closed; the close box's event tells the window system.
    const auto closeBy = [&way](TNetzwerkeinstellungen& d) {
        if (way == QLatin1String("close button")) {
            d.AdvToolBarButton12->click();
        } else if (way == QLatin1String("Escape")) {
            QTest::keyClick(d.focusWidget(), Qt::Key_Escape);
        } else {
            // The close box is imitated with a close event sent to the dialog; whether it was
            // accepted is what the window system would act on.
            QCloseEvent event;
            QCoreApplication::sendEvent(&d, &event);
            return event.isAccepted();
        }
        return !d.isVisible();
    };
    runNetworkDialog(p, [&](TNetzwerkeinstellungen& d) {
        d.checkSQLDB->click();
        // The database name is a change that could be stored; on Yes it is dropped with the wrong
        // port.
        type(d.wwDBEdit10, QStringLiteral("anderes"));
        type(d.wwDBEdit5, QStringLiteral("localhost:70000"));
        // The test button refuses the port once; the close below must not repeat that error.
        d.btnVerbindungtesten->click();
        QCOMPARE(m_prompt.errors.size(), 1);
        // The queued answer decides the question the close asks.
        m_prompt.answers = {discard};
        QCOMPARE(closeBy(d), discard);
        QCOMPARE(d.isVisible(), !discard);
        // Asked with No as the default; the refusal is not said once more.
        QCOMPARE(m_prompt.questionsDefaultNo, QStringList{question});
        QCOMPARE(m_prompt.errors.size(), 1);
        if (discard)
            return;
        QCOMPARE(d.wwDBEdit5->text(), QStringLiteral("localhost:70000"));
        QCOMPARE(d.wwDBEdit10->text(), QStringLiteral("anderes"));
        QVERIFY(d.checkSQLDB->isChecked());
        QCOMPARE(d.focusWidget(), d.wwDBEdit5);
        // While the question was answered No nothing was written, and server mode and focus are as
        // before.
        QCOMPARE(storedRow(), before);
        // A second close answered Yes goes through and asks the same question again.
        m_prompt.answers = {true};
        QVERIFY(closeBy(d));
        QVERIFY(!d.isVisible());
        QCOMPARE(m_prompt.questionsDefaultNo, (QStringList{question, question}));
    });
    // After Yes the row and its stored address are as before the dialog, with server mode off and
    // the program back on the book.
    QCOMPARE(storedRow(), before);
    QCOMPARE(stored(p, "IPAdresse"), before.value(0).value(1).toString());
    QVERIFY(!IsSqlServer);
    QCOMPARE(m_prompt.errors.size(), 1);
    // Back on the embedded book.
    QVERIFY(p.dm->ADOConnection1->isOpen());
}

// The dialog speaks of the engines and paths the program uses.
void TestAdministrationMenu::networkDialogNamesWhatIsUsed()
{
    Program p(m_dir->path());
    p.form->Timer1Timer();
    runNetworkDialog(p, [&](TNetzwerkeinstellungen& d) {
        QCOMPARE(d.GroupBox1->title(), QStringLiteral("1. Stellen Sie hier Ihre Datenbankverbindung her, wählen Sie "
                                                      "zwischen einer SQLite-Datenbank (a) und  einer SQL- Datenbank "
                                                      "(b)"));
        QCOMPARE(d.GroupBoxAccess->title(), QStringLiteral("a) SQLite-Datenbank:"));
        QCOMPARE(d.LabelDatenbankpfad->text(),
                 QStringLiteral("Lokation der Datenbank (bei Netzwerknutzung Pfad im eingebundenen Netzwerkordner "
                                "zuweisen):"));
        QCOMPARE(d.GroupBoxSql->title(), QStringLiteral("b) Datenbank auf ab PostgreSQL-Server 15 oder höher"));
        // ExePath ends in a separator, which the label's default path leaves out.
        QString folder = ExePath;
        folder.chop(1);
        QCOMPARE(d.LabelAblage->text(),
                 QStringLiteral("Pfad für Dateiablage (bei Netzwerknutzung Pfad im eingebundenen Netzwerkordner "
                                "zuweisen) Standard=%1:")
                     .arg(folder));
        // The provider list holds one entry only.
        QCOMPARE(d.wwDBComboBox1->count(), 1);
        QCOMPARE(d.wwDBComboBox1->itemText(0), QStringLiteral("PostgreSQL (Qt-Treiber QPSQL)"));
        QCOMPARE(TNetzwerkeinstellungen::databaseFileFilters(),
                 (QStringList{QStringLiteral("SQLite-Datenbanken (*.db *.mdb)"), QStringLiteral("Alle Dateien (*)")}));
    });
}

void TestAdministrationMenu::folderPicker_data()
{
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<QString>("expected");
    // A separator is added only where the chosen folder lacks one; cancelling leaves the path
    // empty.
    QTest::newRow("a folder") << "/srv/Ablage"
                              << "/srv/Ablage/";
    QTest::newRow("with its separator") << "/srv/Ablage/"
                                        << "/srv/Ablage/";
    QTest::newRow("cancelled") << QString() << QString();
}

void TestAdministrationMenu::folderPicker()
{
    QFETCH(QString, chosen);
    QFETCH(QString, expected);
    Program p(m_dir->path());
    p.form->Timer1Timer();
    QString offered;
    runNetworkDialog(p, [&](TNetzwerkeinstellungen& d) {
        // The chooser gets the folder offered to the user and returns the row's choice instead of
        // showing a dialog.
        d.setFolderChooser([&](const QString& folder) {
            offered = folder;
            return chosen;
        });
        d.bt3einstellen->click();
        QCOMPARE(d.DBText2->text(), expected);
        // The choice is posted at once; the row is not left in editing.
        QVERIFY(!p.dm->tablelocalsysdat->isEditing());
    });
    QCOMPARE(offered, ExePath);
    // The stored path is the chosen folder with its separator, or empty after cancelling.
    QCOMPARE(stored(p, "DateiAblagePfad"), expected);
    QVERIFY(m_prompt.messages.isEmpty());
}

void TestAdministrationMenu::databasePicker_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("message"); // <file>: the chosen file
    QTest::newRow("another book") << "book" << QString();
    QTest::newRow("a new book under a new name") << "new" << QString();
    QTest::newRow("a new book in an empty file") << "empty" << QString();
    QTest::newRow("a new name in a missing folder")
        << "nofolder"
        << "Die Datei \"<file>\" kann nicht angelegt werden: der Ordner \"<folder>\" wurde nicht gefunden.";
    QTest::newRow("not a database")
        << "text"
        << "Die Datei \"<file>\" ist keine Datenbank dieses Programms; die Einstellung bleibt, wie sie war.\n\n"
           "Meldung der Datenbank: file is not a database";
    // The settings file is the one the program keeps open, so the check cannot read it.
    QTest::newRow("the settings file") << "settings"
                                       << "Die Datei \"<file>\" kann nicht geprüft werden: sie ist gerade gesperrt.";
    QTest::newRow("cancelled") << "cancelled" << QString();
}

void TestAdministrationMenu::databasePicker()
{
    QFETCH(QString, kind);
    QFETCH(QString, message);
    Program p(m_dir->path());
    p.form->Timer1Timer();
    QString chosen;
    // Each kind prepares its file; "cancelled" leaves chosen empty, which the chooser returns as a
    // cancelled choice.
    if (kind == QLatin1String("book")) {
        QVERIFY(QDir().mkpath(m_dir->filePath(QStringLiteral("zweit"))));
        chosen = m_dir->filePath(QStringLiteral("zweit/Leergut2.db"));
    } else if (kind == QLatin1String("text")) {
        chosen = m_dir->filePath(QStringLiteral("Text.db"));
        // Fifty lines of text make a file that SQLite refuses as no database.
        QVERIFY(writeFile(chosen, QByteArray("no database, only some text\n").repeated(50)));
    } else if (kind == QLatin1String("settings")) {
        chosen = m_dir->filePath(QStringLiteral("grunddat.mdb"));
    } else if (kind == QLatin1String("new") || kind == QLatin1String("empty")) {
        QVERIFY(QDir().mkpath(m_dir->filePath(QStringLiteral("neu"))));
        // A name with a space and digits in a new folder; for "empty" a file of zero bytes exists
        // and is still taken as a new book.
        chosen = m_dir->filePath(QStringLiteral("neu/Leergut 2026.db"));
        if (kind == QLatin1String("empty"))
            QVERIFY(writeFile(chosen, QByteArray()));
    } else if (kind == QLatin1String("nofolder")) {
        // Neither the folder nor the file exists; the check after the dialog shows the folder is
        // not created either.
        chosen = m_dir->filePath(QStringLiteral("fehlt/Neu.db"));
    }
    const bool newBook = kind == QLatin1String("new") || kind == QLatin1String("empty");
    QStringList offered;
    QByteArray before;
    runNetworkDialog(p, [&](TNetzwerkeinstellungen& d) {
        // With the main connection closed the book can be copied as it is.
        if (kind == QLatin1String("book"))
            QVERIFY(QFile::copy(m_dir->filePath(QStringLiteral("Leergut.db")), chosen));
        // Kept to check that the picker left existing files as they were; new books are the
        // exception, as they get the program's tables.
        if (!chosen.isEmpty())
            before = readFile(chosen);
        // Choosing a file leaves server mode and Internetverbindung as they were; both are
        // switched off again so the start-up sequence uses the file.
        d.checkSQLDB->click(); // server mode on while the file is chosen
        d.setFileChooser([&](const QString& folder, const QString& fileName) {
            offered = QStringList{folder, fileName};
            return chosen;
        });
        d.btneinstellen->click();
        QVERIFY(d.checkSQLDB->isChecked());
        QVERIFY(p.dm->tablelocalsysdat->fieldByName(QStringLiteral("Internetverbindung"))->asBoolean());
        d.checkSQLDB->click();
    });
    // The picker offers the program folder and the default book name, whatever the kind.
    QCOMPARE(offered, (QStringList{ExePath, QStringLiteral("Leergut.db")}));
    if (!chosen.isEmpty() && !newBook)
        QCOMPARE(readFile(chosen), before);
    if (!message.isEmpty()) {
        QCOMPARE(m_prompt.messages,
                 QStringList{message.replace(QStringLiteral("<file>"), chosen)
                                 .replace(QStringLiteral("<folder>"), m_dir->filePath(QStringLiteral("fehlt")))});
    } else {
        QVERIFY2(m_prompt.messages.isEmpty(), qPrintable(m_prompt.messages.join(QLatin1Char('|'))));
    }
    if (kind == QLatin1String("nofolder"))
        QVERIFY(!QFileInfo::exists(m_dir->filePath(QStringLiteral("fehlt"))));
    // Only another book or a new one changes the path; refused and cancelled choices keep
    // Leergut.db.
    const QString path = kind == QLatin1String("book") || newBook ? chosen : QStringLiteral("Leergut.db");
    QCOMPARE(stored(p, "Datenbankpfad"), path);
    QCOMPARE(stored(p, "AccessString"), LocalSettings::accessString(path));
    // The start-up sequence has connected to it.
    QCOMPARE(p.dm->ADOConnection1->settings().file, QDir::cleanPath(QDir(ExePath).absoluteFilePath(path)));
    QVERIFY(p.dm->ADOConnection1->isOpen());
    if (newBook) {
        // The new book has the program's tables, and nothing in them yet.
        QVERIFY(p.dm->ADOConnection1->tables().contains(QStringLiteral("LeergutBewegungen")));
        QVERIFY(p.dm->tablebewegungenNeu->isActive());
        QVERIFY(p.dm->tablebewegungenNeu->isEmpty());
        QVERIFY(p.dm->tablekunden->isEmpty());
    }
}

void TestAdministrationMenu::repairAction_data()
{
    // "held" has a second program keep the book open so the repair cannot have it to itself.
    QTest::addColumn<bool>("yes");
    QTest::addColumn<bool>("held");
    QTest::newRow("repaired") << true << false;
    QTest::newRow("declined") << false << false;
    QTest::newRow("another program has the book open") << true << true;
}

void TestAdministrationMenu::repairAction()
{
    QFETCH(bool, yes);
    QFETCH(bool, held);
    Program p(m_dir->path());
    p.form->Timer1Timer();
    // A customer that must be there again after the repair.
    p.dm->ADOConnection1->execute(QStringLiteral("INSERT INTO Kunden (Kundennummer, Kundenname) VALUES (7, 'Meier')"));
    const QString book = m_dir->filePath(QStringLiteral("Leergut.db"));
    OtherProgram other;
    if (held)
        QVERIFY(other.open(book));
    // The customers page is shown, so a skipped repair can be told by the page staying, and a done
    // one by the start-up sequence moving to the entry page.
    p.form->PageControl1->setCurrentWidget(p.form->AdvKunden);
    // Fixes the clock so the files the repair leaves have the same names on every run; the guard
    // puts the clock back however the test ends.
    Clock::fix(QDateTime(QDate(2025, 3, 4), QTime(14, 35, 7)));
    const auto unfix = qScopeGuard([] { Clock::fix(QDateTime()); });
    m_prompt.answers << yes;
    p.statuses.clear();

    p.form->ActDatenbankreparatur->trigger();
    QCOMPARE(m_prompt.questions, QStringList{QStringLiteral("Möchten Sie jetzt eine Datenbankreparatur durchführen (Es "
                                                            "dürfen keine anderen Benutzer mit der Datenbank verbunden "
                                                            "sein.)?")});
    // The .mdb files in the program folder, sorted by name without regard to case, show which
    // files the repair left.
    const QStringList files =
        QDir(m_dir->path()).entryList({QStringLiteral("*.mdb")}, QDir::Files, QDir::Name | QDir::IgnoreCase);
    if (!yes) {
        // Nothing touched, still connected, the page as it was.
        QCOMPARE(files, QStringList{QStringLiteral("grunddat.mdb")});
        QVERIFY(p.statuses.isEmpty());
        QCOMPARE(p.form->PageControl1->currentWidget(), static_cast<QWidget*>(p.form->AdvKunden));
        QVERIFY(p.dm->ADOConnection1->isOpen());
        return;
    }
    // When the book is held, the exclusive-access message is shown and only one file is added
    // beside the settings file.
    if (held) {
        QCOMPARE(m_prompt.messages.size(), 1);
        QVERIFY2(m_prompt.messages.first().startsWith(ExclusiveMessage), qPrintable(m_prompt.messages.first()));
        QCOMPARE(files, (QStringList{QStringLiteral("grunddat.mdb"), QStringLiteral("tavrorep49.mdb")}));
    } else {
        QVERIFY2(m_prompt.messages.isEmpty(), qPrintable(m_prompt.messages.join(QLatin1Char('|'))));
        QCOMPARE(files, (QStringList{QStringLiteral("grunddat.mdb"), QStringLiteral("tavrorep49.mdb"),
                                     QStringLiteral("VorRep14357.mdb")}));
    }
    // Connected again in either case, through the whole start-up sequence.
    QCOMPARE(p.statuses.size(), 4);
    QCOMPARE(p.form->PageControl1->currentWidget(), static_cast<QWidget*>(p.form->AdvErfassung));
    QVERIFY(p.dm->ADOConnection1->isOpen());
    QCOMPARE(rowsOf(*p.dm->ADOConnection1, QStringLiteral("SELECT Kundenname FROM Kunden")),
             (QList<QVariantList>{{QStringLiteral("Meier")}}));
}

void TestAdministrationMenu::backupAction_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("copied") << "copied";
    QTest::newRow("save dialog cancelled") << "cancelled";
    QTest::newRow("declined") << "declined";
    QTest::newRow("copy fails") << "fails";
}

void TestAdministrationMenu::backupAction()
{
    QFETCH(QString, kind);
    Program p(m_dir->path());
    p.form->Timer1Timer();
    p.dm->ADOConnection1->execute(QStringLiteral("INSERT INTO Kunden (Kundennummer, Kundenname) VALUES (7, 'Meier')"));
    // A folder that does not exist makes the copy fail.
    const QString target = kind == QLatin1String("fails") ? m_dir->filePath(QStringLiteral("fehlt/Datenkopie.mdb"))
                                                          : m_dir->filePath(QStringLiteral("Datenkopie.mdb"));
    QString proposed;
    bool connectedThen = true;
    // The hook records the proposed path and whether the main connection was open when it was
    // asked; an empty return is a cancelled save dialog.
    p.form->setBackupFileHook([&](const QString& path) {
        proposed = path;
        connectedThen = p.dm->ADOConnection1->isOpen();
        return kind == QLatin1String("cancelled") ? QString() : target;
    });
    // Yes to the question except in the "declined" row.
    m_prompt.answers << (kind != QLatin1String("declined"));
    p.statuses.clear();

    p.form->ActDatenbanksicherung->trigger();
    QCOMPARE(m_prompt.questions, QStringList{QStringLiteral("Sie möchten eine Kopie der Datenbank erstellen? Bitte "
                                                            "denken Sie an die wichtigen externen Sicherungen")});
    if (kind == QLatin1String("declined")) {
        // Declined, the save dialog is never asked for.
        QVERIFY(proposed.isEmpty());
    } else {
        QCOMPARE(proposed, ExePath + QStringLiteral("Datenkopie.mdb"));
        // The main connection is closed before the file is chosen, so the book can be copied.
        QVERIFY(!connectedThen);
    }
    if (kind == QLatin1String("copied")) {
        // The target path follows the message text directly, with no separator.
        QCOMPARE(m_prompt.messages, QStringList{QStringLiteral("Die Datei wurde wie folgt kopiert:") + target});
        // The copy is opened on its own connection name, so it does not touch the program's
        // connections.
        QSqlDatabase copy = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("copy"));
        copy.setDatabaseName(target);
        QVERIFY(copy.open());
        QCOMPARE(rowsOf(copy, QStringLiteral("SELECT Kundenname FROM Kunden")),
                 (QList<QVariantList>{{QStringLiteral("Meier")}}));
        // The handle is closed and released before removeDatabase, which Qt wants with no
        // QSqlDatabase of that name still in use.
        copy.close();
        copy = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("copy"));
    } else if (kind == QLatin1String("fails")) {
        QCOMPARE(m_prompt.messages.size(), 1);
        QVERIFY2(m_prompt.messages.first().startsWith(
                     QStringLiteral("Die Datenbank konnte nicht nach \"%1\" kopiert werden.\n\n").arg(target)),
                 qPrintable(m_prompt.messages.first()));
    } else {
        QVERIFY(m_prompt.messages.isEmpty());
    }
    // The start-up sequence runs again once its timer has run down, in every case.
    QVERIFY(p.form->Timer1->isActive());
    QTRY_COMPARE_WITH_TIMEOUT(p.statuses.size(), 4, 5000);
    QCOMPARE(p.form->PageControl1->currentWidget(), static_cast<QWidget*>(p.form->AdvErfassung));
    QVERIFY(p.dm->ADOConnection1->isOpen());
}

QTEST_MAIN(TestAdministrationMenu)
#include "tst_administrationmenu.moc"
