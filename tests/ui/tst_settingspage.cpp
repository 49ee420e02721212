/*
 * Qt Test cases drive the program's settings page through its real widgets and check the globals,
 * the INI file and the prompts that each change leaves behind. SettingsFixture starts a program in
 * the per-test folder, runs its start-up step once by calling Timer1Timer directly, and then opens
 * the settings page through its menu action. select() sets a combo box text and emits activated
 * itself, because setCurrentText alone does not emit that signal, so the page's handler runs as it
 * would on a user's choice. Answers for m_prompt are queued before the action that asks, and the
 * recorded messages and questions are compared afterwards. cleanup puts the style back to
 * "Windows" before the shared teardown, so a style changed by one test does not carry over into
 * the next.
 */
#include "FileContents.h"
#include "ProgramFixture.h"
#include "TestSupport.h"
#include "platform/IniStore.h"
#include "platform/Prompt.h"
#include "platform/gui/DataLineEdit.h"
#include "services/ProgramIni.h"
#include "ui/StyleManager.h"
#include "ui/pages/EntryPage.h"
#include "ui/pages/SettingsPage.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>
#include <QSqlQuery>
#include <QTextEdit>
#include <QtTest>

// A started program on its settings page.
class SettingsFixture
{
public:
    // The start-up runs synchronously here, so the database is connected and the page is built
    // before the options action switches to it.
    explicit SettingsFixture(const QString& folder) : program(folder)
    {
        program.form->Timer1Timer();
        page = program.form->AdvEinstellungen;
        program.form->ActProgrammoptionen->trigger();
    }
    // Builds a new IniStore over the program folder's INI file on each call, so every check reads
    // what is on disk at that moment.
    IniStore ini() const { return IniStore(ExePath + ProgramIni::fileName()); }
    void select(QComboBox* box, const QString& text)
    {
        box->setCurrentText(text);
        // For an editable box, setCurrentText only sets the edit text, so a value not in the list
        // still reaches the handler, while the emitted index stays whatever item is current.
        emit box->activated(box->currentIndex());
    }

    Program program;
    SettingsPage* page = nullptr;
};

class TestSettingsPage : public QObject, private ProgramTestBase
{
    Q_OBJECT
private slots:
    void initTestCase() { startProgramTests(); }
    void init() { beginProgramTest(); }
    void cleanup()
    {
        // Runs before the shared teardown so that the next test starts from the "Windows" style
        // even when this one applied another.
        StyleManager::trySetStyle(QStringLiteral("Windows"));
        endProgramTest();
    }

    // 75 to 250 are kept, anything else becomes 100; stored at once, the restart notice every time.
    void magnification_data()
    {
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<int>("stored");
        // Each row is a bound or one step past it: 250 and 75 are kept, while 251 and 74 fall
        // back. The last row chooses the fallback value itself and still expects the notice.
        QTest::newRow("250") << "250" << 250;
        QTest::newRow("251") << "251" << 100;
        QTest::newRow("74") << "74" << 100;
        QTest::newRow("75") << "75" << 75;
        QTest::newRow("100 again") << "100" << 100;
    }
    void magnification()
    {
        QFETCH(QString, chosen);
        QFETCH(int, stored);
        SettingsFixture fx(m_dir->path());
        // Made editable so that values outside the list, such as 251 or 74, can be entered at all.
        fx.page->comboScaleFaktor->setEditable(true);
        fx.select(fx.page->comboScaleFaktor, chosen);
        QCOMPARE(ScaleFactor, stored);
        QCOMPARE(fx.ini().readString(QStringLiteral("Skalierung"), QStringLiteral("ScaleFactor"), {}),
                 QString::number(stored));
        // The box shows the corrected value, so 251 is replaced by 100 in the visible text as
        // well.
        QCOMPARE(fx.page->comboScaleFaktor->currentText(), QString::number(stored));
        // Exactly one restart notice is expected, even when the stored value does not change.
        QCOMPARE(m_prompt.messages, QStringList{SettingsPage::RestartNotice});
    }

    // The size is applied to the global, the form font and the quick menu width at once, but it
    // reaches the INI only when the window closes.
    void fontSizeAppliedAtOnceStoredOnClose()
    {
        SettingsFixture fx(m_dir->path());
        fx.select(fx.page->comboSchriftgroesse, QStringLiteral("12"));
        QCOMPARE(FontSize, 12);
        QCOMPARE(fx.program.form->font().pointSize(), 12);
        // The split view width must equal quickMenuWidth for size 12 at the current work area DPI,
        // so the menu is resized together with the font.
        QCOMPARE(fx.program.form->SplitView1->width(), TForm1::quickMenuWidth(12, WorkareaDPI));
        QVERIFY(fx.ini().readString(QStringLiteral("Grids"), QStringLiteral("Fontsize"), {}).isEmpty());
        // close() has to succeed, and the Fontsize key is expected only after it returns.
        QVERIFY(fx.program.form->close());
        QCOMPARE(fx.ini().readString(QStringLiteral("Grids"), QStringLiteral("Fontsize"), {}), QStringLiteral("12"));
    }

    void mailClientWrittenAtOnce()
    {
        SettingsFixture fx(m_dir->path());
        // The first radio button is the default; each click then writes the MAILMSOUTLOOK key
        // right away as "1" or "0", and the global follows it.
        QVERIFY(fx.page->radioEmailversandMapi->isChecked());
        QCOMPARE(fx.page->radioEmailversand->title(), QStringLiteral("Emailversand"));
        QCOMPARE(fx.page->radioEmailversandMapi->text(), QStringLiteral("Mailprogramm"));
        QCOMPARE(fx.page->radioEmailversandOutlook->text(), QStringLiteral("Entwurf im Mailprogramm"));
        fx.page->radioEmailversandOutlook->click();
        QVERIFY(EmailPerOutlook);
        QCOMPARE(fx.ini().readString(QStringLiteral("Aktualisierung"), QStringLiteral("MAILMSOUTLOOK"), {}),
                 QStringLiteral("1"));
        fx.page->radioEmailversandMapi->click();
        QVERIFY(!EmailPerOutlook);
        QCOMPARE(fx.ini().readString(QStringLiteral("Aktualisierung"), QStringLiteral("MAILMSOUTLOOK"), {}),
                 QStringLiteral("0"));
        // Switching the mail option shows no message, unlike the scale factor.
        QVERIFY(m_prompt.messages.isEmpty());
    }

    void declinedStyleChangesNothing()
    {
        SettingsFixture fx(m_dir->path());
        // This single queued "no" is consumed by the style question.
        m_prompt.answers = {false};
        fx.select(fx.page->comboStyle, QStringLiteral("Windows10 Dark"));
        QCOMPARE(m_prompt.questions,
                 QStringList{QStringLiteral("Möchten Sie den neuen Style Windows10 Dark jetzt verwenden?")});
        QVERIFY(DM2->ADOConnection1->isOpen());
        // After a refusal the program must stay connected and remain on the settings page, and the
        // combo text returns to the active style.
        QCOMPARE(fx.program.form->PageControl1->currentWidget(), static_cast<QWidget*>(fx.page));
        QCOMPARE(StyleManager::activeStyle(), QStringLiteral("Windows"));
        QCOMPARE(CurrentStyle, QStringLiteral("Windows"));
        QCOMPARE(fx.page->comboStyle->currentText(), QStringLiteral("Windows"));
        // The CurrentStyle key is never written when the question is declined.
        QVERIFY(fx.ini().readString(QStringLiteral("Style"), QStringLiteral("CurrentStyle"), {}).isEmpty());
    }

    // The style is stored and applied with the connection closed; the start-up then runs again and
    // ends connected on the entry page, an unsaved sender line saved before.
    void styleChangeEndsConnectedOnTheEntryPage()
    {
        SettingsFixture fx(m_dir->path());
        // The line is cleared with setText and then filled with insert(), so the name goes in the
        // way typed text does.
        fx.page->wwDBEdit1->setText(QString());
        fx.page->wwDBEdit1->insert(QStringLiteral("Firma Müller"));
        // The status count is taken before the change, so any growth proves that the start-up ran
        // again.
        const int steps = fx.program.statuses.size();
        m_prompt.answers = {true};
        fx.select(fx.page->comboStyle, QStringLiteral("Windows10 Green"));
        QCOMPARE(StyleManager::activeStyle(), QStringLiteral("Windows10 Green"));
        QCOMPARE(CurrentStyle, QStringLiteral("Windows10 Green"));
        QCOMPARE(fx.ini().readString(QStringLiteral("Style"), QStringLiteral("CurrentStyle"), {}),
                 QStringLiteral("Windows10 Green"));
        QVERIFY(fx.program.statuses.size() > steps); // the start-up ran again
        QVERIFY(DM2->ADOConnection1->isOpen());
        QCOMPARE(fx.program.form->PageControl1->currentWidget(), static_cast<QWidget*>(fx.program.form->AdvErfassung));
        // The sender line is read straight from the database after the restart, which shows that
        // the edit reached sysdat before the connection was closed.
        QSqlQuery q(DM2->ADOConnection1->database());
        QVERIFY(q.exec(QStringLiteral("SELECT Absenderzeile FROM sysdat")) && q.next());
        QCOMPARE(q.value(0).toString(), QStringLiteral("Firma Müller"));
        // On failure, QVERIFY2 prints every message joined by "|".
        QVERIFY2(m_prompt.messages.isEmpty(), qPrintable(m_prompt.messages.join(QLatin1Char('|'))));
    }

    // A name that is not a style is refused before anything changes.
    void unknownStyleRefused()
    {
        SettingsFixture fx(m_dir->path());
        // Editable so that a name missing from the list can be chosen.
        fx.page->comboStyle->setEditable(true);
        fx.select(fx.page->comboStyle, QStringLiteral("Windows11"));
        QCOMPARE(m_prompt.messages, QStringList{QStringLiteral("Der Style \"Windows11\" ist unbekannt.")});
        // No question is asked and the connection stays open, so the refusal happens before the
        // style question and before the database is closed.
        QVERIFY(m_prompt.questions.isEmpty());
        QVERIFY(DM2->ADOConnection1->isOpen());
        QCOMPARE(CurrentStyle, QStringLiteral("Windows"));
        QVERIFY(fx.ini().readString(QStringLiteral("Style"), QStringLiteral("CurrentStyle"), {}).isEmpty());
    }

    void rowColour()
    {
        SettingsFixture fx(m_dir->path());
        QColor preset;
        // The hook replaces the colour dialog. This first hook records the colour the dialog would
        // start with and returns false, which acts as a cancel.
        fx.page->setColorDialogHook([&preset](QColor& color) {
            preset = color;
            return false;
        });
        QTest::mouseClick(fx.page->lblAlternative, Qt::LeftButton);
        QVERIFY(!preset.isValid()); // no colour yet
        // A cancelled dialog leaves both the global and the INI key unset.
        QCOMPARE(AlternatingRowColor, ProgramIni::NoColor);
        QVERIFY(fx.ini().readString(QStringLiteral("Grids"), QStringLiteral("AlternatingRowColor"), {}).isEmpty());

        // This second hook sets red 0x11, green 0x22 and blue 0x33 and returns true, as an
        // accepted dialog would.
        fx.page->setColorDialogHook([](QColor& color) {
            color = QColor(0x11, 0x22, 0x33);
            return true;
        });
        QTest::mouseClick(fx.page->lblAlternative, Qt::LeftButton);
        // The colour is stored with red in the low byte, so 0x11, 0x22 and 0x33 become 0x332211,
        // which the INI holds as decimal text.
        QCOMPARE(AlternatingRowColor, 0x332211);
        QCOMPARE(fx.ini().readString(QStringLiteral("Grids"), QStringLiteral("AlternatingRowColor"), {}),
                 QString::number(0x332211));
        // Both the label's background and the alternate row colour of the entry page grid take the
        // chosen colour.
        QCOMPARE(fx.page->lblAlternative->palette().color(QPalette::Window), QColor(0x11, 0x22, 0x33));
        QCOMPARE(fx.program.form->AdvErfassung->wwDBGrid3->palette().color(QPalette::AlternateBase),
                 QColor(0x11, 0x22, 0x33));
    }

    // A long sender line with quotes and umlauts is stored as typed when the page is left.
    void senderLineStoredWhenLeavingThePage()
    {
        SettingsFixture fx(m_dir->path());
        // The start mixes &, double and single quotes, a semicolon and a trailing space, which a
        // query built from text would break on.
        QString line = QStringLiteral("Müller & Söhne GmbH, \"Am Hafen\" 7; D-20457 Hamburg, O'Brien ");
        // Appends six-character pieces of umlauts and quotes until the line has at least 300
        // characters; truncate then cuts it to exactly 300, which may split the last piece.
        while (line.size() < 300)
            line += QStringLiteral("äöüß\"'");
        line.truncate(300);
        fx.page->wwDBEdit1->clear();
        fx.page->wwDBEdit1->insert(line); // as typed
        // Switching to the entry page is what leaves the settings page and triggers the save.
        fx.program.form->Erfassung->trigger();
        QSqlQuery q(DM2->ADOConnection1->database());
        QVERIFY(q.exec(QStringLiteral("SELECT Absenderzeile, NameK FROM sysdat")) && q.next());
        // The value must come back character for character, quotes, umlauts and trailing space
        // included.
        QCOMPARE(q.value(0).toString(), line);
        QVERIFY(!q.next()); // still the one company record
        QVERIFY(m_prompt.messages.isEmpty());
    }

    void explanationText()
    {
        SettingsFixture fx(m_dir->path());
        QTextEdit* text = fx.page->wwDBRichEdit1;
        QVERIFY(text->isReadOnly());
        const QStringList paragraphs = text->toPlainText().split(QLatin1Char('\n'));
        QCOMPARE(paragraphs.size(), 9);
        QCOMPARE(paragraphs[0], QStringLiteral("Erklärung zu Ausgang, Eingang, Saldo:"));
        QCOMPARE(paragraphs[4],
                 QStringLiteral("Buchungssaldo somit 3, denn wir haben eine Forderung gegenüber dem Kunden von 3"));
        QVERIFY(paragraphs[8].startsWith(QStringLiteral("Ein negativer Saldo bedeutet")));
        QTextCursor cursor(text->document());
        // After moving one character, charFormat gives the format of the character before the
        // cursor, which is the first character of the heading.
        cursor.movePosition(QTextCursor::NextCharacter);
        QCOMPARE(cursor.charFormat().fontWeight(), int(QFont::Bold));
        // Two lines down the cursor is past the heading, where the text is no longer bold.
        cursor.movePosition(QTextCursor::Down);
        cursor.movePosition(QTextCursor::Down);
        QVERIFY(cursor.charFormat().fontWeight() != int(QFont::Bold));
    }

    // What an INI edited by hand may hold: an unknown style is said and the look stays; a colour
    // that is no number means no colour; the rest of the settings is read as stored.
    void badIniValues()
    {
        // The file is written before the program starts, with CRLF line ends, so the start-up
        // itself has to cope with these values.
        QVERIFY(writeFile(m_dir->filePath(QStringLiteral("VOVOZIDIZADA.INI")),
                          "[Style]\r\nCurrentStyle=Nicht Vorhanden\r\n[Grids]\r\nAlternatingRowColor=rot\r\n"
                          "Fontsize=12\r\n[Skalierung]\r\nScaleFactor=125\r\n"));
        SettingsFixture fx(m_dir->path());
        // Only the unknown style leads to a message; the unreadable colour passes silently.
        QCOMPARE(m_prompt.messages.size(), 1);
        QVERIFY2(m_prompt.messages.first().contains(QStringLiteral("Nicht Vorhanden")),
                 qPrintable(m_prompt.messages.first()));
        QCOMPARE(StyleManager::activeStyle(), QStringLiteral("Windows"));
        // The combo box shows the stored name even though the active style is still "Windows".
        QCOMPARE(fx.page->comboStyle->currentText(), QStringLiteral("Nicht Vorhanden"));
        QCOMPARE(AlternatingRowColor, ProgramIni::NoColor);
        QCOMPARE(FontSize, 12);
        // Font size 12 and scale factor 125, which lies within 75 to 250, are taken as stored, so
        // one bad key does not discard the others.
        QCOMPARE(ScaleFactor, 125);
        QVERIFY(DM2->ADOConnection1->isOpen());
    }
};

// QTEST_MAIN creates the application object and runs every private slot in order; the moc include
// is needed because the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TestSettingsPage)
#include "tst_settingspage.moc"
