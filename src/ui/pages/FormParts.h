#pragma once

#include "platform/gui/DataGrid.h"

#include <QString>
#include <span>

class DataNavigator;
class DataSource;
class QDateTimeEdit;
class QLabel;
class QPushButton;
class QToolBar;
class QToolButton;
class QWidget;

// Pieces the pages' forms are built from.
namespace FormParts {

// A text of the form definitions (UTF-8 source).
inline QString text(const char* s)
{
    return QString::fromUtf8(s);
}

// The page's bold title at its top.
QLabel* pageTitle(QWidget* page, const char* name, const char* title);

// A text button appended to a toolbar; the hint is its tooltip.
QToolButton* toolButton(QToolBar* bar, const char* name, const char* caption, const char* hint);

// A date picker with a calendar drop-down, day.month.year.
QDateTimeEdit* datePicker(QWidget* parent, const char* name);

// A button with a caption; the hint is its tooltip.
QPushButton* pushButton(QWidget* parent, const char* name, const char* caption, const char* hint = "");

// A label; unnamed where it only captions another control.
QLabel* label(QWidget* parent, const char* caption, const char* name = "");

// A grid column of a form: field, width in characters, title, read-only.
struct ColumnDef
{
    const char* field;
    int width;
    const char* title;
    bool readOnly;
};
QList<GridColumn> gridColumns(std::span<const ColumnDef> columns);

// A page's grid over a data source, with its corner button and title menu.
DataGrid* pageGrid(QWidget* page, const char* name, DataSource* source, const QList<GridColumn>& columns);

// The data-set buttons first, prior, next and last over a data source.
DataNavigator* browseNavigator(QWidget* page, const char* name, DataSource* source);

} // namespace FormParts
