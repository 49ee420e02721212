/*
 * Starts the program with input and output sent to the null device, then waits in a local event
 * loop that ends when the program finishes, fails to start or the wait runs out. A program still
 * running after that is left to end by itself; otherwise its outcome, exit code and any kept error
 * output are read and the process is deleted.
 */
#include "ProgramHandOff.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QProcess>
#include <QTimer>

ProgramHandOff::Result ProgramHandOff::run(const QString& program, const QStringList& arguments, int waitMs,
                                           ErrorOutput errorOutput)
{
    auto* process = new QProcess;
    process->setProgram(program);
    process->setArguments(arguments);
    process->setStandardInputFile(QProcess::nullDevice());
    process->setStandardOutputFile(QProcess::nullDevice());
    if (errorOutput == ErrorOutput::Discard)
        process->setStandardErrorFile(QProcess::nullDevice());

    QEventLoop loop;
    QObject::connect(process, &QProcess::finished, &loop, &QEventLoop::quit);
    // Other errors, such as a crash, also emit finished, so only a failed start needs its own
    // quit.
    QObject::connect(process, &QProcess::errorOccurred, &loop, [&loop](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            loop.quit();
    });
    QTimer::singleShot(waitMs, &loop, &QEventLoop::quit);
    process->start();
    // A start that has already failed skips the wait.
    if (process->state() != QProcess::NotRunning)
        loop.exec(QEventLoop::ExcludeUserInputEvents);

    Result result;
    if (process->state() != QProcess::NotRunning) {
        // The loop is about to go; the process's signals no longer reach it.
        process->disconnect(&loop);
        if (QCoreApplication::instance())
            process->setParent(QCoreApplication::instance());
        // The process then deletes itself once it finishes.
        QObject::connect(process, &QProcess::finished, process, &QObject::deleteLater);
        result.outcome = Outcome::StillRunning;
        return result;
    }
    if (process->error() == QProcess::FailedToStart) {
        result.outcome = Outcome::NotStarted;
    } else if (process->exitStatus() == QProcess::CrashExit) {
        result.outcome = Outcome::Crashed;
    } else {
        result.outcome = Outcome::Exited;
        result.exitCode = process->exitCode();
    }
    if (errorOutput == ErrorOutput::Keep)
        result.errorOutput = QString::fromLocal8Bit(process->readAllStandardError());
    delete process;
    return result;
}
