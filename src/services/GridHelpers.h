#pragma once

#include "platform/Field.h"

#include <QList>
#include <QString>
#include <QVariant>

class DataGrid;
class DataSet;
class LogAndWeb;

// What every data grid shares: sorting by title clicks and the sort marks, column widths, deleting
// the selected records, duplicating a record and the spreadsheet export. Errors of the data layer
// propagate.
class GridHelpers
{
public:
    // Exported files are opened through `logAndWeb`.
    explicit GridHelpers(LogAndWeb& logAndWeb) : m_logAndWeb(logAndWeb) {}

    // Sizes every data column to its content; the record indicator keeps its width.
    static void wwgridautosize(DataGrid* tempgrid);
    // A title click: sorts by the column, descending on a second click; with Ctrl held the column
    // is added to the sort.
    static void wwgridsortier(DataGrid* tempgrid, const QString& feld);
    static QString nextSort(const QString& current, const QString& field, bool ctrl);
    // The grid's title-image hook: the sort mark of a column.
    static void wwgridtitel(DataGrid* tempgrid, Field* field, int& imageIndex);
    static int titleImage(const QString& sort, const QString& field, bool menuEnabled, int proposed = -1);
    // Deletes the grid's selected records with the grid's display suspended.
    static void wwgridDatensaetzeLoeschen(DataGrid* tempgrid);
    // Deletes the records in list order, all or none, and returns how many went. A refused delete
    // keeps every one of them; the prompt says which one and why, and nothing is thrown.
    static int deleteRecords(DataSet* dataSet, const QList<qint64>& bookmarks);
    // Appends a copy of the current record and leaves it unposted. The autonumber key and the
    // lookup and calculated fields keep what the append gave them.
    static void DuplicateCurrentRecord(DataSet* aDataSet);

    // Writes the grid's columns in display order and every record in the current sort to
    // ExePath + the name, replacing an existing file, and opens it. Throws UserError
    // when the file cannot be written.
    void wwgridexcelexport(DataGrid* tempgrid, const QString& Dateiname);
    // The file and sheet names of an export: the name's extension becomes ".xls", or is dropped.
    static QString xlsFileName(const QString& Dateiname);
    static QString xlsSheetName(const QString& Dateiname);
    // A field's value as a spreadsheet cell takes it: numbers, dates and truth values as such,
    // texts as text; a picture becomes `blobText`.
    static QVariant sheetValue(const QVariant& value, FieldType type, const QString& blobText = {});
    // Column 0 stays empty, row 0 holds the titles; false with the reason on failure.
    static bool writeXls(DataSet* dataSet, const QList<Field*>& columns, const QString& path, const QString& sheetName,
                         QString* error);

private:
    LogAndWeb& m_logAndWeb;
};
