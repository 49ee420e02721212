/*
 * Tests IniStore against a real file named test.ini in a fresh temporary folder for every test
 * function. Each test writes raw bytes with put, opens an IniStore on the path, and checks what
 * the store reads back or what bytes it leaves behind through contents. The data functions feed
 * rows for reading strings, integers, flags and dates, for decoding mixed encodings, and for write
 * round trips. Other tests compare rewritten files byte for byte, covering line ends, blank lines
 * and key order. The German locale is set once for the whole run, and the date rows depend on its
 * day.month.year short form.
 */
#include "TestSupport.h"

#include "platform/IniStore.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

// Each slot ending in _data supplies the rows that QtTest runs through the slot of the same name
// without the suffix.
class tst_IniFile : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void readString_data();
    void readString();
    void readInteger_data();
    void readInteger();
    void readBool_data();
    void readBool();
    void readDate_data();
    void readDate();
    void decoding_data();
    void decoding();
    void roundTrip_data();
    void roundTrip();
    void typedWritesAsWindowsWritesThem();
    void writeKeepsTheRestOfTheFile();
    void sectionOperations();
    void sectionListings();
    void refusedNamesLeaveTheFileAlone_data();
    void refusedNamesLeaveTheFileAlone();
    void unwritableFile();
    void twoObjectsOnOneFile();

private:
    // Only valid after init has made m_dir, so every test sees the same file name in its own empty
    // folder.
    QString path() const { return m_dir->filePath(QStringLiteral("test.ini")); }
    void put(const QByteArray& bytes) const;
    QByteArray contents() const;

    // Replaced in init before every test function, which deletes the previous folder and its file,
    // so no test sees another's writes.
    std::unique_ptr<QTemporaryDir> m_dir;
};

void tst_IniFile::initTestCase()
{
    // Done once in initTestCase rather than per test, since the locale stays set for the whole
    // process and the date rows rely on it.
    TestSupport::useGermanLocale();
}

void tst_IniFile::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

void tst_IniFile::put(const QByteArray& bytes) const
{
    QFile file(path());
    // A failed QVERIFY here returns only from put, not from the calling test, though the failure
    // is still recorded.
    QVERIFY(file.open(QIODevice::WriteOnly));
    // The QFile closes and flushes when it leaves scope, so the bytes are on disk before the
    // IniStore under test opens the path.
    file.write(bytes);
}

QByteArray tst_IniFile::contents() const
{
    QFile file(path());
    // A missing file and an empty file both come back as an empty array.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void tst_IniFile::readString_data()
{
    QTest::addColumn<QByteArray>("file"); // empty: no file at all
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("expected"); // "<default>" when the default must come back

    const QByteArray grids = "[Grids]\r\nFontsize=12\r\n";
    // The empty file column makes readString skip put, so the store is opened on a path that does
    // not exist.
    QTest::newRow("missing file") << QByteArray() << "Grids"
                                  << "Fontsize"
                                  << "<default>";
    QTest::newRow("missing section") << grids << "Style"
                                     << "Fontsize"
                                     << "<default>";
    QTest::newRow("missing key") << grids << "Grids"
                                 << "AlternatingRowColor"
                                 << "<default>";
    // Section and key names match without regard to case.
    QTest::newRow("section and key in any case") << grids << "gRIDS"
                                                 << "FONTSIZE"
                                                 << "12";
    // Case folding goes beyond ASCII, so upper-case umlauts find lower-case ones.
    QTest::newRow("umlauts in any case") << QByteArray("[Zurück]\nÄnderung=ja\n") << "ZURÜCK"
                                         << "änderung"
                                         << "ja";
    // Blanks and tabs around the section name, the key and the value are all dropped.
    QTest::newRow("blanks around names and value") << QByteArray("[ Grids ]\n  Fontsize  =  12 \t\n") << "Grids"
                                                   << "Fontsize"
                                                   << "12";
    QTest::newRow("blanks inside the value stay") << QByteArray("[S]\nk= a  b \n") << "S"
                                                  << "k"
                                                  << "a  b";
    // Only the first equals sign splits key from value, and a semicolon inside a value does not
    // start a comment.
    QTest::newRow("semicolon and equals belong to the value") << QByteArray("[S]\nk=80;;Titel;x=y\n") << "S"
                                                              << "k"
                                                              << "80;;Titel;x=y";
    // Quotes come off only after trimming, and the blanks inside them survive.
    QTest::newRow("matching quotes are stripped") << QByteArray("[S]\nk=\" a \"\n") << "S"
                                                  << "k"
                                                  << " a ";
    QTest::newRow("single quotes too") << QByteArray("[S]\nk='x'\n") << "S"
                                       << "k"
                                       << "x";
    // A double quote paired with a single quote is no matching pair, so both characters stay.
    QTest::newRow("unmatched quotes stay") << QByteArray("[S]\nk=\"x'\n") << "S"
                                           << "k"
                                           << "\"x'";
    // An empty value still counts as present, so valueExists must also report true here.
    QTest::newRow("empty value is not the default") << QByteArray("[S]\nk=\n") << "S"
                                                    << "k"
                                                    << "";
    // A line starting with a semicolon is a comment and defines no key.
    QTest::newRow("commented key is no key") << QByteArray("[S]\n;k=1\n") << "S"
                                             << "k"
                                             << "<default>";
    QTest::newRow("line without equals is no key") << QByteArray("[S]\nk\n") << "S"
                                                   << "k"
                                                   << "<default>";
    QTest::newRow("keys before any section belong to none") << QByteArray("k=1\n[S]\n") << "S"
                                                            << "k"
                                                            << "<default>";
    QTest::newRow("key is looked up in its own section only") << QByteArray("[A]\nk=1\n[B]\nj=2\n") << "B"
                                                              << "k"
                                                              << "<default>";
    // Section names that differ only in case are one section, and only the first occurrence is
    // read.
    QTest::newRow("first of two sections counts") << QByteArray("[S]\nk=1\n[s]\nk=2\nj=3\n") << "S"
                                                  << "k"
                                                  << "1";
    // Keys under the later duplicate header are not merged into the first section; they cannot be
    // found at all.
    QTest::newRow("second section of the same name is hidden") << QByteArray("[S]\nk=1\n[s]\nj=3\n") << "S"
                                                               << "j"
                                                               << "<default>";
    QTest::newRow("first of two keys counts") << QByteArray("[S]\nk=1\nK=2\n") << "S"
                                              << "k"
                                              << "1";
    QTest::newRow("text after the bracket is ignored") << QByteArray("[S] old\nk=1\n") << "S"
                                                       << "k"
                                                       << "1";
    // A bare CR counts as a line end just like LF and CR LF.
    QTest::newRow("CR line ends") << QByteArray("[S]\rk=1\rj=2\r") << "S"
                                  << "j"
                                  << "2";
    QTest::newRow("last line without line end") << QByteArray("[S]\r\nk=1") << "S"
                                                << "k"
                                                << "1";
}

void tst_IniFile::readString()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(QString, expected);
    if (!file.isEmpty())
        put(file);
    IniStore ini(path());
    QCOMPARE(ini.readString(section, key, QStringLiteral("<default>")), expected);
    // The "<default>" sentinel doubles as the expectation for valueExists: any row expecting a
    // real value must also report the key as present.
    QCOMPARE(ini.valueExists(section, key), expected != QLatin1String("<default>"));
}

void tst_IniFile::readInteger_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<int>("expected"); // the default is -77

    QTest::newRow("decimal") << "12" << 12;
    QTest::newRow("negative") << "-5" << -5;
    QTest::newRow("plus sign") << "+7" << 7;
    // A dollar prefix marks hex; this value is chosen below the sign bit.
    QTest::newRow("dollar hex, no colour") << "$1FFFFFFF" << 536870911;
    QTest::newRow("0x hex") << "0x1f" << 31;
    // Hex is taken as a 32-bit pattern, so all bits set reads as -1 rather than overflowing.
    QTest::newRow("hex is a bit pattern") << "$FFFFFFFF" << -1;
    // The most negative int is accepted, although its magnitude alone would not fit in an int.
    QTest::newRow("smallest int") << "-2147483648" << std::numeric_limits<int>::min();
    // One past the int maximum is rejected and the default comes back, with no wraparound.
    QTest::newRow("overflow") << "2147483648" << -77;
    // A ninth hex digit exceeds 32 bits and is rejected the same way.
    QTest::newRow("hex overflow") << "$100000000" << -77;
    QTest::newRow("fraction") << "10.5" << -77;
    QTest::newRow("word") << "zehn" << -77;
    QTest::newRow("trailing text") << "10px" << -77;
    QTest::newRow("blank inside") << "1 0" << -77;
    QTest::newRow("empty") << "" << -77;
    QTest::newRow("sign only") << "-" << -77;
    QTest::newRow("blank after the sign") << "- 5" << -77;
    // Sign and prefix must be directly followed by digits; no blanks are allowed between them.
    QTest::newRow("blank after the prefix") << "$ 1F" << -77;
    QTest::newRow("prefix only") << "$" << -77;
    // Only ASCII digits count, even where Unicode classes other characters as digits.
    QTest::newRow("non-ASCII digits") << QString::fromUtf8("١٢") << -77;
}

void tst_IniFile::readInteger()
{
    QFETCH(QString, stored);
    QFETCH(int, expected);
    // Each stored text is wrapped in a one-key file with CR LF line ends, so only the number
    // parsing varies between rows.
    put("[S]\r\nk=" + stored.toUtf8() + "\r\n");
    QCOMPARE(IniStore(path()).readInteger(QStringLiteral("S"), QStringLiteral("k"), -77), expected);
}

void tst_IniFile::readBool_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<bool>("whenDefaultFalse");
    QTest::addColumn<bool>("whenDefaultTrue");

    QTest::newRow("0") << "0" << false << false;
    QTest::newRow("1") << "1" << true << true;
    QTest::newRow("2") << "2" << true << true;
    QTest::newRow("-1") << "-1" << true << true;
    // Only integers are flags: any non-zero number is true, and text such as true or false falls
    // back to the default.
    QTest::newRow("true is no number") << "true" << false << true;
    QTest::newRow("false is no number") << "false" << false << true;
    QTest::newRow("empty") << "" << false << true;
}

void tst_IniFile::readBool()
{
    QFETCH(QString, stored);
    QFETCH(bool, whenDefaultFalse);
    QFETCH(bool, whenDefaultTrue);
    put("[S]\r\nk=" + stored.toUtf8() + "\r\n");
    IniStore ini(path());
    // Reading with both defaults tells a parsed false apart from a fallback to the default: only a
    // fallback follows the default argument.
    QCOMPARE(ini.readBool(QStringLiteral("S"), QStringLiteral("k"), false), whenDefaultFalse);
    QCOMPARE(ini.readBool(QStringLiteral("S"), QStringLiteral("k"), true), whenDefaultTrue);
}

void tst_IniFile::readDate_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QDate>("expected"); // the default is 1.1.2000

    // Dates are read in the locale's short form, here day.month.year.
    QTest::newRow("short date") << "05.03.2024" << QDate(2024, 3, 5);
    // Day and month may have one digit as well as two.
    QTest::newRow("one-digit day and month") << "5.3.2024" << QDate(2024, 3, 5);
    QTest::newRow("leap day") << "29.02.2024" << QDate(2024, 2, 29);
    // A well-formed date that does not exist on the calendar yields the default, not a nearby day.
    QTest::newRow("no such day") << "29.02.2023" << QDate(2000, 1, 1);
    // Only the locale form is accepted, so ISO dates and dates with a time part fall back to the
    // default.
    QTest::newRow("ISO form") << "2024-03-05" << QDate(2000, 1, 1);
    QTest::newRow("with time") << "05.03.2024 10:00" << QDate(2000, 1, 1);
    QTest::newRow("word") << "gestern" << QDate(2000, 1, 1);
    QTest::newRow("empty") << "" << QDate(2000, 1, 1);
}

void tst_IniFile::readDate()
{
    QFETCH(QString, stored);
    QFETCH(QDate, expected);
    put("[Diverov]\r\nDatumvon=" + stored.toUtf8() + "\r\n");
    QCOMPARE(IniStore(path()).readDate(QStringLiteral("Diverov"), QStringLiteral("Datumvon"), QDate(2000, 1, 1)),
             expected);
}

void tst_IniFile::decoding_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("expected");

    // Bytes that form valid UTF-8 are decoded as UTF-8, in the key as well as the value.
    QTest::newRow("UTF-8") << QByteArray("[S]\nzur\xC3\xBC"
                                         "ck=Gr\xC3\xB6\xC3\x9F"
                                         "e\n")
                           << QString::fromUtf8("zurück") << QString::fromUtf8("Größe");
    // Bytes that are not valid UTF-8 are read in the Windows single-byte code page, the one in
    // which 0x80 is the euro sign as this row expects.
    QTest::newRow("ANSI") << QByteArray("[S]\nzur\xFC"
                                        "ck=Gr\xF6\xDF"
                                        "e \x80\n")
                          << QString::fromUtf8("zurück") << QString::fromUtf8("Größe €");
    // Both rows use the same file: each value decodes on its own terms, so a UTF-8 line does not
    // force the ANSI line to fail or vice versa.
    QTest::newRow("ANSI and UTF-8 in one file")
        << QByteArray("[S]\na=\xC3\xA4\nb=\xE4\n") << "b" << QString::fromUtf8("ä");
    QTest::newRow("UTF-8 beside an ANSI line")
        << QByteArray("[S]\na=\xC3\xA4\nb=\xE4\n") << "a" << QString::fromUtf8("ä");
    // A UTF-8 lead byte cut off by the end of the file is not dropped; it is read as a single ANSI
    // character.
    QTest::newRow("cut-off UTF-8 sequence at the end") << QByteArray("[S]\nk=x\xC3") << "k" << QString::fromUtf8("xÃ");
    // An overlong two-byte form is invalid UTF-8, so both bytes are read as ANSI characters.
    QTest::newRow("overlong encoding is ANSI") << QByteArray("[S]\nk=\xC0\xAF\n") << "k" << QString::fromUtf8("À¯");
    // Within one value, a valid four-byte sequence decodes as UTF-8 while the lone byte after it
    // is read as ANSI.
    QTest::newRow("four-byte UTF-8 in an ANSI file")
        << QByteArray("[S]\nk=\xF0\x9F\x98\x80\xE4\n") << "k" << QString::fromUtf8("😀ä");
    // A leading UTF-8 byte order mark is skipped and not taken as part of the first section name.
    QTest::newRow("byte order mark") << QByteArray("\xEF\xBB\xBF[S]\nk=1\n") << "k"
                                     << "1";
    // UTF-16 little-endian with its byte order mark is also read. The explicit length 18 is needed
    // because the literal holds NUL bytes; without it the array would end at the first NUL.
    QTest::newRow("UTF-16 as Windows writes it")
        << QByteArray("\xFF\xFE[\0S\0]\0\r\0\n\0k\0=\0\xE4\0", 18) << "k" << QString::fromUtf8("ä");
}

void tst_IniFile::decoding()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, key);
    QFETCH(QString, expected);
    put(file);
    QCOMPARE(IniStore(path()).readString(QStringLiteral("S"), key), expected);
}

void tst_IniFile::roundTrip_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("written");
    QTest::addColumn<QString>("readBack");

    QTest::newRow("umlaut key, semicolons")
        << QString::fromUtf8("zurück") << "80;;Zurück;;F" << QString::fromUtf8("80;;Zurück;;F");
    QTest::newRow("comment sign and equals in the value") << "Bericht"
                                                          << ";x=y=z"
                                                          << ";x=y=z";
    QTest::newRow("euro and sharp s") << QString::fromUtf8("Öl") << QString::fromUtf8("Größe 5 €")
                                      << QString::fromUtf8("Größe 5 €");
    // The value comes back without its outer blanks, since reading trims them.
    QTest::newRow("outer blanks are trimmed") << "k"
                                              << "  a b  "
                                              << "a b";
    // Matching quotes are taken off when the value is read back, so a quoted path returns bare.
    QTest::newRow("quotes are taken off") << "k"
                                          << "\"C:\\Pfad\""
                                          << "C:\\Pfad";
    // Each line break, whether CR LF or LF, becomes a single blank, so the value stays on one line
    // and cannot inject further keys.
    QTest::newRow("line breaks become blanks") << "k"
                                               << "eins\r\nzwei\ndrei"
                                               << "eins zwei drei";
    QTest::newRow("empty value") << "k"
                                 << ""
                                 << "";
}

void tst_IniFile::roundTrip()
{
    QFETCH(QString, key);
    QFETCH(QString, written);
    QFETCH(QString, readBack);
    IniStore writer(path());
    // A successful write returns true and leaves lastError empty.
    QVERIFY(writer.writeString(QStringLiteral("Sektion"), key, written));
    QVERIFY(writer.lastError().isEmpty());

    IniStore reader(path());
    // A second object with upper-cased names shows that the write reached the file and that lookup
    // ignores case.
    QCOMPARE(reader.readString(QStringLiteral("SEKTION"), key.toUpper(), QStringLiteral("<default>")), readBack);
    QCOMPARE(reader.readSection(QStringLiteral("Sektion")), QStringList{key});
    // The file itself is UTF-8 with CR LF, and the key is spelled as it was given.
    const QString text = QString::fromUtf8(contents());
    // A new file starts directly with the section header, without a leading blank line, and the
    // key keeps its original case.
    QVERIFY(text.startsWith(QStringLiteral("[Sektion]\r\n") + key + u'='));
    QVERIFY(text.endsWith(QLatin1String("\r\n")));
    // Every LF has a CR before it, so the store never writes bare LF line ends.
    QCOMPARE(text.count(u'\n'), text.count(QLatin1String("\r\n")));
}

void tst_IniFile::typedWritesAsWindowsWritesThem()
{
    IniStore ini(path());
    // Integers are written in decimal, -1 included, and flags as 1 or 0.
    QVERIFY(ini.writeInteger(QStringLiteral("Grids"), QStringLiteral("Fontsize"), 12));
    QVERIFY(ini.writeInteger(QStringLiteral("Grids"), QStringLiteral("AlternatingRowColor"), -1));
    QVERIFY(ini.writeBool(QStringLiteral("Focus"), QStringLiteral("helper"), true));
    QVERIFY(ini.writeBool(QStringLiteral("PDF"), QStringLiteral("Background"), false));
    QVERIFY(ini.writeDate(QStringLiteral("Diverov"), QStringLiteral("Datumvon"), QDate(2026, 1, 1)));
    // Each new section after the first is appended after one blank line, and the date is written
    // with two-digit day and month.
    QCOMPARE(contents(), QByteArray("[Grids]\r\nFontsize=12\r\nAlternatingRowColor=-1\r\n"
                                    "\r\n[Focus]\r\nhelper=1\r\n"
                                    "\r\n[PDF]\r\nBackground=0\r\n"
                                    "\r\n[Diverov]\r\nDatumvon=01.01.2026\r\n"));
    // The default here is an invalid QDate, so only a real read of the written date can pass.
    QCOMPARE(ini.readDate(QStringLiteral("Diverov"), QStringLiteral("Datumvon"), {}), QDate(2026, 1, 1));

    // No date reads back as the default.
    QVERIFY(ini.writeDate(QStringLiteral("Diverov"), QStringLiteral("Datumvon"), QDate()));
    // Writing an invalid date leaves a value that reads back as whatever default the caller
    // passes.
    QCOMPARE(ini.readDate(QStringLiteral("Diverov"), QStringLiteral("Datumvon"), QDate(2000, 1, 1)), QDate(2000, 1, 1));
}

void tst_IniFile::writeKeepsTheRestOfTheFile()
{
    // The file uses LF line ends, a leading comment and several blank lines, to show what a
    // rewrite preserves.
    put("; Einstellungen\n"
        "[Style]\n"
        "CurrentStyle = Windows10\n"
        "\n"
        "[Grids]\n"
        "; von Hand\n"
        "FontSize=10\n"
        "Alt=5\n"
        "\n"
        "\n"
        "[Focus]\n"
        "helper=1\n");
    IniStore ini(path());
    // Replaced in place under the key's own spelling; new keys go to the end of their section,
    // new sections to the end of the file.
    QVERIFY(ini.writeInteger(QStringLiteral("grids"), QStringLiteral("fontsize"), 14));
    QVERIFY(ini.writeString(QStringLiteral("Grids"), QStringLiteral("Neu"), QStringLiteral("x")));
    QVERIFY(ini.writeString(QStringLiteral("Focus"), QStringLiteral("other"), QStringLiteral("y")));
    QVERIFY(ini.writeString(QStringLiteral("KOPIEN"), QStringLiteral("Lieferschein"), QStringLiteral("2")));
    // The whole file comes back with CR LF line ends. The comments, blank lines and other sections
    // stay as they were. The new key Neu lands after Alt but before the blank lines that end its
    // section.
    QCOMPARE(contents(), QByteArray("; Einstellungen\r\n"
                                    "[Style]\r\n"
                                    "CurrentStyle = Windows10\r\n"
                                    "\r\n"
                                    "[Grids]\r\n"
                                    "; von Hand\r\n"
                                    "FontSize=14\r\n"
                                    "Alt=5\r\n"
                                    "Neu=x\r\n"
                                    "\r\n"
                                    "\r\n"
                                    "[Focus]\r\n"
                                    "helper=1\r\n"
                                    "other=y\r\n"
                                    "\r\n"
                                    "[KOPIEN]\r\n"
                                    "Lieferschein=2\r\n"));
}

void tst_IniFile::sectionOperations()
{
    // The section written below sits in the middle of the file, with a comment inside it and blank
    // lines on both sides.
    put("[A]\r\na=1\r\n\r\n[Grid]\r\n; alt\r\nx=1\r\ny=2\r\n\r\n[B]\r\nb=1\r\n");
    IniStore ini(path());

    // Replaced in place, comments of the old content included, the separating blank line kept.
    QVERIFY(ini.writeSection(QStringLiteral("grid"), {{QStringLiteral("y"), QStringLiteral("20")},
                                                      {QStringLiteral("z"), QStringLiteral("30")}}));
    // The header keeps the file's spelling Grid though it was addressed as grid. The old comment
    // goes with the old content.
    QCOMPARE(contents(), QByteArray("[A]\r\na=1\r\n\r\n[Grid]\r\ny=20\r\nz=30\r\n\r\n[B]\r\nb=1\r\n"));

    // Writing an empty key list keeps the header, so the section still exists but lists no keys.
    QVERIFY(ini.writeSection(QStringLiteral("Grid"), {}));
    QVERIFY(ini.sectionExists(QStringLiteral("GRID")));
    QVERIFY(ini.readSection(QStringLiteral("Grid")).isEmpty());

    // Deleting works whatever the case of the names, and deleting a key that is absent still
    // reports success.
    QVERIFY(ini.deleteKey(QStringLiteral("b"), QStringLiteral("B")));
    QVERIFY(!ini.valueExists(QStringLiteral("B"), QStringLiteral("b")));
    QVERIFY(ini.deleteKey(QStringLiteral("B"), QStringLiteral("missing")));

    // Erasing removes the header, its keys and the blank line after it. Erasing a section that
    // never existed also succeeds.
    QVERIFY(ini.eraseSection(QStringLiteral("grid")));
    QVERIFY(!ini.sectionExists(QStringLiteral("Grid")));
    QVERIFY(ini.eraseSection(QStringLiteral("never there")));
    // Section B stays as a bare header after its only key was deleted.
    QCOMPARE(contents(), QByteArray("[A]\r\na=1\r\n\r\n[B]\r\n"));

    QVERIFY(ini.writeSection(QStringLiteral("New"), {{QStringLiteral("k"), QStringLiteral("v")}}));
    // A section written that did not exist is appended like any new section, after one blank line.
    QCOMPARE(contents(), QByteArray("[A]\r\na=1\r\n\r\n[B]\r\n\r\n[New]\r\nk=v\r\n"));
}

void tst_IniFile::sectionListings()
{
    // LF file with a comment, a blank-padded key, a case-variant duplicate key, a line without an
    // equals sign, an empty section and a case-variant duplicate section.
    put("[Grid]\nZeta=1\n;c=3\nalpha = 2 \nZETA=9\nnokey\n[Other]\n[grid]\nlate=1\n");
    IniStore ini(path());
    // Section listing follows file order and leaves out the later grid header.
    QCOMPARE(ini.readSections(), (QStringList{QStringLiteral("Grid"), QStringLiteral("Other")}));
    // File order, as spelt; the hidden duplicate key and section stay hidden.
    QCOMPARE(ini.readSection(QStringLiteral("GRID")), (QStringList{QStringLiteral("Zeta"), QStringLiteral("alpha")}));
    const IniStore::KeyValues expected{{QStringLiteral("Zeta"), QStringLiteral("1")},
                                       {QStringLiteral("alpha"), QStringLiteral("2")}};
    // Values come paired with keys in file order and trimmed, and the later ZETA value 9 never
    // appears.
    QCOMPARE(ini.readSectionValues(QStringLiteral("grid")), expected);
    QVERIFY(ini.readSectionValues(QStringLiteral("Missing")).isEmpty());
    // A missing file lists no sections instead of failing.
    QVERIFY(IniStore(m_dir->filePath(QStringLiteral("none.ini"))).readSections().isEmpty());
}

void tst_IniFile::refusedNamesLeaveTheFileAlone_data()
{
    // Each row is refused: a key blank after trimming, one containing an equals sign or line
    // break, one starting like a comment or section header, an empty section name, or a section
    // name containing a closing bracket.
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");

    QTest::newRow("empty key") << "S"
                               << "  ";
    QTest::newRow("equals in key") << "S"
                                   << "a=b";
    QTest::newRow("key reads as comment") << "S"
                                          << ";a";
    QTest::newRow("key reads as section") << "S"
                                          << "[a]";
    QTest::newRow("line break in key") << "S"
                                       << "a\nb";
    QTest::newRow("empty section") << ""
                                   << "k";
    QTest::newRow("bracket in section") << "a]b"
                                        << "k";
}

void tst_IniFile::refusedNamesLeaveTheFileAlone()
{
    QFETCH(QString, section);
    QFETCH(QString, key);
    const QByteArray before("[S]\r\nk=1\r\n");
    put(before);
    IniStore ini(path());
    QVERIFY(!ini.writeString(section, key, QStringLiteral("v")));
    QVERIFY(!ini.lastError().isEmpty());
    // writeSection checks its names the same way as writeString, and neither call touches the
    // file, so its bytes stay identical.
    QVERIFY(!ini.writeSection(section, {{key, QStringLiteral("v")}}));
    QCOMPARE(contents(), before);
    // A good write afterwards clears the error.
    QVERIFY(ini.writeString(QStringLiteral("S"), QStringLiteral("k"), QStringLiteral("2")));
    QVERIFY(ini.lastError().isEmpty());
}

void tst_IniFile::unwritableFile()
{
    // A folder that cannot exist: its parent is a file. (Permissions would not stop root.)
    put("x");
    // The parent of this path is a regular file, so the folder cannot be created and any write
    // must fail.
    IniStore ini(path() + QStringLiteral("/VOVOZIDIZADA.INI"));
    // Reading an unreachable file gives the default silently, like a missing file.
    QCOMPARE(ini.readInteger(QStringLiteral("Grids"), QStringLiteral("Fontsize"), 10), 10);
    QVERIFY(!ini.writeInteger(QStringLiteral("Grids"), QStringLiteral("Fontsize"), 12));
    // The error message names the file that could not be written.
    QVERIFY(ini.lastError().contains(QLatin1String("VOVOZIDIZADA.INI")));
    QVERIFY(!ini.writeSection(QStringLiteral("Grid"), {}));
    QVERIFY(!ini.lastError().isEmpty());
    // The failed writes leave the file that blocks the folder unchanged.
    QCOMPARE(contents(), QByteArray("x"));
}

void tst_IniFile::twoObjectsOnOneFile()
{
    IniStore first(path());
    IniStore second(path());
    QVERIFY(first.writeInteger(QStringLiteral("Grids"), QStringLiteral("Fontsize"), 12));
    // Each object sees writes made through the other, in both directions, so neither serves an
    // outdated view of the file.
    QCOMPARE(second.readInteger(QStringLiteral("Grids"), QStringLiteral("Fontsize"), 10), 12);
    QVERIFY(second.writeString(QStringLiteral("Style"), QStringLiteral("CurrentStyle"), QStringLiteral("Onyx Blue")));
    QVERIFY(first.writeBool(QStringLiteral("Focus"), QStringLiteral("helper"), false));
    QCOMPARE(second.readString(QStringLiteral("Style"), QStringLiteral("CurrentStyle")), QStringLiteral("Onyx Blue"));
    // Sections appear in the order they were first written, no matter which object wrote them.
    QCOMPARE(first.readSections(),
             (QStringList{QStringLiteral("Grids"), QStringLiteral("Style"), QStringLiteral("Focus")}));
}

// Runs the test class under a non-GUI application object; the moc include is needed because the
// Q_OBJECT class is declared in this source file.
QTEST_GUILESS_MAIN(tst_IniFile)
#include "tst_inistore.moc"
