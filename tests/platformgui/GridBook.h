/*
 * Builds a small test scene in the database a TestDatabase describes: the constructor writes three
 * customers and three movements by SQL, opens a customers DataSet and a movements DataSet with a
 * name lookup over it, and puts a DataGrid and a DataNavigator on one DataSource in a window. The
 * rows are inserted before either data set opens, so both read them on open. The helpers find
 * cells through the header's visual-to-logical mapping, open a cell's editor as a double click
 * does, check keyboard focus, and read a movement's column straight from the table. The members
 * are declared so that each one is built after what it points to.
 */
#pragma once

#include "SmallBook.h"
#include "TestDatabase.h"

#include "platform/Connection.h"
#include "platform/DataSet.h"
#include "platform/DataSource.h"
#include "platform/Prompt.h"
#include "platform/gui/DataGrid.h"
#include "platform/gui/DataNavigator.h"

#include <QApplication>
#include <QHeaderView>
#include <QSqlQuery>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

// Customers 1 "Roth" (Bonn), 2 "Meier" (Köln) and 3 "Roth" (Ulm), and three movements of
// customers 1, 3 and 2, under a grid with the customer picker and a navigator, as a page has them.
class GridBook
{
public:
    // The text the picker's notInList handler shows, so that tests can compare recorded messages
    // against it.
    static inline const QString NotInList = QStringLiteral("Sie dürfen nur Werte aus der Liste wählen");

    explicit GridBook(const TestDatabase& db) : conn(nullptr, QStringLiteral("gridbook"))
    {
        conn.setSettings(db.settings());
        conn.open();
        createCustomersTable(conn, 30, true);
        const QList<std::pair<const char*, const char*>> customers = {
            {"Roth", "Bonn"}, {"Meier", "Köln"}, {"Roth", "Ulm"}};
        // A double, pre-incremented per row, so the customers get the numbers 1, 2 and 3 in list
        // order, as values for the Float number field.
        double nr = 0;
        for (const auto& [name, place] : customers)
            conn.execute(QStringLiteral("INSERT INTO Kunden (Kundennummer, Kundenname, Ort) VALUES (?, ?, ?)"),
                         {++nr, QString::fromUtf8(name), QString::fromUtf8(place)});
        createMovementsTable(conn, false);
        // Movement i belongs to customerOf[i]: movement 1 to 1 (Roth, Bonn), 2 to 3 (Roth, Ulm), 3
        // to 2 (Meier). Two customers share a name, so the name alone does not tell which number a
        // row holds. Dates are 1 to 3 January 2025, Menge is 10, 20 and 30, remarks are b1 to b3.
        const double customerOf[] = {1, 3, 2};
        for (int i = 0; i < 3; ++i)
            conn.execute(QStringLiteral("INSERT INTO Bewegungen (Kundennummer, Datum, Menge, Bemerkung, Tausch) "
                                        "VALUES (?, ?, ?, ?, ?)"),
                         {customerOf[i], QDateTime(QDate(2025, 1, i + 1), QTime(0, 0)), 10.0 * (i + 1),
                          QStringLiteral("b%1").arg(i + 1), false});

        kunden.setTableName(QStringLiteral("Kunden"));
        kunden.addField(QStringLiteral("Kundennummer"), FieldType::Float);
        kunden.addField(QStringLiteral("Kundenname"), FieldType::String, 30);
        kunden.addField(QStringLiteral("Ort"), FieldType::String, 30);
        // Sorted by number, so the customers list as 1, 2, 3 wherever kunden is shown.
        kunden.setSort(QStringLiteral("Kundennummer"));
        kunden.open();

        moves.sql() << QStringLiteral("Select * from Bewegungen order by ID");
        moves.addField(QStringLiteral("ID"), FieldType::AutoInc);
        moves.addField(QStringLiteral("Kundennummer"), FieldType::Float);
        moves.addField(QStringLiteral("Datum"), FieldType::DateTime);
        moves.addField(QStringLiteral("Menge"), FieldType::Float);
        moves.addField(QStringLiteral("Bemerkung"), FieldType::String, 40);
        moves.addField(QStringLiteral("Tausch"), FieldType::Boolean);
        // Kundenname is not a column of Bewegungen: it is looked up by matching the movement's
        // Kundennummer to kunden's Kundennummer and taking that row's Kundenname. kunden is
        // already open at this point.
        moves.addLookupField(QStringLiteral("Kundenname"), FieldType::String, 30, QStringLiteral("Kundennummer"),
                             &kunden, QStringLiteral("Kundennummer"), QStringLiteral("Kundenname"));
        moves.open();

        grid = new DataGrid(&window);
        grid->setObjectName(QStringLiteral("grid"));
        grid->setDataSource(&source);
        // The Kundenname column gets the picker built below rather than the grid's own choice of
        // editor for that field.
        grid->setColumnLookup(QStringLiteral("Kundenname"), customerLookup());
        // The navigator sits on the same source as the grid, so both work one cursor of moves.
        nav = new DataNavigator(&source, &window);
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(nav);
        layout->addWidget(grid);
        window.resize(900, 300);
    }

    // The customer picker: name, number and place, the number stored; typing drops it down.
    GridLookup customerLookup()
    {
        GridLookup lookup;
        lookup.listDataSet = &kunden;
        // The list shows three columns whose widths pair by position with listWidths: name 30,
        // number 10, place 50.
        lookup.listFields = {QStringLiteral("Kundenname"), QStringLiteral("Kundennummer"), QStringLiteral("Ort")};
        lookup.listWidths = {30, 10, 50};
        lookup.keyField = QStringLiteral("Kundennummer");
        // The chosen customer's number is looked up in kunden and written into the movement's
        // Kundennummer.
        lookup.targetField = QStringLiteral("Kundennummer");
        lookup.onlyValuesFromList = true;
        lookup.dropDownWhileTyping = true;
        lookup.notInList = [](const QString&) {
            Prompt::current().message(NotInList);
            // Returning false refuses the text after the message has been shown.
            return false;
        };
        // editCell must be given this name for the Kundenname column, because its default of field
        // plus "Editor" would not match.
        lookup.editorName = QStringLiteral("lookupKunde");
        return lookup;
    }

    bool show()
    {
        window.show();
        window.activateWindow();
        // True only once the window is active, which key and focus checks need.
        return QTest::qWaitForWindowActive(&window);
    }

    QModelIndex cell(int row, const QString& field) const
    {
        // The result of columnOfField is used as a visual position and turned into the model's
        // logical column, so a cell is still found after columns have been reordered in the
        // header.
        return grid->model()->index(row, grid->horizontalHeader()->logicalIndex(grid->columnOfField(field)));
    }

    // Opens the cell's editor as a double click does; nullptr unless it has the name expected.
    template <typename Editor> Editor* editCell(int row, const QString& field, const QString& name = {})
    {
        // Makes the row current first, so the grid's cursor is on that record before its editor
        // opens.
        grid->setCurrentIndex(cell(row, field));
        grid->edit(cell(row, field));
        auto* editor = qobject_cast<Editor*>(grid->indexWidget(cell(row, field)));
        // Without a name the editor is expected to be called field plus "Editor", e.g.
        // "BemerkungEditor"; a wrong type has already given nullptr through qobject_cast.
        return editor && editor->objectName() == (name.isEmpty() ? field + QStringLiteral("Editor") : name) ? editor
                                                                                                            : nullptr;
    }

    // Whether the keys typed now go to the editor.
    static bool hasFocus(const QWidget* editor)
    {
        const QWidget* focus = QApplication::focusWidget();
        // The focus may sit in a child of the editor, such as the line edit inside a combo box,
        // hence the ancestor check.
        return focus && (focus == editor || editor->isAncestorOf(focus));
    }

    // A column of one movement as the database holds it.
    QVariant stored(const QString& column, int id)
    {
        QSqlQuery q(conn.database());
        // The column name is put into the SQL text and the ID is bound. The read goes past the
        // data set, so it shows only what was posted.
        q.prepare(QStringLiteral("SELECT %1 FROM Bewegungen WHERE ID = ?").arg(column));
        q.addBindValue(id);
        // Gives the text "<error>" when the query fails or finds no row, so a compare fails
        // visibly.
        return q.exec() && q.next() ? q.value(0) : QVariant(QStringLiteral("<error>"));
    }

    // Built in declaration order: the connection before the data sets that use it, moves before
    // the source, the window before the widgets made as its children.
    Connection conn;
    DataSet kunden{&conn, QStringLiteral("tablekunden")};
    DataSet moves{&conn, QStringLiteral("tablebewegungenNeu")};
    DataSource source{&moves, QStringLiteral("sourceBewegungenNeu")};
    QWidget window;
    DataGrid* grid = nullptr;
    DataNavigator* nav = nullptr;
};
