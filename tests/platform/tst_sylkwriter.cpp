/*
 * Checks SylkWriter's output as text records and through an outside reader. cellRecords puts one
 * value at row 1, column 2. It compares the header, the two format records, the cell and format
 * records and the closing "E" with expected lines, and counts replaced characters.
 * libreOfficeReadsItBack writes a small sheet to a file and reads the shown values back through
 * SpreadsheetReadBack. failedWriteKeepsEarlierFile caps the process file size so the write fails
 * part-way. setCell takes zero-based row and column while the records count from 1, so row 1,
 * column 2 appears as Y2;X3.
 */
#include "FileContents.h"
#include "SpreadsheetReadBack.h"

#include "platform/SylkWriter.h"

#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <sys/resource.h>

class TestSylkWriter : public QObject
{
    Q_OBJECT
private slots:
    // The record each kind of value becomes.
    void cellRecords_data()
    {
        // Each row gives one value and the records it must produce, in file order; a null value
        // produces none at all.
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QStringList>("records");
        const auto one = [](const char* record) { return QStringList{QString::fromUtf8(record)}; };
        QTest::newRow("text") << QVariant(QStringLiteral("Müller")) << one("C;Y2;X3;K\"Müller\"");
        // Each semicolon in a text is doubled, so the three in "a;b;;c" become six: "a;;b;;;;c".
        QTest::newRow("semicolon doubled") << QVariant(QStringLiteral("a;b;;c")) << one("C;Y2;X3;K\"a;;b;;;;c\"");
        QTest::newRow("quotes as they are")
            << QVariant(QStringLiteral("sagt \"hi\"")) << one("C;Y2;X3;K\"sagt \"hi\"\"");
        // CRLF, LF and CR each map to the same escape sequence, so "a\r\nb\nc\rd" yields three of
        // them, not four.
        QTest::newRow("line breaks") << QVariant(QStringLiteral("a\r\nb\nc\rd"))
                                     << one("C;Y2;X3;K\"a\x1b :b\x1b :c\x1b :d\"");
        // The literal is split after "\x1b" so the following "b" is not read as part of the hex
        // escape. The escape character becomes '?' while the tab is kept.
        QTest::newRow("control character") << QVariant(QStringLiteral("a\x1b"
                                                                      "b\tc"))
                                           << one("C;Y2;X3;K\"a?b\tc\"");
        QTest::newRow("empty text") << QVariant(QString(QLatin1String(""))) << one("C;Y2;X3;K\"\"");
        // Numbers are written unquoted with '.' as decimal point, whatever the locale.
        QTest::newRow("decimal point") << QVariant(-1234.5) << one("C;Y2;X3;K-1234.5");
        QTest::newRow("shortest digits") << QVariant(0.1) << one("C;Y2;X3;K0.1");
        // Large values come out in exponent form, 1e20 as "1e+20".
        QTest::newRow("large") << QVariant(1e20) << one("C;Y2;X3;K1e+20");
        QTest::newRow("integer") << QVariant(qlonglong(1234567890123)) << one("C;Y2;X3;K1234567890123");
        // Dates become day serials counting from 1899-12-30, with 2025-01-01 as 45658, and the
        // time of day as a fraction, noon giving .5. A second F record picks the display format:
        // the midnight value takes the first P record (date only) and the noon value the second
        // (date and time).
        QTest::newRow("date") << QVariant(QDateTime(QDate(2025, 1, 1), QTime(0, 0)))
                              << QStringList{QStringLiteral("C;Y2;X3;K45658"), QStringLiteral("F;P0;FG0G;Y2;X3")};
        QTest::newRow("date and time") << QVariant(QDateTime(QDate(2025, 1, 1), QTime(12, 0)))
                                       << QStringList{QStringLiteral("C;Y2;X3;K45658.5"),
                                                      QStringLiteral("F;P1;FG0G;Y2;X3")};
        // A boolean is written as the text "Wahr", not as a number.
        QTest::newRow("bool") << QVariant(true) << one("C;Y2;X3;K\"Wahr\"");
        QTest::newRow("null") << QVariant() << QStringList{};
    }
    void cellRecords()
    {
        QFETCH(QVariant, value);
        QFETCH(QStringList, records);
        SylkWriter sheet;
        sheet.setCell(1, 2, value);
        // Every record ends in "\r\n", so splitting leaves an empty string after the final "E".
        const QStringList lines = QString::fromUtf8(sheet.toByteArray()).split(QStringLiteral("\r\n"));
        QCOMPARE(lines.first(), QStringLiteral("ID;PCALCOOO32"));
        QCOMPARE(lines.mid(1, 2),
                 (QStringList{QStringLiteral("P;PDD.MM.YYYY"), QStringLiteral("P;PDD.MM.YYYY HH:MM:SS")}));
        QStringList cells;
        for (const QString& line : lines) {
            // Keeps the cell records and the "F;P" format records, dropping the header, the P
            // format lines and the end record.
            if (line.startsWith(QLatin1String("C;")) || line.startsWith(QLatin1String("F;P")))
                cells << line;
        }
        QCOMPARE(cells, records);
        QCOMPARE(lines.last(), QString());
        QCOMPARE(lines[lines.size() - 2], QStringLiteral("E"));
        // Only the escape character in the "control character" row is replaced; every other row
        // must report zero.
        QCOMPARE(sheet.replacedCharacters(), QTest::currentDataTag() == QByteArray("control character") ? 1 : 0);
    }

    // What the grid shows comes back from an independent reader: numbers as numbers, texts with
    // ";", quotes, line breaks and umlauts as they were, dates as the grid shows them.
    void libreOfficeReadsItBack()
    {
        REQUIRE_LIBREOFFICE();
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Einzelbewegungen.xls"));
        SylkWriter sheet;
        const QStringList titles{QStringLiteral("Bemerkung"), QStringLiteral("Menge"), QStringLiteral("Datum"),
                                 QStringLiteral("Tausch")};
        for (int c = 0; c < titles.size(); ++c)
            sheet.setCell(0, c, titles[c]);
        sheet.setCell(1, 0, QStringLiteral("Müller; \"Öl\" & Söhne\nzweite Zeile"));
        sheet.setCell(1, 1, 12.5);
        sheet.setCell(1, 2, QDateTime(QDate(2025, 3, 7), QTime(0, 0)));
        sheet.setCell(1, 3, true);
        sheet.setCell(2, 0, QStringLiteral("endet mit \";"));
        sheet.setCell(2, 1, -0.25);
        sheet.setCell(2, 2, QDateTime(QDate(2024, 2, 29), QTime(14, 5, 9)));
        sheet.setCell(2, 3, false);
        sheet.setCell(3, 0, QStringLiteral("Łódź € 中"));
        sheet.setCell(3, 1, qlonglong(1234567));
        sheet.setColumnWidth(0, 30);
        QString error;
        QVERIFY2(sheet.write(path, &error), qPrintable(error));

        const QList<QStringList> rows = SpreadsheetReadBack::read(path, &error);
        QVERIFY2(!rows.isEmpty(), qPrintable(error));
        // Dates read back in the German formats, and a date with a time of day keeps its seconds.
        // Row 3 sets only two columns, so its last two come back as empty strings.
        const QList<QStringList> expected{
            titles,
            {QStringLiteral("Müller; \"Öl\" & Söhne\nzweite Zeile"), QStringLiteral("12.5"),
             QStringLiteral("07.03.2025"), QStringLiteral("Wahr")},
            {QStringLiteral("endet mit \";"), QStringLiteral("-0.25"), QStringLiteral("29.02.2024 14:05:09"),
             QStringLiteral("Falsch")},
            {QStringLiteral("Łódź € 中"), QStringLiteral("1234567"), QString(), QString()},
        };
        QCOMPARE(rows, expected);
    }

    // The file is put in place only when complete: a write that fails half-way (here at a file
    // size limit) leaves the earlier file as it was and says what failed.
    void failedWriteKeepsEarlierFile()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Export.xls"));
        // A small valid file is put in place first, so the test can see whether the failed write
        // touched it.
        const QByteArray earlier("ID;PCALCOOO32\r\nC;Y1;X1;K\"alt\"\r\nE\r\n");
        QVERIFY(writeFile(path, earlier));

        SylkWriter sheet;
        for (int row = 0; row < 4000; ++row)
            sheet.setCell(row, 0, QString(100, QLatin1Char('x')));
        // 4000 rows of 100 characters make well over 300000 bytes, far past the 128 KiB limit set
        // below, so the write must stop part-way.
        QVERIFY(sheet.toByteArray().size() > 300000);

        rlimit old{};
        QCOMPARE(getrlimit(RLIMIT_FSIZE, &old), 0);
        // Going past RLIMIT_FSIZE sends SIGXFSZ, whose default action ends the process; with it
        // ignored, the write call fails instead and the writer can report it.
        const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = old;
        limit.rlim_cur = 128 * 1024;
        QCOMPARE(setrlimit(RLIMIT_FSIZE, &limit), 0);
        QString error;
        const bool written = sheet.write(path, &error);
        // The limit and the handler are restored before any check, because a failing check returns
        // from the test and would leave the rest of the run under them.
        setrlimit(RLIMIT_FSIZE, &old);
        std::signal(SIGXFSZ, oldHandler);

        QVERIFY(!written);
        QVERIFY2(error.startsWith(path + QStringLiteral(" kann nicht geschrieben werden")), qPrintable(error));
        QCOMPARE(readFile(path), earlier);
        // Only the target file remains in the folder, so any temporary file the write used has
        // been removed.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("Export.xls")});
    }
};

QTEST_MAIN(TestSylkWriter)
#include "tst_sylkwriter.moc"
