#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>

struct ConnectionSettings;

// Another program on a database, in a process of its own: the sqlite3 shell with a file open, or
// psql holding a lock on the server. It stays until release() or until the object goes, at most
// 20 s, so that code that would wait for it ends as well.
class OtherProgram
{
public:
    OtherProgram() = default;
    ~OtherProgram();
    OtherProgram(const OtherProgram&) = delete;
    OtherProgram& operator=(const OtherProgram&) = delete;

    // sqlite3 with the file open, once it has run the script (none: idle). False when it did not
    // get that far.
    bool open(const QString& file, const QByteArray& script = QByteArray());
    // sqlite3 holding the file's exclusive lock.
    bool lockFile(const QString& file);
    // psql holding the table of the server's database in an exclusive lock.
    bool lockTable(const ConnectionSettings& server, const QString& table);
    void release();

private:
    bool start(const QString& program, const QStringList& arguments, const QByteArray& script);

    QProcess m_process;
};
