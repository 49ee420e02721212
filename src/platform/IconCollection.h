#pragma once

#include <QHash>
#include <QIcon>
#include <QList>
#include <QObject>
#include <QString>

// An ordered set of named icons; the position of an icon is its image number in the image lists
// built from it. Their dark grey glyphs are drawn in the palette's text colour (TextColorIcon). The glyphs come from an
// installed freedesktop icon theme, read from its folder directly: the platform's own theme setting is not touched (and
// offscreen there is none).
class IconCollection : public QObject
{
    Q_OBJECT
public:
    struct Entry
    {
        QString name;      // the name the program asks for; may be empty or repeated
        QString themeIcon; // the icon's name in the theme
    };

    static constexpr const char* DefaultTheme = "breeze";

    explicit IconCollection(QList<Entry> entries, QObject* parent = nullptr,
                            const QString& theme = QString::fromLatin1(DefaultTheme));

    int count() const { return int(m_entries.size()); }
    QString nameAt(int index) const;
    QString themeIconAt(int index) const;
    // The first position with that name, -1 if none; an empty name names no icon.
    int indexOf(const QString& name) const;

    // A null icon for a position out of range, an unknown name or a glyph the theme lacks.
    QIcon icon(int index) const;
    QIcon icon(const QString& name) const;

    QString theme() const { return m_theme; }

private:
    struct ThemeDir
    {
        QString path;
        int size;
    };
    void loadThemeDirs();
    QIcon load(const QString& themeIcon) const;

    QList<Entry> m_entries;
    QString m_theme;
    QList<ThemeDir> m_themeDirs;
    mutable QHash<QString, QIcon> m_cache;
};
