#pragma once

#include "platform/report/ReportLayout.h"

#include <QWidget>

namespace Report {

// The band's kind as the designer names it.
QString designerBandCaption(BandType type);

// The designer's sheet: the page with its bands as strips one below the other, each under a caption
// strip, and their objects drawn as the printed page draws them. Positions are millimetres on the
// sheet; moving and resizing with the mouse snap to whole millimetres.
class DesignerCanvas : public QWidget
{
    Q_OBJECT

public:
    static constexpr double CaptionHeight = 5; // mm above each band
    static constexpr double BandGap = 1;       // mm between a band and the next caption

    explicit DesignerCanvas(ReportLayout* layout, QWidget* parent = nullptr);

    void setZoom(double zoom);
    double zoom() const { return m_zoom; }
    // Picture files of the layout are looked up here.
    void setProgramFolder(const QString& folder) { m_programFolder = folder; }

    // The selection: a band (object -1), an object of a band, or nothing (band -1).
    void select(int band, int object = -1);
    int selectedBand() const { return m_band; }
    int selectedObject() const { return m_object; }

    // Sheet geometry in mm: the top of a band's strip (below its caption), and an object's box.
    double bandTop(int band) const;
    QRectF objectBox(int band, int object) const;
    QSizeF sheetSize() const;
    // Millimetres on the sheet to widget pixels and back.
    QPointF toView(const QPointF& mm) const;
    QPointF toMm(const QPointF& view) const;
    double pixelsPerMm() const;

    QSize sizeHint() const override;
    // Follows the sheet's size after the layout changed.
    void updateSize();

    // Rounds to the 1 mm grid.
    static double snap(double mm) { return std::round(mm); }

signals:
    void selectionChanged();
    // The layout changed under the mouse (while dragging) or by a key.
    void layoutChanged();
    // A drag that changed the layout ended.
    void editFinished();
    void nudged(double dxMm, double dyMm);
    void deleteRequested();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    enum class Drag
    {
        None,
        Move,
        Resize,
        BandHeight
    };

    struct Hit
    {
        int band = -1, object = -1;
        Drag drag = Drag::None;
    };

    Hit hitTest(const QPointF& mm) const;
    QRectF handleBox(int band, int object) const; // mm
    void paintBand(QPainter& p, int index) const;

    ReportLayout* m_layout;
    QString m_programFolder;
    double m_zoom = 1.0;
    int m_band = -1, m_object = -1;

    Drag m_drag = Drag::None;
    bool m_dragChanged = false;
    QPointF m_dragStart; // mm
    QRectF m_origRect;
    QLineF m_origLine;
    double m_origHeight = 0;
};

} // namespace Report
