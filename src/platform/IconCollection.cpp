/*
 * Holds a fixed, ordered list of named entries and turns each into a QIcon on demand, read
 * straight from the files of one installed icon theme. The constructor finds the theme once and
 * records its plain-scale folders with their sizes. icon() then looks up an entry's theme name in
 * a cache, and on a miss load() gathers that glyph's files from the recorded folders. Only the
 * cache changes after construction.
 */
#include "platform/IconCollection.h"

#include "platform/TextColorIcon.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>
#include <utility>

IconCollection::IconCollection(QList<Entry> entries, QObject* parent, const QString& theme)
    : QObject(parent), m_entries(std::move(entries)), m_theme(theme)
{
    // When no root has the theme, the folder list stays empty and load() finds no file for any
    // glyph.
    loadThemeDirs();
}

QString IconCollection::nameAt(int index) const
{
    return index >= 0 && index < count() ? m_entries[index].name : QString();
}

QString IconCollection::themeIconAt(int index) const
{
    return index >= 0 && index < count() ? m_entries[index].themeIcon : QString();
}

int IconCollection::indexOf(const QString& name) const
{
    if (name.isEmpty())
        return -1;
    // A linear scan, so the first of repeated names wins; a later duplicate, like an empty-named
    // entry, is reachable only by position.
    for (int i = 0; i < count(); ++i) {
        if (m_entries[i].name == name)
            return i;
    }
    return -1;
}

QIcon IconCollection::icon(int index) const
{
    // An entry without a theme name gives a null icon and never touches the cache.
    if (index < 0 || index >= count() || m_entries[index].themeIcon.isEmpty())
        return QIcon();
    const QString& themeIcon = m_entries[index].themeIcon;
    // Keyed by theme name, not position, so entries sharing a glyph share one icon; whatever
    // load() returns is cached, a missing glyph included, so the folders are searched once per
    // name.
    auto cached = m_cache.constFind(themeIcon);
    if (cached != m_cache.constEnd())
        return *cached;
    QIcon result = load(themeIcon);
    m_cache.insert(themeIcon, result);
    return result;
}

QIcon IconCollection::icon(const QString& name) const
{
    return icon(indexOf(name));
}

void IconCollection::loadThemeDirs()
{
    QStringList roots = QIcon::themeSearchPaths();
    roots += QStandardPaths::locateAll(QStandardPaths::GenericDataLocation, QStringLiteral("icons"),
                                       QStandardPaths::LocateDirectory);
    roots << QStringLiteral("/usr/share/icons");
    // removeDuplicates keeps each first occurrence, so the search order above stands.
    roots.removeDuplicates();

    for (const QString& root : std::as_const(roots)) {
        const QDir themeDir(root + QLatin1Char('/') + m_theme);
        const QString index = themeDir.filePath(QStringLiteral("index.theme"));
        // Only the first root holding this theme's index.theme is used; the return below ends the
        // search there.
        if (!QFileInfo::exists(index))
            continue;
        const QSettings settings(index, QSettings::IniFormat);
        // QSettings splits the comma-separated list itself.
        const QStringList dirs = settings.value(QStringLiteral("Icon Theme/Directories")).toStringList();
        for (const QString& dir : dirs) {
            if (dir.isEmpty())
                continue;
            // High-density copies of a size add nothing that the scalable glyph does not already give.
            if (settings.value(dir + QStringLiteral("/Scale"), 1).toInt() != 1)
                continue;
            // A folder without a Size, or with 0, cannot place its files and is skipped.
            const int size = settings.value(dir + QStringLiteral("/Size"), 0).toInt();
            if (size > 0)
                m_themeDirs.append({themeDir.filePath(dir), size});
        }
        return;
    }
}

QIcon IconCollection::load(const QString& themeIcon) const
{
    // An SVG icon engine keeps one file per mode and state, so of the drawings of a glyph only
    // one is used: the one made for the smallest size from 16 up, where the program shows them.
    QIcon result;
    QString svg;
    int svgSize = 0;
    for (const ThemeDir& dir : m_themeDirs) {
        const QString base = dir.path + QLatin1Char('/') + themeIcon;
        if (QFileInfo::exists(base + QStringLiteral(".svg"))) {
            // Example with SVGs in folders of sizes 8, 22 and 16 in that order: 8 is taken, 22
            // replaces it because 8 is below 16, then 16 replaces 22 as the smaller size from 16
            // up.
            const bool better =
                svg.isEmpty() || (svgSize < 16 ? dir.size > svgSize : dir.size >= 16 && dir.size < svgSize);
            if (better) {
                svg = base + QStringLiteral(".svg");
                svgSize = dir.size;
            }
        } else if (QFileInfo::exists(base + QStringLiteral(".png"))) {
            result.addFile(base + QStringLiteral(".png"), QSize(dir.size, dir.size));
        }
    }
    // The SVG is used only when no folder had a PNG, so the theme's bitmaps take precedence.
    if (!svg.isEmpty() && result.isNull())
        result.addFile(svg);
    return TextColorIcon::follow(result);
}
