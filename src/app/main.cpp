// Until the main window exists the program brings the embedded database in its program folder to
// the current structure and ends.

#include "data/Globals.h"
#include "data/TDM2.h"
#include "data/TDatabaseChecker.h"
#include "platform/Clock.h"
#include "platform/Errors.h"

#include <QCoreApplication>
#include <QDir>
#include <QLocale>
#include <cstdio>

namespace {
// The program folder: --program-dir DIR, else VOVOZIDIZADA_PROGRAM_DIR, else the executable's.
QString programFolder(const QStringList& args)
{
    const qsizetype i = args.indexOf(QStringLiteral("--program-dir"));
    if (i >= 0 && i + 1 < args.size())
        return QDir(args[i + 1]).absolutePath();
    const QString env = qEnvironmentVariable("VOVOZIDIZADA_PROGRAM_DIR");
    return env.isEmpty() ? QCoreApplication::applicationDirPath() : QDir(env).absolutePath();
}

bool stampIsCurrent(TDM2& dm)
{
    try {
        dm.queryDBVersion->open();
        dm.queryDBVersion->first();
        const QDateTime stamp = dm.queryDBVersion->fieldByName(QStringLiteral("DVersion"))->asDateTime();
        dm.queryDBVersion->close();
        return stamp == QDateTime(Schemadatum, QTime(0, 0));
    } catch (const DbError&) {
        return false; // no stamp table yet
    }
}
} // namespace

int main(int argc, char** argv)
{
    pinLocalTimeZone();
    QCoreApplication app(argc, argv);
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    const QString folder = programFolder(app.arguments());
    QDir::setCurrent(folder);

    TDM2 dm;
    DM2 = &dm;
    TDatabaseChecker checker(dm);
    DatabaseChecker = &checker;

    ConnectionSettings settings;
    settings.file = QDir(folder).filePath(QStringLiteral("Leergut.db"));
    try {
        IsSqlServer = false;
        dm.ADOConnection1->setSettings(settings);
        dm.ADOConnection1->open();
        const bool current = stampIsCurrent(dm);
        if (!current) {
            checker.datenbankcheck();
            checker.datenbankpflege();
        }
        std::printf("%s: %s\n", qPrintable(settings.file),
                    current ? "structure is current" : "structure created or upgraded");
        dm.ADOConnection1->close();
    } catch (const DbError& e) {
        std::fprintf(stderr, "%s: %s\n", qPrintable(settings.file), qPrintable(e.text()));
        return 1;
    }
    return 0;
}
