/*
 * Checks ProgramHandOff::run by starting /bin/sh with a small script, or a program that does not
 * exist, and comparing the Result it gives back. Each data row names the program, the script, how
 * long run waits, and whether the error output is kept, then lists the outcome, exit code, error
 * text and handedOver() expected. After every run the test also waits until no QProcess is left
 * under the application object.
 */
#include "platform/ProgramHandOff.h"

#include <QProcess>
#include <QtTest>

using Outcome = ProgramHandOff::Outcome;
using ErrorOutput = ProgramHandOff::ErrorOutput;

class TestProgramHandOff : public QObject
{
    Q_OBJECT
private slots:
    void outcome_data()
    {
        QTest::addColumn<QString>("program");
        QTest::addColumn<QString>("script");
        QTest::addColumn<int>("waitMs");
        QTest::addColumn<bool>("keepErrors");
        QTest::addColumn<int>("outcome");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("errorOutput");
        QTest::addColumn<bool>("handedOver");

        const QString sh = QStringLiteral("/bin/sh");
        // The script's first argument is the file, as the caller passed it.
        QTest::newRow("taken") << sh << "test \"$1\" = 'Bericht März.pdf'" << 10000 << true << int(Outcome::Exited) << 0
                               << QString() << true;
        // The program refuses with exit code 3 and a line on stderr. Keep returns that line with
        // its trailing newline, and Discard returns an empty string. Both rows count as not handed
        // over.
        QTest::newRow("refused, its words kept") << sh << "echo 'kein Programm' >&2; exit 3" << 10000 << true
                                                 << int(Outcome::Exited) << 3 << "kein Programm\n"
                                                 << false;
        QTest::newRow("refused, its words dropped") << sh << "echo 'kein Programm' >&2; exit 3" << 10000 << false
                                                    << int(Outcome::Exited) << 3 << QString() << false;
        // The shell sends SIGKILL to itself. Run reports Crashed, the exit code stays 0, and a
        // crashed program does not count as handed over.
        QTest::newRow("crashed") << sh << "kill -KILL $$" << 10000 << true << int(Outcome::Crashed) << 0 << QString()
                                 << false;
        // A one-second sleep outlasts the 100 ms wait, so run reports StillRunning. That counts as
        // handed over.
        QTest::newRow("still busy after the wait")
            << sh << "exec sleep 1" << 100 << true << int(Outcome::StillRunning) << 0 << QString() << true;
        // The path does not exist, so the script is never run and the outcome is NotStarted.
        QTest::newRow("missing") << QStringLiteral("/nirgends/xdg-open") << QString() << 10000 << true
                                 << int(Outcome::NotStarted) << 0 << QString() << false;
    }
    void outcome()
    {
        QFETCH(QString, program);
        QFETCH(QString, script);
        QFETCH(int, waitMs);
        QFETCH(bool, keepErrors);
        QFETCH(int, outcome);
        QFETCH(int, exitCode);
        QFETCH(QString, errorOutput);
        QFETCH(bool, handedOver);

        // With "-c", the word after the script becomes $0 and the file name becomes $1. That is
        // why the "taken" row can compare "$1" to the name, umlaut and space included.
        const QStringList arguments{QStringLiteral("-c"), script, QStringLiteral("sh"),
                                    QStringLiteral("Bericht März.pdf")};
        const ProgramHandOff::Result result =
            ProgramHandOff::run(program, arguments, waitMs, keepErrors ? ErrorOutput::Keep : ErrorOutput::Discard);
        QCOMPARE(int(result.outcome), outcome);
        QCOMPARE(result.exitCode, exitCode);
        QCOMPARE(result.errorOutput, errorOutput);
        QCOMPARE(result.handedOver(), handedOver);
        // A program left running is cleaned up once it ends; none is left behind otherwise.
        QTRY_VERIFY_WITH_TIMEOUT(QCoreApplication::instance()->findChildren<QProcess*>().isEmpty(), 10000);
    }
};

QTEST_GUILESS_MAIN(TestProgramHandOff)
#include "tst_programhandoff.moc"
