/*
 * Wires page buttons and grids to shared services from tables instead of per-page handlers. Report
 * and export clicks first commit pending cell edits, and do nothing while parts has no gf. A
 * report's request is built at click time, so it reflects the filter in force then.
 * bindGridHandlers connects sorting, title marks, autosizing, an optional hint look and a footer
 * record position.
 */
#include "PageBindings.h"

#include "platform/DataSet.h"
#include "platform/DataSource.h"
#include "platform/GuardedConnect.h"
#include "platform/gui/DataGrid.h"
#include "services/TGF.h"

#include <QAbstractButton>

void bindReportButtons(ProgramParts& parts, QObject* context, const std::function<ReportRequest()>& request,
                       std::initializer_list<ReportButton> buttons)
{
    for (const ReportButton& b : buttons) {
        // The list's elements live only for this call, so b is copied into the lambda; parts is
        // held by reference and must outlive the connection.
        connectGuarded(b.button, &QAbstractButton::clicked, context, [&parts, request, routine = b.routine, b] {
            // The report shows the rows as stored, text still in a cell editor included.
            if (!parts.gf || !DataGrid::commitEditsIn(b.button->window()))
                return;
            // Called on every click, not at bind time; the values left in parts by the last
            // refresh then replace whatever the request carried.
            ReportRequest asked = request();
            asked.values = parts.reportValues;
            runReport(*parts.gf, asked, routine);
        });
    }
}

void bindExportButtons(ProgramParts& parts, QObject* context, std::initializer_list<ExportButton> buttons)
{
    for (const ExportButton& b : buttons) {
        connectGuarded(b.button, &QAbstractButton::clicked, context, [&parts, grid = b.grid, fileName = b.fileName] {
            // Commits only the edits of this grid's data set, whereas the report commits every
            // grid in the button's window.
            if (parts.gf && DataGrid::commitEdits(grid->dataSet()))
                parts.gf->wwgridexcelexport(grid, fileName);
        });
    }
}

QString recordPosition(const DataGrid* grid)
{
    const DataSet* dataSet = grid->dataSet();
    if (!dataSet || !dataSet->isActive())
        return QString();
    // With the third of 20 records current this yields "3/20".
    return QStringLiteral("%1/%2").arg(dataSet->recNo()).arg(dataSet->recordCount());
}

void bindGridHandlers(DataGrid* grid, const GridHandlers& handlers)
{
    connectGuarded(grid, &DataGrid::titleButtonClicked, grid,
                   [grid](const QString& field, bool) { TGF::wwgridsortier(grid, field); });
    grid->setCalcTitleImage([grid](Field* field, int& image) { TGF::wwgridtitel(grid, field, image); });
    connectGuarded(grid, &DataGrid::cornerButtonClicked, grid, [grid] { TGF::wwgridautosize(grid); });
    if (handlers.titleMenuFilter)
        grid->setTitleMenuFilter(handlers.titleMenuFilter);
    if (handlers.lightHintWindow) {
        grid->setCreateHintWindow([](HintLook& look) {
            look.background = QColor(0xEB, 0xEB, 0xEB);
            look.wordWrap = true;
            look.maxHeight = 400;
        });
    }
    // Without a footer field no footer signal is connected.
    if (!handlers.footerField.isEmpty()) {
        const auto updateFooter = [grid, field = handlers.footerField] {
            grid->setFooterText(field, recordPosition(grid));
        };
        // Moving the row, changing data and scrolling can each change the position or the count,
        // so each one refreshes the text.
        connectGuarded(grid, &DataGrid::currentRowChanged, grid, updateFooter);
        if (DataSource* source = grid->dataSource()) {
            connectGuarded(source, &DataSource::dataChanged, grid, updateFooter);
            connectGuarded(source, &DataSource::scrolled, grid, updateFooter);
        }
    }
}
