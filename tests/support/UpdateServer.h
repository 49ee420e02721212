#pragma once

#include "FileContents.h"
#include "LocalHttpServer.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QMap>
#include <QString>

#include <utility>
#include <zlib.h>

// An update server on 127.0.0.1 that offers a version of the program, and what tests look at in
// the program folder it is installed into.
namespace UpdateServer {

using Files = QList<std::pair<QByteArray, QByteArray>>; // name and body

inline QByteArray crc32Hex(const QByteArray& data)
{
    const uLong crc =
        crc32(crc32(0L, Z_NULL, 0), reinterpret_cast<const Bytef*>(data.constData()), static_cast<uInt>(data.size()));
    return QByteArray::number(static_cast<quint32>(crc), 16).rightJustified(8, '0').toUpper();
}

// A stand-in for the program: a shell script that writes the folder it was started in and its
// arguments, one a line, to `marker` once it runs.
inline QByteArray standInProgram(const QString& marker)
{
    const QByteArray path = marker.toLocal8Bit();
    return "#!/bin/sh\n{ pwd; for a in \"$@\"; do echo \"$a\"; done; } > '" + path + ".part'\nmv '" + path +
           ".part' '" + path + "'\n";
}

// Serves the description of `version` listing `files`, and the files below the version's folder.
// The file named `wrongCrc` is listed with a CRC-32 its body does not have.
inline void serve(LocalHttpServer& server, const QByteArray& version, const Files& files,
                  const QByteArray& whatsNew = {}, const QByteArray& wrongCrc = {})
{
    QByteArray description = "[Update]\r\nVersion=" + version + "\r\n\r\n[Files]\r\n";
    for (const auto& [name, body] : files) {
        description += name + '=' + crc32Hex(name == wrongCrc ? body + 'x' : body) + "\r\n";
        server.bodies.insert("/secure/VovozIdizada-" + version + '/' + name, body);
    }
    if (!whatsNew.isEmpty())
        description += "\r\n[WhatsNew]\r\n" + whatsNew + "\r\n";
    server.bodies.insert("/secure/VovozIdizada.INF", description);
}

inline QByteArray filePath(const QByteArray& version, const QByteArray& name)
{
    return "/secure/VovozIdizada-" + version + '/' + name;
}

// Every entry below `folder` but the update log, with its rights and bytes ("<folder>" for a
// folder): what an update that fails must leave as it was.
inline QMap<QString, QByteArray> snapshot(const QString& folder)
{
    QMap<QString, QByteArray> entries;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo info = it.nextFileInfo();
        const QString name = QDir(folder).relativeFilePath(info.filePath());
        if (name == QLatin1String("WUPDATE.LOG"))
            continue;
        entries.insert(name, QByteArray::number(static_cast<int>(info.permissions()), 16) + ' ' +
                                 (info.isDir() ? QByteArray("<folder>") : readFile(info.filePath())));
    }
    return entries;
}

} // namespace UpdateServer
