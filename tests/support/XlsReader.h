#pragma once

#include <QJsonObject>
#include <QString>
#include <QtTest>

// The interpreter that has xlrd, the independent reader the written workbooks are checked with;
// empty where it is not installed.
QString readerPython();

// The workbook as xlrd sees it: "sheets" (the sheet names), "nrows", "ncols", "rows" (the cells of
// the first rowLimit rows) and "last" (the cells of the last row), each cell as [type, value] with
// types 0 empty, 1 text, 2 number, 3 date as ISO text, 4 boolean. Empty when it cannot be read.
QJsonObject readWorkbook(const QString& path, int rowLimit = 1000000);

// Skips the test where xlrd is missing; fails it on the build server, which installs it.
#define REQUIRE_XLS_READER()                                                                                           \
    do {                                                                                                               \
        if (readerPython().isEmpty()) {                                                                                \
            if (qEnvironmentVariable("CI") == QLatin1String("true"))                                                   \
                QFAIL("python3-xlrd is missing: scripts/build.sh --tests installs it");                                \
            QSKIP("python3-xlrd is not installed (scripts/build.sh --tests installs it)");                             \
        }                                                                                                              \
    } while (false)
