#include "FormFitting.h"

#include <cmath>

std::optional<FormFit> fitForm(QSize design, int scalePercent, QSize workarea)
{
    const int W = design.width(), H = design.height();
    const int S = scalePercent, AW = workarea.width(), AH = workarea.height();
    if (S == 100 || W <= 0 || H <= 0)
        return std::nullopt;

    const auto trunc = [](double v) { return int(std::trunc(v)); };
    const int w1 = trunc(W * S / 100.0);
    const int h1 = trunc(H * S / 100.0);
    // The largest whole percentage at which a dimension still fits.
    const int limitW = w1 > AW ? trunc(double(AW) / W * 100) : 0;
    const int limitH = h1 > AH ? trunc(double(AH) / H * 100) : 0;
    int s = S;
    if (limitW > 0 && limitH > 0)
        s = std::min(limitW, limitH);
    else if (limitW > 0)
        s = limitW;
    else if (limitH > 0)
        s = limitH;
    const int w2 = trunc(W * s / 100.0);
    const int h2 = trunc(H * s / 100.0);
    if (!(w2 < AW && h2 < AH))
        return std::nullopt;

    const int top = trunc((AH - h2) / 2.0);
    const int left = trunc((AW - w2) / 2.0);
    // The tighter dimension is the reference for the contents.
    const bool widthTighter = double(AH) / H > double(AW) / W;
    const double contentScale = widthTighter ? double(w2) / W : double(h2) / H;
    return FormFit{QRect(left, top, w2, h2), contentScale};
}
