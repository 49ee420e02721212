#pragma once

#include "ui/ProgramParts.h"

#include <QList>
#include <QString>
#include <QWidget>
#include <utility>

class DataGrid;
class GridLayoutIni;
class ProgramIni;

// A page of the main window. The window shows one page at a time and asks each page for what every
// page has: its data once the data module exists, its preparation when an action shows it, the
// layouts of its grids and the settings it keeps on close.
class MainPage : public QWidget
{
    Q_OBJECT
public:
    // `name` is the page's component name (AdvErfassung ...), also its object name. `parts` are the
    // window's, which outlive the page.
    MainPage(const QString& name, ProgramParts& parts, QWidget* parent);

    // Builds what needs the data module (createDataComponents), once the parts hold it; later calls
    // do nothing.
    void attachData();
    bool dataAttached() const { return m_attached; }

    // (Re)opens the page's data when an action shows it. Nothing by default.
    virtual void prepare() {}

    // The grid that takes the keys when the page is shown; none on a page without data or grid.
    virtual DataGrid* mainGrid() const { return nullptr; }

    // The grids whose layouts the page keeps, with their sections in the grid layout file.
    virtual QList<std::pair<DataGrid*, QString>> layoutGrids() const { return {}; }
    void loadGridLayouts(const GridLayoutIni& ini);
    bool saveGridLayouts(GridLayoutIni& ini) const;

    // Reads what the page keeps in the program INI (start-up), writes it back (close). Writing
    // returns false when a value could not be written.
    virtual void loadSettings(ProgramIni&) {}
    virtual bool saveSettings(ProgramIni&) { return true; }

protected:
    virtual void createDataComponents() {}

    ProgramParts& parts() const { return m_parts; }
    // The data module, from the attachment of the page's data on.
    TDM2& dm() const { return *m_parts.dm; }
    // The services module; none in a window built without it.
    TGF* gf() const { return m_parts.gf; }

private:
    ProgramParts& m_parts;
    bool m_attached = false;
};
