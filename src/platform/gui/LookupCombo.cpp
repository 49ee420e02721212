#include "LookupCombo.h"

#include "platform/DataSet.h"
#include "platform/Prompt.h"

#include <QAbstractProxyModel>
#include <QApplication>
#include <QCompleter>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QTableView>

LookupCombo::LookupCombo(const GridLookup& lookup, QWidget* parent) : QComboBox(parent), m_lookup(lookup)
{
    setInsertPolicy(QComboBox::NoInsert);
    setMaxVisibleItems(20);
    auto* edit = new QLineEdit(this);
    // The combo box makes the first row of a typed name current when the text is left; that is
    // no choice. Connected before the combo box's own handler, and reset after it.
    connect(edit, &QLineEdit::editingFinished, this, [this] { m_finishingEdit = true; });
    setLineEdit(edit);
    connect(edit, &QLineEdit::editingFinished, this, [this] { m_finishingEdit = false; });
    connect(edit, &QLineEdit::textEdited, this, [this] { m_chosenRow = -1; });
    connect(this, &QComboBox::activated, this, [this](int row) {
        if (m_finishingEdit)
            return;
        m_chosenRow = row;
        emit keyChosen(keyAt(row));
    });
    if (m_lookup.dropDownWhileTyping) {
        // The combo box's own completer, which knows its rows, drops its list down in columns.
        m_typingList = completer();
        m_typingList->setCompletionMode(QCompleter::PopupCompletion);
        m_typingList->setFilterMode(Qt::MatchStartsWith);
        m_typingList->setCaseSensitivity(Qt::CaseInsensitive);
        m_typingList->setMaxVisibleItems(maxVisibleItems());
        auto* table = new QTableView;
        table->horizontalHeader()->hide();
        table->verticalHeader()->hide();
        table->setSelectionBehavior(QAbstractItemView::SelectRows);
        table->setShowGrid(false);
        table->setEditTriggers(QAbstractItemView::NoEditTriggers);
        m_typingList->setPopup(table);
        // Watched from its showing on, for the keys it gets.
        table->installEventFilter(this);
        connect(edit, &QLineEdit::textEdited, this, [this](const QString& text) { m_typed = text; });
    }
    fill();
    showText(QString()); // nothing chosen yet, not the first row
}

void LookupCombo::reload()
{
    const int chosen = chosenRow();
    const QVariant key = keyAt(chosen);
    const QString text = currentText();
    fill();
    if (chosen < 0 || !setKey(key))
        showText(text);
}

void LookupCombo::showPopup()
{
    emit aboutToShowList();
    QComboBox::showPopup();
}

void LookupCombo::fill()
{
    auto* items = new QStandardItemModel(this);
    DataSet* list = m_lookup.listDataSet;
    if (list && list->isActive()) {
        QList<Field*> shown;
        for (const QString& name : std::as_const(m_lookup.listFields)) {
            if (Field* f = list->findField(name))
                shown << f;
        }
        Field* key = list->findField(m_lookup.keyField);
        items->setColumnCount(int(shown.size()));
        for (int row = 0; row < list->recordCount(); ++row) {
            QList<QStandardItem*> cells;
            for (Field* f : std::as_const(shown))
                cells << new QStandardItem(list->displayTextAt(row, f));
            if (!cells.isEmpty() && key)
                cells.first()->setData(list->valueAt(row, key), Qt::UserRole);
            items->appendRow(cells);
        }
    }
    setModel(items);
    if (m_typingList)
        sizeColumns(qobject_cast<QTableView*>(m_typingList->popup()));
    bool widths = false;
    for (int chars : std::as_const(m_lookup.listWidths))
        widths = widths || chars > 0;
    if (items->columnCount() < 2 && !widths)
        return;
    // Several columns, so that rows of one name can be told apart.
    auto* table = qobject_cast<QTableView*>(view());
    if (!table) {
        table = new QTableView(this);
        table->horizontalHeader()->hide();
        table->verticalHeader()->hide();
        table->setSelectionBehavior(QAbstractItemView::SelectRows);
        table->setShowGrid(false);
        setView(table);
    }
    sizeColumns(table);
}

void LookupCombo::sizeColumns(QTableView* table) const
{
    const QAbstractItemModel* items = model();
    const QFontMetrics metrics = table->fontMetrics();
    // The drop-down is as wide as its columns, whatever the width of the cell below it.
    int total = 2 * table->frameWidth() + table->verticalScrollBar()->sizeHint().width();
    for (int c = 0; c < items->columnCount(); ++c) {
        int width = m_lookup.listWidths.value(c) * metrics.averageCharWidth();
        if (width > 0) {
            table->horizontalHeader()->setSectionResizeMode(c, QHeaderView::Fixed);
            table->setColumnWidth(c, width);
        } else {
            table->horizontalHeader()->setSectionResizeMode(c, QHeaderView::ResizeToContents);
            for (int row = 0; row < items->rowCount(); ++row)
                width = qMax(width, metrics.horizontalAdvance(items->index(row, c).data().toString()) +
                                        metrics.averageCharWidth());
        }
        total += width;
    }
    table->setMinimumWidth(total);
}

bool LookupCombo::eventFilter(QObject* watched, QEvent* event)
{
    QAbstractItemView* list = m_typingList ? m_typingList->popup() : nullptr;
    if (!list || (watched != list && watched != this))
        return QComboBox::eventFilter(watched, event);
    if (watched == list && event->type() == QEvent::Show) {
        // Put before the filters that watch the list and the box, the completer's and the grid's
        // among them, which would take Enter, Tab and Escape for themselves.
        list->installEventFilter(this);
        installEventFilter(this);
    } else if (event->type() == QEvent::KeyPress && list->isVisible()) {
        // While the list is open the keys are its own, even when sent to the box straight.
        if (watched == this) {
            QCoreApplication::sendEvent(list, event);
            return true;
        }
        if (typingListKey(static_cast<QKeyEvent*>(event)))
            return true;
    }
    return QComboBox::eventFilter(watched, event);
}

bool LookupCombo::typingListKey(QKeyEvent* event)
{
    QAbstractItemView* list = m_typingList->popup();
    switch (event->key()) {
    case Qt::Key_Escape:
        // Only the list closes; the text stays as typed, and the editor open.
        list->hide();
        if (lineEdit()->text() != m_typed)
            lineEdit()->setText(m_typed);
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Tab:
    case Qt::Key_Backtab: {
        const auto* rows = qobject_cast<QAbstractProxyModel*>(m_typingList->completionModel());
        QModelIndex taken = list->currentIndex();
        // A text that only one row begins with names that row, as when the box completed it.
        if (!taken.isValid() && rows && rows->rowCount() == 1)
            taken = rows->index(0, 0);
        list->hide();
        if (taken.isValid() && rows) {
            // The row itself, not the first of its name.
            const int row = rows->mapToSource(taken).row();
            setCurrentIndex(row);
            emit activated(row);
        }
        // Then the key does what it does without the list: Tab goes on, Enter takes the cell.
        QWidget* focus = QApplication::focusWidget();
        QKeyEvent again(event->type(), event->key(), event->modifiers(), event->text(), event->isAutoRepeat(),
                        ushort(event->count()));
        QCoreApplication::sendEvent(focus && isAncestorOf(focus) ? focus : this, &again);
        return true;
    }
    default:
        return false;
    }
}

QVariant LookupCombo::keyAt(int row) const
{
    return row >= 0 && row < count() ? itemData(row, Qt::UserRole) : QVariant();
}

int LookupCombo::chosenRow() const
{
    return m_chosenRow >= 0 && m_chosenRow < count() && itemText(m_chosenRow) == currentText() ? m_chosenRow : -1;
}

bool LookupCombo::setKey(const QVariant& key)
{
    for (int row = 0; !key.isNull() && row < count(); ++row) {
        if (sameKey(keyAt(row), key)) {
            setCurrentIndex(row);
            setEditText(itemText(row));
            m_chosenRow = row;
            return true;
        }
    }
    showText(QString());
    return false;
}

void LookupCombo::showText(const QString& text)
{
    setCurrentIndex(-1);
    setEditText(text);
    m_chosenRow = -1;
}

LookupCombo::Match LookupCombo::match(QVariant* key) const
{
    if (key)
        *key = QVariant();
    const QString text = currentText().trimmed();
    if (text.isEmpty())
        return Match::Empty;
    if (const int row = chosenRow(); row >= 0) {
        if (key)
            *key = keyAt(row);
        return Match::Chosen;
    }
    QList<int> rows;
    QList<int> sameCase;
    for (int row = 0; row < count(); ++row) {
        const QString item = itemText(row).trimmed();
        if (item.compare(text, Qt::CaseInsensitive) != 0)
            continue;
        rows << row;
        if (item == text)
            sameCase << row;
    }
    // "ROTH" and "Roth" are told apart by the case typed.
    if (sameCase.size() == 1)
        rows = sameCase;
    if (rows.isEmpty())
        return Match::NotInList;
    for (int row : std::as_const(rows)) {
        if (!sameKey(keyAt(row), keyAt(rows.first())))
            return Match::Ambiguous;
    }
    if (key)
        *key = keyAt(rows.first());
    return Match::Typed;
}

bool LookupCombo::resolveKey(QVariant& key)
{
    const QString text = currentText();
    switch (match(&key)) {
    case Match::Empty:
    case Match::Chosen:
    case Match::Typed:
        return true;
    case Match::Ambiguous:
        Prompt::current().message(ambiguousText(text.trimmed()));
        return false;
    case Match::NotInList:
        if (m_lookup.notInList ? !m_lookup.notInList(text) : m_lookup.onlyValuesFromList)
            return false;
        key = text;
        return true;
    }
    return false;
}

bool LookupCombo::sameKey(const QVariant& a, const QVariant& b)
{
    if (a.isNull() || b.isNull())
        return a.isNull() && b.isNull();
    return a == b || a.toString() == b.toString();
}

QString LookupCombo::ambiguousText(const QString& name)
{
    return tr("Der Name „%1“ passt auf mehrere Einträge. Bitte wählen Sie aus der Liste.").arg(name);
}
