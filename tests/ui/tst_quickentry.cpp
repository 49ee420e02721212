#include "PageBook.h"
#include "ProgramFixture.h"
#include "SqlRows.h"
#include "TestSupport.h"
#include "data/QuickEntryPass.h"
#include "platform/Clock.h"
#include "platform/Prompt.h"
#include "platform/gui/GridDelegates.h"
#include "platform/gui/LookupCombo.h"
#include "platform/report/gui/ReportPreview.h"
#include "services/ReportService.h"
#include "ui/dialogs/TSchnellerfassung.h"
#include "ui/pages/EntryPage.h"

#include <QHeaderView>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

// The quick entry dialog on a book of either engine, and its action in the running program.
namespace {

const QDate PassDay(2021, 1, 3); // ISO week 53 of 2020

// Customers 1 and 2 share the name "Meier"; 3 has quotes, a semicolon and umlauts. Kinds 5, 1 and
// 2 are booked, 9 never. Customer 2 has a zero movement from last year.
void fillBook(Connection& c)
{
    c.execute(QStringLiteral("INSERT INTO Kunden (Kundennummer, Kundenname) VALUES (1, 'Meier'), (2, 'Meier'), "
                             "(3, ?)"),
              {QStringLiteral("O'Brien; \"Süß\"")});
    c.execute(QStringLiteral("INSERT INTO Palettenarten (Palettenart_Referenz, Palettenart) VALUES (5, 'Art 5'), "
                             "(1, 'Art 1'), (2, ?), (9, 'Art 9')"),
              {QStringLiteral("Kiste \"A\"; Öl")});
    const QString movement = QStringLiteral("INSERT INTO LeergutBewegungen (Kundennummer, Palettenart_Referenz, "
                                            "Datum, geliefert, zurück, Buchungssaldo) VALUES (?, ?, ?, ?, 0, ?)");
    const QDateTime day(QDate(2025, 6, 1), QTime(0, 0));
    for (const auto& [customer, kind, out] :
         {std::tuple{1.0, 5.0, 4.0}, std::tuple{1.0, 1.0, 1.0}, std::tuple{1.0, 2.0, 2.0}, std::tuple{2.0, 2.0, 0.0}})
        c.execute(movement, {customer, kind, day, out, out});
}

int count(const QString& where, const QVariantList& params = {})
{
    return rowsOf(*DM2->ADOConnection1, QStringLiteral("SELECT count(*) FROM LeergutBewegungen WHERE ") + where, params)
        .first()
        .first()
        .toInt();
}

// Chooses the customer from the drop-down, as a click on its row does.
void choose(TSchnellerfassung& dialog, double key)
{
    dialog.picknameBeforeDropDown();
    for (int row = 0; row < dialog.pickname->count(); ++row) {
        if (dialog.pickname->keyAt(row).toDouble() == key) {
            dialog.pickname->setCurrentIndex(row);
            emit dialog.pickname->activated(row);
            return;
        }
    }
    QFAIL("customer not in the list");
}

// Types a text into a cell of the pass grid and leaves the cell.
bool type(TSchnellerfassung& dialog, int row, const QString& field, const QString& text)
{
    DataGrid* grid = dialog.wwDBGrid30;
    const QModelIndex index =
        grid->model()->index(row, grid->horizontalHeader()->logicalIndex(grid->columnOfField(field)));
    grid->setCurrentIndex(index);
    grid->edit(index);
    auto* editor = grid->findChild<QLineEdit*>(field + QStringLiteral("Editor"));
    if (!editor)
        return false;
    editor->setText(text);
    return grid->commitEdit();
}

int rowOfKind(double kind)
{
    DataSet* list = DM2->tablebewegungenNeu;
    for (int pos = 0; pos < list->recordCount(); ++pos) {
        if (list->valueAt(pos, list->fieldByName(QStringLiteral("Palettenart_Referenz"))).toDouble() == kind)
            return pos;
    }
    return -1;
}

} // namespace

class TestQuickEntry : public QObject, private ProgramTestBase
{
    Q_OBJECT

private slots:
    void initTestCase() { startProgramTests(); }
    void init()
    {
        beginProgramTest();
        Clock::fix(QDateTime(QDate(2026, 3, 4), QTime(9, 30)));
    }
    void cleanup()
    {
        TSchnellerfassung::setShowHook({});
        Clock::fix(QDateTime());
        endProgramTest();
    }

    // A pass from start to end: the customer as picked among two of one name, one row per booked
    // kind with the date, its period, remark and document number, only the typed row kept.
    void passFromStartToEnd_data() { TestDatabase::addEngineRows(); }
    void passFromStartToEnd()
    {
        QFETCH(Engine, engine);
        TEST_DATABASE(db, engine);
        PageBook book(db, m_dir->path());
        fillBook(*book.m.dm.ADOConnection1);
        book.openMasterData();
        DM2->tablebewegungenNeu->open();
        QVERIFY(QFile::copy(QStringLiteral(VOVOZIDIZADA_REPORTS_DIR "/Schnellerfassung.fr3"),
                            ExePath + QStringLiteral("Schnellerfassung.fr3")));
        int previews = 0;
        GF->reports().setPreviewHook([&](Report::ReportPreview&) { ++previews; });

        TSchnellerfassung dialog(book.parts, nullptr);
        dialog.show();
        QVERIFY(!DM2->tablebewegungenNeu->isActive());
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Schnellerfassung (QUICK)"));
        // Report and export have nothing to work on before a pass.
        for (QToolButton* b : {dialog.btnberichtsvorschau, dialog.btnberichtdrucken, dialog.speedbutton4})
            b->click();
        QCOMPARE(previews, 0);
        QVERIFY(book.files.isEmpty());

        // No customer: nothing. A name that two customers share: choose from the list.
        dialog.Button1->click();
        QVERIFY(!dialog.isRecording());
        dialog.pickname->setEditText(QStringLiteral("Meier"));
        dialog.Button1->click();
        QCOMPARE(m_prompt.messages, QStringList{LookupCombo::ambiguousText(QStringLiteral("Meier"))});
        QVERIFY(!dialog.isRecording());
        m_prompt.messages.clear();

        choose(dialog, 2);
        dialog.pickdatum->setDate(PassDay);
        dialog.wwDBEdit2->setText(QStringLiteral("Tour 7; 'früh'"));
        dialog.wwDBEdit1->setText(QStringLiteral("LS-4711"));
        dialog.Button1->click();
        QVERIFY2(m_prompt.messages.isEmpty(), qPrintable(m_prompt.messages.join(QLatin1Char('|'))));
        QVERIFY(dialog.isRecording());
        QVERIFY(dialog.Button2->isVisibleTo(&dialog));
        QVERIFY(!dialog.Button1->isVisibleTo(&dialog));
        QVERIFY(!dialog.pickname->isVisibleTo(&dialog));
        QCOMPARE(dialog.Kunde->text(), QStringLiteral("2 | Meier"));
        QCOMPARE(dialog.Datum->text(), QStringLiteral("03.01.2021"));
        QCOMPARE(book.parts.reportValues.periodFrom, QStringLiteral("03.01.2021"));

        DataSet* list = DM2->tablebewegungenNeu;
        QCOMPARE(list->recordCount(), 3);
        QCOMPARE(rowOfKind(1), 0);
        QCOMPARE(rowOfKind(2), 1);
        QCOMPARE(rowOfKind(5), 2);
        QCOMPARE(count(QStringLiteral("Kundennummer = 2 AND Datum = ? AND Jahr = 2021 AND Monat = 1 AND KW = 53 AND "
                                      "Bemerkung = ? AND Belegnummer = ?"),
                       {QDateTime(PassDay, QTime(0, 0)), QStringLiteral("Tour 7; 'früh'"), QStringLiteral("LS-4711")}),
                 3);
        QCOMPARE(count(QStringLiteral("Kundennummer = 1 AND Datum = ?"), {QDateTime(PassDay, QTime(0, 0))}), 0);

        // A quantity typed as text is refused with its reason; a number is taken.
        QVERIFY(!type(dialog, rowOfKind(5), QStringLiteral("zurück"), QStringLiteral("zwei")));
        QCOMPARE(m_prompt.messages.size(), 1);
        QVERIFY2(m_prompt.messages.first().contains(QStringLiteral("'zwei' ist keine gültige Zahl")),
                 qPrintable(m_prompt.messages.first()));
        dialog.wwDBGrid30->cancelEdit();
        list->cancel();
        m_prompt.messages.clear();
        QVERIFY(type(dialog, rowOfKind(2), QStringLiteral("geliefert"), QStringLiteral("5")));

        // Report and export while the pass is open.
        dialog.btnberichtsvorschau->click();
        QCOMPARE(previews, 1);
        QCOMPARE(Berichtsname, QStringLiteral("Schnellerfassung"));
        QCOMPARE(BerichtsWerte[1], QStringLiteral("03.01.2021"));
        QCOMPARE(BerichtsDatasets[2], DM2->tablebewegungenNeu);
        dialog.speedbutton4->click();
        QCOMPARE(book.files, QStringList{ExePath + QStringLiteral("Schnellerfassung.xls")});

        dialog.Button2->click();
        QVERIFY2(m_prompt.messages.isEmpty(), qPrintable(m_prompt.messages.join(QLatin1Char('|'))));
        QVERIFY(!dialog.isRecording());
        QVERIFY(dialog.pickname->isVisibleTo(&dialog));
        QCOMPARE(dialog.pickname->currentText(), QStringLiteral("Meier"));
        QCOMPARE(dialog.pickdatum->date(), PassDay);
        QCOMPARE(count(QStringLiteral("Kundennummer = 2 AND Datum = ?"), {QDateTime(PassDay, QTime(0, 0))}), 1);
        QCOMPARE(count(QStringLiteral("Kundennummer = 2 AND Palettenart_Referenz = 2 AND geliefert = 5 AND "
                                      "Buchungssaldo = 5")),
                 1);
        // The customer's zero movement booked last year went too; the other customer's movements stay.
        QCOMPARE(count(QStringLiteral("Kundennummer = 2 AND geliefert = 0 AND zurück = 0")), 0);
        QCOMPARE(count(QStringLiteral("Kundennummer = 2")), 1);
        QCOMPARE(count(QStringLiteral("Kundennummer = 1")), 3);
        dialog.btnberichtsvorschau->click();
        QCOMPARE(previews, 1);
    }

    // Closing the window while a pass is open ends it, with the same deletion; a customer with
    // quotes and umlauts in the name is booked like any other.
    void closingEndsThePass_data() { TestDatabase::addEngineRows(); }
    void closingEndsThePass()
    {
        QFETCH(Engine, engine);
        TEST_DATABASE(db, engine);
        PageBook book(db, m_dir->path());
        fillBook(*book.m.dm.ADOConnection1);
        book.openMasterData();
        TSchnellerfassung dialog(book.parts, nullptr);
        dialog.show();
        choose(dialog, 3);
        dialog.Button1->click();
        QVERIFY(dialog.isRecording());
        QCOMPARE(dialog.Kunde->text(), QStringLiteral("3 | O'Brien; \"Süß\""));
        QVERIFY(type(dialog, rowOfKind(1), QStringLiteral("zurück"), QStringLiteral("3")));
        dialog.AdvToolBarButton12->click(); // the row is still being edited
        QVERIFY(!dialog.isVisible());
        QVERIFY(!DM2->tablebewegungenNeu->isActive());
        QCOMPARE(count(QStringLiteral("Kundennummer = 3")), 1);
        QCOMPARE(count(QStringLiteral("Kundennummer = 3 AND zurück = 3 AND Buchungssaldo = -3")), 1);
        QVERIFY2(m_prompt.messages.isEmpty(), qPrintable(m_prompt.messages.join(QLatin1Char('|'))));
    }

    // The buttons that open and end a pass keep their whole caption inside the window, which keeps
    // its fitted size also for a customer with a long name, at every font size and magnification.
    void passButtonsInsideTheWindow_data() { TestSupport::addAppearanceRows(); }
    void passButtonsInsideTheWindow()
    {
        QFETCH(int, fontSize);
        QFETCH(int, scale);
        TEST_DATABASE(db, Engine::Sqlite);
        PageBook book(db, m_dir->path());
        fillBook(*book.m.dm.ADOConnection1);
        // A name as long as the field takes.
        book.m.dm.ADOConnection1->execute(QStringLiteral("INSERT INTO Kunden (Kundennummer, Kundenname) VALUES (4, ?)"),
                                          {QStringLiteral("Getränkegroßhandel Müller & Söhne GmbH & Co. KG Nord")});
        book.openMasterData();
        GlobalsScope globals;
        globals.set(FontSize, fontSize).set(ScaleFactor, scale).set(WorkareaBreite, 1600).set(WorkareaHoehe, 1000);
        // Over the main window, whose font it has until it is fitted.
        QWidget owner;
        owner.setFont(TGF::scaledFont(nullptr));
        TSchnellerfassung dialog(book.parts, &owner);
        dialog.show();
        const auto inside = [&dialog](QPushButton* button) {
            QCoreApplication::processEvents();
            const int margin = dialog.layout()->contentsMargins().right();
            const QRect shown(button->mapTo(&dialog, QPoint(0, 0)), button->size());
            return button->width() >= button->sizeHint().width() && shown.right() < dialog.width() - margin;
        };
        QVERIFY(inside(dialog.Button1));
        const QSize fitted = dialog.size();
        choose(dialog, 4);
        dialog.Button1->click();
        QVERIFY(dialog.isRecording());
        QVERIFY(inside(dialog.Button2));
        QCOMPARE(dialog.size(), fitted);
    }

    // The oldest date a pass takes lies 5000 days back; an older one does nothing.
    void oldestDate_data()
    {
        QTest::addColumn<int>("daysBack");
        QTest::addColumn<bool>("opens");
        QTest::newRow("5000 days back") << 5000 << true;
        QTest::newRow("5001 days back") << 5001 << false;
        QTest::newRow("in the future") << -30 << true;
    }
    void oldestDate()
    {
        QFETCH(int, daysBack);
        QFETCH(bool, opens);
        TestDatabase db(Engine::Sqlite);
        PageBook book(db, m_dir->path());
        fillBook(*book.m.dm.ADOConnection1);
        book.openMasterData();
        TSchnellerfassung dialog(book.parts, nullptr);
        dialog.show();
        choose(dialog, 1);
        dialog.pickdatum->setDate(Clock::today().addDays(-daysBack));
        dialog.Button1->click();
        QCOMPARE(dialog.isRecording(), opens);
        QVERIFY(m_prompt.messages.isEmpty());
        dialog.close();
    }

    // A customer or date that is refused is said and opens no pass; the text stays in its picker,
    // with the focus, to be put right. Once right, the pass opens with the focus in the grid.
    void refusedChoiceStaysToBePutRight_data()
    {
        QTest::addColumn<QString>("picker");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("message");
        const QString noDay = QStringLiteral("„%1“ ist kein gültiges Datum.");
        const QString meier = QStringLiteral("Meier");
        QTest::newRow("date of no day") << "pickdatum" << QStringLiteral("31.02.2026")
                                        << noDay.arg(QStringLiteral("31.02.2026"));
        QTest::newRow("date incomplete") << "pickdatum" << QStringLiteral("3.1.") << noDay.arg(QStringLiteral("3.1."));
        QTest::newRow("customer not in the list")
            << "pickname" << QStringLiteral("Niemand") << QStringLiteral("Sie dürfen nur Werte aus der Liste wählen");
        QTest::newRow("name of two customers") << "pickname" << meier << LookupCombo::ambiguousText(meier);
    }
    void refusedChoiceStaysToBePutRight()
    {
        QFETCH(QString, picker);
        QFETCH(QString, typed);
        QFETCH(QString, message);
        TestDatabase db(Engine::Sqlite);
        PageBook book(db, m_dir->path());
        fillBook(*book.m.dm.ADOConnection1);
        book.openMasterData();
        TSchnellerfassung dialog(book.parts, nullptr);
        dialog.show();
        dialog.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        const bool date = picker == QLatin1String("pickdatum");
        dialog.pickdatum->setDate(PassDay);
        if (date)
            choose(dialog, 1);
        QWidget* edit = dialog.findChild<QWidget*>(picker);
        QLineEdit* line = edit->findChild<QLineEdit*>();
        edit->setFocus();
        line->selectAll();
        QTest::keyClicks(edit, typed);
        QTest::mouseClick(dialog.Button1, Qt::LeftButton);

        QVERIFY(!dialog.isRecording());
        QCOMPARE(m_prompt.messages, QStringList{message});
        QCOMPARE(line->text(), typed);
        QTRY_VERIFY(edit->hasFocus());
        QCOMPARE(count(QStringLiteral("1 = 1")), 4);

        // Put right, it opens the pass on the day.
        if (date) {
            QCOMPARE(line->selectedText(), typed);
            QTest::keyClicks(edit, QStringLiteral("3.1.21"));
        } else {
            choose(dialog, 1);
        }
        QTest::mouseClick(dialog.Button1, Qt::LeftButton);
        QVERIFY(dialog.isRecording());
        QCOMPARE(dialog.Datum->text(), QStringLiteral("03.01.2021"));
        QCOMPARE(m_prompt.messages.size(), 1);
        // The quantities are typed at once: the focus is in the first row's first quantity.
        QTRY_VERIFY(dialog.wwDBGrid30->hasFocus());
        QCOMPARE(dialog.wwDBGrid30->currentIndex().row(), 0);
        const int column =
            dialog.wwDBGrid30->horizontalHeader()->visualIndex(dialog.wwDBGrid30->currentIndex().column());
        QCOMPARE(dialog.wwDBGrid30->fieldAtColumn(column)->fieldName(), QStringLiteral("zurück"));
        dialog.close();
    }

    // Another workstation deletes the customer while a pass is open: the typing of a quantity is
    // refused, the end says what happened, and nothing of anybody else is lost.
    void customerDeletedElsewhere_data() { TestDatabase::addEngineRows(); }
    void customerDeletedElsewhere()
    {
        QFETCH(Engine, engine);
        TEST_DATABASE(db, engine);
        PageBook book(db, m_dir->path());
        fillBook(*book.m.dm.ADOConnection1);
        book.openMasterData();
        TSchnellerfassung dialog(book.parts, nullptr);
        dialog.show();
        choose(dialog, 2);
        dialog.Button1->click();
        QVERIFY(dialog.isRecording());
        {
            Connection other(nullptr, QStringLiteral("other"));
            other.setSettings(db.settings());
            other.open();
            other.execute(QStringLiteral("DELETE FROM Kunden WHERE Kundennummer = 2"));
        }
        QVERIFY(type(dialog, rowOfKind(1), QStringLiteral("geliefert"), QStringLiteral("4")));
        dialog.Button2->click();
        QCOMPARE(m_prompt.messages.size(), 2);
        QCOMPARE(m_prompt.messages.first(), QStringLiteral("Der Datensatz wurde nicht gefunden: er wurde inzwischen "
                                                           "von einem anderen Benutzer geändert oder gelöscht."));
        QCOMPARE(m_prompt.messages.last(),
                 QStringLiteral("Der Kunde 2 | Meier wurde inzwischen an einem anderen Arbeitsplatz gelöscht, mit "
                                "seinen Bewegungen; auch die dieser Erfassung sind nicht gespeichert."));
        QVERIFY(!dialog.isRecording());
        QCOMPARE(count(QStringLiteral("1 = 1")), 3);
        QCOMPARE(count(QStringLiteral("Kundennummer = 1")), 3);

        // A new pass for the customer gone is refused, saying why.
        m_prompt.messages.clear();
        dialog.Button1->click();
        QVERIFY(!dialog.isRecording());
        QCOMPARE(m_prompt.messages,
                 QStringList{QStringLiteral("Der Kunde Nr. 2 ist nicht mehr vorhanden; er wurde inzwischen an einem "
                                            "anderen Arbeitsplatz gelöscht.")});
        QCOMPARE(count(QStringLiteral("1 = 1")), 3);
    }

    // Another workstation ends a pass for the same customer, which removes this pass's rows at
    // 0/0: the save of a quantity typed into one of them is refused, with the quantity still in
    // its cell, and the pass stays open until the input is let go.
    void passEndedElsewhere_data() { TestDatabase::addEngineRows(); }
    void passEndedElsewhere()
    {
        QFETCH(Engine, engine);
        TEST_DATABASE(db, engine);
        PageBook book(db, m_dir->path());
        fillBook(*book.m.dm.ADOConnection1);
        book.openMasterData();
        TSchnellerfassung dialog(book.parts, nullptr);
        dialog.show();
        choose(dialog, 1);
        dialog.Button1->click();
        QVERIFY(dialog.isRecording());
        {
            TDM2 other;
            other.ADOConnection1->setSettings(db.settings());
            other.ADOConnection1->open();
            QuickEntryPass pass(other);
            pass.open(1.0, PassDay.addDays(1), QString(), QString());
            QCOMPARE(pass.end(), 6);
        }
        QVERIFY(type(dialog, rowOfKind(1), QStringLiteral("zurück"), QStringLiteral("7")));
        dialog.Button2->click();
        QCOMPARE(m_prompt.messages, QStringList{QStringLiteral("Der Datensatz wurde nicht gefunden: er wurde "
                                                               "inzwischen von einem anderen Benutzer geändert oder "
                                                               "gelöscht.")});
        QVERIFY(dialog.isRecording());
        DataGrid* grid = dialog.wwDBGrid30;
        const QModelIndex cell = grid->model()->index(
            rowOfKind(1), grid->horizontalHeader()->logicalIndex(grid->columnOfField(QStringLiteral("zurück"))));
        QCOMPARE(cell.data().toString(), QStringLiteral("7"));
        QCOMPARE(count(QStringLiteral("Kundennummer = 1")), 3);

        // Let go, the input ends with the pass.
        m_prompt.answers = {true};
        dialog.close();
        QVERIFY(!dialog.isVisible());
        QCOMPARE(m_prompt.questions.size(), 1);
        QCOMPARE(count(QStringLiteral("Kundennummer = 1")), 3);
        QCOMPARE(count(QStringLiteral("zurück <> 0")), 0);
    }

    // The title menu of the pass grid chooses the columns and offers nothing else.
    void titleMenuOnlyChoosesColumns()
    {
        TEST_DATABASE(db, Engine::Sqlite);
        PageBook book(db, m_dir->path());
        book.openMasterData();
        TSchnellerfassung dialog(book.parts, nullptr);
        QMenu* menu = dialog.wwDBGrid30->titleMenu(1);
        QVERIFY(menu);
        QCOMPARE(menu->actions().size(), 1);
        QAction* columns = menu->actions().first();
        QVERIFY(columns->isEnabled() && columns->menu());
        QCOMPARE(columns->menu()->objectName(), QStringLiteral("titleMenuColumns"));
    }

    // The action in the running program: the entry page, the dialog, then the entry list in its
    // other mode.
    void actionSwitchesTheEntryList()
    {
        Program program(m_dir->path());
        program.form->Timer1Timer();
        fillBook(*DM2->ADOConnection1);
        for (DataSet* ds : {DM2->tablekunden, DM2->tablePalettenarten, DM2->tablebewegungenNeu})
            ds->refresh();
        program.form->showPage(QStringLiteral("AdvKunden"));
        EntryPage* entry = program.form->AdvErfassung;
        QCOMPARE(entry->Button14->text(), QStringLiteral("alle anzeigen"));

        int shown = 0;
        TSchnellerfassung::setShowHook([&](TSchnellerfassung& dialog) {
            ++shown;
            QCOMPARE(program.form->PageControl1->currentWidget(), static_cast<QWidget*>(entry));
            QVERIFY(!DM2->tablebewegungenNeu->isActive());
            choose(dialog, 1);
            dialog.Button1->click();
            QVERIFY(dialog.isRecording());
            QVERIFY(type(dialog, rowOfKind(5), QStringLiteral("geliefert"), QStringLiteral("2")));
            dialog.close();
        });
        program.form->ActSchnellerfassung->trigger();
        QCOMPARE(shown, 1);
        QVERIFY2(m_prompt.messages.isEmpty(), qPrintable(m_prompt.messages.join(QLatin1Char('|'))));
        // The list of the latest became the full list, with the booking of the pass.
        QCOMPARE(entry->Button14->text(), QStringLiteral("TOP 25 anzeigen"));
        QVERIFY(DM2->tablebewegungenNeu->isActive());
        QCOMPARE(DM2->tablebewegungenNeu->recordCount(), 5);
        program.form->ActSchnellerfassung->trigger();
        QCOMPARE(entry->Button14->text(), QStringLiteral("alle anzeigen"));
        QCOMPARE(shown, 2);

        // The kinds page, shown by its action, has the figures of these bookings; the customers
        // page lists by name.
        program.form->ActLeergutarten->trigger();
        QVERIFY(DM2->tablePalettenarten->locate(QStringLiteral("Palettenart_Referenz"), {5.0}));
        QCOMPARE(DM2->tablePalettenarten->fieldByName(QStringLiteral("verliehen"))->asFloat(), 8.0);
        program.form->ActKunden->trigger();
        QCOMPARE(DM2->tablekunden->sort(), QStringLiteral("Kundenname"));
        QVERIFY2(m_prompt.messages.isEmpty(), qPrintable(m_prompt.messages.join(QLatin1Char('|'))));
    }
};

QTEST_MAIN(TestQuickEntry)
#include "tst_quickentry.moc"
