/*
 * Starts sqlite3 or psql under `timeout 20` in a process of its own, feeds it a script followed by
 * a marker query, and waits for the marker to come back. Seeing the marker tells the caller that
 * the file is open or the lock is held. release, which the destructor also runs, terminates the
 * process and waits up to 5 s for it to end.
 */
#include "OtherProgram.h"

#include "platform/Connection.h"

#include <QDeadlineTimer>

OtherProgram::~OtherProgram()
{
    release();
}

bool OtherProgram::open(const QString& file, const QByteArray& script)
{
    return start(QStringLiteral("sqlite3"), {file}, script);
}

bool OtherProgram::lockFile(const QString& file)
{
    return open(file, "BEGIN EXCLUSIVE;\n");
}

bool OtherProgram::lockTable(const ConnectionSettings& server, const QString& table)
{
    return start(QStringLiteral("psql"),
                 {QStringLiteral("-X"), QStringLiteral("-w"), QStringLiteral("-h"), server.host, QStringLiteral("-p"),
                  QString::number(server.port), QStringLiteral("-U"), server.user, QStringLiteral("-d"),
                  server.database},
                 "BEGIN;\nLOCK TABLE " + table.toUtf8() + " IN ACCESS EXCLUSIVE MODE;\n");
}

void OtherProgram::release()
{
    // There is nothing to stop when the process never started or has already ended.
    if (m_process.state() == QProcess::NotRunning)
        return;
    m_process.terminate(); // timeout hands it on to the program
    m_process.waitForFinished(5000);
}

bool OtherProgram::start(const QString& program, const QStringList& arguments, const QByteArray& script)
{
    // Because of timeout, the helper ends after 20 s even when release is never reached.
    m_process.start(QStringLiteral("timeout"), QStringList{QStringLiteral("20"), program} + arguments);
    if (!m_process.waitForStarted(5000))
        return false;
    // Its answer to the last line says that it has run what came before.
    m_process.write(script + "SELECT 'held';\n");
    QByteArray output;
    const QDeadlineTimer deadline(10000);
    // The loop ends on the marker, after 10 s, or once the process has stopped. Output is gathered
    // across reads because the marker may arrive split over them.
    while (!output.contains("held") && !deadline.hasExpired() && m_process.state() == QProcess::Running) {
        m_process.waitForReadyRead(100);
        output += m_process.readAllStandardOutput();
    }
    // False when the program stopped or stalled before it answered the marker, for example when
    // psql could not connect, since -w keeps it from asking for a password.
    return output.contains("held");
}
