/*
 * Runs WebUpdateWizard end to end against a LocalHttpServer that UpdateServer fills with a
 * version, files and release notes, under a German locale and a RecordingPrompt that collects
 * messages and errors. Each test builds an UpdateCheck against the server, confirms that a newer
 * version is reported, then calls the wizard's Execute. The success test records the order of
 * pages and what the download page shows while the first file is requested. The failure test
 * interrupts the second file by a button, a window close or a damaged file, then checks that the
 * folder is unchanged.
 */
#include "FileContents.h"
#include "LocalHttpServer.h"
#include "TestSupport.h"
#include "UpdateServer.h"

#include "platform/Prompt.h"
#include "services/UpdateCheck.h"
#include "ui/dialogs/WebUpdateWizard.h"

#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QtTest>

namespace {
// Written as the installed program in init; it echoes 1.3.7, the same string the tests pass to
// UpdateCheck as the current version.
const QByteArray OldProgram = "#!/bin/sh\necho 1.3.7\n";
// Served as Diverov.fr3; the success test compares the downloaded file with it byte for byte.
const QByteArray NewLayout = "<report name=\"Diverov\" version=\"2\"/>";
} // namespace

class TestUpdateWizard : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { TestSupport::useGermanLocale(); }

    // A fresh temporary folder per test keeps the before/after snapshot in failureIsSaid free of
    // other tests' files, and the prompt is reset so message counts start at zero.
    void init()
    {
        m_folder = std::make_unique<QTemporaryDir>();
        QVERIFY(writeFile(program(), OldProgram));
        m_prompt = RecordingPrompt();
        Prompt::install(&m_prompt);
    }
    // m_prompt belongs to this object, so it is uninstalled before the next test installs a new
    // one.
    void cleanup() { Prompt::install(nullptr); }

    void runsEveryStepByItself()
    {
        LocalHttpServer server;
        // The served program is given this path; the test later waits for the file to appear,
        // which shows the new program was really started.
        const QString marker = m_folder->filePath(QStringLiteral("started.txt"));
        // The release notes use CRLF, but the memo is expected to hold LF line endings.
        UpdateServer::serve(server, "1.4.0",
                            {{"vovozidizada", UpdateServer::standInProgram(marker)}, {"Diverov.fr3", NewLayout}},
                            "- Neue Berichte\r\n- Schneller");
        UpdateCheck check(server.base(), QStringLiteral("1.3.7"));
        QVERIFY(check.NewVersionAvailable());

        WebUpdateWizard wizard(check, m_folder->path(), program(), nullptr);
        QCOMPARE(wizard.objectName(), QStringLiteral("WebUpdateWizard1"));
        QCOMPARE(wizard.windowTitle(), QStringLiteral("TavroUpdate"));
        QStringList pages;
        connect(wizard.Pages, &QStackedWidget::currentChanged, this,
                [&] { pages << wizard.Pages->currentWidget()->objectName(); });
        // What the download page shows while the first file is on its way.
        QStringList downloading;
        // Runs on each request; on the program file's request it records the visible page, the
        // file label, the cancel button's text and whether that button is visible and enabled
        // ("1").
        server.onRequest = [&] {
            if (server.paths.last().endsWith("/vovozidizada"))
                downloading << wizard.Pages->currentWidget()->objectName() << wizard.LabelFile->text()
                            << wizard.ButtonCancel->text()
                            << QString::number(wizard.ButtonCancel->isVisible() && wizard.ButtonCancel->isEnabled());
        };

        QVERIFY2(wizard.Execute(), qPrintable(m_prompt.messages.join(QLatin1Char('|'))));
        QCOMPARE(pages, (QStringList{QStringLiteral("PageVersion"), QStringLiteral("PageWhatsNew"),
                                     QStringLiteral("PageComponents"), QStringLiteral("PageDownload"),
                                     QStringLiteral("PageComplete")}));
        QCOMPARE(downloading, (QStringList{QStringLiteral("PageDownload"), QStringLiteral("vovozidizada"),
                                           QStringLiteral("Löschen"), QStringLiteral("1")}));
        QCOMPARE(wizard.LabelCurrentVersion->text(), QStringLiteral("1.3.7"));
        QCOMPARE(wizard.LabelNewVersion->text(), QStringLiteral("1.4.0"));
        QCOMPARE(wizard.LabelVersionResult->text(), QStringLiteral("Neue Version vorhanden."));
        QCOMPARE(wizard.MemoWhatsNew->toPlainText(), QStringLiteral("- Neue Berichte\n- Schneller"));
        QCOMPARE(wizard.ListComponents->count(), 2);
        QCOMPARE(wizard.LabelUpdateComplete->text(), QStringLiteral("Update komplett ..."));
        QCOMPARE(wizard.LabelRestartInfo->text(), QStringLiteral("Neustart der Anwendung erforderlich"));
        QVERIFY(!wizard.isVisible());
        QVERIFY(m_prompt.messages.isEmpty());
        QCOMPARE(readFile(m_folder->filePath(QStringLiteral("Diverov.fr3"))), NewLayout);
        // The started program runs asynchronously, so the marker is polled for up to 10 seconds.
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(marker), 10000);
    }

    // how is a button's objectName, "close", or empty for the damaged-file case; detail is the
    // expected start of the error body.
    void failureIsSaid_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("detail");
        QTest::newRow("Löschen") << QStringLiteral("ButtonCancel") << QStringLiteral("Update abgebrochen");
        QTest::newRow("Verlassen") << QStringLiteral("ButtonExit") << QStringLiteral("Update abgebrochen");
        QTest::newRow("window closed") << QStringLiteral("close") << QStringLiteral("Update abgebrochen");
        QTest::newRow("wrong CRC-32") << QString() << QStringLiteral("Die Datei Diverov.fr3 kam beschädigt an");
    }

    void failureIsSaid()
    {
        QFETCH(QString, how);
        QFETCH(QString, detail);
        LocalHttpServer server;
        // When how is empty, Diverov.fr3 is passed as the last argument, which the data row ties
        // to a wrong CRC-32.
        UpdateServer::serve(server, "1.4.0",
                            {{"vovozidizada", UpdateServer::standInProgram(m_folder->filePath(QStringLiteral("x")))},
                             {"Diverov.fr3", NewLayout}},
                            {}, how.isEmpty() ? "Diverov.fr3" : "");
        UpdateCheck check(server.base(), QStringLiteral("1.3.7"));
        QVERIFY(check.NewVersionAvailable());
        const auto before = UpdateServer::snapshot(m_folder->path());

        WebUpdateWizard wizard(check, m_folder->path(), program(), nullptr);
        int starts = 0;
        // Replaces the real launch with a counter, so the test can prove the installer never tried
        // to start anything.
        wizard.installer().setStarter([&](const QString&, const QStringList&, const QString&) { return ++starts > 0; });
        // The user's click comes while the second file is on its way.
        server.modes.insert(UpdateServer::filePath("1.4.0", "Diverov.fr3"),
                            how.isEmpty() ? LocalHttpServer::Serve : LocalHttpServer::Silent);
        server.onRequest = [&] {
            if (how.isEmpty() || !server.paths.last().endsWith("/Diverov.fr3"))
                return;
            // Deferring to the event loop makes the click or close happen after the request
            // handler returns, while the download is still pending.
            QTimer::singleShot(0, &wizard, [&] {
                if (how == QLatin1String("close"))
                    wizard.close();
                else
                    wizard.findChild<QPushButton*>(how)->click();
            });
        };

        QVERIFY(!wizard.Execute());
        QVERIFY(!wizard.isVisible());
        QCOMPARE(starts, 0);
        QCOMPARE(wizard.LabelDownloading->text(), QStringLiteral("Failed to download updates"));
        QCOMPARE(m_prompt.errors.size(), 1);
        // The error must read heading, blank line, then the row's detail, and end with the note
        // that the installed version stays as it is.
        QVERIFY2(m_prompt.errors.first().startsWith(QStringLiteral("Failed to download updates\n\n") + detail),
                 qPrintable(m_prompt.errors.first()));
        QVERIFY(m_prompt.errors.first().endsWith(QStringLiteral("\n\nDie installierte Version bleibt unverändert.")));
        QCOMPARE(UpdateServer::snapshot(m_folder->path()), before);
    }

private:
    // Named like the first served file, so the update targets this file.
    QString program() const { return m_folder->filePath(QStringLiteral("vovozidizada")); }

    std::unique_ptr<QTemporaryDir> m_folder;
    RecordingPrompt m_prompt;
};

QTEST_MAIN(TestUpdateWizard)
#include "tst_updatewizard.moc"
