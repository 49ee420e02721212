#pragma once

#include "platform/gui/DataGrid.h"

#include <QList>
#include <QString>
#include <span>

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

// Icons from the desktop's theme, and from the theme the build installs (Breeze) where it has
// none; once, before the first icon of the program is looked up.
void useIconTheme();

// The page's bold title at its top.
QLabel* pageTitle(QWidget* page, const char* name, const char* title);

// A text button appended to a toolbar; the hint is its tooltip. The page commands known by their
// hint (report, export, filter, help) get an icon too, and show only it while the page is too
// narrow for every caption. It takes no keyboard focus.
QToolButton* toolButton(QToolBar* bar, const char* name, const char* caption, const char* hint);

// A date picker with a calendar drop-down, day.month.year.
QDateTimeEdit* datePicker(QWidget* parent, const char* name);

// A button with a caption; the hint is its tooltip.
QPushButton* pushButton(QWidget* parent, const char* name, const char* caption, const char* hint = "");

// A label; unnamed where it only captions another control.
QLabel* label(QWidget* parent, const char* caption, const char* name = "");

// A grid column as a form defines it: field, width in characters, title (empty: the field's
// name), read-only.
struct ColumnDef
{
    const char* field;
    int width;
    const char* title = "";
    bool readOnly = false;
};
QList<GridColumn> gridColumns(std::span<const ColumnDef> definitions);

// A data grid on a source, its corner button named after it ("<name>IButton") with the hint
// "optimale Spaltenbreite".
DataGrid* dataGrid(QWidget* parent, const char* name, DataSource* source);

// A page's grid over a data source, with its corner button and title menu.
DataGrid* pageGrid(QWidget* page, const char* name, DataSource* source, const QList<GridColumn>& columns);

// The data-set buttons first, prior, next and last over a data source.
DataNavigator* browseNavigator(QWidget* page, const char* name, DataSource* source);

} // namespace FormParts
