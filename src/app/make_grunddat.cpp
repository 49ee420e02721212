// Build step: lays a local settings file into the program folder, so that the first start finds
// its settings row. An existing file is left as it is.

#include "data/LocalSettings.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() != 2) {
        std::fprintf(stderr, "usage: make_grunddat PATH/grunddat.mdb\n");
        return 2;
    }
    const QString path = arguments.at(1);
    if (QFileInfo::exists(path))
        return 0;
    QString error;
    if (!LocalSettings::createFile(path, &error)) {
        std::fprintf(stderr, "make_grunddat: %s\n", qPrintable(error));
        return 1;
    }
    return 0;
}
