#include "ProgramFixture.h"
#include "TestSupport.h"
#include "platform/Clock.h"
#include "platform/gui/DataGrid.h"
#include "platform/gui/DataNavigator.h"
#include "ui/StyleManager.h"
#include "ui/dialogs/TSchnellerfassung.h"
#include "ui/pages/EntryPage.h"
#include "ui/pages/MainPage.h"

#include <QAction>
#include <QApplication>
#include <QCommandLinkButton>
#include <QHeaderView>
#include <QScopeGuard>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QtTest>

// Where the keyboard is once the program has shown a page or a dialog: keys go to whatever has the
// focus, as the user's keys do.
namespace {

// The program started with its window shown and active, as the user sees it after the start.
class ShownProgram
{
public:
    explicit ShownProgram(const QString& folder) : program(folder) {}

    bool start()
    {
        TForm1& form = *program.form;
        form.show();
        form.Timer1->stop();
        form.activateWindow();
        if (!QTest::qWaitForWindowActive(&form))
            return false;
        // The timer's tick: the start-up sequence, which ends on the entry page.
        form.Timer1Timer();
        return form.PageControl1->currentWidget() == form.AdvErfassung;
    }
    void seedMasterData() const
    {
        Connection& db = *DM2->ADOConnection1;
        db.execute(QStringLiteral("INSERT INTO Kunden (Kundennummer, Kundenname) VALUES (1, 'Meier'), (2, 'Müller')"));
        db.execute(QStringLiteral("INSERT INTO Palettenarten (Palettenart_Referenz, Palettenart, LeergutWert) VALUES "
                                  "(7, 'Europalette', 12.5), (8, 'Gitterbox', 90)"));
        for (DataSet* ds : {DM2->tablekunden, DM2->tablePalettenarten})
            ds->refresh();
    }
    // Four movements this year: each customer with each kind.
    void seedMovements() const
    {
        int day = 0;
        for (int customer : {1, 2}) {
            for (int kind : {7, 8})
                DM2->ADOConnection1->execute(
                    QStringLiteral("INSERT INTO LeergutBewegungen (Kundennummer, Palettenart_Referenz, Datum, "
                                   "geliefert, zurück, Buchungssaldo) VALUES (?, ?, ?, 5, 1, 4)"),
                    {customer, kind, QDateTime(QDate(2026, 1, 10).addDays(day++), QTime(0, 0))});
        }
    }
    // As the user shows a page: a quick-menu button clicked, or an action of the menu.
    void show(const QString& how) const
    {
        if (how.isEmpty())
            return;
        if (auto* button = program.form->SplitView1->findChild<QCommandLinkButton*>(how))
            QTest::mouseClick(button, Qt::LeftButton);
        else if (auto* action = program.form->findChild<QAction*>(how))
            action->trigger();
    }
    QList<QVariantList> rows(const QString& sql) const
    {
        QList<QVariantList> result;
        QSqlQuery q(DM2->ADOConnection1->database());
        if (!q.exec(sql))
            return result;
        while (q.next()) {
            QVariantList row;
            for (int i = 0; i < q.record().count(); ++i)
                row << q.value(i).toString();
            result << row;
        }
        return result;
    }

    Program program;
};

// Clicks a button of the data-set buttons shown on the page.
void click(const QWidget* page, DataNavigator::Button which)
{
    for (DataNavigator* bar : page->findChildren<DataNavigator*>()) {
        QWidget* button = bar->widgetForAction(bar->action(which));
        if (button && button->isVisible()) {
            QTest::mouseClick(button, Qt::LeftButton);
            return;
        }
    }
    QFAIL("no such button on the page");
}

// Keys to the widget with the focus; a tab between the cells, "\n" for Insert, "\e" for Escape.
// "+" and "=" click the insert and post buttons of the page shown.
void type(const QString& keys, const QWidget* page)
{
    for (const QChar key : keys) {
        if (key == QLatin1Char('+') || key == QLatin1Char('=')) {
            click(page, key == QLatin1Char('+') ? DataNavigator::Insert : DataNavigator::Post);
            continue;
        }
        QWidget* focus = QApplication::focusWidget();
        QVERIFY2(focus, "no widget has the keyboard focus");
        if (key == QLatin1Char('\t'))
            QTest::keyClick(focus, Qt::Key_Tab);
        else if (key == QLatin1Char('\n'))
            QTest::keyClick(focus, Qt::Key_Insert);
        else if (key == QLatin1Char('\x1b'))
            QTest::keyClick(focus, Qt::Key_Escape);
        else
            QTest::keyClicks(focus, QString(key));
    }
}

// The share of the pixels along the edge of a cell (2 pixels deep) that stand out from the ground
// as a control's outline must (a contrast of 3).
double markedEdge(const QImage& shot, const QRect& cell, const QColor& ground)
{
    int marked = 0, all = 0;
    for (int y = cell.top(); y <= cell.bottom(); ++y) {
        for (int x = cell.left(); x <= cell.right(); ++x) {
            const int depth = std::min({x - cell.left(), cell.right() - x, y - cell.top(), cell.bottom() - y});
            if (depth >= 2)
                continue;
            ++all;
            marked += TestSupport::contrast(shot.pixelColor(x, y), ground) >= 3.0;
        }
    }
    return all == 0 ? 0.0 : double(marked) / all;
}

// The colour most pixels of the cell have.
QColor groundOf(const QImage& shot, const QRect& cell)
{
    QHash<QRgb, int> counts;
    for (int y = cell.top(); y <= cell.bottom(); ++y) {
        for (int x = cell.left(); x <= cell.right(); ++x)
            ++counts[shot.pixel(x, y)];
    }
    QRgb most = 0;
    int best = -1;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        if (it.value() > best) {
            best = it.value();
            most = it.key();
        }
    }
    return QColor::fromRgb(most);
}

} // namespace

class TestPageFocus : public QObject, private ProgramTestBase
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

    // A page just shown takes the keys in its grid, also while it has no row: Insert begins a row
    // there at once, and what is typed is stored.
    void typingIntoAPageJustShown_data()
    {
        QTest::addColumn<QString>("how"); // quick-menu button or menu action; empty: the start
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("grid");
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QList<QVariantList>>("rows");

        // No movement yet; the customers and kinds to book with.
        const QString movements =
            QStringLiteral("SELECT Kundennummer, Palettenart_Referenz, geliefert FROM LeergutBewegungen ORDER BY ID");
        // Customer, kind, over the date to "Ausgang" (Tab passes the kind's name, which is not typed).
        const QString booking = QStringLiteral("\nMeier\t7\t\t5\t\x1b\n\x1b");
        const QList<QVariantList> booked{{QStringLiteral("1"), QStringLiteral("7"), QStringLiteral("5")}};
        QTest::newRow("entry page at the start") << ""
                                                 << "AdvErfassung"
                                                 << "wwDBGrid3" << booking << movements << booked;
        QTest::newRow("entry page from the quick menu") << "Button12"
                                                        << "AdvErfassung"
                                                        << "wwDBGrid3" << booking << movements << booked;
        QTest::newRow("entry page from the menu") << "Erfassung"
                                                  << "AdvErfassung"
                                                  << "wwDBGrid3" << booking << movements << booked;
        QTest::newRow("entry page, its insert button")
            << "Button12"
            << "AdvErfassung"
            << "wwDBGrid3" << QStringLiteral("+Meier\t7\t\t5\t=") << movements << booked;

        const QString kinds = QStringLiteral(
            "SELECT Palettenart_Referenz, Palettenart FROM Palettenarten WHERE Palettenart_Referenz < 7 ORDER BY 1");
        QTest::newRow("kinds from the quick menu")
            << "Button10"
            << "AdvLeergutarten"
            << "wwDBGrid2" << QStringLiteral("\n3\tKiste\t\x1b\n4\tFass\t\x1b\n\x1b") << kinds
            << QList<QVariantList>{{QStringLiteral("3"), QStringLiteral("Kiste")},
                                   {QStringLiteral("4"), QStringLiteral("Fass")}};

        const QString customers =
            QStringLiteral("SELECT Kundennummer, Kundenname FROM Kunden WHERE Kundennummer > 2 ORDER BY Kundennummer");
        QList<QVariantList> five;
        QString fiveTyped;
        for (int i = 3; i <= 7; ++i) {
            five << QVariantList{QString::number(i), QStringLiteral("Kunde %1").arg(i)};
            fiveTyped += QStringLiteral("\n%1\tKunde %1\t\x1b").arg(i);
        }
        fiveTyped += QStringLiteral("\n\x1b");
        QTest::newRow("customers from the quick menu") << "Button9"
                                                       << "AdvKunden"
                                                       << "wwDBGrid1" << fiveTyped << customers << five;
        QTest::newRow("customers from the menu") << "ActKunden"
                                                 << "AdvKunden"
                                                 << "wwDBGrid1" << fiveTyped << customers << five;
    }
    void typingIntoAPageJustShown()
    {
        QFETCH(QString, how);
        QFETCH(QString, page);
        QFETCH(QString, grid);
        QFETCH(QString, keys);
        QFETCH(QString, stored);
        QFETCH(QList<QVariantList>, rows);
        ShownProgram fx(m_dir->path());
        QVERIFY(fx.start());
        fx.seedMasterData();
        fx.show(how);
        QCOMPARE(fx.program.form->PageControl1->currentWidget()->objectName(), page);

        QWidget* focus = QApplication::focusWidget();
        QVERIFY(focus);
        QCOMPARE(focus->objectName(), grid);
        type(keys, fx.program.form->PageControl1->currentWidget());
        QVERIFY2(m_prompt.messages.isEmpty(), qPrintable(m_prompt.messages.join(QLatin1Char('|'))));
        QCOMPARE(fx.rows(stored), rows);
    }

    // The buttons of the toolbars are reached by mouse and shortcut: the keys stay in the grid.
    void toolbarButtonsTakeNoFocus()
    {
        ShownProgram fx(m_dir->path());
        QVERIFY(fx.start());
        QStringList takingFocus;
        int buttons = 0;
        const auto check = [&](const QWidget* window) {
            for (QToolBar* bar : window->findChildren<QToolBar*>()) {
                for (QToolButton* button : bar->findChildren<QToolButton*>()) {
                    ++buttons;
                    if (button->focusPolicy() != Qt::NoFocus)
                        takingFocus << window->objectName() + QLatin1Char('/') + button->objectName();
                }
            }
        };
        for (MainPage* page : fx.program.form->pages())
            check(page);
        TSchnellerfassung::setShowHook([&](TSchnellerfassung& dialog) {
            check(&dialog);
            dialog.close();
        });
        fx.show(QStringLiteral("Button11"));
        QCOMPARE(takingFocus, QStringList());
        QVERIFY(buttons > 50);
    }

    // Down after showing a page moves the grid's row, not a focus frame over the toolbar.
    void downMovesTheRowOfAPageJustShown_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("grid");
        QTest::newRow("Bewegungen gruppiert") << "Button17"
                                              << "wwDBGrid4";
        QTest::newRow("Summen nach Leergutart") << "Button15"
                                                << "wwDBGrid6";
        QTest::newRow("Bewegungen") << "Button16"
                                    << "wwDBGrid5";
    }
    void downMovesTheRowOfAPageJustShown()
    {
        QFETCH(QString, how);
        QFETCH(QString, grid);
        ShownProgram fx(m_dir->path());
        QVERIFY(fx.start());
        fx.seedMasterData();
        fx.seedMovements();
        fx.show(how);
        auto* shown = fx.program.form->PageControl1->currentWidget()->findChild<DataGrid*>(grid);
        QVERIFY(shown);
        QVERIFY(shown->model()->rowCount() >= 2);
        QCOMPARE(QApplication::focusWidget(), shown);
        const int row = shown->currentIndex().row();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
        QCOMPARE(QApplication::focusWidget(), shown);
        QCOMPARE(shown->currentIndex().row(), row + 1);
        QCOMPARE(shown->dataSet()->currentPos(), shown->positionOfRow(row + 1));
    }

    // The quick entry opens where the pass begins: at the customer.
    void quickEntryOpensAtTheCustomer()
    {
        ShownProgram fx(m_dir->path());
        QVERIFY(fx.start());
        fx.seedMasterData();
        int shown = 0;
        TSchnellerfassung::setShowHook([&](TSchnellerfassung& dialog) {
            ++shown;
            dialog.activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(&dialog));
            QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(dialog.pickname));
            // Typed at once, the name is the customer's.
            QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("Mei"));
            QCOMPARE(dialog.pickname->currentText(), QStringLiteral("Meier"));
            dialog.close();
        });
        fx.show(QStringLiteral("Button11"));
        QCOMPARE(shown, 1);
    }

    // The cell the cursor is in shows within its highlighted row, in every style: after Home and
    // five times Right the user sees that it is on "Datum", not on the kind's name beside it.
    void currentCellStandsOutInItsRow_data()
    {
        QTest::addColumn<QString>("style");
        for (const QString& style : StyleManager::styleNames())
            QTest::newRow(qPrintable(style)) << style;
    }
    void currentCellStandsOutInItsRow()
    {
        QFETCH(QString, style);
        const auto reset = qScopeGuard([] { StyleManager::trySetStyle(QStringLiteral("Windows")); });
        ShownProgram fx(m_dir->path());
        QVERIFY(fx.start());
        fx.seedMasterData();
        fx.seedMovements();
        DM2->tablebewegungenNeu->refresh();
        QVERIFY(StyleManager::trySetStyle(style));
        DataGrid* grid = fx.program.form->AdvErfassung->wwDBGrid3;
        QCOMPARE(QApplication::focusWidget(), grid);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Home);
        for (int i = 0; i < 5; ++i)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right);
        const QModelIndex current = grid->currentIndex();
        QCOMPARE(grid->fieldAtColumn(grid->horizontalHeader()->visualIndex(current.column()))->fieldName(),
                 QStringLiteral("Datum"));
        // The cell before it, a kind's name.
        const QModelIndex other = grid->model()->index(
            current.row(),
            grid->horizontalHeader()->logicalIndex(grid->horizontalHeader()->visualIndex(current.column()) - 1));
        QVERIFY(grid->selectionModel()->isSelected(other));

        const QImage shot = grid->viewport()->grab().toImage();
        const qreal ratio = shot.devicePixelRatio();
        const auto inShot = [ratio](const QRect& r) {
            return QRect((QPointF(r.topLeft()) * ratio).toPoint(), (QSizeF(r.size()) * ratio).toSize());
        };
        const QRect currentCell = inShot(grid->visualRect(current));
        const QRect otherCell = inShot(grid->visualRect(other));
        QVERIFY(shot.rect().contains(currentCell) && shot.rect().contains(otherCell));
        const QColor row = groundOf(shot, otherCell);
        QVERIFY2(TestSupport::contrast(row, grid->palette().color(QPalette::Base)) > 1.2, "the row is not highlighted");
        QVERIFY2(markedEdge(shot, otherCell, row) < 0.2, "another cell of the row is marked");
        QVERIFY2(markedEdge(shot, currentCell, row) > 0.8, "the current cell is not marked");
    }
};

QTEST_MAIN(TestPageFocus)
#include "tst_pagefocus.moc"
