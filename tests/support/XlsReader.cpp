/*
 * Reads a workbook back with xlrd in a separate Python process, so the written files are checked
 * by a reader independent of the program. readerPython probes, in order, for an interpreter that
 * can import xlrd; readWorkbook runs the embedded script on that interpreter with the file path
 * and row limit as arguments and parses the one JSON object it prints.
 */
#include "XlsReader.h"

#include <QJsonDocument>
#include <QProcess>

namespace {

// Date cells are turned into ISO text through the book's date mode. "last" is read apart from the
// row limit, so the final row is there even when rowLimit cuts "rows" short, and it is an empty
// list for a sheet without rows.
const char* const ReaderScript = R"(
import sys, json, datetime, xlrd
book = xlrd.open_workbook(sys.argv[1])
sheet = book.sheet_by_index(0)
def cell(r, c):
    x = sheet.cell(r, c)
    v = x.value
    if x.ctype == xlrd.XL_CELL_DATE:
        v = datetime.datetime(*xlrd.xldate_as_tuple(v, book.datemode)).isoformat()
    return [x.ctype, v]
limit = min(sheet.nrows, int(sys.argv[2]))
rows = [[cell(r, c) for c in range(sheet.ncols)] for r in range(limit)]
last = [cell(sheet.nrows - 1, c) for c in range(sheet.ncols)] if sheet.nrows else []
print(json.dumps({"sheets": book.sheet_names(), "nrows": sheet.nrows, "ncols": sheet.ncols, "rows": rows,
                  "last": last}))
)";

} // namespace

QString readerPython()
{
    // The distribution's interpreter first: python3-xlrd installs there, whatever else is on PATH.
    for (const QString& python : {QStringLiteral("/usr/bin/python3"), QStringLiteral("python3")}) {
        QProcess p;
        p.start(python, {QStringLiteral("-c"), QStringLiteral("import xlrd")});
        if (p.waitForFinished(30000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0)
            return python;
    }
    return {};
}

QJsonObject readWorkbook(const QString& path, int rowLimit)
{
    // Probed once per process and reused by every later call.
    static const QString python = readerPython();
    QProcess p;
    p.start(python, {QStringLiteral("-c"), QString::fromLatin1(ReaderScript), path, QString::number(rowLimit)});
    // A run that times out after two minutes or exits nonzero yields an empty object, with xlrd's
    // error text in the test log.
    if (!p.waitForFinished(120000) || p.exitCode() != 0) {
        qWarning().noquote() << p.readAllStandardError();
        return {};
    }
    return QJsonDocument::fromJson(p.readAllStandardOutput()).object();
}
