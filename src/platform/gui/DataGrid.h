#pragma once

#include "LookupCombo.h"
#include "platform/DataSet.h"
#include "platform/DataSource.h"

#include <QColor>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QStringList>
#include <QTableView>
#include <functional>

class DataSetModel;
class Field;
class FilterDialog;
class GridGroupModel;
class GridLayoutIni;
class GridHeader;
class QLabel;
class QMenu;
class QToolButton;
class QWidget;

// One column of a grid.
struct GridColumn
{
    QString field;
    int widthChars = 0;    // 0: the field's display width
    QString title;         // empty: the field's display label
    bool readOnly = false; // on top of the field's own read-only flag
    QString displayFormat; // empty: the field's display format

    bool operator==(const GridColumn&) const = default;
};

// How a grid's cell hints look where the owner sets it; the default is the system's tooltip.
struct HintLook
{
    QColor background; // invalid: the system's tooltip
    bool wordWrap = false;
    int maxHeight = 0; // pixels; 0: no limit
};

// The data grid of the program: a table view over a data source. Column 0 is the record
// indicator; columns 1..n show the fields. The current row follows the data set's cursor and
// moves it. The rows may be grouped by a column (see GridGroupModel), which changes only what the
// grid shows: a row of the grid is then a group's header or a row of the data set.
class DataGrid : public QTableView
{
    Q_OBJECT
public:
    // Title images, as the title-image hook chooses them.
    enum TitleImage
    {
        NoImage = -1,
        SortedImage = 0,     // the column takes part in the sort
        DescendingImage = 1, // sorted descending
        MenuImage = 2,       // title menu available, not sorted
        FilteredImage = 3    // the filter tests the column's field
    };
    // The entries that the title menu offers.
    enum TitleMenuEntry
    {
        FilterEntry = 0x1,        // "Filter...": the filter dialog
        ValueFilterEntries = 0x2, // filter by the current row's value, and by empty values
        GroupingEntries = 0x4,    // group by the column, end the grouping
        ColumnsEntry = 0x8        // the columns shown
    };
    Q_DECLARE_FLAGS(TitleMenuEntries, TitleMenuEntry)

    explicit DataGrid(QWidget* parent = nullptr);
    ~DataGrid() override;
    using QTableView::edit;

    void setDataSource(DataSource* source);
    DataSource* dataSource() const { return m_source; }
    DataSet* dataSet() const;
    DataSetModel* dataModel() const { return m_model; }
    // What the grid shows of dataModel(): its model().
    GridGroupModel* groupModel() const { return m_groups; }
    // The data set position of a row of the grid, -1 for a group's header; the grid row of a
    // position, -1 while its group is closed.
    int positionOfRow(int row) const;
    int rowOfPosition(int pos) const;

    // Columns in display order. An empty list shows the data set's visible fields.
    void setColumns(const QList<GridColumn>& columns);
    QList<GridColumn> columns() const;
    // Data column count (the indicator not counted) and the field shown in a grid column
    // (1-based, display order; nullptr for the indicator and out of range).
    int dataColumnCount() const;
    Field* fieldAtColumn(int column) const;
    int columnOfField(const QString& field) const; // display position; -1 when not shown

    // Sizes a grid column (display position) to its title and cell texts.
    void autoSizeColumn(int column);
    void autoSizeColumns(); // every data column
    QToolButton* cornerButton() const { return m_cornerButton; }

    // Title images: the hook sets the image index for a column's field; the header draws it.
    void setCalcTitleImage(std::function<void(Field* field, int& imageIndex)> hook);
    int titleImageIndex(int column) const;
    bool titleMenuEnabled() const { return m_titleMenuEnabled; }
    void setTitleMenuEnabled(bool enabled);
    // The title menu (right click on a title) of a column: by default the filter, the grouping by
    // the column and the choice of the columns shown.
    QMenu* titleMenu(int column);
    void setTitleMenuEntries(TitleMenuEntries entries) { m_titleMenuEntries = entries; }
    TitleMenuEntries titleMenuEntries() const { return m_titleMenuEntries; }
    // What "Filter..." does; without it the filter dialog opens.
    void setTitleMenuFilter(std::function<void()> filter) { m_titleMenuFilter = std::move(filter); }
    // The filter dialog of the title menu: the one set, else one of the grid's own on its data
    // source, made when first needed.
    void setFilterDialog(FilterDialog* dialog);
    FilterDialog* filterDialog();

    // Grouping by the column of a field; an empty name shows the rows as they are again. A click on
    // a header row, or Enter or the space bar on it, opens or closes its group.
    void groupBy(const QString& field);
    QString groupField() const;
    void setGroupOpen(int group, bool open);

    // Multiple row selection.
    void setMultiSelect(bool on);
    bool multiSelect() const { return m_multiSelect; }
    QList<Bookmark> selectedBookmarks();
    void clearSelection();

    // Drop-down editor for a column; lookup fields get one from their definition by default.
    void setColumnLookup(const QString& field, const GridLookup& lookup);
    GridLookup columnLookup(const QString& field) const;
    // The editor a field gets: its column's lookup, else the lookup field's own definition.
    GridLookup lookupFor(Field* field) const;

    // Cell hints: the tooltip of a cell. Default: the cell's full text. The hook gets the data set
    // position of the row; cellHint() takes a row of the grid, and a group's header shows its text.
    void setCellHint(std::function<QString(Field* field, int row, const QString& text)> hook);
    bool cellHintsEnabled() const { return m_cellHints; }
    void setCellHintsEnabled(bool on) { m_cellHints = on; }
    QString cellHint(int row, int column) const;
    // Asked once for the look of the hint window, when the grid first shows a hint.
    void setCreateHintWindow(std::function<void(HintLook& look)> hook) { m_createHintWindow = std::move(hook); }
    // The hint window of the grid while it has its own look; nullptr otherwise.
    QLabel* hintWindow() const { return m_hintWindow; }

    // While the data set's filter is on, a line under the rows (object name "filterStatus") says
    // how many rows it shows of how many, and the titles of the fields it tests show FilteredImage
    // where they are not sorted.

    // Footer strip under the grid, one cell per column.
    void setFooterVisible(bool visible);
    bool footerVisible() const;
    void setFooterText(const QString& field, const QString& text);
    QString footerText(const QString& field) const;

    // Alternating row colour; an invalid colour switches it off.
    void setAlternatingRowColor(const QColor& color);
    QColor alternatingRowColor() const { return m_alternateColor; }

    // Widths in characters of the grid's font: the mean width of its letters.
    double charWidth() const;
    int charsToPixels(int chars) const;
    int pixelsToChars(int pixels) const;

    // Layout in the grid layout file: the section is emptied, then one key per column.
    bool saveLayout(GridLayoutIni& ini, const QString& section) const;
    // Applies stored columns; false when the section holds none (the grid stays as it is).
    bool loadLayout(const GridLayoutIni& ini, const QString& section);

    // Insert adds a row, Ctrl+Delete deletes the current one (see deleteCurrentRow).
    void setRowKeys(bool on) { m_rowKeys = on; }
    bool rowKeys() const { return m_rowKeys; }
    // A new row, as Insert makes it: an open cell editor is taken and the row posted first, as
    // leaving the row would; then the new row is inserted with the focus in its first editable
    // cell. False when the value or the row was refused (the editor or row stays as it was).
    bool insertRow();
    // Makes the first cell of the current row that can be typed into current and gives the grid
    // the focus, for a row just inserted.
    void focusFirstEditableCell();
    // focusFirstEditableCell() of the grid over the data set that is shown in the widget's window.
    static void focusNewRow(const DataSet* dataSet, const QWidget* widget);

    // Link cells: the columns of these fields look like links, and a click on one of their cells
    // makes its row current and says so through linkClicked; nothing is opened.
    void setLinkFields(const QStringList& fields);
    bool isLinkField(const Field* field) const;

    // Posts a pending edit of the data set; errors go to the prompt. False when refused.
    bool postPending();
    // The same for any data set: a row that nobody changed is left as it was.
    static bool postPendingOf(DataSet* dataSet);

    // Writes the text of an open cell editor into the data set, as leaving the cell does, and
    // closes the editor; the row stays unposted. True when no editor is open. False when the
    // value is refused (its message shown): the editor stays open with the text typed.
    bool commitEdit();
    // Closes an open cell editor without taking its text.
    void cancelEdit();
    bool isEditorOpen() const;
    // For actions that save, leave, duplicate, reopen or close: commitEdit() of every grid over the
    // data set, or of every grid within the widget. False at the first refusal.
    static bool commitEdits(const DataSet* dataSet);
    static bool commitEditsIn(const QWidget* widget);
    // cancelEdit() of every grid over the data set, for actions that drop the row.
    static void cancelEdits(const DataSet* dataSet);
    // The user's delete of the data set's current row, by a navigator button or the grid key: asks
    // the data set's delete question, drops the open cell editors and deletes the row in one
    // transaction with the checks of its before-delete rule. Errors are shown; false when nothing
    // was deleted.
    static bool deleteCurrentRow(DataSet* dataSet);

signals:
    void titleButtonClicked(const QString& field, bool ctrl);
    // The corner button; while nobody listens, the grid sizes its columns itself.
    void cornerButtonClicked();
    void currentRowChanged(int row); // the data set's cursor moved (0-based position)
    // A link cell was clicked; its row is the current row of the data set.
    void linkClicked(const QString& field);
    // The user moved a column to another place; its new order is the grid's column list.
    void columnMoved();
    // A column's width was changed, by the user or by sizing the columns; not by setting the
    // columns or reading new rows.
    void columnResized();

protected:
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    // Enter moves to the next column. Escape without an open editor cancels the row being
    // inserted or changed. Alt+Down opens the drop-down of a lookup cell; Alt+Up and Alt+Down
    // never move to another row.
    void keyPressEvent(QKeyEvent* event) override;
    // A key typed while the grid waits to tell a click on the current cell from a double click
    // opens the editor at once, with the key, instead of being dropped.
    bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override;
    // Tab and Shift+Tab move over the cells that can be typed into, on to the next or previous
    // row; the other moves are the table's own.
    QModelIndex moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyboardSearch(const QString& search) override;
    bool viewportEvent(QEvent* event) override;
    bool event(QEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void updateGeometries() override;
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;
    // With multiple selection, rows are selected with Ctrl (one more) or Shift (a range) only: a
    // plain click or cursor key clears the selection and selects no row.
    QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex& index,
                                                         const QEvent* event = nullptr) const override;

private:
    friend class GridHeader;
    friend class GridDelegate;
    void applyModelColumns();
    void afterReset();
    // Makes the data set's current row the grid's; a row of a closed group opens it when asked
    // to reveal it or while it is being edited, else its header becomes current.
    void followCursor(bool reveal = false);
    void applyGroupSpans();
    // The header row at the index, if it is one: opens or closes its group. False otherwise.
    bool toggleGroupAt(const QModelIndex& index);
    void filterByCurrentValue(const QString& field, bool emptyOnly);
    void placeCornerButton();
    void layoutFooter();
    int footerHeight() const;
    void updateFilterStatus();
    void reserveFooterSpace();
    void sectionMoved(int logical, int oldVisual, int newVisual);
    void headerClicked(int logical);
    void cornerClicked();
    Field* fieldAtLogical(int logical) const;
    // A column's width: as set, stored or dragged, else the field's display width; at least as wide
    // as the longest word of its title beside the title's image, a date column as a whole date in
    // the grid's font.
    int widthOf(int logical) const;
    int minimumWidthOf(int logical) const;
    void applyColumnWidths();
    void fontChanged();
    // The user began to change a cell: the row goes into edit, as in every data grid.
    void editorChanged(const QModelIndex& index);
    // The open editor when the value it last wrote was refused; nullptr otherwise.
    QWidget* refusedEditor() const;
    void openDropDown(const QModelIndex& index);
    // The next cell after `from` (step 1) or before it (-1) that can be typed into, row by row;
    // `from` itself at the end of the grid, and invalid when its row has no such cell.
    QModelIndex nextEditableCell(const QModelIndex& from, int step) const;
    // Enter or Tab in an open editor: its value is taken and the cursor moves on to the next cell
    // that can be typed into, whose editor opens for Tab. At the end of the grid the row is posted.
    void editorDone(QWidget* editor, int step, bool openNext);
    // Moves to the next cell that can be typed into, its editor opened where asked.
    void moveOn(const QModelIndex& from, int step, bool openEditor);
    // A key that would type into a cell that cannot be typed into is told, not dropped unseen.
    bool refuseTyping(const QKeyEvent* event);

    QPointer<DataSource> m_source;
    DataSetModel* m_model = nullptr;
    GridGroupModel* m_groups = nullptr;
    QPointer<FilterDialog> m_filterDialog;
    TitleMenuEntries m_titleMenuEntries = TitleMenuEntries(FilterEntry | GroupingEntries | ColumnsEntry);
    GridHeader* m_header = nullptr;
    QToolButton* m_cornerButton = nullptr;
    QWidget* m_footer = nullptr;
    QLabel* m_filterStatus = nullptr;
    QList<GridColumn> m_columns;     // as set; empty: default columns
    QHash<QString, double> m_widths; // characters by lower-case field name, kept across resets
    // Measured in the font they were measured in: a grid sizes its columns at every reset.
    mutable QFont m_measuredFont;
    mutable double m_charWidth = 0;
    mutable QHash<QString, int> m_dateWidths; // by display format
    QHash<QString, GridLookup> m_lookups;
    QStringList m_linkFields; // lower case
    QHash<QString, QString> m_footerTexts;
    QHash<QString, QLabel*> m_footerLabels;
    std::function<void(Field*, int&)> m_calcTitleImage;
    std::function<QString(Field*, int, const QString&)> m_cellHint;
    QColor m_alternateColor;
    bool m_titleMenuEnabled = false;
    bool m_multiSelect = false;
    bool m_cellHints = true;
    bool m_footerVisible = false;
    bool m_syncing = false;
    bool m_rowKeys = false;
    std::function<void(HintLook&)> m_createHintWindow;
    std::function<void()> m_titleMenuFilter;
    QLabel* m_hintWindow = nullptr;
    bool m_hintLookAsked = false;
    HintLook m_hintLook;
    void showHint(const QPoint& globalPos, const QString& hint);
    bool m_resetting = false;
    bool m_editBegunByEditor = false; // the edit state came from typing; Escape takes it back
    bool m_forwardingKey = false;     // a key that reached the grid is on its way to the editor
    bool m_tipShown = false;          // the status line holds the hint of a key typed in vain
};

Q_DECLARE_OPERATORS_FOR_FLAGS(DataGrid::TitleMenuEntries)
