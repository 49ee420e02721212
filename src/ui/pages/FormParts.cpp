#include "FormParts.h"

#include <QDateTimeEdit>
#include <QLabel>
#include <QToolBar>
#include <QToolButton>

namespace FormParts {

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

} // namespace FormParts
