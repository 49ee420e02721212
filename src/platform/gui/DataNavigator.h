#pragma once

#include <QList>
#include <QPointer>
#include <QToolBar>

class DataSource;
class QAction;

// The data-set buttons of a form, bound to a data source. Each button is a QAction and a
// QToolButton of the same object name (navFirst ... navRefresh); the hints are the German texts
// of the program's data controls. Errors of the data set are shown through the prompt. A button
// first commits the open cell editors of the grids over the data set (see DataGrid::commitEdits);
// cancel and delete drop them instead. Insert puts the focus into the new row of the grid shown
// beside the buttons. The buttons follow the data set: while a row is being edited only post and
// cancel are enabled; the moves are off at their end of the rows, and delete and edit without rows.
class DataNavigator : public QToolBar
{
    Q_OBJECT
public:
    enum Button
    {
        First,
        Prior,
        Next,
        Last,
        Insert,
        Delete,
        Edit,
        Post,
        Cancel,
        Refresh
    };
    Q_ENUM(Button)

    explicit DataNavigator(DataSource* source = nullptr, QWidget* parent = nullptr);

    DataSource* dataSource() const { return m_source; }
    void setDataSource(DataSource* source);

    // The buttons shown and their order; by default all of them in the order of the enum.
    void setButtons(const QList<Button>& buttons);
    QList<Button> buttons() const { return m_shown; }

    QAction* action(Button button) const { return m_actions[button]; }
    static QString objectNameOf(Button button);
    static QString hintOf(Button button);

    // What a click on the button does; delete asks "Datensatz löschen?" first.
    void click(Button button);

private:
    void run(Button button);
    void updateButtons();

    QPointer<DataSource> m_source;
    QList<QMetaObject::Connection> m_links;
    QList<QAction*> m_actions; // by Button
    QList<Button> m_shown;
};
