#pragma once

#include <QHash>
#include <QHeaderView>
#include <QStringList>

class DataGrid;

// The column titles of a data grid: title buttons with the image that the grid chooses per
// column, drawn at the right edge of the title. A title never runs under its image: one wider
// than its column is broken into more lines, after a blank, a point, a hyphen or a slash or before
// the capital letter of a joined word, and the title row grows for the grid to show them.
class GridHeader : public QHeaderView
{
    Q_OBJECT
public:
    explicit GridHeader(DataGrid* grid);

    // Image 0: sorted (triangle down), 1: descending (triangle up), 2: title menu (funnel),
    // 3: filtered (the funnel, drawn in the highlight colour).
    static void paintTitleImage(QPainter* painter, const QRect& rect, int imageIndex, const QColor& color);
    // The images' colour: the titles' text colour, softened towards their ground.
    static QColor titleImageColor(const QPalette& palette);
    static constexpr int ImageSize = 16;
    // A title whose parts do not fit even in this many lines ends in "…".
    static constexpr int MaxTitleLines = 3;

    // The lines of a title in a width of so many pixels: as many parts on a line as fit; a part
    // wider than the line is broken where the line ends.
    static QStringList wrapTitle(const QString& title, const QFontMetrics& metrics, int width, int maxLines);

    // The whole title of a column whose title does not fit its width, shown as its hint; empty
    // while the title fits.
    QString titleHint(int logicalIndex) const;

    // Where a column's title is drawn in the title row (viewport coordinates): its text, in its
    // lines, and its image; the image's rect is empty while the column shows none.
    QRect titleTextRect(int logicalIndex) const;
    QRect titleImageRect(int logicalIndex) const;
    QStringList titleLines(int logicalIndex) const;
    // The narrowest column in which the widest part of the title fits, beside the title's image
    // where the grid chooses images, so that no word is broken.
    int minimumTitleWidth(int logicalIndex) const;

    QSize sizeHint() const override;

protected:
    bool viewportEvent(QEvent* event) override;
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override;
    QSize sectionSizeFromContents(int logicalIndex) const override;
    void changeEvent(QEvent* event) override;

private:
    QString title(int logicalIndex) const;
    QRect sectionRect(int logicalIndex) const;
    QRect imageRect(const QRect& section, int logicalIndex) const;
    // The part of a section that the title's text may take, over the whole height of the row.
    QRect textArea(const QRect& section, int logicalIndex) const;
    QStringList linesIn(const QRect& section, int logicalIndex) const;
    QRect textRect(const QRect& section, int logicalIndex) const;
    int titleLineCount() const;

    DataGrid* m_grid;
    // The lines of titles by width and title, for the font they were broken in.
    mutable QHash<QString, QStringList> m_lines;
    int m_lineCount = 1;
    // The sizes of titles as measured, by title: the grid measures them again at every reset of
    // its rows, as many times as a row is appended.
    mutable QHash<QString, QSize> m_measured;
};
