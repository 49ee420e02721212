#pragma once

#include <QComboBox>
#include <QList>
#include <QStringList>
#include <QVariant>
#include <functional>

class DataSet;
class QCompleter;
class QKeyEvent;
class QTableView;

// A lookup drop-down: it picks a row of a list data set and gives that row's key. The grids use
// it as the editor of their lookup columns; a window may use it on its own.
struct GridLookup
{
    DataSet* listDataSet = nullptr;
    QStringList listFields; // columns of the drop-down; the first is the text the cell shows
    QList<int> listWidths;  // widths in characters, parallel to listFields; missing or 0: the contents
    QString keyField;       // field of the list whose value is written
    QString targetField;    // field of the grid's data set written; empty: the column's field
    bool onlyValuesFromList = false;
    // Typing drops the list down on the rows that begin with the text; Enter or Tab take the row
    // highlighted there. Otherwise typing only completes the text in the box.
    bool dropDownWhileTyping = false;
    // Asked for typed text that is not in the list; returns whether to take it anyway. Without
    // it, text not in the list is refused silently when only values from the list count.
    std::function<bool(const QString& text)> notInList;
    std::function<void()> onEnter; // before the drop-down is filled
    std::function<void()> onExit;  // after the editor closes
    QString editorName;            // object name of the editor; empty: the field name + "Editor"
};

// The drop-down of a lookup: the rows of the list data set as they are when it is made, the
// first list field as the text. A row chosen from the list gives its own key, so that two rows
// of one name stay apart; a typed text gives the key of the one row that has it.
class LookupCombo : public QComboBox
{
    Q_OBJECT
public:
    // What the text of the drop-down names.
    enum class Match
    {
        Empty,     // no text
        Chosen,    // the row chosen from the list
        Typed,     // the one row whose text was typed
        Ambiguous, // rows of different keys have the typed text
        NotInList  // no row has it
    };

    explicit LookupCombo(const GridLookup& lookup, QWidget* parent = nullptr);

    const GridLookup& lookup() const { return m_lookup; }
    // Reads the rows of the list data set again (after it was opened, sorted or changed), keeping
    // the row chosen or else the text.
    void reload();
    void showPopup() override;

    // Shows the row of this key as chosen; false, and no text, when the list has no such row.
    bool setKey(const QVariant& key);
    // Shows a text with no row chosen.
    void showText(const QString& text);
    // The row chosen from the list while its text stands unchanged; -1 otherwise.
    int chosenRow() const;
    QVariant keyAt(int row) const;

    // The row the text names; its key goes to `key` (null unless Chosen or Typed).
    Match match(QVariant* key = nullptr) const;
    // The key to store for the text, refusals said through the prompt: a name of several rows asks
    // to choose from the list; a text of no row goes to the lookup's not-in-list handler, is else
    // refused where only values from the list count and otherwise is its own key. Empty text
    // gives a null key. False when refused.
    bool resolveKey(QVariant& key);

    static QString ambiguousText(const QString& name);
    // Keys compared as the data sets hold them (3 and 3.0 are one key); null only equals null.
    static bool sameKey(const QVariant& a, const QVariant& b);

signals:
    // The user chose a row from the list (by the drop-down, the arrow keys or the wheel).
    void keyChosen(const QVariant& key);
    // The list is about to drop down: the moment to sort the list data set and reload().
    void aboutToShowList();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void fill();
    void sizeColumns(QTableView* table) const;
    // Enter, Tab and Escape while the typing list is open; true when the key was dealt with.
    bool typingListKey(QKeyEvent* event);

    GridLookup m_lookup;
    QCompleter* m_typingList = nullptr;
    QString m_typed; // the text as typed, which the rows highlighted in the typing list replace
    int m_chosenRow = -1;
    bool m_finishingEdit = false;
};
