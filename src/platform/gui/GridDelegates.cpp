#include "GridDelegates.h"

#include "ProgramShortcuts.h"
#include "platform/DataSetModel.h"
#include "platform/Prompt.h"

#include <QCalendarWidget>
#include <QCheckBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QRegularExpression>
#include <QScopedValueRollback>

namespace {
const QString DateFormat = QStringLiteral("dd.MM.yyyy");

QRegularExpression shortDatePattern()
{
    static const QRegularExpression pattern(QStringLiteral("^\\s*(\\d{1,2})\\.(\\d{1,2})\\.(\\d{2})\\s*$"));
    return pattern;
}

// The field of the grid's data set a lookup writes.
Field* lookupTarget(const GridLookup& lookup, Field* column)
{
    if (!column || lookup.targetField.isEmpty())
        return column;
    return column->dataSet()->findField(lookup.targetField);
}
} // namespace

GridDateEdit::GridDateEdit(QWidget* parent) : QDateEdit(parent)
{
    setDisplayFormat(DateFormat);
    setCalendarPopup(true);
    calendarWidget()->setVerticalHeaderFormat(QCalendarWidget::ISOWeekNumbers);
    calendarWidget()->setFirstDayOfWeek(Qt::Monday);
}

QDate GridDateEdit::dateFromShortText(const QString& text)
{
    const QRegularExpressionMatch m = shortDatePattern().match(text);
    if (!m.hasMatch())
        return {};
    return QDate(fullYear(m.captured(3).toInt()), m.captured(2).toInt(), m.captured(1).toInt());
}

QValidator::State GridDateEdit::validate(QString& input, int& pos) const
{
    if (dateFromShortText(input).isValid())
        return QValidator::Acceptable;
    return QDateEdit::validate(input, pos);
}

void GridDateEdit::fixup(QString& input) const
{
    if (const QDate d = dateFromShortText(input); d.isValid())
        input = d.toString(DateFormat);
    else
        QDateEdit::fixup(input);
}

QDateTime GridDateEdit::dateTimeFromText(const QString& text) const
{
    if (const QDate d = dateFromShortText(text); d.isValid())
        return QDateTime(d, QTime(0, 0));
    return QDateEdit::dateTimeFromText(text);
}

void GridDateEdit::keyPressEvent(QKeyEvent* event)
{
    // "01.02.49": the second digit already moves on to the month, so the dot must not skip it.
    if (m_advanced && event->text() == QStringLiteral(".")) {
        m_advanced = false;
        event->accept();
        return;
    }
    const Section before = currentSection();
    QDateEdit::keyPressEvent(event);
    m_advanced = !event->text().isEmpty() && event->text().at(0).isDigit() && currentSection() != before;
}

GridDelegate::GridDelegate(DataGrid* grid) : QStyledItemDelegate(grid), m_grid(grid) {}

QWidget* GridDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    Field* f = m_grid->fieldAtLogical(index.column());
    if (!f)
        return nullptr;
    QWidget* editor = nullptr;
    const QPersistentModelIndex cell(index);
    auto changed = [this, cell] {
        if (!m_settingEditor)
            m_grid->editorChanged(cell);
    };
    const GridLookup lookup = m_grid->lookupFor(f);
    if (lookup.listDataSet) {
        if (lookup.onEnter)
            lookup.onEnter();
        auto* combo = new LookupCombo(lookup, parent);
        connect(combo->lineEdit(), &QLineEdit::textEdited, combo, changed);
        connect(combo, &LookupCombo::keyChosen, combo, changed);
        editor = combo;
    } else if (f->type() == FieldType::DateTime) {
        auto* date = new GridDateEdit(parent);
        connect(date, &QDateEdit::dateChanged, date, changed);
        editor = date;
    } else if (f->type() == FieldType::Boolean) {
        auto* box = new QCheckBox(parent);
        connect(box, &QCheckBox::toggled, box,
                [box](bool on) { box->setText(on ? QStringLiteral("Wahr") : QStringLiteral("Falsch")); });
        connect(box, &QCheckBox::clicked, box, changed);
        box->setAutoFillBackground(true);
        editor = box;
    } else {
        // Text and numbers are typed as text: a spin box would cap the quantities and refuse a
        // minus; the field converts and checks what was typed.
        auto* line = new QLineEdit(parent);
        line->setFrame(false);
        if (f->type() == FieldType::String && f->size() > 0)
            line->setMaxLength(f->size());
        connect(line, &QLineEdit::textEdited, line, changed);
        editor = line;
        Q_UNUSED(option);
    }
    editor->setObjectName(lookup.editorName.isEmpty() ? f->fieldName() + QStringLiteral("Editor") : lookup.editorName);
    m_editor = editor;
    return editor;
}

void GridDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    QScopedValueRollback guard(m_settingEditor, true);
    const QVariant value = index.data(Qt::EditRole);
    if (auto* combo = qobject_cast<LookupCombo*>(editor)) {
        // The row's own key stands chosen: two rows of one name stay apart.
        Field* target = lookupTarget(combo->lookup(), m_grid->fieldAtLogical(index.column()));
        if (!target || !combo->setKey(target->dataSet()->valueAt(index.row(), target)))
            combo->showText(index.data(Qt::DisplayRole).toString());
    } else if (auto* date = qobject_cast<GridDateEdit*>(editor)) {
        date->setDate(value.isNull() ? QDate::currentDate() : value.toDateTime().date());
    } else if (auto* box = qobject_cast<QCheckBox*>(editor)) {
        box->setChecked(value.toBool());
        box->setText(value.toBool() ? QStringLiteral("Wahr") : QStringLiteral("Falsch"));
    } else if (auto* line = qobject_cast<QLineEdit*>(editor); line && m_grid->fieldAtLogical(index.column())) {
        line->setText(Field::formatValue(value, m_grid->fieldAtLogical(index.column())->type(), QString()));
    } else {
        QStyledItemDelegate::setEditorData(editor, index);
    }
}

void GridDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const
{
    auto* dataModel = qobject_cast<DataSetModel*>(model);
    Field* f = m_grid->fieldAtLogical(index.column());
    if (!dataModel || !f)
        return;
    m_refused = false;
    if (auto* combo = qobject_cast<LookupCombo*>(editor)) {
        Field* target = lookupTarget(combo->lookup(), f);
        // A drop-down closed without a change leaves the key as it was.
        if (!target || (combo->chosenRow() < 0 && combo->currentText() == index.data(Qt::DisplayRole).toString()))
            return;
        QVariant key;
        if (!combo->resolveKey(key)) {
            m_refused = true;
            return;
        }
        if (!LookupCombo::sameKey(key, target->dataSet()->valueAt(index.row(), target)))
            m_refused = !dataModel->writeValue(index.row(), target, key);
    } else if (auto* date = qobject_cast<GridDateEdit*>(editor)) {
        date->interpretText();
        const QDateTime old = index.data(Qt::EditRole).toDateTime();
        if (old.date() != date->date())
            m_refused = !dataModel->writeValue(index.row(), f,
                                               QDateTime(date->date(), old.isValid() ? old.time() : QTime(0, 0)));
    } else if (auto* box = qobject_cast<QCheckBox*>(editor)) {
        if (box->isChecked() != index.data(Qt::EditRole).toBool())
            m_refused = !dataModel->writeValue(index.row(), f, box->isChecked());
    } else if (auto* line = qobject_cast<QLineEdit*>(editor)) {
        if (line->text() != Field::formatValue(index.data(Qt::EditRole), f->type(), QString()))
            m_refused = !dataModel->writeValue(index.row(), f, line->text());
    } else {
        QStyledItemDelegate::setModelData(editor, model, index);
    }
}

void GridDelegate::destroyEditor(QWidget* editor, const QModelIndex& index) const
{
    if (auto* combo = qobject_cast<LookupCombo*>(editor); combo && combo->lookup().onExit)
        combo->lookup().onExit();
    if (m_editor == editor)
        m_editor = nullptr;
    QStyledItemDelegate::destroyEditor(editor, index);
}

bool GridDelegate::eventFilter(QObject* object, QEvent* event)
{
    if (event->type() == QEvent::ShortcutOverride && ProgramShortcuts::wins(static_cast<QKeyEvent*>(event))) {
        // Left unaccepted, the key goes to the program's shortcut instead of the editor.
        event->ignore();
        return true;
    }
    return QStyledItemDelegate::eventFilter(object, event);
}

void GridDelegate::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const
{
    QStyledItemDelegate::initStyleOption(option, index);
    // Long texts wrap within the row height rather than end in an ellipsis.
    option->features |= QStyleOptionViewItem::WrapText;
}
