// Set-up shared by the benchmarks that run against a book of their own.

#pragma once

#include "data/Globals.h"
#include "data/TDM2.h"
#include "data/TDatabaseChecker.h"
#include "platform/Clock.h"

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>
#include <QtGlobal>

// The process as the program prepares it at start; offscreen unless a platform is asked for.
inline void prepareBenchProcess()
{
    pinLocalTimeZone();
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
}

// The count given as the first argument, else the default.
inline int benchCount(int argc, char** argv, int fallback)
{
    return argc > 1 ? QByteArray(argv[1]).toInt() : fallback;
}

// A new book in a folder of its own and the data module as the program's over it, the book's
// structure made and the connection closed again so the fixture can be written straight through
// SQLite.
struct BenchBook
{
    BenchBook()
    {
        DM2 = &dm;
        ConnectionSettings settings;
        settings.file = file;
        dm.ADOConnection1->setSettings(settings);
        dm.ADOConnection1->open();
        TDatabaseChecker(dm).datenbankcheck();
        dm.ADOConnection1->close();
    }

    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("Leergut.db"));
    TDM2 dm;
};
