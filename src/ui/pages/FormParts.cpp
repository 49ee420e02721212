#include "FormParts.h"

#include "platform/TextColorIcon.h"
#include "platform/gui/DataNavigator.h"

#include <QDateTimeEdit>
#include <QEvent>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>

namespace {

// Icons for the page buttons, by their hint: the same hint is the same command on every page.
const std::pair<const char*, const char*> HintIcons[] = {
    {"Einträge filtern mit Filterdialog", "view-filter"},
    {"Dateneintrag duplizieren", "edit-copy"},
    {"Berichtslayout im FastReport anpassen", "document-edit"},
    {"Berichtsvorschau öffnen", "document-print-preview"},
    {"Bericht drucken", "document-print"},
    {"Bericht mit Kopievermerk drucken", "document-multiple"},
    {"Bericht in Excel exportieren", "x-office-spreadsheet"},
    {"Daten in Excel exportieren", "x-office-spreadsheet"},
    {"Bericht als PDF aufbereiten", "application-pdf"},
    {"Bericht per Email versenden", "mail-send"},
    {"zur Hilfe zu diesem Formular", "help-contents"},
};

QIcon iconForHint(const QString& hint)
{
    FormParts::useIconTheme();
    for (const auto& [h, icon] : HintIcons) {
        if (hint == FormParts::text(h))
            return TextColorIcon::follow(QIcon::fromTheme(QString::fromLatin1(icon)));
    }
    return {};
}

// Keeps every button of a page toolbar in view: captions while they fit, icons with their hints
// (as tooltips) once the page is too narrow for them, rather than hiding buttons behind the
// toolbar's "»".
class ToolBarFitter : public QObject
{
public:
    explicit ToolBarFitter(QToolBar* bar) : QObject(bar), m_bar(bar) { bar->installEventFilter(this); }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_bar &&
            (event->type() == QEvent::Resize || event->type() == QEvent::Show || event->type() == QEvent::FontChange))
            fit();
        return false;
    }

    void fit()
    {
        // What the bar needs with captions. By its actions: the bar itself hides what overflows.
        int needed = 2 * m_bar->style()->pixelMetric(QStyle::PM_ToolBarItemMargin, nullptr, m_bar) +
                     m_bar->style()->pixelMetric(QStyle::PM_ToolBarHandleExtent, nullptr, m_bar);
        const int spacing = m_bar->style()->pixelMetric(QStyle::PM_ToolBarItemSpacing, nullptr, m_bar);
        QList<QToolButton*> fitting;
        for (QAction* action : m_bar->actions()) {
            QWidget* widget = m_bar->widgetForAction(action);
            if (!action->isVisible() || !widget)
                continue;
            auto* button = qobject_cast<QToolButton*>(widget);
            if (button && button->property("fitsToBar").toBool()) {
                fitting << button;
                needed += button->fontMetrics().horizontalAdvance(button->text()) + 16;
            } else {
                needed += widget->sizeHint().width();
            }
            needed += spacing;
        }
        const Qt::ToolButtonStyle style = needed <= m_bar->width() ? Qt::ToolButtonTextOnly : Qt::ToolButtonIconOnly;
        for (QToolButton* button : std::as_const(fitting)) {
            if (button->toolButtonStyle() != style)
                button->setToolButtonStyle(style);
        }
    }

private:
    QToolBar* m_bar;
};

} // namespace

namespace FormParts {

void useIconTheme()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    // Qt remembers the icons it did not find: this has to come before the first icon is asked for.
    QStringList paths = QIcon::themeSearchPaths();
    const QString system = QStringLiteral("/usr/share/icons");
    if (!paths.contains(system)) {
        paths.prepend(system);
        QIcon::setThemeSearchPaths(paths);
    }
    if (QIcon::themeName().isEmpty())
        QIcon::setThemeName(QStringLiteral("hicolor"));
    // Where the desktop's theme lacks an icon, the theme the program's build installs.
    QIcon::setFallbackThemeName(QStringLiteral("breeze"));
}

QLabel* pageTitle(QWidget* page, const char* name, const char* title)
{
    auto* label = new QLabel(text(title), page);
    label->setObjectName(text(name));
    QFont font = label->font();
    font.setBold(true);
    font.setPointSizeF(font.pointSizeF() * 1.4);
    label->setFont(font);
    return label;
}

QToolButton* toolButton(QToolBar* bar, const char* name, const char* caption, const char* hint)
{
    auto* button = new QToolButton(bar);
    button->setObjectName(text(name));
    button->setText(text(caption));
    button->setToolTip(text(hint));
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    // Reached by mouse and shortcut, as the data-set buttons beside it: the keys stay in the grid.
    button->setFocusPolicy(Qt::NoFocus);
    const QIcon icon = iconForHint(button->toolTip());
    if (!icon.isNull()) {
        button->setIcon(icon);
        // A button with an icon may give up its caption when the page is narrow.
        button->setProperty("fitsToBar", true);
        if (!bar->property("fitsButtons").toBool()) {
            bar->setProperty("fitsButtons", true);
            new ToolBarFitter(bar);
        }
    }
    bar->addWidget(button);
    return button;
}

QDateTimeEdit* datePicker(QWidget* parent, const char* name)
{
    auto* picker = new QDateTimeEdit(parent);
    picker->setObjectName(text(name));
    picker->setCalendarPopup(true);
    picker->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    return picker;
}

DataGrid* dataGrid(QWidget* parent, const char* name, DataSource* source)
{
    auto* grid = new DataGrid(parent);
    grid->setObjectName(text(name));
    grid->cornerButton()->setObjectName(text(name) + QStringLiteral("IButton"));
    grid->cornerButton()->setToolTip(QStringLiteral("optimale Spaltenbreite"));
    grid->setDataSource(source);
    return grid;
}

QList<GridColumn> gridColumns(std::span<const ColumnDef> definitions)
{
    QList<GridColumn> columns;
    for (const ColumnDef& c : definitions)
        columns.append(GridColumn{text(c.field), c.width, *c.title ? text(c.title) : text(c.field), c.readOnly, {}});
    return columns;
}

QPushButton* pushButton(QWidget* parent, const char* name, const char* caption, const char* hint)
{
    auto* button = new QPushButton(text(caption), parent);
    button->setObjectName(text(name));
    button->setToolTip(text(hint));
    return button;
}

QLabel* label(QWidget* parent, const char* caption, const char* name)
{
    auto* l = new QLabel(text(caption), parent);
    l->setObjectName(text(name));
    return l;
}

DataGrid* pageGrid(QWidget* page, const char* name, DataSource* source, const QList<GridColumn>& columns)
{
    DataGrid* grid = dataGrid(page, name, source);
    grid->setColumns(columns);
    grid->setTitleMenuEnabled(true);
    return grid;
}

DataNavigator* browseNavigator(QWidget* page, const char* name, DataSource* source)
{
    auto* bar = new DataNavigator(source, page);
    bar->setObjectName(text(name));
    bar->setButtons({DataNavigator::First, DataNavigator::Prior, DataNavigator::Next, DataNavigator::Last});
    return bar;
}

} // namespace FormParts
