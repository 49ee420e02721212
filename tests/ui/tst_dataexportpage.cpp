/*
 * Drives the data export page of a started program through its table combo, grid, title menus and
 * toolbar buttons, and checks what the grid shows, what the user is told or asked, and what is
 * written to disk. Each test builds an ExportFixture, which seeds customers, kinds and movements
 * through DM2's connection, puts recorders in place of the save dialog, the file opener and the
 * URL opener, and shows the page by triggering its action. A test then picks a table with choose()
 * and inspects the grid model or the query ADOQuery4 behind it. Prompts are read back from
 * m_prompt, whose queued answers decide the yes/no questions; init and cleanup of the base class
 * bracket each test.
 */
#include "FileContents.h"
#include "ProgramFixture.h"
#include "SpreadsheetReadBack.h"
#include "TestSupport.h"
#include "platform/Prompt.h"
#include "platform/gui/DataGrid.h"
#include "platform/gui/FilterDialog.h"
#include "services/LogAndWeb.h"
#include "ui/pages/DataExportPage.h"
#include "ui/pages/MovementsPage.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QToolButton>
#include <QtTest>

// A started program with two customers, two kinds and three movements, the export page shown and
// its save dialog answered by the test.
class ExportFixture
{
public:
    // Timer1Timer is called by hand so the start-up has run before the page member and DM2 are
    // read below. The recorders are set before any export is clicked, so each dialog and opener
    // call of the page ends in the lists of this fixture.
    explicit ExportFixture(const QString& folder) : program(folder)
    {
        program.form->Timer1Timer();
        page = program.form->AdvDatenexport;
        Connection& db = *DM2->ADOConnection1;
        // Two customers, so choosing "Kunden" gives 2 rows; customer 2 has a NULL e-mail.
        db.execute(QStringLiteral("INSERT INTO Kunden (Kundennummer, Kundenname, Email) VALUES (1, 'Müller', "
                                  "'a+b@x.de'), (2, 'Meier', NULL)"));
        db.execute(QStringLiteral("INSERT INTO Palettenarten (Palettenart_Referenz, Palettenart, LeergutWert) VALUES "
                                  "(7, 'Europalette', 12.5), (8, 'Gitterbox', 90)"));
        // Buchungssaldo is stored as out minus in. For example, 0 out and 3 in gives -3, which is
        // the lowest balance the Summen sort test finds first. The date is stored at midnight and
        // Tausch is fixed at 0.
        const auto movement = [&db](int customer, int kind, const QDate& date, double out, double in,
                                    const QString& remark) {
            db.execute(QStringLiteral("INSERT INTO LeergutBewegungen (Kundennummer, Palettenart_Referenz, Datum, "
                                      "geliefert, zurück, Buchungssaldo, Bemerkung, Tausch) VALUES (?, ?, ?, ?, ?, ?, "
                                      "?, 0)"),
                       {customer, kind, QDateTime(date, QTime(0, 0)), out, in, out - in, remark});
        };
        // The remark holds a semicolon, double quotes, a dash, umlauts and a line break, which the
        // read-back test expects unchanged; 12.5 out checks a fractional number.
        movement(1, 7, QDate(2025, 3, 7), 12.5, 0,
                 QStringLiteral("Lieferschein 4711; \"eilig\" – Größe Ü\nzweite Zeile"));
        movement(1, 8, QDate(2025, 2, 1), 1, 0, QStringLiteral("x"));
        movement(2, 7, QDate(2025, 2, 3), 0, 3, QStringLiteral("Rückgabe"));
        // Each dialog is recorded as {folder, proposed name} and answered with chosenPath. Tests
        // that leave chosenPath unset expect the export to act as cancelled.
        page->setSaveDialogHook([this](const QString& dialogFolder, const QString& proposed) {
            dialogs << QStringList{dialogFolder, proposed};
            return chosenPath;
        });
        // Reporting success lets the page's "open now?" branch finish without a real application.
        GF->logAndWeb().setFileOpener([this](const QString& path) {
            opened << path;
            return true;
        });
        // The URL opener records the help link instead of launching a browser.
        GF->logAndWeb().setUrlOpener([this](const QUrl& url) { urls << url; });
        program.form->ActDatenExport->trigger();
    }

    // findText gives -1 for an unknown title. A failing QVERIFY returns only from this helper,
    // after the failure is recorded.
    void choose(const QString& table)
    {
        const int index = page->comboTabelle->findText(table);
        QVERIFY(index >= 0);
        // setCurrentIndex does not emit activated, which Qt raises only on user interaction, so
        // the signal is emitted by hand to mimic a user's pick.
        page->comboTabelle->setCurrentIndex(index);
        emit page->comboTabelle->activated(index);
    }
    // Model column 0 is skipped; the data columns are read as 1 up to dataColumnCount inclusive,
    // in grid order.
    QStringList titles() const
    {
        QStringList result;
        for (int column = 1; column <= page->wwDBGrid8->dataColumnCount(); ++column)
            result << page->wwDBGrid8->model()->headerData(column, Qt::Horizontal).toString();
        return result;
    }
    // This is 0 while the query is closed, as startsWithoutTable and preparedPageEmptiesTheExport
    // check.
    int rows() const { return page->wwDBGrid8->model()->rowCount(); }

    Program program;
    DataExportPage* page = nullptr;
    QString chosenPath;
    // Each entry is the folder and proposed file name of one save dialog, in call order.
    QList<QStringList> dialogs;
    QStringList opened;
    QList<QUrl> urls;
};

// ProgramTestBase supplies the temporary folder m_dir and the recording prompt m_prompt used by
// every test.
class TestDataExportPage : public QObject, private ProgramTestBase
{
    Q_OBJECT
private slots:
    void initTestCase() { startProgramTests(); }
    void init() { beginProgramTest(); }
    void cleanup() { endProgramTest(); }

    // Showing the page selects no table: the combo sits at -1 with its placeholder and the query
    // stays closed.
    void startsWithoutTable()
    {
        ExportFixture fx(m_dir->path());
        QCOMPARE(fx.program.form->PageControl1->currentWidget(), static_cast<QWidget*>(fx.page));
        QCOMPARE(fx.page->comboTabelle->currentIndex(), -1);
        QCOMPARE(fx.page->comboTabelle->placeholderText(), QStringLiteral("Wählen Sie eine Tabelle"));
        QCOMPARE(fx.page->comboTabelle->count(), 5);
        QVERIFY(!fx.page->ADOQuery4->isActive());
        QCOMPARE(fx.rows(), 0);
    }

    // The balance view with all its columns, one row per customer and kind, read-only; a title click
    // sorts, the corner button sizes the columns.
    void summenShowsTheViewWithAllColumns()
    {
        ExportFixture fx(m_dir->path());
        fx.choose(QStringLiteral("Summen"));
        QCOMPARE(fx.titles(),
                 (QStringList{QStringLiteral("Kundennummer"), QStringLiteral("Palettenart_Referenz"),
                              QStringLiteral("SummeGeliefert"), QStringLiteral("SummeZurueck"), QStringLiteral("Saldo"),
                              QStringLiteral("zuletzt"), QStringLiteral("Kundenname"), QStringLiteral("Email"),
                              QStringLiteral("Palettenart")}));
        // There is one row per customer and kind pair present: (1,7), (1,8) and (2,7) give 3.
        QCOMPARE(fx.rows(), 3);
        DataGrid* grid = fx.page->wwDBGrid8;
        QCOMPARE(grid->editTriggers(), QAbstractItemView::NoEditTriggers);
        for (int column = 1; column <= grid->dataColumnCount(); ++column)
            QVERIFY(!(grid->model()->flags(grid->model()->index(0, column)) & Qt::ItemIsEditable));

        // Balances are 12.5, 1 and -3, so an ascending sort on Saldo puts -3 first.
        emit grid->titleButtonClicked(QStringLiteral("Saldo"), false);
        QCOMPARE(fx.page->ADOQuery4->sort(), QStringLiteral("Saldo"));
        fx.page->ADOQuery4->first();
        QCOMPARE(fx.page->ADOQuery4->fieldByName(QStringLiteral("Saldo"))->asFloat(), -3.0);
        // The column is shrunk to 5 pixels so the width the corner button sets can be seen to
        // grow.
        grid->setColumnWidth(grid->columnOfField(QStringLiteral("Kundenname")), 5);
        grid->cornerButton()->click();
        QVERIFY(grid->columnWidth(grid->columnOfField(QStringLiteral("Kundenname"))) > 5);
        QVERIFY(m_prompt.messages.isEmpty());
    }

    // Every preparation of a page empties the export until a table is chosen again.
    void preparedPageEmptiesTheExport()
    {
        ExportFixture fx(m_dir->path());
        fx.choose(QStringLiteral("Kunden"));
        QCOMPARE(fx.rows(), 2);
        // Showing another page closes the export query.
        fx.program.form->ActSonstigeStatistik->trigger();
        QVERIFY(!fx.page->ADOQuery4->isActive());
        QCOMPARE(fx.rows(), 0);
        // Coming back does not reopen the last table: the combo is reset and the grid stays empty.
        fx.program.form->ActDatenExport->trigger();
        QCOMPARE(fx.page->comboTabelle->currentIndex(), -1);
        QCOMPARE(fx.rows(), 0);
    }

    // A filter and a sort set on one table are not carried to the next: choosing a table shows
    // and exports all its rows. While a filter is on, the grid says so: "x von y" under the rows
    // and a mark on the filtered column's title.
    void choosingATableShowsEveryRow()
    {
        ExportFixture fx(m_dir->path());
        DataGrid* grid = fx.page->wwDBGrid8;
        // The status label is found by its object name under the grid.
        auto* status = grid->findChild<QLabel*>(QStringLiteral("filterStatus"));
        QVERIFY(status);
        fx.choose(QStringLiteral("LeergutBewegungen"));
        QVERIFY(status->isHidden());
        // A sort is set before filtering so that its removal can be checked after the table
        // changes.
        emit grid->titleButtonClicked(QStringLiteral("Datum"), false);
        const int customer = grid->columnOfField(QStringLiteral("Kundennummer"));
        // locate makes customer 2 the current row, so "filter by value" takes 2. Only the third
        // movement has it, which gives "1 von 3".
        QVERIFY(fx.page->ADOQuery4->locate(QStringLiteral("Kundennummer"), {2}));
        grid->titleMenu(customer)->findChild<QAction*>(QStringLiteral("titleMenuFilterValue"))->trigger();
        QCOMPARE(fx.rows(), 1);
        QVERIFY(!status->isHidden());
        QCOMPARE(status->text(), QStringLiteral("1 von 3 (gefiltert)"));
        // The filtered column shows the filter image; other columns keep the plain menu image.
        QCOMPARE(grid->titleImageIndex(customer), int(DataGrid::FilteredImage));
        QCOMPARE(grid->titleImageIndex(grid->columnOfField(QStringLiteral("Bemerkung"))), int(DataGrid::MenuImage));

        // Switching tables must not raise a prompt and must drop the sort, the filter criteria,
        // the status and the title mark.
        fx.choose(QStringLiteral("Kunden"));
        QVERIFY2(m_prompt.messages.isEmpty(), qPrintable(m_prompt.messages.join(QLatin1Char('|'))));
        QCOMPARE(fx.rows(), 2);
        QCOMPARE(fx.page->ADOQuery4->sort(), QString());
        QVERIFY(status->isHidden());
        QCOMPARE(grid->titleImageIndex(grid->columnOfField(QStringLiteral("Kundennummer"))), int(DataGrid::MenuImage));
        QVERIFY(fx.page->wwFilterDialog4->criteria().isEmpty());

        REQUIRE_LIBREOFFICE();
        fx.chosenPath = m_dir->filePath(QStringLiteral("Kunden.xls"));
        // No is queued, so the created file is not opened.
        m_prompt.answers = {false};
        fx.page->AdvToolBarButton1->click();
        QString error;
        const QList<QStringList> rows = SpreadsheetReadBack::read(fx.chosenPath, &error);
        // A header row plus the 2 customers gives 3 rows.
        QVERIFY2(rows.size() == 3, qPrintable(error));
        const int name = rows.first().indexOf(QStringLiteral("Kundenname"));
        QStringList names{rows[1].value(name), rows[2].value(name)};
        // Sorted so the check does not depend on the order of the exported rows.
        names.sort();
        QCOMPARE(names, (QStringList{QStringLiteral("Meier"), QStringLiteral("Müller")}));

        // Back on the movements, all 3 rows show: the earlier filter is gone.
        fx.choose(QStringLiteral("LeergutBewegungen"));
        QCOMPARE(fx.rows(), 3);
    }

    void cancelWritesNothingAndAsksNothing()
    {
        ExportFixture fx(m_dir->path());
        fx.choose(QStringLiteral("Kunden"));
        const QStringList before = QDir(m_dir->path()).entryList(QDir::Files);
        // chosenPath is unset here. The dialog proposes the program folder and the movements
        // report name, even though "Kunden" is chosen.
        fx.page->AdvToolBarButton1->click();
        QCOMPARE(fx.dialogs.size(), 1);
        QCOMPARE(fx.dialogs.first(), (QStringList{ExePath, ExePath + QStringLiteral("Einzelbewegungen.xls")}));
        QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files), before);
        QVERIFY(m_prompt.questions.isEmpty());
        QVERIFY(m_prompt.messages.isEmpty());
    }

    // The proposal is the movements page's report, not the table; a typed path stays in the
    // program folder.
    void proposesTheMovementsReport_data()
    {
        QTest::addColumn<QString>("report");
        QTest::addColumn<QString>("proposed");
        // The chosen second layout gives its own file name.
        QTest::newRow("second layout") << "Einzelbewegungen2"
                                       << "Einzelbewegungen2.xls";
        // Folder parts of a typed name are dropped; only the base name is used, placed in ExePath.
        QTest::newRow("typed with a path") << "../andere/Liste"
                                           << "Liste.xls";
    }
    void proposesTheMovementsReport()
    {
        QFETCH(QString, report);
        QFETCH(QString, proposed);
        ExportFixture fx(m_dir->path());
        auto* selector = fx.program.form->AdvBewegungen->findChild<QComboBox*>(QStringLiteral("Berichtsauswahl"));
        if (!selector) {
            // The selector of the movements page as that page has it: editable, two layouts.
            selector = new QComboBox(fx.program.form->AdvBewegungen);
            selector->setObjectName(QStringLiteral("Berichtsauswahl"));
            selector->setEditable(true);
            selector->addItems({QStringLiteral("Einzelbewegungen"), QStringLiteral("Einzelbewegungen2")});
        }
        // On an editable combo, setCurrentText sets the edit text, so names that are not in the
        // list, such as one with a path, can be tested.
        selector->setCurrentText(report);
        fx.choose(QStringLiteral("Summen"));
        fx.page->AdvToolBarButton1->click();
        // value() gives an empty string when no dialog came, so the comparison fails instead of
        // reading past the list.
        QCOMPARE(fx.dialogs.value(0).value(1), ExePath + proposed);
    }

    // Numbers as numbers, texts with ";", quotes, umlauts and line breaks as they are, dates as
    // the grid shows them, read back by LibreOffice; Yes opens the file, No does not.
    void exportReadsBackAsTheGridShows()
    {
        REQUIRE_LIBREOFFICE();
        ExportFixture fx(m_dir->path());
        fx.choose(QStringLiteral("LeergutBewegungen"));
        // Sorting by ID puts the rows in insert order: row 1 is the first movement with its long
        // remark, and row 3 is customer 2's return.
        fx.page->ADOQuery4->setSort(QStringLiteral("ID"));
        fx.chosenPath = m_dir->filePath(QStringLiteral("Bewegungen.xls"));
        // Yes is queued, so the file is handed to the file opener.
        m_prompt.answers = {true};
        fx.page->AdvToolBarButton1->click();
        QVERIFY2(m_prompt.messages.isEmpty(), qPrintable(m_prompt.messages.join(QLatin1Char('|'))));
        QCOMPARE(m_prompt.questions, QStringList{QStringLiteral("Erstellte Exportdatei sofort öffnen?")});
        QCOMPARE(fx.opened, QStringList{fx.chosenPath});

        QString error;
        const QList<QStringList> rows = SpreadsheetReadBack::read(fx.chosenPath, &error);
        // The header plus 3 movements gives 4 rows.
        QVERIFY2(rows.size() == 4, qPrintable(error));
        QCOMPARE(rows.first(), fx.titles());
        const QStringList first = rows[1];
        // The column is found by its title in the header row; value() yields an empty string when
        // the index is -1.
        const auto cell = [&](const QStringList& row, const char* title) {
            return row.value(rows.first().indexOf(QString::fromUtf8(title)));
        };
        QCOMPARE(cell(first, "Bemerkung"), QStringLiteral("Lieferschein 4711; \"eilig\" – Größe Ü\nzweite Zeile"));
        QCOMPARE(cell(first, "geliefert"), QStringLiteral("12.5"));
        QCOMPARE(cell(first, "Buchungssaldo"), QStringLiteral("12.5"));
        // The date reads back in day.month.year form, as the grid shows it.
        QCOMPARE(cell(first, "Datum"), QStringLiteral("07.03.2025"));
        // As the grid shows it: a number on the embedded engine, which keeps flags as integers.
        const QModelIndex tausch =
            fx.page->wwDBGrid8->model()->index(0, fx.page->wwDBGrid8->columnOfField(QStringLiteral("Tausch")));
        QCOMPARE(cell(first, "Tausch"), tausch.data().toString());
        QCOMPARE(cell(first, "ErstelltAm"), QString());
        // The third movement is 3 in and 0 out, so its balance is -3.
        QCOMPARE(cell(rows[3], "zurück"), QStringLiteral("3"));
        QCOMPARE(cell(rows[3], "Buchungssaldo"), QStringLiteral("-3"));

        // The questions are cleared so the count below shows exactly the new question. chosenPath
        // is unchanged, so the second click writes the same file again.
        m_prompt.questions.clear();
        fx.page->AdvToolBarButton1->click();
        QCOMPARE(m_prompt.questions.size(), 1);
        QCOMPARE(fx.opened.size(), 1); // answered No
    }

    // A file that cannot be written says which and why, and nothing is asked.
    void failedExportSaysWhatFailed()
    {
        ExportFixture fx(m_dir->path());
        fx.choose(QStringLiteral("Palettenarten"));
        // The subfolder does not exist under m_dir, so the file cannot be created there.
        fx.chosenPath = m_dir->filePath(QStringLiteral("fehlt/Export.xls"));
        fx.page->AdvToolBarButton1->click();
        QCOMPARE(m_prompt.messages.size(), 1);
        // The message begins with a fixed sentence and the path, followed by the reason.
        QVERIFY2(m_prompt.messages.first().startsWith(QStringLiteral("Die Exportdatei wurde nicht erstellt.\n") +
                                                      fx.chosenPath),
                 qPrintable(m_prompt.messages.first()));
        QVERIFY(m_prompt.questions.isEmpty());
        QVERIFY(fx.opened.isEmpty());
    }

    void withoutTableSaysSo()
    {
        ExportFixture fx(m_dir->path());
        // With no table chosen, the page shows its message before any save dialog.
        fx.page->AdvToolBarButton1->click();
        QCOMPARE(m_prompt.messages, QStringList{DataExportPage::NoTableMessage});
        QVERIFY(fx.dialogs.isEmpty());
    }

    void helpButton()
    {
        ExportFixture fx(m_dir->path());
        // The help link is built from this base and the page's own help page; the URL opener only
        // records it.
        GF->logAndWeb().setHelpBaseUrl(QStringLiteral("https://hilfe.example"));
        QCOMPARE(fx.page->AdvToolBarButton2->toolTip(), QStringLiteral("zur Hilfe zu diesem Formular"));
        fx.page->AdvToolBarButton2->click();
        QCOMPARE(fx.urls, QList<QUrl>{QUrl(QStringLiteral("https://hilfe.example/hilfe4/datenexport.htm"))});
    }

    // The title menu filters by the current row's value and by empty values, and groups nothing.
    void titleMenuFiltersByValues()
    {
        ExportFixture fx(m_dir->path());
        // Bemerkung is left out of this movement, so it is the only row with an empty remark; it
        // has 2 out.
        DM2->ADOConnection1->execute(
            QStringLiteral("INSERT INTO LeergutBewegungen (Kundennummer, Palettenart_Referenz, Datum, geliefert, "
                           "zurück, Buchungssaldo, Tausch) VALUES (2, 8, ?, 2, 0, 2, 0)"),
            {QDateTime(QDate(2025, 4, 1), QTime(0, 0))});
        fx.choose(QStringLiteral("LeergutBewegungen"));
        DataGrid* grid = fx.page->wwDBGrid8;
        const int remark = grid->columnOfField(QStringLiteral("Bemerkung"));
        QStringList names;
        // Separators are skipped, submenus are named by their menu's object name, and disabled
        // entries get " (greyed)", so a disabled entry or a grouping entry would break the
        // comparison.
        for (QAction* action : grid->titleMenu(remark)->actions()) {
            if (!action->isSeparator())
                names << (action->menu() ? action->menu()->objectName() : action->objectName()) +
                             (action->isEnabled() ? QString() : QStringLiteral(" (greyed)"));
        }
        QCOMPARE(names, (QStringList{QStringLiteral("titleMenuFilter"), QStringLiteral("titleMenuFilterValue"),
                                     QStringLiteral("titleMenuFilterEmpty"), QStringLiteral("titleMenuColumns")}));
        const auto trigger = [grid, remark](const char* name) {
            grid->titleMenu(remark)->findChild<QAction*>(QString::fromLatin1(name))->trigger();
        };

        // A remark of two lines, with quotes and a semicolon, matches itself alone.
        QVERIFY(fx.page->ADOQuery4->locate(QStringLiteral("geliefert"), {12.5}));
        trigger("titleMenuFilterValue");
        QCOMPARE(fx.rows(), 1);
        QCOMPARE(fx.page->ADOQuery4->fieldByName(QStringLiteral("geliefert"))->asFloat(), 12.5);

        // The value filter is cleared first, so the empty-value filter applies to all 4 rows and
        // leaves only the new one with 2 out.
        fx.page->wwFilterDialog4->clearFilter();
        trigger("titleMenuFilterEmpty");
        QCOMPARE(fx.rows(), 1);
        QCOMPARE(fx.page->ADOQuery4->fieldByName(QStringLiteral("geliefert"))->asFloat(), 2.0);

        // The general filter entry opens the page's filter dialog; rejecting it must not raise a
        // message.
        trigger("titleMenuFilter");
        QVERIFY(fx.page->wwFilterDialog4->isVisible());
        fx.page->wwFilterDialog4->reject();
        QVERIFY2(m_prompt.messages.isEmpty(), qPrintable(m_prompt.messages.join(QLatin1Char('|'))));
    }
};

QTEST_MAIN(TestDataExportPage)
#include "tst_dataexportpage.moc"
