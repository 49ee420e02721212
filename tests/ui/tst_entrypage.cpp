/*
 * Exercises the entry page, where movements are typed into the grid bound to
 * DM2->tablebewegungenNeu, through toolbar buttons, keys, menus and cell editors. The checks cover
 * the data set's state, the rows stored in LeergutBewegungen and the prompts raised. EntryFixture
 * starts the program, optionally seeds customers, kinds and numbered movements straight into the
 * database, and refreshes the data sets so the grid sees them. Its helpers open a cell editor,
 * find toolbar buttons by object name and count rows by SQL. init fixes the clock at 4 March 2026,
 * 9:30, so default dates, week numbers, creation stamps and the log file name can be predicted;
 * tests that type call showActive first.
 */
#include "ProgramFixture.h"
#include "TestSupport.h"
#include "platform/Clock.h"
#include "platform/Prompt.h"
#include "platform/gui/DataGrid.h"
#include "platform/gui/DataNavigator.h"
#include "platform/gui/FilterDialog.h"
#include "platform/gui/GridLayoutIni.h"
#include "platform/report/gui/ReportPreview.h"
#include "services/LogAndWeb.h"
#include "services/ReportService.h"
#include "ui/pages/EntryPage.h"

#include <QAction>
#include <QComboBox>
#include <QCompleter>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QSqlQuery>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QtTest>

// A started program on its entry page, with two customers, two kinds and `movements` movements.
class EntryFixture
{
public:
    // With seed false the tables stay empty, for tests that only look at layout.
    EntryFixture(const QString& folder, int movements, bool seed = true) : program(folder)
    {
        program.form->Timer1Timer();
        page = program.form->AdvErfassung;
        grid = page->wwDBGrid3;
        if (!seed)
            return;
        Connection& db = *DM2->ADOConnection1;
        db.execute(QStringLiteral("INSERT INTO Kunden (Kundennummer, Kundenname) VALUES (1, 'Meier'), (2, 'Müller')"));
        db.execute(QStringLiteral("INSERT INTO Palettenarten (Palettenart_Referenz, Palettenart, LeergutWert) VALUES "
                                  "(7, 'Europalette', 12.5), (8, 'Gitterbox', 90)"));
        // Movement i gets customer 1 + i%2, kind 7 + i%2, date 1 Jan 2025 plus i days, i out, 0
        // in, balance i and remark "m<i>". For example, i = 3 gives customer 2, kind 8, 4 Jan
        // 2025, 3 out and "m3".
        for (int i = 0; i < movements; ++i)
            db.execute(QStringLiteral("INSERT INTO LeergutBewegungen (Kundennummer, Palettenart_Referenz, Datum, "
                                      "geliefert, zurück, Buchungssaldo, Bemerkung) VALUES (?, ?, ?, ?, 0, ?, ?)"),
                       {1 + i % 2, 7 + i % 2, QDateTime(QDate(2025, 1, 1).addDays(i), QTime(0, 0)), i, i,
                        QStringLiteral("m%1").arg(i)});
        // The inserts bypass the data sets, so each is refreshed to load the new rows.
        for (DataSet* ds : {DM2->tablekunden, DM2->tablePalettenarten, DM2->tablebewegungenNeu})
            ds->refresh();
    }

    QModelIndex cell(int row, const QString& field) const
    {
        return grid->model()->index(row, grid->columnOfField(field));
    }
    // The cell is made current and then opened, so the editor belongs to that cell. The editor is
    // found by object name, by default the field name plus "Editor" (for example
    // "geliefertEditor"); lookup columns pass their own name. The result is null when no such
    // child exists, so callers QVERIFY it.
    template <typename Editor> Editor* edit(int row, const QString& field, const QString& name = {})
    {
        grid->setCurrentIndex(cell(row, field));
        grid->edit(cell(row, field));
        return grid->findChild<Editor*>(name.isEmpty() ? field + QStringLiteral("Editor") : name);
    }
    // The window shown and active on the entry page, for typing.
    bool showActive()
    {
        program.form->show();
        // Showing the window starts the start-up again; it already ran.
        program.form->Timer1->stop();
        program.form->showPage(QStringLiteral("AdvErfassung"));
        program.form->activateWindow();
        // This returns whether the window became active within QTest's wait.
        return QTest::qWaitForWindowActive(program.form.get());
    }
    QToolButton* button(const char* name) const
    {
        return program.form->findChild<QToolButton*>(QString::fromLatin1(name));
    }
    // This returns the first column of the first row as an int, or -1 when the query fails or
    // returns no row.
    int count(const QString& sql) const
    {
        QSqlQuery q(DM2->ADOConnection1->database());
        return q.exec(sql) && q.next() ? q.value(0).toInt() : -1;
    }

    Program program;
    EntryPage* page = nullptr;
    DataGrid* grid = nullptr;
};

class TestEntryPage : public QObject, private ProgramTestBase
{
    Q_OBJECT
private slots:
    void initTestCase() { startProgramTests(); }
    void init()
    {
        beginProgramTest();
        // The fixed date is week 10 of 2026, which several tests expect.
        Clock::fix(QDateTime(QDate(2026, 3, 4), QTime(9, 30)));
    }
    void cleanup()
    {
        // The fixed time is replaced by a null QDateTime before the program is torn down.
        Clock::fix(QDateTime());
        endProgramTest();
    }

    void bookingThroughTheGrid()
    {
        EntryFixture fx(m_dir->path(), 3);
        QCOMPARE(fx.program.form->PageControl1->currentWidget(), static_cast<QWidget*>(fx.program.form->AdvErfassung));
        fx.button("DBAdvToolBarButton5")->click(); // insert
        QCOMPARE(DM2->tablebewegungenNeu->state(), DataSet::State::Insert);
        const int row = DM2->tablebewegungenNeu->currentPos();

        // The customer is typed by name; Müller is customer 2.
        auto* kunde = fx.edit<QComboBox>(row, QStringLiteral("Kundenname"), QStringLiteral("lookupKunde"));
        QVERIFY(kunde);
        kunde->setEditText(QStringLiteral("Müller"));
        auto* art =
            fx.edit<QComboBox>(row, QStringLiteral("Palettenart_Referenz"), QStringLiteral("lookupPalettenart"));
        QVERIFY(art);
        // The kind is typed as its reference number, not its name.
        art->setEditText(QStringLiteral("8"));
        auto* ausgang = fx.edit<QLineEdit>(row, QStringLiteral("geliefert"));
        QVERIFY(ausgang);
        ausgang->setText(QStringLiteral("12"));
        fx.grid->setCurrentIndex(fx.cell(row, QStringLiteral("Bemerkung"))); // commits the editor
        fx.button("DBAdvToolBarButton8")->click();                           // post

        QVERIFY2(m_prompt.messages.isEmpty(), qPrintable(m_prompt.messages.join(QLatin1Char('|'))));
        QCOMPARE(DM2->tablebewegungenNeu->state(), DataSet::State::Browse);
        QSqlQuery q(DM2->ADOConnection1->database());
        QVERIFY(q.exec(QStringLiteral("SELECT Kundennummer, Palettenart_Referenz, geliefert, zurück, Buchungssaldo, "
                                      "KW FROM LeergutBewegungen ORDER BY ID DESC LIMIT 1")) &&
                q.next());
        // No date was typed, so the row takes the default date from the fixed clock, which gives
        // KW 10. The balance is 12 out minus 0 in.
        QCOMPARE(q.value(0).toDouble(), 2.0);
        QCOMPARE(q.value(1).toDouble(), 8.0);
        QCOMPARE(q.value(2).toDouble(), 12.0);
        QCOMPARE(q.value(3).toDouble(), 0.0);
        QCOMPARE(q.value(4).toDouble(), 12.0);
        QCOMPARE(q.value(5).toInt(), 10); // 4 March 2026
        QCOMPARE(DM2->tablebewegungenNeu->fieldByName(QStringLiteral("Kundenname"))->asString(),
                 QStringLiteral("Müller"));
    }

    void bookingRefusedWithoutKindOrCustomer_data()
    {
        QTest::addColumn<bool>("withCustomer");
        QTest::addColumn<QString>("message");
        // Both rows expect the kind message: with or without a customer, the missing kind is
        // reported.
        QTest::newRow("nothing") << false << "Sie müssen eine Leergutart festlegen";
        QTest::newRow("customer only") << true << "Sie müssen eine Leergutart festlegen";
    }
    void bookingRefusedWithoutKindOrCustomer()
    {
        QFETCH(bool, withCustomer);
        QFETCH(QString, message);
        EntryFixture fx(m_dir->path(), 2);
        fx.button("DBAdvToolBarButton5")->click();
        const int row = DM2->tablebewegungenNeu->currentPos();
        if (withCustomer) {
            fx.edit<QComboBox>(row, QStringLiteral("Kundenname"), QStringLiteral("lookupKunde"))
                ->setEditText(QStringLiteral("Meier"));
            // Moving to another cell commits the customer editor before posting.
            fx.grid->setCurrentIndex(fx.cell(row, QStringLiteral("Bemerkung")));
        }
        fx.button("DBAdvToolBarButton8")->click();
        QCOMPARE(m_prompt.messages, QStringList{message});
        // The refused row stays in insert mode and nothing is stored: still the 2 seeded rows.
        QCOMPARE(DM2->tablebewegungenNeu->state(), DataSet::State::Insert);
        QCOMPARE(fx.count(QStringLiteral("SELECT count(*) FROM LeergutBewegungen")), 2);

        // A kind typed that is not in the list is refused.
        m_prompt.messages.clear();
        // Only 7 and 8 exist, so 99 is refused when the cell is left, and the field stays null.
        fx.edit<QComboBox>(row, QStringLiteral("Palettenart_Referenz"), QStringLiteral("lookupPalettenart"))
            ->setEditText(QStringLiteral("99"));
        fx.grid->setCurrentIndex(fx.cell(row, QStringLiteral("Bemerkung")));
        QCOMPARE(m_prompt.messages, QStringList{QStringLiteral("Sie dürfen nur Werte aus der Liste wählen")});
        QVERIFY(DM2->tablebewegungenNeu->fieldByName(QStringLiteral("Palettenart_Referenz"))->isNull());
    }

    // A pending row the rules refuse (no kind) stands for every row that cannot be saved.
    void listSwitchKeepsARowThatCannotBeSaved()
    {
        EntryFixture fx(m_dir->path(), 3);
        fx.button("DBAdvToolBarButton5")->click();
        // The remark is set on the field directly, without an editor, so the row is pending but
        // has no kind.
        DM2->tablebewegungenNeu->fieldByName(QStringLiteral("Bemerkung"))->setValue(QStringLiteral("halb getippt"));
        fx.button("Button14")->click();
        QCOMPARE(m_prompt.messages, QStringList{QStringLiteral("Sie müssen eine Leergutart festlegen")});
        QCOMPARE(DM2->tablebewegungenNeu->state(), DataSet::State::Insert);
        QCOMPARE(DM2->tablebewegungenNeu->fieldByName(QStringLiteral("Bemerkung"))->asString(),
                 QStringLiteral("halb getippt"));
        // The caption is unchanged, so the list was not switched.
        QCOMPARE(fx.button("Button14")->text(), QStringLiteral("alle anzeigen"));

        // Once it can be saved, the switch goes through and the row is stored.
        DM2->tablebewegungenNeu->fieldByName(QStringLiteral("Palettenart_Referenz"))->setValue(7);
        DM2->tablebewegungenNeu->fieldByName(QStringLiteral("Kundennummer"))->setValue(1);
        fx.button("Button14")->click();
        // The caption now offers the short list again, which shows the switch to all rows
        // happened; the row is stored once.
        QCOMPARE(fx.button("Button14")->text(), QStringLiteral("TOP 25 anzeigen"));
        QCOMPARE(fx.count(QStringLiteral("SELECT count(*) FROM LeergutBewegungen WHERE Bemerkung = 'halb getippt'")),
                 1);
    }

    void closeWithARowThatCannotBeSaved_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("closed");
        QTest::addColumn<int>("questions");
        // "no" keeps the window with one question, "yes" discards the row and closes, and a
        // shutdown closes without asking.
        QTest::newRow("user stays") << "no" << false << 1;
        QTest::newRow("user discards") << "yes" << true << 1;
        QTest::newRow("session ends") << "shutdown" << true << 0;
    }
    void closeWithARowThatCannotBeSaved()
    {
        QFETCH(QString, how);
        QFETCH(bool, closed);
        QFETCH(int, questions);
        EntryFixture fx(m_dir->path(), 1);
        fx.program.form->show();
        fx.button("DBAdvToolBarButton5")->click();
        DM2->tablebewegungenNeu->fieldByName(QStringLiteral("Bemerkung"))
            ->setValue(QStringLiteral("Lieferschein 4711"));
        // true is queued only for "yes"; in the shutdown case the queued answer is not used, as no
        // question is asked.
        m_prompt.answers << (how == QLatin1String("yes"));
        if (how == QLatin1String("shutdown"))
            fx.program.form->closeForShutdown();
        else
            fx.program.form->close();

        QCOMPARE(fx.program.form->isVisible(), !closed);
        QCOMPARE(m_prompt.questions.size(), questions);
        // The connection closes together with the window.
        QCOMPARE(DM2->ADOConnection1->isOpen(), !closed);
        if (!closed)
            QCOMPARE(DM2->tablebewegungenNeu->state(), DataSet::State::Insert);
        if (how == QLatin1String("shutdown")) {
            // The log file is named after the fixed date. The discarded row is written there as
            // field=value pairs.
            QFile log(QDir(m_dir->path()).filePath(QStringLiteral("log/2026_03_04.txt")));
            QVERIFY(log.open(QIODevice::ReadOnly));
            QVERIFY(QString::fromUtf8(log.readAll()).contains(QStringLiteral("Bemerkung=Lieferschein 4711")));
        }
    }

    // Text still in an open cell editor is part of what every action saves, leaves or copies.
    void openEditorTextIsTaken_data()
    {
        QTest::addColumn<QString>("action");
        QTest::newRow("duplicate button") << "duplicate";
        QTest::newRow("Ctrl+U in the editor") << "ctrl+u";
        QTest::newRow("list switch") << "switch";
        QTest::newRow("close") << "close";
    }
    void openEditorTextIsTaken()
    {
        QFETCH(QString, action);
        EntryFixture fx(m_dir->path(), 3);
        QVERIFY(fx.showActive());
        // Row 0 is the first row the list shows. What is typed is read back from the editor,
        // whatever text it held before.
        auto* editor = fx.edit<QLineEdit>(0, QStringLiteral("Bemerkung"));
        QVERIFY(editor);
        QTRY_COMPARE(QApplication::focusWidget(), editor);
        QTest::keyClicks(editor, QStringLiteral(" neu"));
        const QString typed = editor->text();

        if (action == QLatin1String("duplicate"))
            fx.button("btnduplizieren")->click();
        else if (action == QLatin1String("ctrl+u"))
            QTest::keyClick(editor, Qt::Key_U, Qt::ControlModifier);
        else if (action == QLatin1String("switch"))
            fx.button("Button14")->click();
        else
            QVERIFY(fx.program.form->close());

        QVERIFY2(m_prompt.messages.isEmpty(), qPrintable(m_prompt.messages.join(QLatin1Char('|'))));
        // The row with the typed remark exists exactly once. For duplicate and Ctrl+U that is the
        // saved source, while the copy is still pending.
        if (action != QLatin1String("close")) {
            QCOMPARE(
                fx.count(QStringLiteral("SELECT count(*) FROM LeergutBewegungen WHERE Bemerkung = '%1'").arg(typed)),
                1);
        } else {
            // The connection is closed with the window: look into the file.
            DM2->ADOConnection1->open();
            QCOMPARE(
                fx.count(QStringLiteral("SELECT count(*) FROM LeergutBewegungen WHERE Bemerkung = '%1'").arg(typed)),
                1);
        }
        // The copy stays in insert mode and carries the typed remark, not the text the editor held
        // before.
        if (action == QLatin1String("duplicate") || action == QLatin1String("ctrl+u")) {
            QCOMPARE(DM2->tablebewegungenNeu->state(), DataSet::State::Insert);
            QCOMPARE(DM2->tablebewegungenNeu->fieldByName(QStringLiteral("Bemerkung"))->asString(), typed);
        }
    }

    // Ctrl+U copies the entry list's current movement whichever page is shown; the copy waits in
    // the list and is booked when the list is next closed.
    void duplicateFromAnyPage_data()
    {
        // Each value is the object name of an action, found with findChild on the form.
        QTest::addColumn<QString>("page"); // the action that shows it
        QTest::newRow("entry page") << "Erfassung";
        QTest::newRow("customers page") << "ActKunden";
        QTest::newRow("movements page") << "ActBewegungenEinzeln";
        QTest::newRow("statistics page") << "ActSonstigeStatistik";
    }
    void duplicateFromAnyPage()
    {
        QFETCH(QString, page);
        EntryFixture fx(m_dir->path(), 3);
        DataSet* list = DM2->tablebewegungenNeu;
        list->first(); // m2: customer 1, kind 7, 2 out, dated 3 Jan 2025
        const QString source = list->fieldByName(QStringLiteral("Bemerkung"))->asString();

        // The chosen page is shown first, so the copy is made while that page, not the entry page,
        // is shown.
        fx.program.form->findChild<QAction*>(page)->trigger();
        fx.program.form->Actduplizieren->trigger();
        QCOMPARE(list->state(), DataSet::State::Insert);
        QVERIFY(list->fieldByName(QStringLiteral("ID"))->isNull());
        QCOMPARE(list->fieldByName(QStringLiteral("Bemerkung"))->asString(), source);
        QCOMPARE(list->fieldByName(QStringLiteral("Kundennummer"))->asFloat(), 1.0);
        QCOMPARE(list->fieldByName(QStringLiteral("geliefert"))->asFloat(), 2.0);
        // Customer, quantity and remark are copied, but the ID is left empty. The date becomes
        // today at midnight from the fixed clock, giving year 2026 and week 10. The creation stamp
        // and the user are set anew.
        QCOMPARE(list->fieldByName(QStringLiteral("Datum"))->asDateTime(), QDateTime(QDate(2026, 3, 4), QTime(0, 0)));
        QCOMPARE(list->fieldByName(QStringLiteral("Jahr"))->asInteger(), 2026);
        QCOMPARE(list->fieldByName(QStringLiteral("KW"))->asInteger(), 10);
        QCOMPARE(list->fieldByName(QStringLiteral("ErstelltAm"))->asDateTime(), Clock::now());
        QCOMPARE(list->fieldByName(QStringLiteral("ErstelltBenutzer"))->asString(), WindowsUser);

        // Showing the entry page again books the pending copy.
        fx.program.form->Erfassung->trigger();
        QVERIFY2(m_prompt.messages.isEmpty(), qPrintable(m_prompt.messages.join(QLatin1Char('|'))));
        QCOMPARE(list->state(), DataSet::State::Browse);
        // Jahr = 2026 picks out the copy, because every seeded movement is dated 2025.
        QCOMPARE(
            fx.count(QStringLiteral("SELECT count(*) FROM LeergutBewegungen WHERE Bemerkung = '%1' AND Jahr = 2026")
                         .arg(source)),
            1);
    }

    void toggleBetweenLatestAndAll()
    {
        EntryFixture fx(m_dir->path(), 30);
        // Of 30 movements, 20 are shown at first.
        QCOMPARE(DM2->tablebewegungenNeu->recordCount(), 20);
        QToolButton* toggle = fx.button("Button14");
        QCOMPARE(toggle->text(), QStringLiteral("alle anzeigen"));
        toggle->click();
        // "alle anzeigen" shows all 30; the caption then offers the short list, which loads 25.
        QCOMPARE(DM2->tablebewegungenNeu->recordCount(), 30);
        QCOMPARE(toggle->text(), QStringLiteral("TOP 25 anzeigen"));
        toggle->click();
        QCOMPARE(DM2->tablebewegungenNeu->recordCount(), 25);
        QCOMPARE(toggle->text(), QStringLiteral("alle anzeigen"));
        DM2->tablebewegungenNeu->first();
        // The list is newest first, and m29 has the latest date, 30 Jan 2025.
        QCOMPARE(DM2->tablebewegungenNeu->fieldByName(QStringLiteral("Bemerkung"))->asString(), QStringLiteral("m29"));
    }

    void deleteAsksFirst()
    {
        EntryFixture fx(m_dir->path(), 3);
        // The first question is answered No and the second Yes.
        m_prompt.answers << false << true;
        fx.button("DBAdvToolBarButton6")->click();
        QCOMPARE(m_prompt.questions, QStringList{QStringLiteral("Datensatz löschen?")});
        QCOMPARE(fx.count(QStringLiteral("SELECT count(*) FROM LeergutBewegungen")), 3);
        // The second click asks again; only the first question is compared above.
        fx.button("DBAdvToolBarButton6")->click();
        QCOMPARE(fx.count(QStringLiteral("SELECT count(*) FROM LeergutBewegungen")), 2);

        // The same from the grid's keyboard.
        m_prompt.answers << false << true;
        // Ctrl+Delete on the grid takes the same path as the delete button, with its own question,
        // giving 4 questions in all.
        QTest::keyClick(fx.grid, Qt::Key_Delete, Qt::ControlModifier);
        QCOMPARE(fx.count(QStringLiteral("SELECT count(*) FROM LeergutBewegungen")), 2);
        QTest::keyClick(fx.grid, Qt::Key_Delete, Qt::ControlModifier);
        QCOMPARE(fx.count(QStringLiteral("SELECT count(*) FROM LeergutBewegungen")), 1);
        QCOMPARE(m_prompt.questions.size(), 4);
    }

    // Every button of the toolbar stays in view: with its caption where the page is wide enough,
    // as an icon with its hint where it is not; none goes behind the toolbar's "»".
    void toolbarKeepsEveryButtonInView_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("captions");
        // At the design width the buttons show captions; at the smallest window width they show
        // icons only.
        QTest::newRow("design size") << 1280 << true;
        QTest::newRow("smallest window") << 980 << false;
    }
    void toolbarKeepsEveryButtonInView()
    {
        QFETCH(int, width);
        QFETCH(bool, captions);
        // The tables are left empty; only the toolbar is looked at.
        EntryFixture fx(m_dir->path(), 0, false);
        TForm1& form = *fx.program.form;
        // Shown wide, then made narrower, as the user drags it.
        form.resize(1280, 800);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        form.Timer1->stop(); // the show arms the start-up again; it ran already
        QVERIFY(form.showPage(QStringLiteral("AdvErfassung")));
        form.resize(width, 800);
        // QTRY_ waits for the resize to be applied to the window.
        QTRY_COMPARE(form.width(), width);
        QToolBar* bar = fx.page->AdvToolBar2;
        for (const char* name :
             {"AdvToolBarButton27", "btnduplizieren", "btnberichtsbearbeitung", "btnberichtsvorschau",
              "btnberichtdrucken", "btndruckkopie", "speedbutton4", "AdvToolBarButton20"}) {
            auto* button = bar->findChild<QToolButton*>(QString::fromLatin1(name));
            QVERIFY(button);
            QTRY_COMPARE(button->toolButtonStyle(), captions ? Qt::ToolButtonTextOnly : Qt::ToolButtonIconOnly);
            // A button placed inside the bar's rectangle is not in the overflow menu behind "»".
            QTRY_VERIFY2(button->isVisible() && bar->rect().contains(button->geometry()), name);
            // With captions hidden, the icon and tooltip are what identify the button, so both
            // must be set.
            QVERIFY(!button->icon().isNull());
            QVERIFY(!button->toolTip().isEmpty());
        }
    }

    void exportButtonWritesTheList_data()
    {
        QTest::addColumn<bool>("programForIt");
        QTest::newRow("opened") << true;
        QTest::newRow("no program opens it") << false;
    }

    void exportButtonWritesTheList()
    {
        QFETCH(bool, programForIt);
        EntryFixture fx(m_dir->path(), 4);
        QString opened;
        // The opener records the path and reports whether a program opened the file.
        GF->logAndWeb().setFileOpener([&](const QString& path) {
            opened = path;
            return programForIt;
        });
        fx.button("speedbutton4")->click();
        // The list is written to a fixed name in the program folder; a non-empty file shows that
        // rows were written.
        const QString path = ExePath + QStringLiteral("Erfassungsliste.xls");
        QCOMPARE(opened, path);
        QVERIFY(QFileInfo(opened).size() > 0);
        // Where nothing opens the file, the user learns where it is.
        QCOMPARE(m_prompt.messages, programForIt ? QStringList() : QStringList{LogAndWeb::notOpenedMessage(path)});
        if (!programForIt)
            QVERIFY(m_prompt.messages.first().contains(path));
    }

    void voucherPreviewShowsTheList()
    {
        EntryFixture fx(m_dir->path(), 4);
        // The report template is copied into the program folder, where the preview looks for it.
        QVERIFY(QFile::copy(QStringLiteral(VOVOZIDIZADA_REPORTS_DIR "/Erfassungsbeleg.fr3"),
                            ExePath + QStringLiteral("Erfassungsbeleg.fr3")));
        int pages = -1;
        QString caption;
        // The hook receives the preview and records its page count and title.
        GF->reports().setPreviewHook([&](Report::ReportPreview& preview) {
            pages = preview.document().pages.size();
            caption = preview.windowTitle();
        });
        fx.button("btnberichtsvorschau")->click();
        QVERIFY2(m_prompt.messages.isEmpty(), qPrintable(m_prompt.messages.join(QLatin1Char('|'))));
        // Four movements fit on one page of the report.
        QCOMPARE(pages, 1);
        QVERIFY(caption.endsWith(QStringLiteral(" - ") + ExePath + QStringLiteral("Erfassungsbeleg.fr3")));
        // After the preview, entry 2 of BerichtsDatasets is the entry list's data set.
        QCOMPARE(BerichtsDatasets[2], DM2->tablebewegungenNeu);
    }

    void cutOffTextShowsAGreyWrappingHint()
    {
        EntryFixture fx(m_dir->path(), 1);
        fx.program.form->show();
        DataSet* list = DM2->tablebewegungenNeu;
        list->edit();
        list->fieldByName(QStringLiteral("Bemerkung"))
            ->setValue(QStringLiteral("eine lange Bemerkung, die nicht passt"));
        list->post();
        const int column = fx.grid->columnOfField(QStringLiteral("Bemerkung"));
        // A column 30 pixels wide cuts the remark, so a tooltip event over the cell should raise
        // the grid's hint window with the full text.
        fx.grid->setColumnWidth(column, 30);
        const QRect cell = fx.grid->visualRect(fx.cell(0, QStringLiteral("Bemerkung")));
        QHelpEvent help(QEvent::ToolTip, cell.center(), fx.grid->viewport()->mapToGlobal(cell.center()));
        QCoreApplication::sendEvent(fx.grid->viewport(), &help);
        QLabel* hint = fx.grid->hintWindow();
        QVERIFY(hint);
        QCOMPARE(hint->objectName(), QStringLiteral("wwDBGrid3HintWindow"));
        QVERIFY(hint->isVisible());
        QCOMPARE(hint->text(), QStringLiteral("eine lange Bemerkung, die nicht passt"));
        QCOMPARE(hint->palette().color(QPalette::Window), QColor(0xEB, 0xEB, 0xEB));
        QVERIFY(hint->wordWrap());
        // The hint wraps long text and is limited to 400 pixels high.
        QCOMPARE(hint->maximumHeight(), 400);
    }

    void titleMenuFiltersAndChoosesColumns()
    {
        EntryFixture fx(m_dir->path(), 2);
        const int bemerkung = fx.grid->columnOfField(QStringLiteral("Bemerkung"));
        QMenu* menu = fx.grid->titleMenu(bemerkung);
        QVERIFY(menu);
        // The filter entry opens the page's filter dialog; it is rejected so no filter is left
        // behind.
        menu->findChild<QAction*>(QStringLiteral("titleMenuFilter"))->trigger();
        QVERIFY(fx.page->wwFilterDialog1->isVisible());
        fx.page->wwFilterDialog1->reject();

        auto* columns = menu->findChild<QMenu*>(QStringLiteral("titleMenuColumns"));
        QVERIFY(columns);
        QAction* column = nullptr;
        // The columns submenu has one checkable action per column, titled by field name; the
        // checked state means shown.
        for (QAction* a : columns->actions())
            if (a->text() == QStringLiteral("Bemerkung"))
                column = a;
        QVERIFY(column && column->isChecked());
        column->toggle();
        // logicalIndex maps the visual position to the header section that is hidden.
        QVERIFY(fx.grid->horizontalHeader()->isSectionHidden(fx.grid->horizontalHeader()->logicalIndex(bemerkung)));
    }

    // From the keyboard alone: "+" puts the cursor into the customer of the new row; a value
    // refused stays in its cell as typed, with the focus, to be put right; Escape twice leaves the
    // row unsaved.
    void typingANewRow()
    {
        EntryFixture fx(m_dir->path(), 3);
        QVERIFY(fx.showActive());
        // focusWidget is looked up again for each character, so keys follow the focus when an
        // editor opens partway through a word.
        const auto type = [](const QString& keys) {
            for (const QChar key : keys)
                QTest::keyClicks(QApplication::focusWidget(), QString(key));
        };
        // The result is true when the named editor or one of its children, such as a combo's line
        // edit, has the focus.
        const auto typingInto = [&fx](const QString& name) {
            QWidget* editor = fx.grid->findChild<QWidget*>(name);
            QWidget* focus = QApplication::focusWidget();
            return editor && focus && (focus == editor || editor->isAncestorOf(focus));
        };
        DataSet* list = DM2->tablebewegungenNeu;

        fx.button("DBAdvToolBarButton5")->click();
        const int row = list->currentPos();
        // The insert button puts the focus on the grid at the new row's customer cell.
        QCOMPARE(QApplication::focusWidget(), fx.grid);
        QCOMPARE(fx.grid->currentIndex(), fx.cell(row, QStringLiteral("Kundenname")));

        // "Trinkhalle" is not a customer, so Tab is refused: a message is shown, the editor keeps
        // the text and the focus, and no customer number is set.
        type(QStringLiteral("Trinkhalle"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(m_prompt.messages, QStringList{QStringLiteral("Sie dürfen nur Werte aus der Liste wählen")});
        QVERIFY(typingInto(QStringLiteral("lookupKunde")));
        auto* customer = fx.grid->findChild<QComboBox*>(QStringLiteral("lookupKunde"));
        QCOMPARE(customer->currentText(), QStringLiteral("Trinkhalle"));
        QVERIFY(list->fieldByName(QStringLiteral("Kundennummer"))->isNull());

        // Put right, on to the kind and past the kind's name to the date.
        customer->lineEdit()->selectAll();
        type(QStringLiteral("Meier"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QVERIFY(typingInto(QStringLiteral("lookupPalettenart")));
        // Kind 8 is typed by reference. Tab skips the kind's name column and lands on the date.
        type(QStringLiteral("8"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(fx.grid->currentIndex(), fx.cell(row, QStringLiteral("Datum")));
        // Meier is customer 1.
        QCOMPARE(list->fieldByName(QStringLiteral("Kundennummer"))->asFloat(), 1.0);

        // 31 February does not exist. The editor keeps the text, and the field keeps its default
        // date, the fixed today.
        type(QStringLiteral("31.02.2026"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(m_prompt.messages.size(), 2);
        QCOMPARE(m_prompt.messages.last(),
                 QStringLiteral("'31.02.2026' ist kein gültiges Datum für das Feld \"Datum\"."));
        QVERIFY(typingInto(QStringLiteral("DatumEditor")));
        QCOMPARE(fx.grid->findChild<QWidget*>(QStringLiteral("DatumEditor"))->findChild<QLineEdit*>()->text(),
                 QStringLiteral("31.02.2026"));
        QCOMPARE(list->fieldByName(QStringLiteral("Datum"))->value().toDateTime().date(), QDate(2026, 3, 4));

        // Programm > Beenden from the keyboard: the refused date keeps the program open, it is not
        // booked as today's.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_P, Qt::AltModifier);
        QVERIFY(QApplication::activePopupWidget());
        QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_B);
        QVERIFY(fx.program.form->isVisible());
        QVERIFY2(m_prompt.messages.size() == 3, qPrintable(m_prompt.messages.join(QLatin1Char('|'))));
        // The third message repeats the date message, so leaving is stopped by the same refusal
        // and no row is stored.
        QCOMPARE(m_prompt.messages.last(), m_prompt.messages.at(1));
        QCOMPARE(fx.count(QStringLiteral("SELECT count(*) FROM LeergutBewegungen")), 3);
        QTRY_VERIFY(typingInto(QStringLiteral("DatumEditor")));

        // The first Escape closes the editor but the row stays in insert mode; the second cancels
        // the insert, with no new message.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QCOMPARE(list->state(), DataSet::State::Insert);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QCOMPARE(list->state(), DataSet::State::Browse);
        QCOMPARE(list->recordCount(), 3);
        QCOMPARE(fx.count(QStringLiteral("SELECT count(*) FROM LeergutBewegungen")), 3);
        QCOMPARE(m_prompt.messages.size(), 3);
    }

    // Typing in the customer cell drops the list down on the customers whose names begin with the
    // text, with number and e-mail to tell two of one name apart; the row taken keeps its own number.
    void customerListDropsDownWhileTyping_data()
    {
        QTest::addColumn<int>("row");
        // The rows list the keys pressed after "me" has been typed.
        QTest::addColumn<QList<int>>("keys"); // after "me"
        QTest::addColumn<double>("customer"); // of the movement, stored after posting
        QTest::addColumn<QString>("cell");    // the field of the current cell afterwards
        // Enter takes the row and, as in every cell, moves on to the next one.
        QTest::newRow("first Meier, Enter")
            << 1 << QList<int>{Qt::Key_Down, Qt::Key_Return} << 1.0 << "Palettenart_Referenz";
        QTest::newRow("second Meier, Enter")
            << 1 << QList<int>{Qt::Key_Down, Qt::Key_Down, Qt::Key_Return} << 3.0 << "Palettenart_Referenz";
        // On row 2, Up from no selection goes to the last entry, Meier number 3, and Tab takes it
        // and moves on.
        QTest::newRow("second Meier, Tab on to the kind")
            << 2 << QList<int>{Qt::Key_Up, Qt::Key_Tab} << 3.0 << "Palettenart_Referenz";
        // Escape closes only the drop-down and leaves "me" in the editor. The cell's own Escape
        // then restores the row's customer 2.
        QTest::newRow("Escape, then the cell's Escape") << 1 << QList<int>{Qt::Key_Escape} << 2.0 << "Kundenname";
    }
    void customerListDropsDownWhileTyping()
    {
        QFETCH(int, row);
        QFETCH(QList<int>, keys);
        QFETCH(double, customer);
        QFETCH(QString, cell);
        EntryFixture fx(m_dir->path(), 3);
        Connection& db = *DM2->ADOConnection1;
        // A second Meier with another e-mail makes two customers of one name; Müller does not
        // begin with "me".
        db.execute(QStringLiteral("UPDATE Kunden SET Email = 'meier@bonn.de' WHERE Kundennummer = 1"));
        db.execute(QStringLiteral("INSERT INTO Kunden (Kundennummer, Kundenname, Email) VALUES (3, 'Meier', "
                                  "'meier@ulm.de')"));
        DM2->tablekunden->refresh();
        QVERIFY(fx.showActive());
        DataSet* list = DM2->tablebewegungenNeu;
        // setRecNo counts from 1, so row + 1 selects grid row `row`. The ID is kept to find the
        // movement after posting.
        list->setRecNo(row + 1);
        const int id = list->fieldByName(QStringLiteral("ID"))->asInteger();

        auto* picker = fx.edit<QComboBox>(row, QStringLiteral("Kundenname"), QStringLiteral("lookupKunde"));
        QVERIFY(picker);
        QTRY_VERIFY(QApplication::focusWidget() == picker || picker->isAncestorOf(QApplication::focusWidget()));
        picker->lineEdit()->selectAll();
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("me"));
        QCoreApplication::processEvents(); // the window system hears of the list while it is open
        QAbstractItemView* dropDown = picker->completer()->popup();
        QVERIFY(dropDown && dropDown->isVisible());
        // Only the two Meiers match. Each row shows name, number (1 then 3) and e-mail.
        QCOMPARE(dropDown->model()->rowCount(), 2);
        for (int r = 0; r < 2; ++r) {
            QCOMPARE(dropDown->model()->index(r, 0).data().toString(), QStringLiteral("Meier"));
            QCOMPARE(dropDown->model()->index(r, 1).data().toDouble(), double(1 + 2 * r));
            QCOMPARE(dropDown->model()->index(r, 2).data().toString(),
                     r == 0 ? QStringLiteral("meier@bonn.de") : QStringLiteral("meier@ulm.de"));
        }

        for (int key : std::as_const(keys))
            QTest::keyClick(QApplication::focusWidget(), Qt::Key(key));
        QVERIFY(!dropDown->isVisible());
        QCoreApplication::processEvents(); // Enter takes the cell once the key is through
        if (keys == QList<int>{Qt::Key_Escape}) {
            QVERIFY(fx.grid->isEditorOpen());
            QCOMPARE(picker->currentText(), QStringLiteral("me"));
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
            QVERIFY(!fx.grid->isEditorOpen());
        }
        // The field of the current cell shows where the key left the cursor; the row does not
        // change.
        QCOMPARE(fx.grid->fieldAtColumn(fx.grid->currentIndex().column())->fieldName(), cell);
        QCOMPARE(fx.grid->currentIndex().row(), row);
        // Open edits are committed before posting, and the call must report success.
        QVERIFY(DataGrid::commitEdits(list));
        fx.button("DBAdvToolBarButton8")->click(); // post
        QCOMPARE(list->state(), DataSet::State::Browse);
        QVERIFY(m_prompt.messages.isEmpty());
        // Here count returns the stored Kundennummer, or -1 if the row is missing.
        QCOMPARE(fx.count(QStringLiteral("SELECT Kundennummer FROM LeergutBewegungen WHERE ID = %1").arg(id)),
                 int(customer));
    }

    void enterMovesToTheNextColumn()
    {
        EntryFixture fx(m_dir->path(), 2);
        fx.grid->setCurrentIndex(fx.cell(0, QStringLiteral("Datum")));
        // Return on a date cell moves on to geliefert in the same row.
        QTest::keyClick(fx.grid, Qt::Key_Return);
        QCOMPARE(fx.grid->fieldAtColumn(fx.grid->currentIndex().column())->fieldName(), QStringLiteral("geliefert"));
        QCOMPARE(fx.grid->currentIndex().row(), 0);
    }

    void footerSortAndLayout()
    {
        {
            EntryFixture fx(m_dir->path(), 25);
            DM2->tablebewegungenNeu->setRecNo(3);
            // 25 movements are seeded but 20 are shown, so record 3 gives "3/20".
            QCOMPARE(fx.grid->footerText(QStringLiteral("ID")), QStringLiteral("3/20"));

            // A title click sorts by its column, a second one the other way.
            const int section = fx.grid->columnOfField(QStringLiteral("Bemerkung"));
            emit fx.grid->horizontalHeader()->sectionClicked(section);
            QCOMPARE(DM2->tablebewegungenNeu->sort(), QStringLiteral("Bemerkung"));
            QCOMPARE(fx.grid->titleImageIndex(section), int(DataGrid::SortedImage));
            emit fx.grid->horizontalHeader()->sectionClicked(section);
            QCOMPARE(DM2->tablebewegungenNeu->sort(), QStringLiteral("Bemerkung DESC"));
            QCOMPARE(fx.grid->titleImageIndex(section), int(DataGrid::DescendingImage));

            // The width is given in characters, so it can be read back as 33 characters after the
            // restart.
            fx.grid->setColumnWidth(section, fx.grid->charsToPixels(33));
            QVERIFY(fx.program.form->close());
        }
        GridLayoutIni stored(m_dir->filePath(QStringLiteral("VIVADEVI.INI")));
        const auto columns = stored.load(QStringLiteral("Erfassung1f"));
        // The stored layout has 22 columns, with Kundenname as column 1.
        QCOMPARE(columns.size(), 22);
        QCOMPARE(columns.at(1).fieldName, QStringLiteral("Kundenname"));

        // The next start loads the layout back.
        EntryFixture again(m_dir->path(), 0, false);
        const int section = again.grid->columnOfField(QStringLiteral("Bemerkung"));
        QCOMPARE(again.grid->pixelsToChars(again.grid->columnWidth(section)), 33);
    }

    // Grouped by customer, each header sums the quantities of its movements; a title click sorts
    // inside the groups, and the footer counts the rows of the list as they are.
    void groupedListSumsItsQuantities()
    {
        EntryFixture fx(m_dir->path(), 5); // 0, 2, 4 out to Meier, 1 and 3 to Müller; newest first
        QVERIFY(fx.showActive());
        DataGrid* grid = fx.grid;
        // Grouping is turned on through the customer column's title menu.
        grid->titleMenu(grid->columnOfField(QStringLiteral("Kundenname")))
            ->findChild<QAction*>(QStringLiteral("titleMenuGroup"))
            ->trigger();
        const auto shown = [grid] {
            QStringList rows;
            const auto text = [grid](int row, const char* field) {
                return grid->model()->index(row, grid->columnOfField(QString::fromUtf8(field))).data().toString();
            };
            for (int row = 0; row < grid->model()->rowCount(); ++row) {
                // positionOfRow is negative for a group header. Such rows are shown as the ID
                // column's caption followed by the three quantity sums; data rows are shown by
                // their remark.
                rows << (grid->positionOfRow(row) < 0
                             ? text(row, "ID") + QLatin1Char(' ') + text(row, "geliefert") + QLatin1Char(' ') +
                                   text(row, "zurück") + QLatin1Char(' ') + text(row, "Buchungssaldo")
                             : text(row, "Bemerkung"));
            }
            return rows;
        };
        // Meier's sums are 0+2+4 = 6 out and Müller's are 1+3 = 4; nothing came back, so the
        // balances equal the quantities out.
        QCOMPARE(shown(), (QStringList{QStringLiteral("Kundenname: Meier (3 Datensätze) 6 0 6"), QStringLiteral("m4"),
                                       QStringLiteral("m2"), QStringLiteral("m0"),
                                       QString::fromUtf8("Kundenname: Müller (2 Datensätze) 4 0 4"),
                                       QStringLiteral("m3"), QStringLiteral("m1")}));
        grid->setCurrentIndex(fx.cell(int(shown().indexOf(QStringLiteral("m1"))), QStringLiteral("Bemerkung")));
        // The footer counts list rows, not grid rows. Newest first, m1 is the 4th of 5 movements,
        // although it is the 7th line in the grid.
        QCOMPARE(grid->footerText(QStringLiteral("ID")), QStringLiteral("4/5"));

        const int section = grid->columnOfField(QStringLiteral("geliefert"));
        const QHeaderView* titles = grid->horizontalHeader();
        // This is a real mouse click 4 pixels into the section, not an emitted signal.
        QTest::mouseClick(titles->viewport(), Qt::LeftButton, {},
                          QPoint(titles->sectionViewportPosition(section) + 4, titles->height() / 2));
        QCOMPARE(DM2->tablebewegungenNeu->sort(), QStringLiteral("geliefert"));
        // Ascending by geliefert inside each group gives m0, m2, m4 and m1, m3. m1 is now 2nd of 5
        // in the list, so the footer shows "2/5".
        QCOMPARE(shown().mid(1, 3), (QStringList{QStringLiteral("m0"), QStringLiteral("m2"), QStringLiteral("m4")}));
        QCOMPARE(shown().mid(5), (QStringList{QStringLiteral("m1"), QStringLiteral("m3")}));
        QCOMPARE(grid->footerText(QStringLiteral("ID")), QStringLiteral("2/5"));
    }
};

QTEST_MAIN(TestEntryPage)
#include "tst_entrypage.moc"
