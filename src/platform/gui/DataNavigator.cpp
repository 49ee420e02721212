#include "DataNavigator.h"

#include "DataGrid.h"
#include "platform/DataSet.h"
#include "platform/DataSource.h"
#include "platform/Errors.h"
#include "platform/Prompt.h"
#include "platform/TextColorIcon.h"

#include <QAction>
#include <QIcon>
#include <QToolButton>

namespace {
constexpr int ButtonCount = DataNavigator::Refresh + 1;

struct ButtonText
{
    const char* name;
    const char* hint;
    const char* glyph; // shown where the icon theme has no icon
    const char* icon;
};

const ButtonText texts[ButtonCount] = {
    {"navFirst", "Erster Datensatz", "|◀", "go-first"},
    {"navPrior", "Vorheriger Datensatz", "◀", "go-previous"},
    {"navNext", "Nächster Datensatz", "▶", "go-next"},
    {"navLast", "Letzter Datensatz", "▶|", "go-last"},
    {"navInsert", "Datensatz einfügen", "+", "list-add"},
    {"navDelete", "Datensatz löschen", "−", "list-remove"},
    {"navEdit", "Datensatz bearbeiten", "✎", "document-edit"},
    {"navPost", "Übernehmen", "✔", "dialog-ok-apply"},
    {"navCancel", "Bearbeiten abbrechen", "✖", "dialog-cancel"},
    {"navRefresh", "Daten aktualisieren", "↻", "view-refresh"},
};
} // namespace

DataNavigator::DataNavigator(DataSource* source, QWidget* parent) : QToolBar(parent)
{
    setObjectName(QStringLiteral("dataNavigator"));
    for (int i = 0; i < ButtonCount; ++i) {
        const auto button = Button(i);
        auto* action = new QAction(QString::fromUtf8(texts[i].glyph), this);
        action->setObjectName(objectNameOf(button));
        action->setToolTip(hintOf(button));
        action->setStatusTip(hintOf(button));
        action->setIcon(TextColorIcon::follow(QIcon::fromTheme(QString::fromLatin1(texts[i].icon))));
        connect(action, &QAction::triggered, this, [this, button] { run(button); });
        m_actions << action;
    }
    QList<Button> all;
    for (int i = 0; i < ButtonCount; ++i)
        all << Button(i);
    setButtons(all);
    setDataSource(source);
}

QString DataNavigator::objectNameOf(Button button)
{
    return QString::fromLatin1(texts[button].name);
}

QString DataNavigator::hintOf(Button button)
{
    return QString::fromUtf8(texts[button].hint);
}

void DataNavigator::setDataSource(DataSource* source)
{
    for (const auto& link : std::as_const(m_links))
        disconnect(link);
    m_links.clear();
    m_source = source;
    if (source) {
        m_links << connect(source, &DataSource::stateChanged, this, &DataNavigator::updateButtons)
                << connect(source, &DataSource::dataChanged, this, &DataNavigator::updateButtons)
                << connect(source, &DataSource::scrolled, this, &DataNavigator::updateButtons)
                << connect(source, &QObject::destroyed, this, &DataNavigator::updateButtons, Qt::QueuedConnection);
    }
    updateButtons();
}

void DataNavigator::setButtons(const QList<Button>& buttons)
{
    for (QAction* action : std::as_const(m_actions)) {
        // The tool bar deletes the old button later; until then it must not be found by name.
        if (QWidget* widget = widgetForAction(action))
            widget->setObjectName(QString());
        removeAction(action);
    }
    m_shown = buttons;
    for (Button button : buttons) {
        QAction* action = m_actions[button];
        addAction(action);
        // Tests and style sheets find the button by the action's name.
        if (QWidget* widget = widgetForAction(action))
            widget->setObjectName(action->objectName());
    }
}

void DataNavigator::click(Button button)
{
    if (m_actions[button]->isEnabled())
        m_actions[button]->trigger();
}

void DataNavigator::run(Button button)
{
    DataSet* ds = m_source ? m_source->dataSet() : nullptr;
    if (!ds)
        return;
    // Text still in a grid's cell editor belongs to the row the button acts on; cancel and
    // delete drop it with the row.
    if (button != Cancel && button != Delete && !DataGrid::commitEdits(ds)) {
        updateButtons();
        return;
    }
    // A new row while one is being typed: that one is finished first, as leaving it would.
    if (button == Insert && !DataGrid::postPendingOf(ds)) {
        updateButtons();
        return;
    }
    const bool done = showErrors([ds, button] {
        switch (button) {
        case First:
            ds->first();
            break;
        case Prior:
            ds->prior();
            break;
        case Next:
            ds->next();
            break;
        case Last:
            ds->last();
            break;
        case Insert:
            ds->insert();
            break;
        case Delete:
            DataGrid::deleteCurrentRow(ds);
            break;
        case Edit:
            ds->edit();
            break;
        case Post:
            ds->post();
            break;
        case Cancel:
            DataGrid::cancelEdits(ds);
            ds->cancel();
            break;
        case Refresh:
            ds->refresh();
            break;
        }
    });
    // The new row is typed into at once.
    if (done && button == Insert && ds->state() == DataSet::State::Insert)
        DataGrid::focusNewRow(ds, this);
    // Moving past either end changes no row and so sends no signal.
    updateButtons();
}

void DataNavigator::updateButtons()
{
    DataSet* ds = m_source ? m_source->dataSet() : nullptr;
    const bool active = ds && ds->isActive();
    const bool editing = active && ds->isEditing();
    const int pos = active ? ds->currentPos() : -1;
    const int count = active ? ds->recordCount() : 0;
    // A row being edited is posted or cancelled first: until then the buttons that would leave it
    // or delete one are off. Insert posts it itself.
    const bool browsing = active && !editing;
    const bool up = browsing && !ds->bof() && pos > 0;
    const bool down = browsing && !ds->eof() && pos >= 0 && pos < count - 1;
    const bool rows = browsing && count > 0;
    const bool enabled[ButtonCount] = {up, up, down, down, active, rows, rows, editing, editing, browsing};
    for (int i = 0; i < ButtonCount; ++i)
        m_actions[i]->setEnabled(enabled[i]);
}
