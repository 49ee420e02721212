#include "LookupCombo.h"

#include "platform/DataSet.h"
#include "platform/Prompt.h"

#include <QHeaderView>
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
                width =
                    qMax(width, metrics.horizontalAdvance(items->item(row, c)->text()) + metrics.averageCharWidth());
        }
        total += width;
    }
    table->setMinimumWidth(total);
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
