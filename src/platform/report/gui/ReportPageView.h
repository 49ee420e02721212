#pragma once

#include "platform/report/ReportPage.h"

#include <QWidget>

namespace Report {

// One page of the preview on a sheet of white paper, at the preview's zoom.
class ReportPageView : public QWidget
{
public:
    explicit ReportPageView(QWidget* parent = nullptr);

    void setPage(const Page* page);
    void setZoom(double zoom);
    // A found text's box in mm; an empty rectangle for none.
    void setHighlight(const QRectF& boxMm);
    QRect toView(const QRectF& boxMm) const;

    // The page's size in pixels at zoom 1 on this screen.
    QSizeF pageSize() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    const Page* m_page = nullptr;
    double m_zoom = 1.0;
    QRectF m_highlight;
};

} // namespace Report
