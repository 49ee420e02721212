#include "GridDelegates.h"

#include "GridGroupModel.h"
#include "ProgramShortcuts.h"
#include "platform/DataSetModel.h"
#include "platform/Prompt.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QRegularExpression>
#include <QScopedValueRollback>
#include <utility>

namespace {
const QString DateFormat = QStringLiteral("dd.MM.yyyy");

bool isTypingKey(const QKeyEvent* event)
{
    if (event->matches(QKeySequence::Paste))
        return true;
    switch (event->key()) {
    case Qt::Key_Backspace:
    case Qt::Key_Delete:
        return true;
    default:
        return event->text().size() == 1 && (event->text().at(0).isDigit() || event->text().at(0) == QLatin1Char('.'));
    }
}

// A key that only goes with others: it changes nothing typed, nor is it typing.
bool isModifierKey(const QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_Meta:
    case Qt::Key_CapsLock:
    case Qt::Key_NumLock:
        return true;
    default:
        return false;
    }
}

bool isCursorKey(const QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Home:
    case Qt::Key_End:
        return true;
    default:
        return false;
    }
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
    // Typed or pasted, the text stands for the date; a date chosen otherwise (the calendar, the
    // arrow keys, the grid) replaces it.
    connect(lineEdit(), &QLineEdit::textEdited, this, [this](const QString& text) {
        m_typed = true;
        m_typedText = text;
    });
    connect(this, &QDateEdit::dateChanged, this, [this] {
        if (!m_typing)
            m_typed = false;
    });
}

QDate GridDateEdit::dateFromText(const QString& text)
{
    static const QRegularExpression dotted(QStringLiteral("^(\\d{1,2})\\.(\\d{1,2})\\.(\\d{2}|\\d{4})$"));
    static const QRegularExpression digits(QStringLiteral("^(\\d{2})(\\d{2})(\\d{2}|\\d{4})$"));
    const QString t = text.trimmed();
    QRegularExpressionMatch m = dotted.match(t);
    if (!m.hasMatch())
        m = digits.match(t);
    if (!m.hasMatch())
        return {};
    const QString year = m.captured(3);
    // QDate refuses a day or month that does not exist rather than moving it on.
    return QDate(year.size() == 2 ? fullYear(year.toInt()) : year.toInt(), m.captured(2).toInt(),
                 m.captured(1).toInt());
}

QValidator::State GridDateEdit::validate(QString& input, int& pos) const
{
    Q_UNUSED(pos);
    if (dateFromText(input).isValid())
        return QValidator::Acceptable;
    // Anything on the way to a date may stand; the base class would correct it into a date.
    static const QRegularExpression partial(QStringLiteral("^\\s*[0-9.]{0,10}\\s*$"));
    return partial.match(input).hasMatch() ? QValidator::Intermediate : QValidator::Invalid;
}

void GridDateEdit::fixup(QString& input) const
{
    if (const QDate d = dateFromText(input); d.isValid())
        input = d.toString(DateFormat);
}

QDateTime GridDateEdit::dateTimeFromText(const QString& text) const
{
    if (const QDate d = dateFromText(text); d.isValid())
        return QDateTime(d, QTime(0, 0));
    return QDateEdit::dateTimeFromText(text);
}

bool GridDateEdit::isTyped() const
{
    return m_typed || lineEdit()->text() != textFromDateTime(dateTime());
}

QString GridDateEdit::typedText() const
{
    return m_typed ? m_typedText : lineEdit()->text();
}

bool GridDateEdit::readDate(QDate& date)
{
    if (!isTyped()) {
        date = this->date();
        return true;
    }
    date = dateFromText(typedText());
    if (date.isValid())
        return true;
    Prompt::current().message(QStringLiteral("„%1“ ist kein gültiges Datum.").arg(typedText().trimmed()));
    setFocus();
    // Selected from its start to its end: after the spin box's own selection, which leaves the
    // cursor in front, the date editor puts its date back at the first key.
    lineEdit()->selectAll();
    return false;
}

void GridDateEdit::keyPressEvent(QKeyEvent* event)
{
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // Alt on the way to the menu, or Shift before a key, keeps a typed text: the text stands.
    if (isModifierKey(event)) {
        QWidget::keyPressEvent(event);
        return;
    }
    if (!isTypingKey(event) && !(m_typed && (isCursorKey(event) || enter))) {
        m_typed = false;
        QDateEdit::keyPressEvent(event);
        return;
    }
    if (enter) {
        // The grid takes the typed text; the base class would put the last valid date back.
        event->ignore();
        return;
    }
    if (!m_typed && event->key() != Qt::Key_Backspace && event->key() != Qt::Key_Delete)
        lineEdit()->selectAll(); // the first character starts a new date
    m_typing = true;
    // Straight to the line: the date-time editor's sections would correct the text as it grows.
    QAbstractSpinBox::keyPressEvent(event);
    m_typing = false;
}

// A typed text stays as typed while the focus comes and goes, so that a refused one can be put
// right: the base class would show the last valid date again. The line still hears of the focus.
void GridDateEdit::focusInEvent(QFocusEvent* event)
{
    if (!m_typed) {
        QDateEdit::focusInEvent(event);
        return;
    }
    static_cast<QObject*>(lineEdit())->event(event);
    QWidget::focusInEvent(event);
}

void GridDateEdit::focusOutEvent(QFocusEvent* event)
{
    if (!m_typed) {
        QDateEdit::focusOutEvent(event);
        return;
    }
    static_cast<QObject*>(lineEdit())->event(event);
    QWidget::focusOutEvent(event);
    emit editingFinished();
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
    m_freshEditor = editor;
    m_refused = false;
    return editor;
}

void GridDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    QScopedValueRollback guard(m_settingEditor, true);
    const QVariant value = index.data(Qt::EditRole);
    if (auto* combo = qobject_cast<LookupCombo*>(editor)) {
        // The row's own key stands chosen: two rows of one name stay apart.
        Field* target = lookupTarget(combo->lookup(), m_grid->fieldAtLogical(index.column()));
        const int pos = m_grid->positionOfRow(index.row());
        if (!target || pos < 0 || !combo->setKey(target->dataSet()->valueAt(pos, target)))
            combo->showText(index.data(Qt::DisplayRole).toString());
        // As in the other cells, the first key typed replaces the value rather than adding to it:
        // "8" typed on kind 3 is 8, not 38.
        if (std::exchange(m_freshEditor, nullptr) == editor)
            combo->lineEdit()->selectAll();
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
    // The model is the grid's view of its data set model; the rows are written through the latter.
    DataSetModel* dataModel = m_grid->dataModel();
    Field* f = m_grid->fieldAtLogical(index.column());
    const int pos = m_grid->positionOfRow(index.row());
    if (!dataModel || !f || m_writing || pos < 0)
        return;
    m_refused = false;
    QScopedValueRollback writing(m_writing, true);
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
        if (!LookupCombo::sameKey(key, target->dataSet()->valueAt(pos, target)))
            m_refused = !dataModel->writeValue(pos, target, key);
    } else if (auto* date = qobject_cast<GridDateEdit*>(editor)) {
        QDate chosen;
        if (date->isTyped()) {
            if (date->typedText().trimmed().isEmpty())
                return;
            chosen = GridDateEdit::dateFromText(date->typedText());
            // A text that names no date goes to the field, which refuses it with its message; the
            // cell keeps its date.
            if (!chosen.isValid()) {
                m_refused = !dataModel->writeValue(pos, f, date->typedText());
                return;
            }
        } else {
            date->interpretText();
            chosen = date->date();
        }
        const QDateTime old = index.data(Qt::EditRole).toDateTime();
        if (old.date() != chosen)
            m_refused = !dataModel->writeValue(pos, f, QDateTime(chosen, old.isValid() ? old.time() : QTime(0, 0)));
    } else if (auto* box = qobject_cast<QCheckBox*>(editor)) {
        if (box->isChecked() != index.data(Qt::EditRole).toBool())
            m_refused = !dataModel->writeValue(pos, f, box->isChecked());
    } else if (auto* line = qobject_cast<QLineEdit*>(editor)) {
        if (line->text() != Field::formatValue(index.data(Qt::EditRole), f->type(), QString()))
            m_refused = !dataModel->writeValue(pos, f, line->text());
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
    if (event->type() == QEvent::KeyPress && object == m_editor && !m_writing) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const bool plain = (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
        if (plain && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)) {
            // One Enter takes the value and moves on to the next cell, as Tab does.
            m_grid->editorDone(m_editor, 1, false);
            return true;
        }
        if (plain && key->key() == Qt::Key_Insert && m_grid->rowKeys()) {
            // The row being typed is finished first; the keys after Insert belong to the new row.
            m_grid->insertRow();
            return true;
        }
    }
    if (event->type() == QEvent::FocusOut && object == m_editor) {
        // The message of a refusal took the focus: the value is being written just now.
        if (m_writing)
            return false;
        // A menu opened over the editor gives it the focus back when it closes; what the menu
        // does takes the value itself, so that a refusal is said once, by the action.
        if (const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
            reason == Qt::PopupFocusReason || reason == Qt::MenuBarFocusReason)
            return false;
        // A click or key in the grid itself: the grid takes the value when its current cell moves,
        // once, and keeps the editor where the value is refused. The editor has the focus back
        // unless the grid closed it meanwhile.
        QWidget* focus = QApplication::focusWidget();
        QWidget* editor = m_editor;
        if (focus && (focus == m_grid || m_grid->isAncestorOf(focus)) && !editor->isAncestorOf(focus)) {
            QMetaObject::invokeMethod(
                editor,
                [this, editor] {
                    if (m_editor == editor && editor->isVisible())
                        editor->setFocus();
                },
                Qt::QueuedConnection);
            return false;
        }
    }
    return QStyledItemDelegate::eventFilter(object, event);
}

void GridDelegate::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const
{
    QStyledItemDelegate::initStyleOption(option, index);
    if (index.data(GridGroupModel::GroupHeaderRole).toBool()) {
        // A group's header in the titles' colours, its text on one line.
        option->font.setBold(true);
        option->backgroundBrush = option->palette.button();
        option->palette.setColor(QPalette::Text, option->palette.color(QPalette::ButtonText));
        return;
    }
    // Long texts wrap within the row height rather than end in an ellipsis.
    option->features |= QStyleOptionViewItem::WrapText;
    if (m_grid->isLinkField(m_grid->fieldAtLogical(index.column()))) {
        option->font.setUnderline(true);
        option->palette.setColor(QPalette::Text, option->palette.color(QPalette::Link));
    }
}

void GridDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QStyledItemDelegate::paint(painter, option, index);
    if (index != m_grid->currentIndex() || index.data(GridGroupModel::GroupHeaderRole).toBool())
        return;
    // The colour of the text on the row's ground contrasts with it in every style.
    const QPalette::ColorGroup group = !(option.state & QStyle::State_Enabled) ? QPalette::Disabled
                                       : (option.state & QStyle::State_Active) ? QPalette::Active
                                                                               : QPalette::Inactive;
    const QColor frame = option.palette.color(group, (option.state & QStyle::State_Selected) ? QPalette::HighlightedText
                                                                                             : QPalette::Highlight);
    const QRect r = option.rect;
    const int width = qMin(2, qMin(r.width(), r.height()) / 2);
    painter->fillRect(QRect(r.left(), r.top(), r.width(), width), frame);
    painter->fillRect(QRect(r.left(), r.bottom() - width + 1, r.width(), width), frame);
    painter->fillRect(QRect(r.left(), r.top(), width, r.height()), frame);
    painter->fillRect(QRect(r.right() - width + 1, r.top(), width, r.height()), frame);
}
