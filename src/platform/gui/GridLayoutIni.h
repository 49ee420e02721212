#pragma once

#include "platform/IniStore.h"

#include <QList>
#include <QString>

// One stored grid column.
struct GridColumnLayout
{
    QString fieldName;
    // -1: none stored, the grid keeps its own width.
    int width = -1;
    QString title;
    bool readOnly = false;

    bool operator==(const GridColumnLayout&) const = default;
};

// The grid layout INI "VIVADEVI.INI": one section per grid, one key per column in display order,
// the key being the field name and the value "width;;title;;T|F".
class GridLayoutIni
{
public:
    static QString fileName() { return QStringLiteral("VIVADEVI.INI"); }

    // Sections of the grids.
    static QString erfassung() { return QStringLiteral("Erfassung1f"); }                 // wwDBGrid3
    static QString bewegungenEinzeln() { return QStringLiteral("BewegungenEinzeln1e"); } // wwDBGrid5
    static QString bewegungenSummen() { return QStringLiteral("BewegungenSummen1e"); }   // wwDBGrid4
    static QString uebersicht() { return QStringLiteral("Uebersicht1c"); }               // wwDBGrid6
    static QString leergutarten() { return QStringLiteral("leergutarten1e"); }           // wwDBGrid2
    static QString kundendaten() { return QStringLiteral("kundendaten1d"); }             // wwDBGrid1
    static QString schnellerfassung() { return QStringLiteral("Erfassung103"); }         // wwDBGrid30
    // wwDBGrid7 keeps one layout per grouping and period, each 0 to 3.
    static QString statistik(int grouping, int period)
    {
        return QStringLiteral("grid7_%1_%2").arg(grouping).arg(period);
    }

    // The full path of the file.
    explicit GridLayoutIni(const QString& path);

    IniStore& file() { return m_file; }
    QString lastError() const { return m_file.lastError(); }

    // The stored columns in display order; empty when the grid has no layout yet.
    QList<GridColumnLayout> load(const QString& section) const;
    // Replaces the whole section, so columns no longer shown do not come back. One write; false
    // when the file cannot be written or a field name cannot be a key.
    bool save(const QString& section, const QList<GridColumnLayout>& columns);

    static QString encode(const GridColumnLayout& column);
    static GridColumnLayout decode(const QString& fieldName, const QString& value);

private:
    IniStore m_file;
};
