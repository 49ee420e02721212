/*
 * Reads and writes grid column layouts through IniStore: a column is one key, its field name, and
 * encode writes the value as width, title and flag joined by ";;", which decode reads back. load
 * returns the section's entries in their order, and save hands the whole list to IniStore in one
 * writeSection call.
 */
#include "GridLayoutIni.h"

namespace {
const QString Delimiter = QStringLiteral(";;");
}

GridLayoutIni::GridLayoutIni(const QString& path) : m_file(path) {}

QString GridLayoutIni::encode(const GridColumnLayout& column)
{
    // A negative width is written empty, and decode reads an empty width back as -1.
    const QString width = column.width >= 0 ? QString::number(column.width) : QString();
    return width + Delimiter + column.title + Delimiter + (column.readOnly ? u'T' : u'F');
}

GridColumnLayout GridLayoutIni::decode(const QString& fieldName, const QString& value)
{
    GridColumnLayout column;
    column.fieldName = fieldName;
    // Width first and flag last, so a title may itself hold the delimiter.
    const qsizetype first = value.indexOf(Delimiter);
    bool ok = false;
    // With no delimiter, left(-1) gives the whole value, read as a width alone. E.g.
    // "120;;Menge;;T" gives width 120, title "Menge", read-only.
    const int width = value.left(first).trimmed().toInt(&ok);
    column.width = ok && width >= 0 ? width : -1;
    if (first < 0)
        return column;
    const qsizetype titleStart = first + Delimiter.size();
    const qsizetype last = value.lastIndexOf(Delimiter);
    // With a single delimiter, all after it is the title and readOnly stays false.
    if (last < titleStart) {
        column.title = value.mid(titleStart);
        return column;
    }
    column.title = value.mid(titleStart, last - titleStart);
    const QString flag = value.mid(last + Delimiter.size()).trimmed();
    // Read-only for "T" or "True" in any case, or "1"; any other flag is false.
    column.readOnly = flag.compare(QLatin1String("T"), Qt::CaseInsensitive) == 0 ||
                      flag.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0 || flag == QLatin1String("1");
    return column;
}

QList<GridColumnLayout> GridLayoutIni::load(const QString& section) const
{
    QList<GridColumnLayout> columns;
    for (const auto& [key, value] : m_file.readSectionValues(section))
        columns << decode(key, value);
    return columns;
}

bool GridLayoutIni::save(const QString& section, const QList<GridColumnLayout>& columns)
{
    IniStore::KeyValues values;
    values.reserve(columns.size());
    for (const GridColumnLayout& column : columns)
        values << qMakePair(column.fieldName, encode(column));
    return m_file.writeSection(section, values);
}
