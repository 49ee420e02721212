/*
 * A table view that shows a data set through a DataSetModel, whose column 0 is a row indicator,
 * wrapped in a GridGroupModel that can fold rows into groups; setDataSource builds both models and
 * hands the group model to the view. The data set's current record and the view's current index
 * follow each other both ways: followCursor moves the view to the record and currentChanged moves
 * the record to the view, storing a pending row first. The m_syncing flag keeps each direction
 * from starting the other again. Column widths are kept in characters per lower-cased field name
 * and turned into pixels with charWidth, so they follow the font. A static list of live grids lets
 * the static helpers commit, cancel or focus the editors over one data set from anywhere. A footer
 * with sums and a filter status line sit in a bottom contents margin that reserveFooterSpace keeps
 * free.
 */
#include "DataGrid.h"

#include "FilterDialog.h"
#include "GridDelegates.h"
#include "GridGroupModel.h"
#include "GridHeader.h"
#include "GridLayoutIni.h"
#include "platform/Connection.h"
#include "platform/DataSetModel.h"
#include "platform/Errors.h"
#include "platform/Prompt.h"
#include "platform/Transaction.h"

#include <QApplication>
#include <QGuiApplication>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMetaMethod>
#include <QMouseEvent>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QStatusTipEvent>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QToolTip>
#include <utility>

namespace {
// Pixel width of logical column 0, the row indicator; it is also every section's minimum size, so
// no data column can be dragged narrower than it.
constexpr int IndicatorWidth = 18;

// Field names are matched without regard to case: every per-field map here (widths, lookups, link
// fields, footer texts and labels) is keyed through this, so "Name" and "NAME" share one entry.
QString key(const QString& field)
{
    return field.toLower();
}

// Every grid alive, so that an action on a data set can commit the editors open over it.
QList<DataGrid*>& liveGrids()
{
    // Filled by the constructor and emptied by the destructor, so it holds only grids that still
    // exist.
    static QList<DataGrid*> grids;
    return grids;
}
} // namespace

DataGrid::DataGrid(QWidget* parent) : QTableView(parent)
{
    m_header = new GridHeader(this);
    setHorizontalHeader(m_header);
    m_header->setMinimumSectionSize(IndicatorWidth);
    // A title click sorts through the handlers; it must not select the column.
    disconnect(m_header, SIGNAL(sectionPressed(int)), this, SLOT(selectColumn(int)));
    // Dragging the mouse across titles would select columns as well; that link is cut too, leaving
    // clicks to headerClicked alone.
    disconnect(m_header, SIGNAL(sectionEntered(int)), this, SLOT(_q_selectColumn(int)));
    connect(m_header, &QHeaderView::sectionClicked, this, &DataGrid::headerClicked);
    m_header->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_header, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        // logicalIndexAt gives -1 beside the sections and titleMenu refuses columns below 1, so a
        // right click on the indicator or on empty header space opens no menu.
        if (QMenu* menu = titleMenu(m_header->visualIndex(m_header->logicalIndexAt(pos))))
            menu->popup(m_header->mapToGlobal(pos));
    });
    connect(m_header, &QHeaderView::sectionMoved, this, &DataGrid::sectionMoved);
    connect(m_header, &QHeaderView::sectionResized, this, [this](int logical, int, int size) {
        // Only a data column resized by hand is stored, in characters: 140 px at 7.0 px per
        // character is kept as 20. m_resetting is true while the grid sizes columns itself, so
        // those sizes neither overwrite the stored widths nor emit columnResized.
        if (Field* f = fieldAtLogical(logical); f && !m_resetting) {
            m_widths.insert(key(f->fieldName()), size / charWidth());
            emit columnResized();
        }
        placeCornerButton();
        layoutFooter();
    });
    verticalHeader()->hide();
    // Row height follows the font; fontChanged sets it again when the font changes.
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 8);
    // A column sized to its content is sized to the rows in view and a few more, not to a
    // thousand rows of a large result, each of which costs a layout of the text it shows.
    m_header->setResizeContentsPrecision(100);
    // One whole row at a time; setMultiSelect switches to extended selection.
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    // AnyKeyPressed is handled further in edit(), which can send a key straight into an editor
    // already open.
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                    QAbstractItemView::AnyKeyPressed | QAbstractItemView::SelectedClicked);
    // commitEdit, cancelEdit, isEditorOpen and refusedEditor cast the delegate to GridDelegate;
    // with any other delegate they see no open editor.
    setItemDelegate(new GridDelegate(this));

    // A child of the header, laid over section 0 by placeCornerButton; afterReset shows it only
    // while a model exists.
    m_cornerButton = new QToolButton(m_header);
    m_cornerButton->setToolTip(tr("optimale Spaltenbreite"));
    m_cornerButton->setText(QStringLiteral("\u2194"));
    m_cornerButton->setAutoRaise(true);
    m_cornerButton->hide();
    connect(m_cornerButton, &QToolButton::clicked, this, &DataGrid::cornerClicked);
    // The button's name follows the grid's, so it can be found by name under each grid.
    connect(this, &QObject::objectNameChanged, this,
            [this](const QString& name) { m_cornerButton->setObjectName(name + QStringLiteral("IButton")); });

    connect(this, &QAbstractItemView::clicked, this, [this](const QModelIndex& index) {
        Field* f = index.isValid() ? fieldAtLogical(index.column()) : nullptr;
        DataSet* ds = dataSet();
        // The data set must stand on the clicked row: a click whose move was refused, because the
        // row being edited could not be stored, follows no link.
        if (f && isLinkField(f) && ds && ds->currentPos() == positionOfRow(index.row()))
            emit linkClicked(f->fieldName());
    });

    // A child of the grid rather than of the viewport, so it can sit in the bottom margin that
    // reserveFooterSpace leaves below the viewport; layoutFooter places it.
    m_footer = new QWidget(this);
    m_footer->setObjectName(QStringLiteral("footer"));
    m_footer->setAutoFillBackground(true);
    m_footer->setBackgroundRole(QPalette::Button);
    m_footer->hide();
    // Shown below the footer strip while the data set is filtered; updateFilterStatus shows and
    // hides it.
    m_filterStatus = new QLabel(this);
    m_filterStatus->setObjectName(QStringLiteral("filterStatus"));
    m_filterStatus->setIndent(3);
    m_filterStatus->setAutoFillBackground(true);
    m_filterStatus->setBackgroundRole(QPalette::Button);
    m_filterStatus->hide();
    // Registered so that the static helpers (commitEdits, cancelEdits, focusNewRow) can reach this
    // grid.
    liveGrids() << this;
}

DataGrid::~DataGrid()
{
    // Without this the static helpers would call into a destroyed grid.
    liveGrids().removeAll(this);
}

void DataGrid::setDataSource(DataSource* source)
{
    // The old models and selection model are kept until the view has been given the new ones, so
    // the view never points at a deleted model.
    DataSetModel* old = m_model;
    GridGroupModel* oldGroups = m_groups;
    QItemSelectionModel* oldSelection = selectionModel();
    m_source = source;
    m_model = nullptr;
    m_groups = nullptr;
    // A null source leaves both models null; setModel(nullptr) then empties the grid and
    // afterReset hides the corner button.
    if (source) {
        m_model = new DataSetModel(source, this);
        m_model->setIndicatorColumn(true);
        m_model->setLookupEditing(true);
        // Needs m_model, so it comes after the model is made and before the group model wraps it.
        applyModelColumns();
        m_groups = new GridGroupModel(m_model, this);
        m_groups->setGroupSums(m_footerVisible);
        // Connected through the model, so that the links go with it.
        connect(source, &DataSource::scrolled, m_model, [this] {
            // Revealing: a record scrolled to inside a closed group opens that group.
            followCursor(true);
            if (DataSet* ds = dataSet())
                emit currentRowChanged(ds->currentPos());
        });
        // Entering or leaving edit or insert state, or opening and closing, can change rows and
        // the filter, so both cursor and status line are brought up to date.
        connect(source, &DataSource::stateChanged, m_model, [this] {
            followCursor();
            updateFilterStatus();
        });
        connect(source, &DataSource::dataChanged, m_model, [this] { updateFilterStatus(); });
    }
    setModel(m_groups);
    // QAbstractItemView::setModel does not delete the selection model it replaces, so it is
    // deleted here, before the models it refers to.
    delete oldSelection;
    delete oldGroups;
    delete old;
    if (m_groups) {
        // After the view's own reset, which forgets the current index and the section sizes.
        connect(m_groups, &QAbstractItemModel::modelAboutToBeReset, this, [this] { m_resetting = true; });
        // The view's own handling of the reset runs first; afterReset then restores order, widths,
        // spans and the cursor.
        connect(m_groups, &QAbstractItemModel::modelReset, this, &DataGrid::afterReset);
    }
    // Called directly because no modelReset of the new model has come yet; this lays out the grid
    // for the model just set.
    afterReset();
    updateFilterStatus();
}

DataSet* DataGrid::dataSet() const
{
    return m_source ? m_source->dataSet() : nullptr;
}

void DataGrid::setColumns(const QList<GridColumn>& columns)
{
    // Widths given as 0 or less are dropped, so widthOf falls back on the field's displayWidth.
    m_columns = columns;
    for (const GridColumn& c : columns) {
        if (c.widthChars > 0)
            m_widths.insert(key(c.field), c.widthChars);
        else
            m_widths.remove(key(c.field));
    }
    // A no-op while there is no model; setDataSource calls it again once one exists.
    applyModelColumns();
}

// The model gets field, title, read-only flag and display format; widths stay with the grid in
// m_widths.
void DataGrid::applyModelColumns()
{
    if (!m_model)
        return;
    QList<DataSetModel::Column> columns;
    for (const GridColumn& c : m_columns)
        columns << DataSetModel::Column{c.field, c.title, c.readOnly, c.displayFormat};
    m_model->setColumns(columns);
}

QList<GridColumn> DataGrid::columns() const
{
    // Walks visual columns 1 to dataColumnCount, so the list is in display order, with each width
    // read back from its section in characters. With no model the count is 0 and the list is
    // empty.
    QList<GridColumn> result;
    for (int c = 1; c <= dataColumnCount(); ++c) {
        const int logical = m_header->logicalIndex(c);
        const DataSetModel::Column col = m_model->columnAt(logical);
        result << GridColumn{col.field, pixelsToChars(columnWidth(logical)), col.title, col.readOnly,
                             col.displayFormat};
    }
    return result;
}

int DataGrid::dataColumnCount() const
{
    // Minus the indicator column.
    return m_model ? m_model->columnCount() - 1 : 0;
}

Field* DataGrid::fieldAtColumn(int column) const
{
    // Takes a visual column; column 0 (the indicator) and anything past the last data column give
    // null.
    return column > 0 && column <= dataColumnCount() ? fieldAtLogical(m_header->logicalIndex(column)) : nullptr;
}

Field* DataGrid::fieldAtLogical(int logical) const
{
    // Logical column 0 is the indicator and has no field.
    return m_model && logical > 0 ? m_model->fieldAt(logical) : nullptr;
}

int DataGrid::columnOfField(const QString& field) const
{
    const int logical = m_model ? m_model->columnOfField(field) : -1;
    // A visual index, or -1 when the model has no such field.
    return logical < 0 ? -1 : m_header->visualIndex(logical);
}

// Requires a field at `logical`, which it dereferences; applyColumnWidths only calls it for
// logical columns 1 and up. 12 stored characters at 7.5 px make 90 px, unless the minimum is
// larger.
int DataGrid::widthOf(int logical) const
{
    Field* field = m_model->fieldAt(logical);
    const auto it = m_widths.constFind(key(field->fieldName()));
    // A stored width in characters wins; otherwise the field's displayWidth counts as characters.
    const int width = qRound((it != m_widths.constEnd() ? *it : field->displayWidth()) * charWidth());
    return qMax(width, minimumWidthOf(logical));
}

int DataGrid::minimumWidthOf(int logical) const
{
    // No word of the title broken.
    const int title = m_header->minimumTitleWidth(logical);
    // The title's minimum holds for every column; date columns also need room for a whole date.
    Field* field = fieldAtLogical(logical);
    if (!field || field->type() != FieldType::DateTime)
        return title;
    // A whole date, as the cell writes it, between the cell's text margins and its grid line.
    const QString format = m_model->columnAt(logical).displayFormat;
    // Called for its side effect: after a font change it empties m_dateWidths, so the lookup below
    // never returns a width measured in the old font.
    charWidth(); // forgets the widths of another font
    const auto known = m_dateWidths.constFind(format);
    if (known != m_dateWidths.constEnd())
        return qMax(*known, title);
    // A sample whose day and month both have two digits, formatted the way the cell would show it.
    const QString date = Field::formatValue(QDateTime(QDate(2028, 12, 28), QTime(0, 0)), FieldType::DateTime, format);
    // The text margin on each side plus a pixel, and 2 px more for the grid line.
    const int margin = style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 1;
    const int width = fontMetrics().horizontalAdvance(date) + 2 * margin + 2;
    // Kept per display format until the font changes.
    m_dateWidths.insert(format, width);
    return qMax(width, title);
}

void DataGrid::applyColumnWidths()
{
    if (!m_model)
        return;
    // The flag makes the sectionResized handler ignore these sizes; the rollback restores the old
    // value even where it was already true, as in afterReset.
    QScopedValueRollback guard(m_resetting, true);
    // From 1: the indicator's width is fixed in afterReset.
    for (int logical = 1; logical < m_model->columnCount(); ++logical)
        m_header->resizeSection(logical, widthOf(logical));
}

void DataGrid::fontChanged()
{
    // The widths are kept in characters: they grow and shrink with the font, so that a column
    // shows as many characters in every font size.
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 8);
    applyColumnWidths();
}

void DataGrid::afterReset()
{
    // Also set on modelAboutToBeReset, so section resizes done by the view during the reset are
    // not stored as the user's widths.
    m_resetting = true;
    if (m_model) {
        // The model's order is the display order; the header keeps no moves of its own.
        const QSignalBlocker block(m_header);
        // Each visual slot gets the section with the same logical index: with logical order 0, 2,
        // 1, slot 1 holds logical 2, so logical 1 is moved from slot 2 to slot 1.
        for (int visual = 0; visual < m_header->count(); ++visual) {
            if (m_header->logicalIndex(visual) != visual)
                m_header->moveSection(m_header->visualIndex(visual), visual);
        }
        // The indicator keeps its width whatever the resize mode of the other columns.
        m_header->setSectionResizeMode(0, QHeaderView::Fixed);
        m_header->resizeSection(0, IndicatorWidth);
        applyColumnWidths();
    }
    m_resetting = false;
    m_cornerButton->setVisible(m_model != nullptr);
    // The fields may have changed; layoutFooter makes new labels on demand, with the texts kept in
    // m_footerTexts.
    qDeleteAll(m_footerLabels);
    m_footerLabels.clear();
    // Spans do not outlive a reset of the rows, so the group headers get theirs again.
    applyGroupSpans();
    followCursor();
    placeCornerButton();
    layoutFooter();
}

int DataGrid::positionOfRow(int row) const
{
    // A position is the data set's record position from 0; a row is a row of the grouped model.
    // Group header rows have no position and give -1.
    return m_groups ? m_groups->positionOfRow(row) : -1;
}

int DataGrid::rowOfPosition(int pos) const
{
    return m_groups ? m_groups->rowOfPosition(pos) : -1;
}

void DataGrid::followCursor(bool reveal)
{
    DataSet* ds = dataSet();
    // m_syncing is set while the view itself moves the record or the cursor, so those moves do not
    // come back here.
    if (!m_model || !ds || !ds->isActive() || m_syncing)
        return;
    const int pos = ds->currentPos();
    // The flat model has one row per record, so a position outside it has no row yet.
    if (pos < 0 || pos >= m_model->rowCount())
        return;
    // -1 when the record lies in a closed group.
    int row = m_groups->rowOfPosition(pos);
    if (row < 0) {
        const int group = m_groups->groupOfPosition(pos);
        // When the record was scrolled to, or is being edited, its group is opened; otherwise the
        // closed group's header row stands for it.
        if (reveal || ds->isEditing()) {
            setGroupOpen(group, true);
            row = m_groups->rowOfPosition(pos);
        } else {
            row = m_groups->headerRow(group);
        }
        if (row < 0)
            return;
    }
    const QModelIndex current = currentIndex();
    // Keeps the column the user is in; from the indicator or with no current index it goes to the
    // first data column in display order.
    const int column = current.isValid() && current.column() > 0 ? current.column() : m_header->logicalIndex(1);
    const QModelIndex target = m_groups->index(row, qMax(column, 0));
    // Already there: in multi-select the user's selection is not to be touched; a header row is
    // never selected; otherwise the row must also be selected.
    if (current == target && (m_multiSelect || m_groups->isHeaderRow(row) || selectionModel()->isRowSelected(row, {})))
        return;
    QScopedValueRollback guard(m_syncing, true);
    // NoUpdate in multi-select moves the cursor without changing the selection; otherwise the
    // target row becomes the only selected one.
    selectionModel()->setCurrentIndex(target, m_multiSelect
                                                  ? QItemSelectionModel::NoUpdate
                                                  : QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    // A hidden grid has not been laid out: its viewport is far too narrow to judge which columns
    // fit, and a column scrolled into it would push the row marker out of view when shown.
    const int left = horizontalScrollBar()->value();
    // After scrolling the rest of the cursor move is done; the flag is restored when this returns.
    scrollTo(target);
    if (!isVisible())
        horizontalScrollBar()->setValue(left);
}

void DataGrid::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    // The base commits an open editor of the cell left.
    QTableView::currentChanged(current, previous);
    // m_tipShown is set by refuseTyping; an empty status tip clears its message.
    if (std::exchange(m_tipShown, false)) {
        // The hint of the cell left is no longer true of the cell the cursor is on.
        QStatusTipEvent none{QString()};
        QCoreApplication::sendEvent(this, &none);
    }
    // refusedEditor returns the open editor when its value was refused or is being written; if it
    // belongs to the cell just left, the cursor goes back to that cell.
    if (QWidget* editor = refusedEditor();
        editor && !m_syncing && previous.isValid() && current != previous && indexWidget(previous) == editor) {
        // The refused value keeps its cell current; the click's selection comes after this call.
        {
            QScopedValueRollback guard(m_syncing, true);
            selectionModel()->setCurrentIndex(previous, QItemSelectionModel::NoUpdate);
        }
        // Deferred to the next turn of the event loop, after the selection the click makes, which
        // it clears before the cursor is put back on the data set's row.
        QTimer::singleShot(0, this, [this] {
            if (selectionModel())
                selectionModel()->clearSelection();
            followCursor();
        });
        editor->setFocus();
        return;
    }
    DataSet* ds = dataSet();
    if (m_syncing || !current.isValid() || !ds || !ds->isActive())
        return;
    // A group's header row moves no cursor.
    int target = positionOfRow(current.row());
    if (target < 0 || target == ds->currentPos())
        return;
    if (ds->isEditing()) {
        // Both are read before postPending, which changes the state.
        const bool newRowAbove = ds->state() == DataSet::State::Insert && ds->currentPos() < target;
        // An unchanged new row is cancelled, not stored, by postPending, so every record below it
        // moves up by one.
        const bool dropsNewRow = ds->state() == DataSet::State::Insert && !ds->isModified();
        if (!postPending()) {
            // The refused row stays current; the click's selection comes after this call.
            followCursor();
            QTimer::singleShot(0, this, [this] {
                if (selectionModel())
                    selectionModel()->clearSelection();
                followCursor();
            });
            return;
        }
        // New row at position 3, click on position 5: once the new row is dropped the record
        // clicked is at 4.
        if (dropsNewRow && newRowAbove)
            --target;
    }
    // Checked again because dropping a new row leaves one record fewer.
    if (target >= 0 && target < ds->recordCount() && target != ds->currentPos()) {
        QScopedValueRollback guard(m_syncing, true);
        try {
            // setRecNo counts from 1, positions from 0.
            ds->setRecNo(target + 1);
        } catch (...) {
            // An error from the move is shown here instead of leaving the event handler.
            showCaughtError();
        }
    }
    // Runs after the flag is restored: if the move failed, the view goes back to the record the
    // data set stayed on.
    followCursor();
}

bool DataGrid::postPending()
{
    return postPendingOf(dataSet());
}

bool DataGrid::postPendingOf(DataSet* ds)
{
    // Nothing pending counts as stored; with no data set there is nothing to store either.
    if (!ds || !ds->isEditing())
        return true;
    // Callers take false as a refusal and keep the user on the row.
    return showErrors([ds] {
        // A row that nobody changed is left as it was: a new one is dropped, not stored empty,
        // and an edit begun by typing and taken back stamps no change.
        if (!ds->isModified())
            ds->cancel();
        else
            ds->post();
    });
}

bool DataGrid::isEditorOpen() const
{
    auto* delegate = qobject_cast<GridDelegate*>(itemDelegate());
    return delegate && delegate->openEditor();
}

// Returns false only when the delegate refused the value; the editor then keeps focus and stays
// open. Without an open editor it returns true.
bool DataGrid::commitEdit()
{
    auto* delegate = qobject_cast<GridDelegate*>(itemDelegate());
    QWidget* editor = delegate ? delegate->openEditor() : nullptr;
    if (!editor)
        return true;
    // Writes the editor's text to the model through the delegate, which may refuse it.
    commitData(editor);
    if (delegate->refused()) {
        editor->setFocus();
        return false;
    }
    // Goes through this class's closeEditor; with the value accepted it reaches the base and
    // closes.
    closeEditor(editor, QAbstractItemDelegate::NoHint);
    return true;
}

void DataGrid::cancelEdit()
{
    auto* delegate = qobject_cast<GridDelegate*>(itemDelegate());
    // RevertModelCache passes the refused-editor check in closeEditor, so even a refused editor
    // closes and its text is dropped.
    if (QWidget* editor = delegate ? delegate->openEditor() : nullptr)
        closeEditor(editor, QAbstractItemDelegate::RevertModelCache);
}

bool DataGrid::commitEdits(const DataSet* dataSet)
{
    // A copy, so that grids made or destroyed while editors are committed do not disturb the loop.
    const QList<DataGrid*> grids = liveGrids();
    for (DataGrid* grid : grids) {
        // Stops at the first grid whose editor refused; a null data set matches no grid and gives
        // true.
        if (dataSet && grid->dataSet() == dataSet && !grid->commitEdit())
            return false;
    }
    return true;
}

bool DataGrid::commitEditsIn(const QWidget* widget)
{
    // Only grids among the widget's descendants, stopping at the first refusal; a null widget
    // gives true.
    const QList<DataGrid*> grids = widget ? widget->findChildren<DataGrid*>() : QList<DataGrid*>();
    for (DataGrid* grid : grids) {
        if (!grid->commitEdit())
            return false;
    }
    return true;
}

void DataGrid::cancelEdits(const DataSet* dataSet)
{
    const QList<DataGrid*> grids = liveGrids();
    for (DataGrid* grid : grids) {
        if (dataSet && grid->dataSet() == dataSet)
            grid->cancelEdit();
    }
}

// True only when the row was removed: a refused question or an error leaves it false.
bool DataGrid::deleteCurrentRow(DataSet* dataSet)
{
    bool deleted = false;
    showErrors([dataSet, &deleted] {
        // The question may count what goes with the row: asked before anything is dropped.
        const QString own = dataSet->deleteQuestion ? dataSet->deleteQuestion(*dataSet) : QString();
        Prompt& prompt = Prompt::current();
        // The data set's own question is asked with No as the default; without one the general
        // question is used.
        if (own.isEmpty() ? !prompt.confirm(QStringLiteral("Datensatz löschen?")) : !prompt.confirmDefaultNo(own))
            return;
        // Editors over this data set are closed without writing, so none of them writes into the
        // row being removed.
        cancelEdits(dataSet);
        // A new row that was never stored, or a data set without a connection, is removed without
        // a transaction.
        if (dataSet->state() == DataSet::State::Insert || !dataSet->connection()) {
            dataSet->remove();
        } else {
            // What the before-delete rule finds in the book is what the delete takes.
            Transaction transaction(*dataSet->connection());
            dataSet->remove();
            // Reached only when remove() did not throw; an exception skips the commit and goes to
            // showErrors.
            transaction.commit();
        }
        deleted = true;
    });
    return deleted;
}

void DataGrid::editorChanged(const QModelIndex& index)
{
    DataSet* ds = dataSet();
    // Only the first change in an editor on the data set's current row, while not yet editing,
    // puts the row into edit state.
    if (!ds || !ds->isActive() || ds->isEditing() || !index.isValid() || positionOfRow(index.row()) != ds->currentPos())
        return;
    // Records that the edit was begun here, so that Escape in closeEditor can take it back.
    m_editBegunByEditor = showErrors([ds] { ds->edit(); });
}

QWidget* DataGrid::refusedEditor() const
{
    auto* delegate = qobject_cast<GridDelegate*>(itemDelegate());
    // An editor being written counts as refused too, so the cursor cannot leave its cell
    // meanwhile.
    return delegate && (delegate->refused() || delegate->isWriting()) ? delegate->openEditor() : nullptr;
}

void DataGrid::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint)
{
    // A refused value keeps its editor, with the text as typed, until it is put right or undone:
    // Tab, Enter or a click elsewhere do not take the user on past it.
    if (hint != QAbstractItemDelegate::RevertModelCache && editor && editor == refusedEditor()) {
        editor->setFocus();
        return;
    }
    if (hint == QAbstractItemDelegate::EditNextItem || hint == QAbstractItemDelegate::EditPreviousItem) {
        // Tab: the table's own move would open the next editor even where the row it leaves is
        // refused, in a row that is not the data set's current one.
        editorDone(editor, hint == QAbstractItemDelegate::EditNextItem ? 1 : -1, true);
        return;
    }
    // Read and cleared on every close, so the flag belongs only to the editor that began the edit.
    const bool begunHere = std::exchange(m_editBegunByEditor, false);
    QTableView::closeEditor(editor, hint);
    // Escape takes back the edit the typing began, as long as nothing was written.
    DataSet* ds = dataSet();
    // Only an edit still unchanged is cancelled; one with values written stays open.
    if (begunHere && hint == QAbstractItemDelegate::RevertModelCache && ds && ds->state() == DataSet::State::Edit &&
        !ds->isModified())
        ds->cancel();
}

void DataGrid::autoSizeColumn(int column)
{
    // Takes a visual column; the indicator and columns past the last are skipped.
    if (column > 0 && column <= dataColumnCount())
        resizeColumnToContents(m_header->logicalIndex(column));
}

void DataGrid::autoSizeColumns()
{
    for (int c = 1; c <= dataColumnCount(); ++c)
        autoSizeColumn(c);
}

void DataGrid::cornerClicked()
{
    // A receiver of cornerButtonClicked takes the button over; without one it sizes every column
    // to its content.
    if (isSignalConnected(QMetaMethod::fromSignal(&DataGrid::cornerButtonClicked)))
        emit cornerButtonClicked();
    else
        autoSizeColumns();
}

void DataGrid::headerClicked(int logical)
{
    // Sorting is left to the receivers; the flag tells them whether Ctrl was held.
    if (Field* f = fieldAtLogical(logical))
        emit titleButtonClicked(f->fieldName(), QGuiApplication::keyboardModifiers().testFlag(Qt::ControlModifier));
}

void DataGrid::sectionMoved(int logical, int oldVisual, int newVisual)
{
    // A move that takes the indicator, or puts a column before it, is undone; the blocker keeps
    // the undo from arriving here again.
    if (logical == 0 || newVisual == 0) {
        // The indicator stays in front.
        const QSignalBlocker block(m_header);
        m_header->moveSection(newVisual, oldVisual);
        m_header->viewport()->update();
        return;
    }
    // The new order becomes the column list, so that it outlives the next reset of the model.
    setColumns(columns());
    emit columnMoved();
}

QItemSelectionModel::SelectionFlags DataGrid::selectionCommand(const QModelIndex& index, const QEvent* event) const
{
    // In multi-select a plain click or key only moves the cursor and clears the selection; Ctrl
    // and Shift select as usual.
    if (m_multiSelect && event) {
        Qt::KeyboardModifiers modifiers;
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
            modifiers = static_cast<const QMouseEvent*>(event)->modifiers();
            break;
        case QEvent::KeyPress:
            modifiers = static_cast<const QKeyEvent*>(event)->modifiers();
            break;
        default:
            // Other events keep the base behaviour.
            return QTableView::selectionCommand(index, event);
        }
        if (!(modifiers & (Qt::ControlModifier | Qt::ShiftModifier)))
            return QItemSelectionModel::Clear;
    }
    return QTableView::selectionCommand(index, event);
}

void DataGrid::setCalcTitleImage(std::function<void(Field*, int&)> hook)
{
    m_calcTitleImage = std::move(hook);
    m_header->viewport()->update();
}

int DataGrid::titleImageIndex(int column) const
{
    // The hook may choose any image, sorted ones included; without a hook the title has none.
    int index = NoImage;
    Field* f = fieldAtColumn(column);
    if (f && m_calcTitleImage)
        m_calcTitleImage(f, index);
    const DataSet* ds = dataSet();
    // The filter mark does not cover a sort mark, and appears only for fields the active filter
    // uses.
    if (f && index != SortedImage && index != DescendingImage && ds && ds->isActive() && ds->isFiltered() &&
        ds->filterFields().contains(f->fieldName(), Qt::CaseInsensitive))
        index = FilteredImage;
    return index;
}

void DataGrid::setTitleMenuEnabled(bool enabled)
{
    m_titleMenuEnabled = enabled;
    m_header->viewport()->update();
}

void DataGrid::setMultiSelect(bool on)
{
    m_multiSelect = on;
    // Extended selection is what selectionCommand then narrows to Ctrl and Shift.
    setSelectionMode(on ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection);
}

QList<Bookmark> DataGrid::selectedBookmarks()
{
    DataSet* ds = dataSet();
    // Empty while editing, since stepping the data set through the rows would leave the row being
    // edited.
    if (!ds || !ds->isActive() || ds->isEditing() || !selectionModel())
        return {};
    QList<int> rows;
    // selectedIndexes gives one index per cell; each record is counted once and header rows are
    // skipped.
    for (const QModelIndex& index : selectionModel()->selectedIndexes()) {
        const int pos = positionOfRow(index.row());
        if (pos >= 0 && !rows.contains(pos))
            rows << pos;
    }
    // Bookmarks come back in data set order, not in the order clicked.
    std::sort(rows.begin(), rows.end());
    QList<Bookmark> result;
    const int keep = ds->recNo();
    // The flag keeps the data set's steps from moving the view's cursor.
    QScopedValueRollback guard(m_syncing, true);
    for (int row : rows) {
        // setRecNo counts from 1; the record number of the start is restored afterwards.
        ds->setRecNo(row + 1);
        result << ds->bookmark();
    }
    ds->setRecNo(keep);
    return result;
}

void DataGrid::clearSelection()
{
    if (selectionModel())
        selectionModel()->clearSelection();
}

void DataGrid::setColumnLookup(const QString& field, const GridLookup& lookup)
{
    m_lookups.insert(key(field), lookup);
}

GridLookup DataGrid::columnLookup(const QString& field) const
{
    return m_lookups.value(key(field));
}

GridLookup DataGrid::lookupFor(Field* field) const
{
    // A lookup set with setColumnLookup wins; otherwise one is built from a lookup field's own
    // definition.
    if (!field)
        return {};
    if (const auto it = m_lookups.constFind(key(field->fieldName())); it != m_lookups.constEnd())
        return *it;
    GridLookup lookup;
    if (field->kind() == FieldKind::Lookup && field->lookupDataSet() && !field->keyFields().isEmpty() &&
        !field->lookupKeyFields().isEmpty()) {
        lookup.listDataSet = field->lookupDataSet();
        lookup.listFields = {field->lookupResultField()};
        // Only the first key field of each side is used.
        lookup.keyField = field->lookupKeyFields().first();
        lookup.targetField = field->keyFields().first();
        lookup.onlyValuesFromList = true;
    }
    return lookup;
}

void DataGrid::setLinkFields(const QStringList& fields)
{
    m_linkFields.clear();
    for (const QString& f : fields)
        m_linkFields << key(f);
    // Repaints so the delegate can draw the new link columns.
    viewport()->update();
}

bool DataGrid::isLinkField(const Field* field) const
{
    return field && m_linkFields.contains(key(field->fieldName()));
}

void DataGrid::setCellHint(std::function<QString(Field*, int, const QString&)> hook)
{
    m_cellHint = std::move(hook);
}

QString DataGrid::cellHint(int row, int column) const
{
    Field* f = fieldAtColumn(column);
    // Takes a visual column; nothing unless cell hints are switched on and the row exists.
    if (!m_cellHints || !f || row < 0 || row >= m_groups->rowCount())
        return {};
    const QString text = m_groups->index(row, m_header->logicalIndex(column)).data(Qt::ToolTipRole).toString();
    const int pos = positionOfRow(row);
    if (pos < 0)
        return text; // a group's header
    // The hook gets the field, the record position and the cell's own tooltip text, and may
    // replace it.
    return m_cellHint ? m_cellHint(f, pos, text) : text;
}

bool DataGrid::viewportEvent(QEvent* event)
{
    // A custom hint window does not hide itself, so it goes when the mouse leaves the cells.
    if (event->type() == QEvent::Leave && m_hintWindow)
        m_hintWindow->hide();
    if (event->type() != QEvent::ToolTip)
        return QTableView::viewportEvent(event);
    auto* help = static_cast<QHelpEvent*>(event);
    const QModelIndex index = indexAt(help->pos());
    QString hint;
    if (index.isValid() && index.column() > 0) {
        // cellHint takes a visual column, the index a logical one.
        hint = cellHint(index.row(), m_header->visualIndex(index.column()));
        // Without a hook only texts that do not fit are shown.
        const int room = columnWidth(index.column()) - 6;
        if (!m_cellHint && fontMetrics().horizontalAdvance(hint) <= room)
            hint.clear();
    }
    // The hook that may describe a custom hint window is asked once, the first time there is a
    // hint to show.
    if (!m_hintLookAsked && !hint.isEmpty()) {
        m_hintLookAsked = true;
        if (m_createHintWindow)
            m_createHintWindow(m_hintLook);
    }
    // A valid background means the hook asked for a window of the grid's own; otherwise the
    // standard tooltip is used.
    if (m_hintLook.background.isValid()) {
        showHint(help->globalPos(), hint);
    } else if (hint.isEmpty()) {
        QToolTip::hideText();
    } else {
        QToolTip::showText(help->globalPos(), hint, viewport(), visualRect(index));
    }
    // Tooltip events are always taken here, even when no hint is shown.
    return true;
}

void DataGrid::showHint(const QPoint& globalPos, const QString& hint)
{
    // Made once with the look as it is then; later changes to m_hintLook do not reach it.
    if (!m_hintWindow) {
        m_hintWindow = new QLabel(this, Qt::ToolTip);
        m_hintWindow->setObjectName(objectName() + QStringLiteral("HintWindow"));
        m_hintWindow->setAutoFillBackground(true);
        m_hintWindow->setMargin(4);
        QPalette palette = m_hintWindow->palette();
        palette.setColor(QPalette::Window, m_hintLook.background);
        palette.setColor(QPalette::WindowText, Qt::black);
        m_hintWindow->setPalette(palette);
        m_hintWindow->setWordWrap(m_hintLook.wordWrap);
        if (m_hintLook.wordWrap)
            m_hintWindow->setMaximumWidth(qMax(200, viewport()->width() / 2));
        if (m_hintLook.maxHeight > 0)
            m_hintWindow->setMaximumHeight(m_hintLook.maxHeight);
    }
    if (hint.isEmpty()) {
        m_hintWindow->hide();
        return;
    }
    m_hintWindow->setText(hint);
    m_hintWindow->adjustSize();
    // Offset from the pointer so the window does not cover it.
    m_hintWindow->move(globalPos + QPoint(12, 16));
    m_hintWindow->show();
}

void DataGrid::setFooterVisible(bool visible)
{
    m_footerVisible = visible;
    // A grid with a footer sums its quantities and amounts per group too.
    if (m_groups)
        m_groups->setGroupSums(visible);
    m_footer->setVisible(visible);
    // The bottom margin grows or shrinks by one strip.
    reserveFooterSpace();
}

bool DataGrid::footerVisible() const
{
    return m_footerVisible;
}

void DataGrid::setFooterText(const QString& field, const QString& text)
{
    // Kept, so a label made later by layoutFooter gets the text too.
    m_footerTexts.insert(key(field), text);
    if (QLabel* label = m_footerLabels.value(key(field)))
        label->setText(text);
}

QString DataGrid::footerText(const QString& field) const
{
    return m_footerTexts.value(key(field));
}

int DataGrid::footerHeight() const
{
    return fontMetrics().height() + 6;
}

void DataGrid::updateFilterStatus()
{
    const DataSet* ds = dataSet();
    const bool filtered = ds && ds->isActive() && ds->isFiltered();
    if (filtered)
        m_filterStatus->setText(tr("%1 von %2 (gefiltert)").arg(ds->recordCount()).arg(ds->totalRecordCount()));
    // Repaints the titles even when the status line stays as it is, since the filter marks may
    // have changed.
    m_header->viewport()->update(); // the title marks
    // Only a change of visibility needs new margins and geometry.
    if (filtered == !m_filterStatus->isHidden())
        return;
    m_filterStatus->setVisible(filtered);
    reserveFooterSpace();
    layoutFooter();
}

void DataGrid::layoutFooter()
{
    // contentsRect ends above the reserved bottom margin, so both strips are placed just below it.
    const QRect area = contentsRect();
    if (!m_filterStatus->isHidden()) {
        m_filterStatus->raise();
        // The status line sits below the footer when the footer is shown, otherwise directly below
        // the cells.
        m_filterStatus->setGeometry(area.left(), area.bottom() + 1 + (m_footerVisible ? footerHeight() : 0),
                                    area.width(), footerHeight());
    }
    if (!m_footerVisible || !m_model)
        return;
    m_footer->raise();
    m_footer->setGeometry(area.left(), area.bottom() + 1, area.width(), footerHeight());
    // Footer labels line up with the viewport's columns; columnViewportPosition includes the
    // horizontal scroll, so they move with it.
    const int offset = viewport()->x() - area.left();
    for (int logical = 1; logical < m_model->columnCount(); ++logical) {
        const QString name = key(m_model->fieldAt(logical)->fieldName());
        // A reference into the map: a field seen for the first time gets an empty entry that is
        // filled with a new label below.
        QLabel*& label = m_footerLabels[name];
        if (!label) {
            label = new QLabel(m_footer);
            label->setObjectName(QStringLiteral("footer_") + m_model->fieldAt(logical)->fieldName());
            label->setIndent(3);
            label->setText(m_footerTexts.value(name));
        }
        label->setGeometry(offset + columnViewportPosition(logical), 0, columnWidth(logical), footerHeight());
        // A hidden column hides its footer label too.
        label->setVisible(!isColumnHidden(logical));
    }
}

void DataGrid::placeCornerButton()
{
    if (!m_model)
        return;
    // Over section 0, the indicator, with the header's full height.
    m_cornerButton->setGeometry(m_header->sectionViewportPosition(0), 0, m_header->sectionSize(0), m_header->height());
}

// Scrolling moves the header and columns, so the button and footer labels are placed again.
void DataGrid::scrollContentsBy(int dx, int dy)
{
    QTableView::scrollContentsBy(dx, dy);
    placeCornerButton();
    layoutFooter();
}

void DataGrid::reserveFooterSpace()
{
    // Contents margins rather than viewport margins, which the table's own layout sets; the frame
    // resets them to its width on resizes and style changes, hence the checks.
    const int frame = frameWidth();
    // Frame 1 px with both strips at a footer height of 20 px: a bottom margin of 1 + 2 × 20 = 41
    // px.
    const int strips = int(m_footerVisible) + int(!m_filterStatus->isHidden());
    const QMargins wanted(frame, frame, frame, frame + strips * footerHeight());
    // Only set when different, since every call to setContentsMargins lays the widget out again.
    if (contentsMargins() != wanted)
        setContentsMargins(wanted);
}

bool DataGrid::event(QEvent* event)
{
    // The base runs first, since polish, style changes and resizes can reset the margins that this
    // then sets again.
    const bool done = QTableView::event(event);
    switch (event->type()) {
    case QEvent::Polish:
    case QEvent::StyleChange:
    case QEvent::ParentChange:
    case QEvent::Show:
    case QEvent::Resize:
        reserveFooterSpace();
        break;
    case QEvent::FontChange:
        fontChanged();
        break;
    default:
        break;
    }
    return done;
}

void DataGrid::updateGeometries()
{
    // Before the base lays out the viewport, so the viewport already leaves the footer's space
    // free.
    reserveFooterSpace();
    QTableView::updateGeometries();
    placeCornerButton();
    layoutFooter();
}

void DataGrid::setAlternatingRowColor(const QColor& color)
{
    m_alternateColor = color;
    // An invalid colour switches the alternating colours off and keeps the palette as it was.
    setAlternatingRowColors(color.isValid());
    if (color.isValid()) {
        // That colour alone: the others follow the application's palette, also when it changes.
        QPalette p;
        p.setColor(QPalette::AlternateBase, color);
        setPalette(p);
    }
}

double DataGrid::charWidth() const
{
    // The mean of the letters, capitals included: names and remarks are written in both, and a
    // column of n characters is to show n of them.
    static const QString letters = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    // Measured again only when the font changes, which also forgets the cached date widths.
    if (m_charWidth <= 0 || m_measuredFont != font()) {
        m_measuredFont = font();
        m_dateWidths.clear();
        // Never below 1, so the divisions in pixelsToChars and the sectionResized handler never
        // divide by 0; 52 letters of 364 px give 7.0 px.
        m_charWidth = qMax(1.0, fontMetrics().horizontalAdvance(letters) / double(letters.size()));
    }
    return m_charWidth;
}

int DataGrid::charsToPixels(int chars) const
{
    // 20 characters at 7.4 px give 148 px.
    return qRound(chars * charWidth());
}

int DataGrid::pixelsToChars(int pixels) const
{
    // 148 px at 7.4 px give 20 characters.
    return qRound(pixels / charWidth());
}

bool DataGrid::saveLayout(GridLayoutIni& ini, const QString& section) const
{
    // In display order with widths in characters; the display format is not stored.
    QList<GridColumnLayout> stored;
    for (const GridColumn& c : columns())
        stored << GridColumnLayout{c.field, c.widthChars, c.title, c.readOnly};
    return ini.save(section, stored);
}

bool DataGrid::loadLayout(const GridLayoutIni& ini, const QString& section)
{
    const QList<GridColumnLayout> stored = ini.load(section);
    // An empty section loads nothing and leaves the columns as they are.
    if (stored.isEmpty())
        return false;
    QHash<QString, QString> formats;
    // The formats come from the current columns, matched by field, since the layout file does not
    // hold them.
    for (const GridColumn& c : columns())
        formats.insert(key(c.field), c.displayFormat);
    QList<GridColumn> loaded;
    for (const GridColumnLayout& s : stored)
        loaded << GridColumn{s.fieldName, qMax(s.width, 0), s.title, s.readOnly, formats.value(key(s.fieldName))};
    setColumns(loaded);
    return true;
}

void DataGrid::keyPressEvent(QKeyEvent* event)
{
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // Enter or Space without modifiers on a group header toggles the group; the keypad flag is
    // ignored so keypad Enter counts too.
    if ((enter || event->key() == Qt::Key_Space) && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier &&
        state() != QAbstractItemView::EditingState && toggleGroupAt(currentIndex())) {
        event->accept();
        return;
    }
    // Enter outside an editor moves on to the next editable cell, wrapping into the next row,
    // without opening an editor.
    if (enter && state() != QAbstractItemView::EditingState) {
        const QModelIndex current = currentIndex();
        const int visual = horizontalHeader()->visualIndex(current.column());
        if (nextEditableCell(current, 1).isValid()) {
            event->accept();
            moveOn(current, 1, false);
            return;
        }
        // A row with no editable cell just moves one column to the right in display order.
        if (current.isValid() && visual + 1 < horizontalHeader()->count()) {
            setCurrentIndex(model()->index(current.row(), horizontalHeader()->logicalIndex(visual + 1)));
            event->accept();
            return;
        }
    }
    DataSet* ds = dataSet();
    // Alt+Up and Alt+Down never move rows; only Alt+Down outside an editor opens a lookup's list.
    if ((event->key() == Qt::Key_Down || event->key() == Qt::Key_Up) && event->modifiers() == Qt::AltModifier) {
        // Meant for a drop-down: the cursor stays in its row.
        event->accept();
        if (event->key() == Qt::Key_Down && state() != QAbstractItemView::EditingState)
            openDropDown(currentIndex());
        return;
    }
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier &&
        state() != QAbstractItemView::EditingState && ds && ds->isEditing()) {
        // The first Escape closed the cell's editor; this one takes back the whole row.
        event->accept();
        // Editors over this data set are closed without writing before the row is cancelled.
        cancelEdits(ds);
        showErrors([ds] { ds->cancel(); });
        return;
    }
    // Row keys work only when switched on through m_rowKeys and outside an editor.
    if (m_rowKeys && ds && ds->isActive() && state() != QAbstractItemView::EditingState) {
        if (event->key() == Qt::Key_Insert && event->modifiers() == Qt::NoModifier) {
            event->accept();
            insertRow();
            return;
        }
        if (event->key() == Qt::Key_Delete && event->modifiers() == Qt::ControlModifier) {
            event->accept();
            // An empty data set has no row to remove.
            if (!ds->isEmpty())
                deleteCurrentRow(ds);
            return;
        }
    }
    // Runs last, after every key the grid handles itself.
    if (state() != QAbstractItemView::EditingState && refuseTyping(event)) {
        event->accept();
        return;
    }
    QTableView::keyPressEvent(event);
}

bool DataGrid::edit(const QModelIndex& index, EditTrigger trigger, QEvent* event)
{
    // m_forwardingKey marks a key this method is sending on, so a key the editor gives back is not
    // forwarded a second time.
    if (trigger == AnyKeyPressed && !m_forwardingKey) {
        // The table drops keys while that wait runs; a trigger that is not one of this grid's
        // ends the wait and opens nothing.
        if (!(editTriggers() & CurrentChanged))
            QTableView::edit(index, CurrentChanged, nullptr);
        // A key that reaches the grid while the editor is open belongs in the editor (once: one
        // that the editor leaves comes back here).
        if (QWidget* editor = indexWidget(index); editor && event && event->type() == QEvent::KeyPress) {
            // The key goes to the focus proxy where there is one, so a compound editor gets it in
            // its own input field.
            QWidget* target = editor->focusProxy() ? editor->focusProxy() : editor;
            target->setFocus();
            QScopedValueRollback guard(m_forwardingKey, true);
            QCoreApplication::sendEvent(target, event);
            return true;
        }
    }
    return QTableView::edit(index, trigger, event);
}

QModelIndex DataGrid::moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers)
{
    // Tab and Backtab step through editable cells, across rows; with none the base behaviour is
    // kept.
    if (cursorAction == MoveNext || cursorAction == MovePrevious) {
        if (const QModelIndex next = nextEditableCell(currentIndex(), cursorAction == MoveNext ? 1 : -1);
            next.isValid())
            return next;
    }
    return QTableView::moveCursor(cursorAction, modifiers);
}

// Invalid when the row has no editable cell at all; `from` itself when the end of the grid is
// reached; otherwise the next editable, visible cell in display order.
QModelIndex DataGrid::nextEditableCell(const QModelIndex& from, int step) const
{
    if (!m_groups || !from.isValid())
        return {};
    const auto editable = [this](int row, int visual) {
        const int logical = m_header->logicalIndex(visual);
        const QModelIndex cell = m_groups->index(row, logical);
        return !isColumnHidden(logical) && (cell.flags() & Qt::ItemIsEditable) ? cell : QModelIndex();
    };
    const int columns = m_header->count();
    bool rowHasOne = false;
    // Visual 0, the indicator, is never editable.
    for (int visual = 1; visual < columns && !rowHasOne; ++visual)
        rowHasOne = editable(from.row(), visual).isValid();
    if (!rowHasOne)
        return {};
    int row = from.row();
    int visual = m_header->visualIndex(from.column());
    for (;;) {
        visual += step;
        if (visual < 1 || visual >= columns) {
            row += step;
            // A group's header row has no cell to type into; the rows of a closed group are not
            // in the grid.
            if (row < 0 || row >= m_groups->rowCount())
                return from;
            // From the last visual column of row 4, step 1 goes on at visual 1 of row 5; step -1
            // from visual 1 goes to the last column of the row above.
            visual = step > 0 ? 1 : columns - 1;
        }
        if (const QModelIndex cell = editable(row, visual); cell.isValid())
            return cell;
    }
}

void DataGrid::moveOn(const QModelIndex& from, int step, bool openEditor)
{
    const QModelIndex next = nextEditableCell(from, step);
    if (!next.isValid())
        return;
    // nextEditableCell returns `from` at the end of the grid.
    if (next == from) {
        // The end of the grid: the row is done with, as leaving it would have it.
        postPending();
        return;
    }
    setCurrentIndex(next);
    // A row that was refused keeps the cursor: no editor opens in another row.
    if (openEditor && currentIndex() == next && !isEditorOpen())
        edit(next);
}

void DataGrid::editorDone(QWidget* editor, int step, bool openNext)
{
    const QModelIndex from = currentIndex();
    // openNext is the Tab path from closeEditor; otherwise the value is committed here and a
    // refusal stops the move.
    if (openNext) {
        // Tab: the delegate wrote the value already; a refused one keeps its editor.
        closeEditor(editor, QAbstractItemDelegate::NoHint);
        // An editor still open after closing means its value was refused.
        if (isEditorOpen())
            return;
    } else if (!commitEdit()) {
        return;
    }
    moveOn(from, step, openNext);
}

bool DataGrid::insertRow()
{
    DataSet* ds = dataSet();
    // Editors are committed and the row being edited is stored first; either refusal leaves the
    // data set as it was.
    if (!ds || !ds->isActive() || !commitEdits(ds) || !postPending())
        return false;
    if (!showErrors([ds] { ds->insert(); }))
        return false;
    // Puts the cursor in the new row's first editable cell, opening its group if closed.
    focusFirstEditableCell();
    return true;
}

bool DataGrid::refuseTyping(const QKeyEvent* event)
{
    const QString text = event->text();
    // Only printable text without Ctrl, Alt or Meta counts as typing.
    if (text.isEmpty() || !text.at(0).isPrint() ||
        (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)))
        return false;
    const QModelIndex current = currentIndex();
    // Only on a read-only data cell of a record row that has some editable cell; anything else
    // goes to the base, which may search the column.
    if (!current.isValid() || current.column() == 0 || (current.flags() & Qt::ItemIsEditable) ||
        positionOfRow(current.row()) < 0 || !nextEditableCell(current, 1).isValid())
        return false;
    QApplication::beep();
    // Said where the window says such things: its status line.
    QStatusTipEvent tip(tr("In der Spalte „%1“ kann nichts eingegeben werden.")
                            .arg(model()->headerData(current.column(), Qt::Horizontal).toString()));
    // Sent to the grid, from where the status tip event travels up to the window that shows it.
    QCoreApplication::sendEvent(this, &tip);
    // Read by currentChanged, which clears the message when the cursor moves.
    m_tipShown = true;
    return true;
}

void DataGrid::keyboardSearch(const QString& search)
{
    // Typing in a cell that opens no editor would search the column for a row and move there: keys
    // meant for the row being edited must never leave it.
    if (DataSet* ds = dataSet(); ds && ds->isEditing())
        return;
    QTableView::keyboardSearch(search);
}

void DataGrid::openDropDown(const QModelIndex& index)
{
    Field* f = index.isValid() ? fieldAtLogical(index.column()) : nullptr;
    // Only for an editable cell whose field has a lookup with a list data set.
    if (!f || !lookupFor(f).listDataSet || !(index.flags() & Qt::ItemIsEditable))
        return;
    edit(index);
    // The list opens only when the editor made is a LookupCombo.
    if (auto* combo = qobject_cast<LookupCombo*>(indexWidget(index)))
        combo->showPopup();
}

void DataGrid::focusFirstEditableCell()
{
    DataSet* ds = dataSet();
    // -1 without an active data set or model, which ends the method.
    const int pos = ds && ds->isActive() && m_model ? ds->currentPos() : -1;
    if (pos < 0 || pos >= m_model->rowCount())
        return;
    // A record in a closed group has no row until its group is opened.
    if (rowOfPosition(pos) < 0)
        setGroupOpen(m_groups->groupOfPosition(pos), true);
    const int row = rowOfPosition(pos);
    if (row < 0)
        return;
    // The first visible, editable cell in display order, skipping the indicator.
    for (int visual = 1; visual < m_header->count(); ++visual) {
        const int logical = m_header->logicalIndex(visual);
        const QModelIndex cell = m_groups->index(row, logical);
        if (!isColumnHidden(logical) && (cell.flags() & Qt::ItemIsEditable)) {
            setCurrentIndex(cell);
            break;
        }
    }
    // Focus moves to the grid even when no cell could be chosen.
    setFocus();
}

void DataGrid::focusNewRow(const DataSet* dataSet, const QWidget* widget)
{
    const QList<DataGrid*> grids = liveGrids();
    for (DataGrid* grid : grids) {
        // The first visible grid over the data set; when a widget is given, only a grid in the
        // same window counts.
        if (dataSet && grid->dataSet() == dataSet && grid->isVisible() &&
            (!widget || grid->window() == widget->window())) {
            grid->focusFirstEditableCell();
            return;
        }
    }
}

QMenu* DataGrid::titleMenu(int column)
{
    if (!m_titleMenuEnabled || column < 1)
        return nullptr;
    // One menu per grid, found by name and emptied each time, so its entries follow the current
    // columns and state.
    auto* menu = findChild<QMenu*>(objectName() + QStringLiteral("TitleMenu"), Qt::FindDirectChildrenOnly);
    if (!menu) {
        menu = new QMenu(this);
        menu->setObjectName(objectName() + QStringLiteral("TitleMenu"));
    }
    menu->clear();
    Field* field = fieldAtColumn(column);
    const QString name = field ? field->fieldName() : QString();
    if (m_titleMenuEntries & FilterEntry) {
        QAction* filter = menu->addAction(tr("Filter..."));
        filter->setObjectName(QStringLiteral("titleMenuFilter"));
        connect(filter, &QAction::triggered, this, [this] {
            // A hook set by the owner replaces the grid's own filter dialog.
            if (m_titleMenuFilter) {
                m_titleMenuFilter();
                return;
            }
            // A filter changes the rows: the row being edited is stored first.
            if (!commitEdits(dataSet()) || !postPending())
                return;
            if (FilterDialog* dialog = filterDialog()) {
                dialog->reloadFields();
                dialog->open();
            }
        });
    }
    if ((m_titleMenuEntries & ValueFilterEntries) && field) {
        const DataSet* ds = dataSet();
        const bool hasRow = ds && ds->isActive() && ds->currentPos() >= 0;
        QAction* byValue = menu->addAction(tr("Filter nach aktuellem Wert"));
        byValue->setObjectName(QStringLiteral("titleMenuFilterValue"));
        // Without a current record there is no value to filter by.
        byValue->setEnabled(hasRow);
        connect(byValue, &QAction::triggered, this, [this, name] { filterByCurrentValue(name, false); });
        QAction* byEmpty = menu->addAction(tr("Filter nach leeren Werten"));
        byEmpty->setObjectName(QStringLiteral("titleMenuFilterEmpty"));
        connect(byEmpty, &QAction::triggered, this, [this, name] { filterByCurrentValue(name, true); });
    }
    if ((m_titleMenuEntries & GroupingEntries) && field && m_groups) {
        menu->addSeparator();
        QAction* group = menu->addAction(tr("Gruppieren nach dieser Spalte"));
        group->setObjectName(QStringLiteral("titleMenuGroup"));
        group->setCheckable(true);
        // Ticked when the grid is already grouped by this field, so unticking it ends the
        // grouping.
        group->setChecked(groupField().compare(name, Qt::CaseInsensitive) == 0);
        // Chosen again, it ends the grouping.
        connect(group, &QAction::triggered, this, [this, name](bool on) { groupBy(on ? name : QString()); });
        if (m_groups->isGrouped()) {
            QAction* ungroup = menu->addAction(tr("Gruppierung aufheben"));
            ungroup->setObjectName(QStringLiteral("titleMenuUngroup"));
            connect(ungroup, &QAction::triggered, this, [this] { groupBy(QString()); });
        }
    }
    if (m_titleMenuEntries & ColumnsEntry) {
        if (!menu->isEmpty())
            menu->addSeparator();
        // One entry per data column in display order; unticking hides the column.
        QMenu* columns = menu->addMenu(tr("Spalten"));
        columns->setObjectName(QStringLiteral("titleMenuColumns"));
        for (int visual = 1; visual < m_header->count(); ++visual) {
            const int logical = m_header->logicalIndex(visual);
            const QString title = model()->headerData(logical, Qt::Horizontal).toString();
            QAction* shown = columns->addAction(title);
            shown->setCheckable(true);
            shown->setChecked(!m_header->isSectionHidden(logical));
            connect(shown, &QAction::toggled, this,
                    [this, logical](bool on) { m_header->setSectionHidden(logical, !on); });
        }
    }
    return menu;
}

void DataGrid::setFilterDialog(FilterDialog* dialog)
{
    m_filterDialog = dialog;
}

FilterDialog* DataGrid::filterDialog()
{
    // Made on first use, unless one was set through setFilterDialog.
    if (!m_filterDialog && m_source) {
        m_filterDialog = new FilterDialog(m_source, this);
        m_filterDialog->setObjectName(objectName() + QStringLiteral("FilterDialog"));
    }
    return m_filterDialog;
}

void DataGrid::filterByCurrentValue(const QString& field, bool emptyOnly)
{
    DataSet* ds = dataSet();
    // A filter changes the rows, so editors and the row being edited are stored first.
    if (!ds || !ds->isActive() || !commitEdits(ds) || !postPending())
        return;
    FilterDialog* dialog = filterDialog();
    Field* f = ds->findField(field);
    if (!dialog || !f)
        return;
    showErrors([&] {
        if (emptyOnly)
            dialog->filterByEmpty(field);
        else if (ds->currentPos() >= 0)
            dialog->filterByValue(field, f->value());
    });
}

void DataGrid::groupBy(const QString& field)
{
    // The rows are laid out anew: a value still in a cell editor goes to its row first.
    if (!m_groups || !commitEdit())
        return;
    // An empty field name ends the grouping.
    m_groups->setGroupField(field);
}

QString DataGrid::groupField() const
{
    return m_groups ? m_groups->groupField() : QString();
}

void DataGrid::setGroupOpen(int group, bool open)
{
    // Nothing to do when already so; closing first commits the editor, since its row leaves the
    // grid, and a refusal keeps the group open.
    if (!m_groups || group < 0 || m_groups->isGroupOpen(group) == open || (!open && !commitEdit()))
        return;
    // Rows leaving the grid would move the current index, which must not move the data set's
    // record.
    QScopedValueRollback guard(m_syncing, true);
    const DataSet* ds = dataSet();
    const bool holdsCurrent = ds && ds->isActive() && m_groups->groupOfPosition(ds->currentPos()) == group;
    // The view moves the spans of the header rows below with the rows.
    m_groups->setGroupOpen(group, open);
    if (holdsCurrent && !open) {
        // Its header stands for the current row, which the data set keeps.
        const QModelIndex current = currentIndex();
        const int column = current.isValid() && current.column() > 0 ? current.column() : m_header->logicalIndex(1);
        // Clear leaves the header current without selecting it.
        selectionModel()->setCurrentIndex(m_groups->index(m_groups->headerRow(group), column),
                                          QItemSelectionModel::Clear);
    }
}

bool DataGrid::toggleGroupAt(const QModelIndex& index)
{
    // False for anything but a group's header row, so callers can pass the event on.
    if (!m_groups || !index.isValid() || !m_groups->isHeaderRow(index.row()))
        return false;
    const int group = m_groups->groupOfRow(index.row());
    setGroupOpen(group, !m_groups->isGroupOpen(group));
    return true;
}

void DataGrid::applyGroupSpans()
{
    // The header's text runs across the columns before the first sum.
    clearSpans();
    if (!m_groups || !m_groups->isGrouped())
        return;
    // Below 2 the text fits its own cell and needs no span.
    const int span = m_groups->headerTextSpan();
    if (span < 2)
        return;
    // Spans start at logical column 1, after the indicator.
    for (int group = 0; group < m_groups->groupCount(); ++group)
        setSpan(m_groups->headerRow(group), 1, 1, span);
}

void DataGrid::mousePressEvent(QMouseEvent* event)
{
    // A left press on a group header toggles the group at once and neither selects nor moves the
    // cursor.
    if (event->button() == Qt::LeftButton && toggleGroupAt(indexAt(event->position().toPoint()))) {
        event->accept();
        return;
    }
    QTableView::mousePressEvent(event);
}

void DataGrid::mouseDoubleClickEvent(QMouseEvent* event)
{
    // The press before it opened or closed the group; the second one neither edits nor toggles.
    if (m_groups && m_groups->isHeaderRow(indexAt(event->position().toPoint()).row())) {
        event->accept();
        return;
    }
    QTableView::mouseDoubleClickEvent(event);
}
