/*
 * Checks XlsWriter: how it repairs sheet names, its date serials, and workbooks written to files.
 * The separate reader behind readWorkbook reads each file back as JSON holding the sheet names,
 * row and column counts and rows of cells. Each cell is an array of a type code and a value; in
 * these tests 0 is empty, 1 text, 2 number, 3 a date given as ISO text and 4 a boolean as 0 or 1.
 * The larger cases push the string table across record boundaries and the file past the size the
 * header's allocation list covers.
 */
#include "XlsReader.h"

#include "platform/XlsWriter.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QtTest>

namespace {

QJsonArray cellOf(const QJsonObject& book, int row, int column)
{
    // Indexes the rows array, then the row, then the cell, giving its [type, value] pair.
    return book[QStringLiteral("rows")].toArray()[row].toArray()[column].toArray();
}

QJsonArray textCell(const QString& text)
{
    return {1, text};
}

QJsonArray numberCell(double value)
{
    return {2, value};
}

} // namespace

class TestXlsWriter : public QObject
{
    Q_OBJECT
private slots:
    void sheetNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("expected");
        // Forbidden characters become '_', names are cut to 31 characters, an empty name becomes
        // "Tabelle1", and apostrophes are replaced only at the ends.
        QTest::newRow("plain") << "Bestand Kunden"
                               << "Bestand Kunden";
        QTest::newRow("forbidden characters") << "a/b:c?d*e[f]g\\h"
                                              << "a_b_c_d_e_f_g_h";
        QTest::newRow("too long") << QString(40, QLatin1Char('x')) << QString(31, QLatin1Char('x'));
        QTest::newRow("empty") << ""
                               << "Tabelle1";
        QTest::newRow("apostrophes at the ends") << "'Liste'"
                                                 << "_Liste_";
        QTest::newRow("apostrophe inside") << "Kunde's"
                                           << "Kunde's";
    }
    void sheetNames()
    {
        QFETCH(QString, name);
        QFETCH(QString, expected);
        QCOMPARE(XlsWriter::validSheetName(name), expected);
        // The constructor must apply the same repair as the static function.
        QCOMPARE(XlsWriter(name).sheetName(), expected);
    }

    void serialDates_data()
    {
        QTest::addColumn<QDateTime>("dateTime");
        QTest::addColumn<double>("serial");
        // Serials count days from 1899-12-30: 1900-01-01 is 2, plus 31 for January and 28 for
        // February 1900 gives 61 for March 1. The time of day adds a fraction, noon 0.5.
        QTest::newRow("1900-03-01") << QDateTime(QDate(1900, 3, 1), QTime(0, 0)) << 61.0;
        QTest::newRow("2025-01-01") << QDateTime(QDate(2025, 1, 1), QTime(0, 0)) << 45658.0;
        QTest::newRow("noon") << QDateTime(QDate(2025, 1, 1), QTime(12, 0)) << 45658.5;
    }
    void serialDates()
    {
        QFETCH(QDateTime, dateTime);
        QFETCH(double, serial);
        QCOMPARE(XlsWriter::serialDate(dateTime), serial);
    }

    void cellsReadBackByAnIndependentReader()
    {
        REQUIRE_XLS_READER();
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("kunden.xls"));

        // The sheet name holds '€', outside Latin-1, and must come back unchanged.
        XlsWriter xls(QStringLiteral("Übersicht €"));
        const QStringList titles{QStringLiteral("Name"), QStringLiteral("Menge"),  QStringLiteral("Datum"),
                                 QStringLiteral("Zeit"), QStringLiteral("Tausch"), QStringLiteral("Größe")};
        for (int c = 0; c < titles.size(); ++c)
            xls.setCell(0, c, titles[c]);
        xls.setCell(1, 0, QStringLiteral("Müller Straße"));
        xls.setCell(1, 1, 12.5);
        // A QDate and a QDateTime at midnight both come back as date cells at 00:00:00.
        xls.setCell(1, 2, QDate(2025, 3, 31));
        xls.setCell(1, 3, QDateTime(QDate(2025, 3, 31), QTime(14, 45)));
        xls.setCell(1, 4, true);
        xls.setCell(1, 5, QStringLiteral("5 €"));
        xls.setCell(2, 0, QStringLiteral("Łódź, Wałęsa"));
        xls.setCell(2, 1, -3);
        xls.setCell(2, 2, QDateTime(QDate(2024, 2, 29), QTime(0, 0)));
        xls.setCell(2, 4, false);
        // Repeated text must read back in both cells.
        xls.setCell(2, 5, QStringLiteral("Name")); // shared with the title
        xls.setCell(3, 5, QStringLiteral(""));     // empty text is still a text cell
        xls.setCell(3, 0, QStringLiteral("gelöscht"));
        // Row 3 still counts because column 5 holds an empty text cell, so nrows is 4 although
        // column 0 of that row was cleared.
        xls.setCell(3, 0, QVariant()); // a null value empties the cell again
        xls.setColumnWidth(0, 20);
        QString error;
        QVERIFY2(xls.write(path, &error), qPrintable(error));

        const QJsonObject book = readWorkbook(path);
        QVERIFY(!book.isEmpty());
        QCOMPARE(book[QStringLiteral("sheets")].toArray(), QJsonArray{QStringLiteral("Übersicht €")});
        // Six columns, because column 5 is the last one used.
        QCOMPARE(book[QStringLiteral("nrows")].toInt(), 4);
        QCOMPARE(book[QStringLiteral("ncols")].toInt(), 6);
        for (int c = 0; c < titles.size(); ++c)
            QCOMPARE(cellOf(book, 0, c), textCell(titles[c]));
        QCOMPARE(cellOf(book, 1, 0), textCell(QStringLiteral("Müller Straße")));
        QCOMPARE(cellOf(book, 1, 1), numberCell(12.5));
        QCOMPARE(cellOf(book, 1, 2), (QJsonArray{3, QStringLiteral("2025-03-31T00:00:00")}));
        QCOMPARE(cellOf(book, 1, 3), (QJsonArray{3, QStringLiteral("2025-03-31T14:45:00")}));
        QCOMPARE(cellOf(book, 1, 4), (QJsonArray{4, 1}));
        QCOMPARE(cellOf(book, 1, 5), textCell(QStringLiteral("5 €")));
        QCOMPARE(cellOf(book, 2, 0), textCell(QStringLiteral("Łódź, Wałęsa")));
        QCOMPARE(cellOf(book, 2, 1), numberCell(-3));
        QCOMPARE(cellOf(book, 2, 2), (QJsonArray{3, QStringLiteral("2024-02-29T00:00:00")}));
        // Cells never set read back as type 0 with an empty value.
        QCOMPARE(cellOf(book, 2, 3), (QJsonArray{0, QString()}));
        QCOMPARE(cellOf(book, 2, 4), (QJsonArray{4, 0}));
        QCOMPARE(cellOf(book, 2, 5), textCell(QStringLiteral("Name")));
        QCOMPARE(cellOf(book, 3, 0), (QJsonArray{0, QString()}));
        QCOMPARE(cellOf(book, 3, 5), textCell(QString()));
    }

    void emptyWorkbookIsValid()
    {
        REQUIRE_XLS_READER();
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("leer.xls"));
        QString error;
        QVERIFY2(XlsWriter(QStringLiteral("Leer")).write(path, &error), qPrintable(error));
        const QJsonObject book = readWorkbook(path);
        QCOMPARE(book[QStringLiteral("sheets")].toArray(), QJsonArray{QStringLiteral("Leer")});
        QCOMPARE(book[QStringLiteral("nrows")].toInt(), 0);
    }

    // Thousands of strings, some of them longer than a record, run on in continuation records,
    // and a string may change from 8-bit to UTF-16 storage at a record boundary.
    void largeStringTableReadsBack()
    {
        REQUIRE_XLS_READER();
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("gross.xls"));
        XlsWriter xls(QStringLiteral("Groß"));
        QStringList expected;
        for (int r = 0; r < 1500; ++r) {
            // Every third text has 'ł', outside Latin-1, and the others 'ä', so 8-bit and UTF-16
            // strings alternate in the table.
            const QString text = r % 3 == 0 ? QStringLiteral("Zeile %1 ł").arg(r) : QStringLiteral("Zeile %1 ä").arg(r);
            xls.setCell(r, 0, text);
            xls.setCell(r, 1, r);
            expected << text;
        }
        // 9000 'ä' fit 8-bit storage while 6000 'ł' need UTF-16; each runs into continuation
        // records.
        const QString longLatin1(9000, QChar(0xE4));
        const QString longUtf16 = QString(6000, QChar(0x142)) + QStringLiteral("ende");
        xls.setCell(1500, 0, longLatin1);
        xls.setCell(1501, 0, longUtf16);
        // 40000 characters must come back cut to MaxTextLength.
        xls.setCell(1502, 0, QString(40000, QLatin1Char('x')));
        QString error;
        QVERIFY2(xls.write(path, &error), qPrintable(error));

        const QJsonObject book = readWorkbook(path);
        QCOMPARE(book[QStringLiteral("nrows")].toInt(), 1503);
        for (int r = 0; r < 1500; ++r) {
            QCOMPARE(cellOf(book, r, 0), textCell(expected[r]));
            QCOMPARE(cellOf(book, r, 1), numberCell(r));
        }
        QCOMPARE(cellOf(book, 1500, 0), textCell(longLatin1));
        QCOMPARE(cellOf(book, 1501, 0), textCell(longUtf16));
        QCOMPARE(cellOf(book, 1502, 0), textCell(QString(XlsWriter::MaxTextLength, QLatin1Char('x'))));
    }

    // A workbook of more than 7 MB needs more allocation sectors than the file header can list.
    void fullSheetReadsBack()
    {
        REQUIRE_XLS_READER();
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("voll.xls"));
        XlsWriter xls;
        // Fills every allowed row with eight numeric cells holding r * 10 + c, so row 1, column 7
        // holds 17.
        for (int r = 0; r < XlsWriter::MaxRows; ++r) {
            for (int c = 0; c < 8; ++c)
                xls.setCell(r, c, r * 10 + c);
        }
        // 109 × 128 × 512 = 7,143,424 bytes; the workbook must exceed this so the header's list of
        // allocation sectors no longer suffices.
        QVERIFY(xls.toByteArray().size() > 109 * 128 * 512);
        QString error;
        QVERIFY2(xls.write(path, &error), qPrintable(error));
        const QJsonObject book = readWorkbook(path, 2);
        QCOMPARE(book[QStringLiteral("nrows")].toInt(), XlsWriter::MaxRows);
        QCOMPARE(book[QStringLiteral("ncols")].toInt(), 8);
        QCOMPARE(cellOf(book, 1, 7), numberCell(17));
        // "last" holds the final row, whose column 7 is (MaxRows − 1) × 10 + 7.
        QCOMPARE(book[QStringLiteral("last")].toArray()[7].toArray(), numberCell((XlsWriter::MaxRows - 1) * 10 + 7));
    }

    void writeFailuresSayWhy_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("folder");
        // MaxRows and MaxColumns are one past the last valid index. setCell accepts them but write
        // refuses, as it does for a missing folder. Each failure fills error and leaves no file at
        // path.
        QTest::newRow("row beyond the sheet") << XlsWriter::MaxRows << 0 << "";
        QTest::newRow("column beyond the sheet") << 0 << XlsWriter::MaxColumns << "";
        QTest::newRow("missing folder") << 0 << 0 << "fehlt/";
    }
    void writeFailuresSayWhy()
    {
        QFETCH(int, row);
        QFETCH(int, column);
        QFETCH(QString, folder);
        QTemporaryDir dir;
        const QString path = dir.filePath(folder + QStringLiteral("x.xls"));
        XlsWriter xls;
        xls.setCell(row, column, 1);
        QString error;
        QVERIFY(!xls.write(path, &error));
        QVERIFY(!error.isEmpty());
        QVERIFY(!QFile::exists(path));
    }

    void existingFileIsReplaced()
    {
        REQUIRE_XLS_READER();
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("alt.xls"));
        QFile old(path);
        QVERIFY(old.open(QIODevice::WriteOnly));
        // 100000 bytes of 'z' that are no workbook; after the write, the path must read as the new
        // one-cell workbook.
        old.write(QByteArray(100000, 'z'));
        old.close();
        XlsWriter xls;
        xls.setCell(0, 0, QStringLiteral("neu"));
        // Called without an error pointer; only the returned flag is checked.
        QVERIFY(xls.write(path));
        QCOMPARE(cellOf(readWorkbook(path), 0, 0), textCell(QStringLiteral("neu")));
    }
};

QTEST_GUILESS_MAIN(TestXlsWriter)
#include "tst_xlswriter.moc"
