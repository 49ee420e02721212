#pragma once

#include <QHash>
#include <QHeaderView>

class DataGrid;

// The column titles of a data grid: title buttons with the image that the grid chooses per
// column, drawn at the right edge of the title.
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

    // The whole title of a column whose title does not fit its width, shown as its hint; empty
    // while the title fits.
    QString titleHint(int logicalIndex) const;

protected:
    bool viewportEvent(QEvent* event) override;
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override;
    QSize sectionSizeFromContents(int logicalIndex) const override;
    void changeEvent(QEvent* event) override;

private:
    DataGrid* m_grid;
    // The sizes of titles as measured, by title: the grid measures them again at every reset of
    // its rows, as many times as a row is appended.
    mutable QHash<QString, QSize> m_measured;
};
