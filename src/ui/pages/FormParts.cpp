#include "FormParts.h"

#include "platform/gui/DataNavigator.h"

#include <QDateTimeEdit>
#include <QLabel>
#include <QPushButton>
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

QList<GridColumn> gridColumns(std::span<const ColumnDef> columns)
{
    QList<GridColumn> result;
    for (const ColumnDef& c : columns)
        result.append(GridColumn{text(c.field), c.width, text(c.title), c.readOnly, QString()});
    return result;
}

DataGrid* pageGrid(QWidget* page, const char* name, DataSource* source, const QList<GridColumn>& columns)
{
    auto* grid = new DataGrid(page);
    grid->setObjectName(text(name));
    grid->cornerButton()->setToolTip(text("optimale Spaltenbreite"));
    grid->setDataSource(source);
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
