#pragma once

#include "services/ReportRequest.h"
#include "ui/ProgramParts.h"

#include <QString>
#include <functional>
#include <initializer_list>

class DataGrid;
class QAbstractButton;
class QObject;

// The wiring that the pages' toolbars and grids share, so that a page lists its buttons and grids
// in a table instead of writing a handler for each.

// A report button: a click runs the routine on the page's request at that moment, which carries
// the values the last refresh and customer choice left in `parts`. Nothing without services.
struct ReportButton
{
    QAbstractButton* button;
    ReportRequest::Routine routine;
};
void bindReportButtons(ProgramParts& parts, QObject* context, const std::function<ReportRequest()>& request,
                       std::initializer_list<ReportButton> buttons);

// A spreadsheet button: the grid as shown, written to the file name in the program folder.
struct ExportButton
{
    QAbstractButton* button;
    DataGrid* grid;
    QString fileName;
};
void bindExportButtons(ProgramParts& parts, QObject* context, std::initializer_list<ExportButton> buttons);

// What every page grid does with its titles, corner button, hints and footer: a title click sorts,
// the titles show the sort marks, the corner button sizes the columns.
struct GridHandlers
{
    QString footerField;                   // shows the record position ("3/20") under this column; empty: none
    bool lightHintWindow = false;          // cut-off texts in a light-grey, word-wrapping window, 400 px high at most
    std::function<void()> titleMenuFilter; // the title menu's filter entry; empty: none
};
void bindGridHandlers(DataGrid* grid, const GridHandlers& handlers);

// The record position of the grid's data set as the footer shows it; empty while it is closed.
QString recordPosition(const DataGrid* grid);
