/*
 * Exercises the three INI-backed settings classes against real files in a fresh temporary folder:
 * the program settings, the grid column layouts and the main window placement. Each test writes
 * raw bytes with put, builds the class on that path, and checks what the class reads back, or uses
 * contents to check the exact bytes it wrote, CRLF line ends included. Table-driven tests pair a
 * _data function with the test of the same name, and programReads reaches every program setting by
 * its short name through programSettings. Locale and clock are set once for the whole run, so date
 * parsing and date expectations stay fixed.
 */
#include "TestSupport.h"

#include "platform/Clock.h"
#include "platform/gui/GridLayoutIni.h"
#include "services/ProgramIni.h"
#include "ui/WindowPlacementIni.h"

#include <QFile>
#include <QScreen>
#include <QTemporaryDir>
#include <QWidget>
#include <QtTest>

#include <functional>
#include <memory>

// Registers GridColumnLayout with QVariant so it can serve as a QTest data column in
// gridColumnsAsStored_data.
Q_DECLARE_METATYPE(GridColumnLayout)

namespace {

// Each setting of the program INI under a short name, so one table can drive them all.
const QMap<QString, std::function<QVariant(const ProgramIni&)>>& programSettings()
{
    // Built once on first call. QMap keeps the keys sorted, which lets programReads_data compare
    // its own defaults table against this one key for key. Copies are read only for the report
    // name Lieferschein, and the PDF options are split into one entry per flag.
    static const QMap<QString, std::function<QVariant(const ProgramIni&)>> settings{
        {QStringLiteral("style"), [](const ProgramIni& i) { return QVariant(i.currentStyle()); }},
        {QStringLiteral("fontSize"), [](const ProgramIni& i) { return QVariant(i.fontSize()); }},
        {QStringLiteral("rowColor"), [](const ProgramIni& i) { return QVariant(i.alternatingRowColor()); }},
        {QStringLiteral("scale"), [](const ProgramIni& i) { return QVariant(i.scaleFactor()); }},
        {QStringLiteral("helper"), [](const ProgramIni& i) { return QVariant(i.focusHelper()); }},
        {QStringLiteral("datumVon"), [](const ProgramIni& i) { return QVariant(i.datumVon()); }},
        {QStringLiteral("drucker1"), [](const ProgramIni& i) { return QVariant(i.drucker1()); }},
        {QStringLiteral("drucker2"), [](const ProgramIni& i) { return QVariant(i.drucker2()); }},
        {QStringLiteral("outlook"), [](const ProgramIni& i) { return QVariant(i.mailMsOutlook()); }},
        {QStringLiteral("copies"),
         [](const ProgramIni& i) { return QVariant(i.copies(QStringLiteral("Lieferschein"))); }},
        {QStringLiteral("copyCopies"),
         [](const ProgramIni& i) { return QVariant(i.copyCopies(QStringLiteral("Lieferschein"))); }},
        {QStringLiteral("pdfEmbeddedFonts"),
         [](const ProgramIni& i) { return QVariant(i.pdfOptions().embeddedFonts); }},
        {QStringLiteral("pdfPrintOptimized"),
         [](const ProgramIni& i) { return QVariant(i.pdfOptions().printOptimized); }},
        {QStringLiteral("pdfBackground"), [](const ProgramIni& i) { return QVariant(i.pdfOptions().background); }},
        {QStringLiteral("pdfCompressed"), [](const ProgramIni& i) { return QVariant(i.pdfOptions().compressed); }},
        {QStringLiteral("serverHelp"),
         [](const ProgramIni& i) { return QVariant(i.serverBase(ProgramIni::Server::Help)); }},
        {QStringLiteral("serverPublicAddress"),
         [](const ProgramIni& i) { return QVariant(i.serverBase(ProgramIni::Server::PublicAddress)); }},
        {QStringLiteral("remoteHelp"), [](const ProgramIni& i) { return QVariant(i.remoteHelpProgram()); }},
    };
    return settings;
}

} // namespace

// QtTest runs each private slot as a test function, in declaration order. A slot ending in _data
// supplies the rows for the slot of the same name without the suffix.
class tst_SettingsFiles : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();

    void programReads_data();
    void programReads();
    void programWritesUnderTheNamesItReads();
    void rowColors_data();
    void rowColors();

    void gridColumnsAsStored_data();
    void gridColumnsAsStored();
    void gridRoundTrip();
    void gridSaveEmptiesTheSectionFirst();

    void placement_data();
    void placement();
    void placementNotUsable_data();
    void placementNotUsable();
    void placementOfAWindow();
    void placementOnAMissingScreenKeepsOnlyTheSize();

    void unwritableFolder();

private:
    // Resolves a file name inside the current test's temporary folder, so every file a test reads
    // or writes lives there.
    QString path(const QString& name) const { return m_dir->filePath(name); }
    void put(const QString& name, const QByteArray& bytes) const;
    QByteArray contents(const QString& name) const;

    // Replaced in init before every test function and data row, so each one starts from an empty
    // folder. The previous folder is removed when its QTemporaryDir is destroyed.
    std::unique_ptr<QTemporaryDir> m_dir;
};

void tst_SettingsFiles::initTestCase()
{
    // Set once before any test, so locale-sensitive reading and writing behaves the same on every
    // machine.
    TestSupport::useGermanLocale();
    // Pins the program's clock to one instant for the whole run, so any value derived from the
    // current date is fixed. cleanupTestCase releases it again.
    Clock::fix(QDateTime(QDate(2026, 7, 15), QTime(12, 0)));
}

void tst_SettingsFiles::cleanupTestCase()
{
    // Passing an invalid QDateTime undoes the pin set in initTestCase.
    Clock::fix(QDateTime());
}

void tst_SettingsFiles::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    // A folder that could not be created fails the test at once, before any path is built from it.
    QVERIFY(m_dir->isValid());
}

void tst_SettingsFiles::put(const QString& name, const QByteArray& bytes) const
{
    // Writes the bytes exactly as given, with no line-end translation because the file is not
    // opened in text mode. Any earlier file of that name is truncated.
    QFile file(path(name));
    // QVERIFY inside a void helper only returns from the helper. A failed open is recorded as a
    // failure, but the caller keeps running.
    QVERIFY(file.open(QIODevice::WriteOnly));
    // The QFile closes and flushes when it leaves scope, before the caller builds the class under
    // test on the path.
    file.write(bytes);
}

QByteArray tst_SettingsFiles::contents(const QString& name) const
{
    QFile file(path(name));
    // A missing or unreadable file gives an empty array, which the byte comparisons then report as
    // a mismatch.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void tst_SettingsFiles::programReads_data()
{
    // Rows with an empty array write no file, so the class opens a path that does not exist.
    QTest::addColumn<QByteArray>("file"); // empty: no file
    QTest::addColumn<QString>("setting");
    QTest::addColumn<QVariant>("expected");

    // Expected values when nothing in the file applies to a setting. The map must carry exactly
    // the keys of programSettings, which the check below enforces.
    const QMap<QString, QVariant> defaults{
        {QStringLiteral("style"), QStringLiteral("Windows")},
        {QStringLiteral("fontSize"), 10},
        {QStringLiteral("rowColor"), 536870911},
        {QStringLiteral("scale"), 100},
        {QStringLiteral("helper"), true},
        {QStringLiteral("datumVon"), QDate(2026, 1, 1)},
        {QStringLiteral("drucker1"), true},
        {QStringLiteral("drucker2"), true},
        {QStringLiteral("outlook"), false},
        {QStringLiteral("copies"), 1},
        {QStringLiteral("copyCopies"), 1},
        {QStringLiteral("pdfEmbeddedFonts"), false},
        {QStringLiteral("pdfPrintOptimized"), true},
        {QStringLiteral("pdfBackground"), false},
        {QStringLiteral("pdfCompressed"), true},
        {QStringLiteral("serverHelp"), QUrl()},
        {QStringLiteral("serverPublicAddress"), QUrl()},
        {QStringLiteral("remoteHelp"), QString()},
    };
    // Fails the data function if a setting was added to one table but not the other, so no setting
    // goes without a default check.
    QCOMPARE(defaults.keys(), programSettings().keys());
    for (auto it = defaults.begin(); it != defaults.end(); ++it) {
        // Adds two rows per setting: one with no file at all, and one with a file whose keys
        // resemble the real ones but sit in other sections.
        QTest::addRow("no file: %s", qPrintable(it.key())) << QByteArray() << it.key() << it.value();
        // Every key sits in its own section: a file full of other sections changes nothing.
        QTest::addRow("unrelated sections: %s", qPrintable(it.key()))
            << QByteArray("[Fontsize]\nGrids=12\n[Sonstiges]\nhelper=0\nCurrentStyle=X\nLieferschein=5\n") << it.key()
            << it.value();
    }

    // Fontsize is capped at 14 when read, while 5 and -3 pass unchanged, so there is only an upper
    // bound. Text that is not a number falls back to the default 10.
    QTest::newRow("font size 20 reads 14") << QByteArray("[Grids]\nFontsize=20\n") << "fontSize" << QVariant(14);
    QTest::newRow("font size 14") << QByteArray("[Grids]\nFontsize=14\n") << "fontSize" << QVariant(14);
    QTest::newRow("font size 5, no lower bound") << QByteArray("[Grids]\nFontsize=5\n") << "fontSize" << QVariant(5);
    QTest::newRow("font size negative") << QByteArray("[Grids]\nFontsize=-3\n") << "fontSize" << QVariant(-3);
    QTest::newRow("font size not a number") << QByteArray("[Grids]\nFontsize=gross\n") << "fontSize" << QVariant(10);
    // Section and key names match regardless of case.
    QTest::newRow("names in any case") << QByteArray("[GRIDS]\nFONTSIZE=12\n") << "fontSize" << QVariant(12);
    // The scale factor is returned exactly as stored, with no clamping at either end.
    QTest::newRow("scale 300 is taken as stored")
        << QByteArray("[Skalierung]\nScaleFactor=300\n") << "scale" << QVariant(300);
    QTest::newRow("scale 50 is taken as stored")
        << QByteArray("[Skalierung]\nScaleFactor=50\n") << "scale" << QVariant(50);
    QTest::newRow("style as stored, unknown or not")
        << QByteArray("[Style]\nCurrentStyle=Onyx Blue\n") << "style" << QVariant(QStringLiteral("Onyx Blue"));
    // A leading dollar sign marks the stored value as hexadecimal.
    QTest::newRow("row colour as hex") << QByteArray("[Grids]\nAlternatingRowColor=$00FF00\n") << "rowColor"
                                       << QVariant(0x00FF00);
    // Any number other than zero reads as true, and text that is not a number keeps the default
    // true.
    QTest::newRow("helper 0") << QByteArray("[Focus]\nhelper=0\n") << "helper" << QVariant(false);
    QTest::newRow("helper 2") << QByteArray("[Focus]\nhelper=2\n") << "helper" << QVariant(true);
    QTest::newRow("helper not a number") << QByteArray("[Focus]\nhelper=nein\n") << "helper" << QVariant(true);
    QTest::newRow("Drucker1 0") << QByteArray("[Aktualisierung]\nDrucker1=0\n") << "drucker1" << QVariant(false);
    QTest::newRow("Drucker2 0") << QByteArray("[Aktualisierung]\nDrucker2=0\n") << "drucker2" << QVariant(false);
    QTest::newRow("Outlook 1") << QByteArray("[Aktualisierung]\nMAILMSOUTLOOK=1\n") << "outlook" << QVariant(true);
    // Dates are stored as day.month.year. An impossible day falls back to the default rather than
    // being adjusted.
    QTest::newRow("start date") << QByteArray("[Diverov]\nDatumvon=15.03.2025\n") << "datumVon"
                                << QVariant(QDate(2025, 3, 15));
    QTest::newRow("bad start date") << QByteArray("[Diverov]\nDatumvon=31.02.2025\n") << "datumVon"
                                    << QVariant(QDate(2026, 1, 1));
    // Copies are looked up by report name inside KOPIEN, so another report's count does not apply.
    // COPYKOPIEN is a separate section with its own count.
    QTest::newRow("copies of the report")
        << QByteArray("[KOPIEN]\nLieferschein=3\nRechnung=2\n") << "copies" << QVariant(3);
    QTest::newRow("copies are per report") << QByteArray("[KOPIEN]\nRechnung=2\n") << "copies" << QVariant(1);
    QTest::newRow("copy copies apart from copies")
        << QByteArray("[KOPIEN]\nLieferschein=3\n[COPYKOPIEN]\nLieferschein=4\n") << "copyCopies" << QVariant(4);
    QTest::newRow("PDF compressed 0") << QByteArray("[PDF]\nCompressed=0\n") << "pdfCompressed" << QVariant(false);
    QTest::newRow("PDF embedded fonts 1")
        << QByteArray("[PDF]\nEmbeddedFonts=1\n") << "pdfEmbeddedFonts" << QVariant(true);
    // A server base is kept only if it is an http or https address with a host. An ftp scheme, a
    // missing host or plain text each give an empty QUrl, and each role reads only its own key.
    QTest::newRow("help server") << QByteArray("[Server]\nHelp=http://127.0.0.1:8080/base\n") << "serverHelp"
                                 << QVariant(QUrl(QStringLiteral("http://127.0.0.1:8080/base")));
    QTest::newRow("servers are per role")
        << QByteArray("[Server]\nHelp=http://127.0.0.1/\n") << "serverPublicAddress" << QVariant(QUrl());
    QTest::newRow("https server") << QByteArray("[Server]\nPublicAddress=https://localhost/ip\n")
                                  << "serverPublicAddress" << QVariant(QUrl(QStringLiteral("https://localhost/ip")));
    QTest::newRow("server not on the web")
        << QByteArray("[Server]\nHelp=ftp://127.0.0.1/\n") << "serverHelp" << QVariant(QUrl());
    QTest::newRow("server without host") << QByteArray("[Server]\nHelp=http://\n") << "serverHelp" << QVariant(QUrl());
    QTest::newRow("server not an address") << QByteArray("[Server]\nHelp=keiner\n") << "serverHelp" << QVariant(QUrl());
    // The program path is returned whole, spaces included.
    QTest::newRow("remote-help program") << QByteArray("[Helpdesk]\nProgram=/usr/bin/remote help\n") << "remoteHelp"
                                         << QVariant(QStringLiteral("/usr/bin/remote help"));
}

void tst_SettingsFiles::programReads()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, setting);
    QFETCH(QVariant, expected);
    // With no bytes given the folder stays empty, so ProgramIni opens a path with no file.
    if (!file.isEmpty())
        put(ProgramIni::fileName(), file);
    const ProgramIni ini(path(ProgramIni::fileName()));
    // Looks up the accessor by the row's short name and compares the QVariant it returns with the
    // expected one.
    QCOMPARE(programSettings().value(setting)(ini), expected);
}

void tst_SettingsFiles::programWritesUnderTheNamesItReads()
{
    // No file exists yet, so the first setter creates it and the later ones extend it.
    ProgramIni ini(path(ProgramIni::fileName()));
    QVERIFY(ini.setCurrentStyle(QStringLiteral("Windows10 Dark")));
    QVERIFY(ini.setFontSize(20));
    QVERIFY(ini.setAlternatingRowColor(0x00E0FFFF));
    QVERIFY(ini.setScaleFactor(125));
    QVERIFY(ini.setFocusHelper(false));
    QVERIFY(ini.setDatumVon(QDate(2025, 12, 1)));
    QVERIFY(ini.setMailMsOutlook(true));
    QVERIFY(ini.setCopies(QStringLiteral("Lieferschein"), 2));
    QVERIFY(ini.setCopyCopies(QStringLiteral("Lieferschein"), 3));
    QVERIFY(ini.setPdfOptions({true, false, true, false}));
    QVERIFY(ini.setServerBase(ProgramIni::Server::Update, QUrl(QStringLiteral("http://127.0.0.1:81/u"))));
    QVERIFY(ini.setRemoteHelpProgram(QStringLiteral("/opt/fernhilfe")));
    // An empty lastError after all the setters confirms that none of them recorded a failure.
    QVERIFY(ini.lastError().isEmpty());

    // Sections appear in the order the setters were called, each followed by its keys, with CRLF
    // line ends and one blank line between sections. The colour is written in decimal (0x00E0FFFF
    // is 14745599) and the PDF flags as 1 and 0.
    QCOMPARE(contents(ProgramIni::fileName()),
             QByteArray("[Style]\r\nCurrentStyle=Windows10 Dark\r\n"
                        "\r\n[Grids]\r\nFontsize=20\r\nAlternatingRowColor=14745599\r\n"
                        "\r\n[Skalierung]\r\nScaleFactor=125\r\n"
                        "\r\n[Focus]\r\nhelper=0\r\n"
                        "\r\n[Diverov]\r\nDatumvon=01.12.2025\r\n"
                        "\r\n[Aktualisierung]\r\nMAILMSOUTLOOK=1\r\n"
                        "\r\n[KOPIEN]\r\nLieferschein=2\r\n"
                        "\r\n[COPYKOPIEN]\r\nLieferschein=3\r\n"
                        "\r\n[PDF]\r\nEmbeddedFonts=1\r\nPrintOptimized=0\r\n"
                        "Background=1\r\nCompressed=0\r\n"
                        "\r\n[Server]\r\nUpdate=http://127.0.0.1:81/u\r\n"
                        "\r\n[Helpdesk]\r\nProgram=/opt/fernhilfe\r\n"));

    const ProgramIni again(path(ProgramIni::fileName()));
    QCOMPARE(again.currentStyle(), QStringLiteral("Windows10 Dark"));
    // Fontsize 20 was written as given, but it reads back capped at 14.
    QCOMPARE(again.fontSize(), 14);
    QCOMPARE(again.alternatingRowColor(), 0x00E0FFFF);
    QCOMPARE(again.scaleFactor(), 125);
    QCOMPARE(again.focusHelper(), false);
    QCOMPARE(again.datumVon(), QDate(2025, 12, 1));
    QCOMPARE(again.mailMsOutlook(), true);
    // Report names match regardless of case, so LIEFERSCHEIN finds the Lieferschein key.
    QCOMPARE(again.copies(QStringLiteral("LIEFERSCHEIN")), 2);
    QCOMPARE(again.copyCopies(QStringLiteral("Lieferschein")), 3);
    // The four PdfOptions flags map in order to EmbeddedFonts, PrintOptimized, Background and
    // Compressed, as the written file shows.
    QCOMPARE(again.pdfOptions(), (ProgramIni::PdfOptions{true, false, true, false}));
    QCOMPARE(again.serverBase(ProgramIni::Server::Update), QUrl(QStringLiteral("http://127.0.0.1:81/u")));
    QCOMPARE(again.remoteHelpProgram(), QStringLiteral("/opt/fernhilfe"));
}

void tst_SettingsFiles::rowColors_data()
{
    QTest::addColumn<int>("stored");
    QTest::addColumn<QColor>("color");

    // Stored colours keep red in the low byte, green in the middle byte and blue above them. For
    // example, 0x00E0FFFF is red 255, green 255, blue 224.
    QTest::newRow("red is the low byte") << 0x0000FF << QColor(255, 0, 0);
    QTest::newRow("then green") << 0x00FF00 << QColor(0, 255, 0);
    QTest::newRow("then blue") << 0xFF0000 << QColor(0, 0, 255);
    QTest::newRow("mixed") << 0x00E0FFFF << QColor(255, 255, 224);
    QTest::newRow("black") << 0 << QColor(0, 0, 0);
    // NoColor and the system-colour value both convert to an invalid QColor.
    QTest::newRow("no colour") << ProgramIni::NoColor << QColor();
    QTest::newRow("system colour") << int(0xFF000005u) << QColor();
}

void tst_SettingsFiles::rowColors()
{
    QFETCH(int, stored);
    QFETCH(QColor, color);
    QCOMPARE(ProgramIni::toColor(stored), color);
    // Only valid colours round-trip. An invalid QColor always converts to NoColor, so the
    // system-colour row does not come back as its stored value.
    if (color.isValid())
        QCOMPARE(ProgramIni::fromColor(color), stored);
    else
        QCOMPARE(ProgramIni::fromColor(color), ProgramIni::NoColor);
}

void tst_SettingsFiles::gridColumnsAsStored_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<GridColumnLayout>("expected");

    const QString field = QStringLiteral("Menge");
    // A stored line holds width, title and read-only flag joined by ;;, with T or F as the flag.
    QTest::newRow("complete") << QByteArray("Menge=80;;Menge (Stk.);;F")
                              << GridColumnLayout{field, 80, QStringLiteral("Menge (Stk.)"), false};
    QTest::newRow("read-only") << QByteArray("Menge=80;;Menge;;T")
                               << GridColumnLayout{field, 80, QStringLiteral("Menge"), true};
    // The width ends at the first ;; and the flag follows the last one, so everything in between
    // is the title, even when it contains ;; itself. In 80;;a;;;T the last ;; is the one before T,
    // which leaves a; as the title.
    QTest::newRow("title holding the delimiter")
        << QByteArray("Menge=80;;a;;b;;T") << GridColumnLayout{field, 80, QStringLiteral("a;;b"), true};
    QTest::newRow("title ending in a semicolon")
        << QByteArray("Menge=80;;a;;;T") << GridColumnLayout{field, 80, QStringLiteral("a;"), true};
    QTest::newRow("empty title") << QByteArray("Menge=80;;;;F") << GridColumnLayout{field, 80, QString(), false};
    QTest::newRow("width only") << QByteArray("Menge=80") << GridColumnLayout{field, 80, QString(), false};
    QTest::newRow("no flag") << QByteArray("Menge=80;;Titel")
                             << GridColumnLayout{field, 80, QStringLiteral("Titel"), false};
    // A width that is empty, not a number or negative reads as -1, while the title and flag are
    // still taken.
    QTest::newRow("no width") << QByteArray("Menge=;;Titel;;T")
                              << GridColumnLayout{field, -1, QStringLiteral("Titel"), true};
    QTest::newRow("width not a number") << QByteArray("Menge=breit;;Titel;;F")
                                        << GridColumnLayout{field, -1, QStringLiteral("Titel"), false};
    QTest::newRow("negative width") << QByteArray("Menge=-5;;Titel;;F")
                                    << GridColumnLayout{field, -1, QStringLiteral("Titel"), false};
    QTest::newRow("empty value") << QByteArray("Menge=") << GridColumnLayout{field, -1, QString(), false};
    // Blanks are trimmed from the width and the flag, and the flag matches regardless of case, but
    // the title keeps its blanks.
    QTest::newRow("blanks kept inside the title")
        << QByteArray("Menge= 80 ;; Menge  ;; t ") << GridColumnLayout{field, 80, QStringLiteral(" Menge  "), true};
    // Field names are read as UTF-8. The literal is split so that the hex escapes do not swallow
    // the letters that follow them.
    QTest::newRow("umlaut field name") << QByteArray("R\xC3\xBC"
                                                     "ckgabe=60;;R\xC3\xBC"
                                                     "ck;;F")
                                       << GridColumnLayout{QString::fromUtf8("Rückgabe"), 60, QString::fromUtf8("Rück"),
                                                           false};
}

void tst_SettingsFiles::gridColumnsAsStored()
{
    QFETCH(QByteArray, line);
    QFETCH(GridColumnLayout, expected);
    // The section is written in mixed case and loaded in upper case, so this also checks that
    // section names match regardless of case.
    put(GridLayoutIni::fileName(), "[Erfassung1f]\r\n" + line + "\r\n");
    const QList<GridColumnLayout> columns =
        GridLayoutIni(path(GridLayoutIni::fileName())).load(QStringLiteral("ERFASSUNG1F"));
    // Each row stores exactly one key, so exactly one column must come back.
    QCOMPARE(columns.size(), 1);
    QCOMPARE(columns.first().fieldName, expected.fieldName);
    QCOMPARE(columns.first().width, expected.width);
    QCOMPARE(columns.first().title, expected.title);
    QCOMPARE(columns.first().readOnly, expected.readOnly);
}

void tst_SettingsFiles::gridRoundTrip()
{
    // Covers a title holding a single semicolon, a title holding ;;, an unset width of -1 and a
    // zero width.
    const QList<GridColumnLayout> columns{
        {QStringLiteral("Kunde"), 120, QStringLiteral("Kunde"), true},
        {QString::fromUtf8("Rückgabe"), 60, QString::fromUtf8("zurück; Stk."), false},
        {QStringLiteral("Bemerkung"), -1, QStringLiteral("Notiz;;intern"), false},
        {QStringLiteral("Datum"), 0, QString(), false},
    };
    GridLayoutIni grids(path(GridLayoutIni::fileName()));
    // statistik(2, 3) names the section grid7_2_3, as the expected file shows.
    QVERIFY(grids.save(GridLayoutIni::statistik(2, 3), columns));
    // Width -1 is written as nothing before the first ;;, while 0 is written as 0, which is what
    // lets load tell the two apart.
    QCOMPARE(contents(GridLayoutIni::fileName()), QString::fromUtf8("[grid7_2_3]\r\n"
                                                                    "Kunde=120;;Kunde;;T\r\n"
                                                                    "Rückgabe=60;;zurück; Stk.;;F\r\n"
                                                                    "Bemerkung=;;Notiz;;intern;;F\r\n"
                                                                    "Datum=0;;;;F\r\n")
                                                      .toUtf8());
    // A fresh object on the same file loads columns equal to the saved list, in the same order.
    QCOMPARE(GridLayoutIni(path(GridLayoutIni::fileName())).load(QStringLiteral("grid7_2_3")), columns);
    // Swapping the two arguments names a different section, which the file does not contain.
    QVERIFY(grids.load(GridLayoutIni::statistik(3, 2)).isEmpty());
}

void tst_SettingsFiles::gridSaveEmptiesTheSectionFirst()
{
    // Three sections; the middle one holds a comment line and a column Alt that the new layout
    // drops.
    put(GridLayoutIni::fileName(),
        "[kundendaten1d]\r\nName=100;;Name;;F\r\n\r\n"
        "[Erfassung1f]\r\n; alt\r\nAlt=50;;Alt;;F\r\nMenge=70;;Menge;;F\r\nDatum=90;;Datum;;F\r\n\r\n"
        "[Erfassung103]\r\nMenge=40;;M;;F\r\n");
    GridLayoutIni grids(path(GridLayoutIni::fileName()));
    // The section name is given in yet another case, and the header in the file keeps its existing
    // spelling.
    QVERIFY(grids.save(QStringLiteral("erfassung1F"), {{QStringLiteral("Datum"), 95, QStringLiteral("Datum"), false},
                                                       {QStringLiteral("Menge"), 70, QStringLiteral("Stück"), true}}));
    // The dropped column and the comment are gone, the order is the new one, the grids around
    // keep theirs.
    QCOMPARE(contents(GridLayoutIni::fileName()),
             QString::fromUtf8("[kundendaten1d]\r\nName=100;;Name;;F\r\n\r\n"
                               "[Erfassung1f]\r\nDatum=95;;Datum;;F\r\nMenge=70;;Stück;;T\r\n\r\n"
                               "[Erfassung103]\r\nMenge=40;;M;;F\r\n")
                 .toUtf8());

    // Saving an empty list leaves the section with no columns, while another grid's section still
    // loads its one column.
    QVERIFY(grids.save(GridLayoutIni::erfassung(), {}));
    QVERIFY(grids.load(GridLayoutIni::erfassung()).isEmpty());
    QCOMPARE(grids.load(GridLayoutIni::schnellerfassung()).size(), 1);
}

void tst_SettingsFiles::placement_data()
{
    QTest::addColumn<int>("dpi");
    QTest::addColumn<QRect>("geometry");
    QTest::addColumn<bool>("maximized");
    // The four edges as the file holds them. The position is kept in pixels, and the size is
    // stored in 96ths of an inch.
    QTest::addColumn<QList<int>>("stored"); // Left, Top, Right, Bottom
    QTest::addColumn<QRect>("readBack");

    // At 144 dpi the 1500 by 975 size becomes 1000 by 650 in 96ths, so Right is 10 + 1000 = 1010
    // and Bottom is 20 + 650 = 670.
    QTest::newRow("96 dpi") << 96 << QRect(10, 20, 1000, 700) << false << QList<int>{10, 20, 1010, 720}
                            << QRect(10, 20, 1000, 700);
    QTest::newRow("144 dpi: size in 96ths, position as is")
        << 144 << QRect(10, 20, 1500, 975) << true << QList<int>{10, 20, 1010, 670} << QRect(10, 20, 1500, 975);
    // At 120 dpi, 812 scales to 649.6 and rounds to 650. Reading back, 650 * 120 / 96 gives 812.5,
    // which rounds to 813, so one pixel can be gained.
    QTest::newRow("120 dpi rounds") << 120 << QRect(0, 0, 1225, 812) << false << QList<int>{0, 0, 980, 650}
                                    << QRect(0, 0, 1225, 813);
    // Negative positions are stored as they are. At 192 dpi the size halves to 1000 by 650, which
    // gives Right -920 and Bottom 610.
    QTest::newRow("monitor left of the main one") << 192 << QRect(-1920, -40, 2000, 1300) << true
                                                  << QList<int>{-1920, -40, -920, 610} << QRect(-1920, -40, 2000, 1300);
}

void tst_SettingsFiles::placement()
{
    QFETCH(int, dpi);
    QFETCH(QRect, geometry);
    QFETCH(bool, maximized);
    QFETCH(QList<int>, stored);
    QFETCH(QRect, readBack);

    WindowPlacementIni placements(path(WindowPlacementIni::fileName()));
    // The save takes the dpi as given instead of asking a screen, so each density can be tested
    // without one.
    QVERIFY(placements.save({geometry, maximized}, dpi));

    // IniStore reads the raw file, so key names, their order and the stored numbers are checked
    // independently of WindowPlacementIni.
    const IniStore file(path(WindowPlacementIni::fileName()));
    const QString section = QStringLiteral("TavroHauptform");
    // The section must hold exactly these five keys in this order, and nothing else.
    QCOMPARE(file.readSection(section),
             (QStringList{QStringLiteral("Left"), QStringLiteral("Top"), QStringLiteral("Right"),
                          QStringLiteral("Bottom"), QStringLiteral("Maximized")}));
    const QList<int> actual{file.readInteger(section, QStringLiteral("Left"), -1),
                            file.readInteger(section, QStringLiteral("Top"), -1),
                            file.readInteger(section, QStringLiteral("Right"), -1),
                            file.readInteger(section, QStringLiteral("Bottom"), -1)};
    QCOMPARE(actual, stored);
    QCOMPARE(file.readString(section, QStringLiteral("Maximized")),
             maximized ? QStringLiteral("1") : QStringLiteral("0"));

    // Loading at the density used for saving scales the stored size back up to the readBack
    // rectangle.
    QCOMPARE(placements.load(dpi), (WindowPlacement{readBack, maximized}));
    // On a screen of another density the window keeps its size in inches.
    const std::optional<WindowPlacement> at96 = placements.load(96);
    QVERIFY(at96);
    // At 96 dpi the stored edges are used unscaled, so the size is Right minus Left and Bottom
    // minus Top.
    QCOMPARE(at96->geometry, QRect(stored[0], stored[1], stored[2] - stored[0], stored[3] - stored[1]));
}

void tst_SettingsFiles::placementNotUsable_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<bool>("usable");

    // A placement is usable only if Left, Top, Right and Bottom are all present and numeric in the
    // window's own section, with Right greater than Left. Maximized may be missing.
    QTest::newRow("no file") << QByteArray() << false;
    QTest::newRow("complete, names in any case")
        << QByteArray("[tavrohauptform]\nleft=1\nTOP=2\nRight=500\nBottom=400\n") << true;
    QTest::newRow("Maximized is optional")
        << QByteArray("[TavroHauptform]\nLeft=1\nTop=2\nRight=500\nBottom=400\n") << true;
    QTest::newRow("Bottom missing") << QByteArray("[TavroHauptform]\nLeft=1\nTop=2\nRight=500\nMaximized=1\n") << false;
    QTest::newRow("not a number") << QByteArray("[TavroHauptform]\nLeft=1\nTop=2\nRight=x\nBottom=400\n") << false;
    // Equal Left and Right give zero width and are refused, as is a Right below Left.
    QTest::newRow("no width") << QByteArray("[TavroHauptform]\nLeft=500\nTop=2\nRight=500\nBottom=400\n") << false;
    QTest::newRow("right of left") << QByteArray("[TavroHauptform]\nLeft=500\nTop=2\nRight=100\nBottom=400\n") << false;
    // Matching keys under another section name do not count.
    QTest::newRow("other section") << QByteArray("[Hauptform]\nLeft=1\nTop=2\nRight=500\nBottom=400\n") << false;
}

void tst_SettingsFiles::placementNotUsable()
{
    QFETCH(QByteArray, file);
    QFETCH(bool, usable);
    // The no-file row writes nothing, so the class opens a path with no file.
    if (!file.isEmpty())
        put(WindowPlacementIni::fileName(), file);
    const WindowPlacementIni placements(path(WindowPlacementIni::fileName()));
    QCOMPARE(placements.load(96).has_value(), usable);
    QWidget window;
    window.setGeometry(7, 8, 300, 200);
    // restore must report the same usability as load. When it refuses, the window's geometry must
    // stay exactly as it was.
    QCOMPARE(placements.restore(window), usable);
    if (!usable)
        QCOMPARE(window.geometry(), QRect(7, 8, 300, 200));
}

void tst_SettingsFiles::placementOfAWindow()
{
    QWidget window;
    window.setGeometry(100, 120, 600, 400);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // The screen's logical dpi, rounded, must be the density save(window) uses, because loading at
    // it is expected to give back the pixel geometry.
    const int dpi = qRound(window.screen()->logicalDotsPerInch());

    WindowPlacementIni placements(path(WindowPlacementIni::fileName()));
    QVERIFY(placements.save(window));
    QCOMPARE(placements.load(dpi), (WindowPlacement{QRect(100, 120, 600, 400), false}));

    QWidget restored;
    // restore applies the geometry to a window that has never been shown.
    QVERIFY(placements.restore(restored));
    QCOMPARE(restored.geometry(), QRect(100, 120, 600, 400));
    QVERIFY(!restored.isMaximized());

    // Maximized, the normal geometry is what is kept, so un-maximizing later lands there.
    window.showMaximized();
    // Maximizing may take effect only after the window system responds, so QTRY_VERIFY polls until
    // the state changes or the timeout expires.
    QTRY_VERIFY(window.isMaximized());
    QVERIFY(placements.save(window));
    // What is saved is still the normal geometry, not the maximized frame; only the flag is now
    // true.
    QCOMPARE(placements.load(dpi), (WindowPlacement{QRect(100, 120, 600, 400), true}));

    QWidget maximized;
    QVERIFY(placements.restore(maximized));
    // Before the window is shown, only the maximized state flag can be checked, so leaving that
    // state is tested after showing it.
    QVERIFY(maximized.windowState().testFlag(Qt::WindowMaximized));
    maximized.show();
    QVERIFY(QTest::qWaitForWindowExposed(&maximized));
    maximized.showNormal();
    // showNormal must land on the stored normal geometry, and QTRY_COMPARE waits for the window
    // system to apply it.
    QTRY_COMPARE(maximized.geometry(), QRect(100, 120, 600, 400));
}

void tst_SettingsFiles::placementOnAMissingScreenKeepsOnlyTheSize()
{
    // Edges placed far to the upper left; the stored size is 600 by 400 in 96ths.
    put(WindowPlacementIni::fileName(), "[TavroHauptform]\r\nLeft=-30000\r\nTop=-30000\r\nRight=-29400\r\n"
                                        "Bottom=-29600\r\nMaximized=0\r\n");
    QWidget window;
    window.setGeometry(10, 20, 300, 200);
    const int dpi = qRound(window.screen()->logicalDotsPerInch());
    // restore still succeeds, but it applies only the size scaled to this screen's density and
    // keeps the window's current position.
    QVERIFY(WindowPlacementIni(path(WindowPlacementIni::fileName())).restore(window));
    // At 96 dpi this gives 600 by 400, and at 144 dpi 900 by 600; integer division truncates any
    // remainder.
    QCOMPARE(window.geometry(), QRect(10, 20, 600 * dpi / 96, 400 * dpi / 96));
}

void tst_SettingsFiles::unwritableFolder()
{
    // The parent of the files is a file, so nothing can be written there, not even by root.
    put(QStringLiteral("program"), "x");
    // Every path below a regular file fails to open for writing.
    const QString folder = path(QStringLiteral("program")) + u'/';

    ProgramIni program(folder + ProgramIni::fileName());
    // Reading a file that cannot exist still works and gives the default Fontsize 10.
    QCOMPARE(program.fontSize(), 10);
    QVERIFY(!program.setFontSize(12));
    // The error text names the file that failed.
    QVERIFY(program.lastError().contains(ProgramIni::fileName()));
    // Even the default PDF options fail, since they must be written to the same unreachable file.
    QVERIFY(!program.setPdfOptions({}));

    GridLayoutIni grids(folder + GridLayoutIni::fileName());
    QVERIFY(!grids.save(GridLayoutIni::kundendaten(), {{QStringLiteral("Name"), 100, QStringLiteral("Name"), false}}));
    QVERIFY(grids.lastError().contains(GridLayoutIni::fileName()));

    WindowPlacementIni placements(folder + WindowPlacementIni::fileName());
    QVERIFY(!placements.save({QRect(0, 0, 980, 650), false}, 96));
    QVERIFY(placements.lastError().contains(WindowPlacementIni::fileName()));

    // A field name that cannot be a key refuses the whole layout rather than writing half of it.
    put(GridLayoutIni::fileName(), "[kundendaten1d]\r\nName=100;;Name;;F\r\n");
    GridLayoutIni good(path(GridLayoutIni::fileName()));
    // The invalid key comes second, after a valid one, yet the file below keeps its earlier bytes.
    QVERIFY(!good.save(GridLayoutIni::kundendaten(), {{QStringLiteral("Ort"), 80, QStringLiteral("Ort"), false},
                                                      {QStringLiteral("a=b"), 80, QStringLiteral("x"), false}}));
    // Comparing the whole file shows that neither Ort nor any other part of the section was
    // written.
    QCOMPARE(contents(GridLayoutIni::fileName()), QByteArray("[kundendaten1d]\r\nName=100;;Name;;F\r\n"));
}

// QTEST_MAIN creates the application object the QWidget tests need and runs every slot. The moc
// include supplies the code Q_OBJECT needs for a class declared in a .cpp file.
QTEST_MAIN(tst_SettingsFiles)
#include "tst_settingsfiles.moc"
