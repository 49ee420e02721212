/*
 * Base of the main window's pages: it builds a page's data components at most once and loads and
 * saves the layouts of the grids each page lists.
 */
#include "MainPage.h"

#include "platform/gui/DataGrid.h"
#include "platform/gui/GridLayoutIni.h"

MainPage::MainPage(const QString& name, ProgramParts& parts, QWidget* parent) : QWidget(parent), m_parts(parts)
{
    setObjectName(name);
}

void MainPage::attachData()
{
    if (m_attached || !m_parts.dm)
        return;
    m_attached = true;
    createDataComponents();
}

void MainPage::loadGridLayouts(const GridLayoutIni& ini)
{
    for (const auto& [grid, section] : layoutGrids()) {
        if (grid)
            grid->loadLayout(ini, section);
    }
}

bool MainPage::saveGridLayouts(GridLayoutIni& ini) const
{
    bool ok = true;
    // Every grid is saved even after one fails; the result is false if any save failed.
    for (const auto& [grid, section] : layoutGrids()) {
        if (grid)
            ok = grid->saveLayout(ini, section) && ok;
    }
    return ok;
}
