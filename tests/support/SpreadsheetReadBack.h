#pragma once

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>
#include <QTemporaryDir>
#include <QUrl>
#include <QtTest/QTest>

// Spreadsheet files read back by LibreOffice, an independent reader: the file is converted to CSV
// headless, as shown (dates and numbers as the sheet formats them, in the "C" locale's English
// number format), then split into rows of cells.
namespace SpreadsheetReadBack {

inline QString soffice()
{
    return QStandardPaths::findExecutable(QStringLiteral("soffice"));
}

// RFC 4180 rows: fields separated by ",", quoted fields with doubled quotes and line breaks.
inline QList<QStringList> parseCsv(const QString& text)
{
    QList<QStringList> rows;
    QStringList row;
    QString field;
    bool quoted = false;
    bool any = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        any = true;
        if (quoted) {
            if (c == QLatin1Char('"') && i + 1 < text.size() && text[i + 1] == QLatin1Char('"')) {
                field += c;
                ++i;
            } else if (c == QLatin1Char('"')) {
                quoted = false;
            } else {
                field += c;
            }
        } else if (c == QLatin1Char('"')) {
            quoted = true;
        } else if (c == QLatin1Char(',')) {
            row << field;
            field.clear();
        } else if (c == QLatin1Char('\n')) {
            row << field;
            rows << row;
            row.clear();
            field.clear();
            any = false;
        } else if (c != QLatin1Char('\r')) {
            field += c;
        }
    }
    if (any) {
        row << field;
        rows << row;
    }
    return rows;
}

// The sheet's rows; empty with the reason in `error` when LibreOffice could not convert it.
inline QList<QStringList> read(const QString& path, QString* error)
{
    QTemporaryDir work;
    const QString input = work.filePath(QStringLiteral("in.") + QFileInfo(path).suffix());
    QFile::copy(path, input);
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // A profile of its own, so that tests running at once do not share one; UTF-8 is what the
    // program's users have, and the file is read in the locale's encoding.
    env.insert(QStringLiteral("HOME"), work.path());
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(soffice(), {QStringLiteral("-env:UserInstallation=") +
                            QUrl::fromLocalFile(work.filePath(QStringLiteral("profile"))).toString(),
                        QStringLiteral("--headless"), QStringLiteral("--convert-to"),
                        QStringLiteral("csv:Text - txt - csv (StarCalc):44,34,76,1"), QStringLiteral("--outdir"),
                        work.path(), input});
    const bool finished = p.waitForFinished(180000);
    QFile csv(work.filePath(QStringLiteral("in.csv")));
    if (!finished || !csv.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("LibreOffice did not convert the file: ") + QString::fromLocal8Bit(p.readAll());
        return {};
    }
    return parseCsv(QString::fromUtf8(csv.readAll()));
}

} // namespace SpreadsheetReadBack

// Skips where LibreOffice is not installed; fails instead in CI, whose set-up installs it.
#define REQUIRE_LIBREOFFICE()                                                                                          \
    do {                                                                                                               \
        if (SpreadsheetReadBack::soffice().isEmpty()) {                                                                \
            if (qEnvironmentVariable("CI") == QLatin1String("true"))                                                   \
                QFAIL("soffice is missing: the test set-up installs LibreOffice in CI");                               \
            QSKIP("LibreOffice (soffice) is not installed");                                                           \
        }                                                                                                              \
    } while (false)
