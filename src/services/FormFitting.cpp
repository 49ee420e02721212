#include "FormFitting.h"

#include "ProgramIni.h"
#include "ServicesGlobals.h"

#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHeaderView>
#include <QRadioButton>
#include <QScreen>
#include <QTableView>
#include <QWidget>

#include <cmath>

std::optional<FormFitting::Fit> FormFitting::fit(QSize design, int scalePercent, QSize workarea)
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
    return Fit{QRect(left, top, w2, h2), contentScale};
}

namespace {
// Settings of the run for every control of a fitted window, by kind.
void fitControl(QWidget* control, double ratio)
{
    if (auto* grid = qobject_cast<QTableView*>(control)) {
        QFont font(FontName);
        font.setPointSizeF(FontSize * ratio);
        grid->setFont(font);
        grid->horizontalHeader()->setFont(font);
        const bool alternate = AlternatingRowColor != ProgramIni::NoColor;
        grid->setAlternatingRowColors(alternate);
        if (alternate) {
            // That colour alone: the others follow the style, also when it changes later.
            QPalette palette;
            palette.setColor(QPalette::AlternateBase, ProgramIni::toColor(AlternatingRowColor));
            grid->setPalette(palette);
        }
        const bool hasMenu =
            grid->contextMenuPolicy() == Qt::CustomContextMenu || grid->contextMenuPolicy() == Qt::ActionsContextMenu;
        grid->setToolTip(hasMenu
                             ? QStringLiteral("Hier finden Sie spezielle Funktionen über re.Maustaste (Kontextmenü)")
                             : QString());
        if (!hasMenu) {
            // The style's text colour: black on the light styles, readable on the dark ones.
            QPalette titles;
            titles.setColor(QPalette::ButtonText, QGuiApplication::palette().color(QPalette::ButtonText));
            grid->horizontalHeader()->setPalette(titles);
        }
        return;
    }
    if (qobject_cast<QComboBox*>(control) || qobject_cast<QAbstractSpinBox*>(control) ||
        qobject_cast<QCheckBox*>(control) || qobject_cast<QRadioButton*>(control) ||
        qobject_cast<QGroupBox*>(control)) {
        // Follows the window's font.
        control->setFont(QFont());
        if (auto* combo = qobject_cast<QComboBox*>(control))
            combo->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    }
}
} // namespace

void FormFitting::translation(QWidget* formname)
{
    if (!formname)
        return;
    // Fitting works from the size the window was designed with, never from a size an earlier fit
    // or a stored placement gave it, so fitting again or starting again changes nothing. A window
    // may name its design size in the property "designSize"; otherwise its size at the first fit.
    QVariant design = formname->property("designSize");
    if (!design.isValid()) {
        design = formname->size();
        formname->setProperty("designSize", design);
    }
    const QScreen* screen = formname->screen() ? formname->screen() : QGuiApplication::primaryScreen();
    const QPoint origin = screen ? screen->availableGeometry().topLeft() : QPoint();
    // A size and place the user gave the window (a stored placement) stay, as long as the window
    // fits the work area with them.
    const bool keptByUser = formname->property("userPlacement").toBool() && formname->width() <= WorkareaBreite &&
                            formname->height() <= WorkareaHoehe;
    const bool placedByUser = formname->isMaximized() || formname->isFullScreen() || keptByUser;
    double ratio = 1.0;
    if (const auto fitted = fit(design.toSize(), ScaleFactor, QSize(WorkareaBreite, WorkareaHoehe))) {
        ratio = fitted->contentScale;
        if (!placedByUser) {
            formname->move(fitted->geometry.topLeft() + origin);
            formname->resize(fitted->geometry.size());
        }
    } else if (ScaleFactor != 100 && formname->size() != design.toSize() && !placedByUser) {
        formname->resize(design.toSize()); // an earlier scale no longer fits
    }
    // Neither a stored place and size nor a fit that leaves no room for the frame takes the window
    // beyond the work area.
    if (WorkareaBreite > 0 && WorkareaHoehe > 0 && !formname->isMaximized() && !formname->isFullScreen())
        keepInside(formname, QRect(origin, QSize(WorkareaBreite, WorkareaHoehe)));
    formname->setProperty("contentScale", ratio);

    // The contents scale with the window: its font and the fonts its controls set for themselves.
    formname->setFont(scaledFont(formname));
    const QList<QWidget*> controls = formname->findChildren<QWidget*>();
    for (auto it = controls.rbegin(); it != controls.rend(); ++it) {
        QWidget* control = *it;
        // A style sheet keeps the font a control had when the sheet was set: one that names no font
        // is given the window's font, as the others inherit it.
        const bool sheetOnly =
            control->property("followsWindowFont").toBool() ||
            (!control->styleSheet().isEmpty() && !control->styleSheet().contains(QLatin1String("font")) &&
             !control->testAttribute(Qt::WA_SetFont));
        if (sheetOnly) {
            control->setProperty("followsWindowFont", true);
            control->setFont(formname->font());
        } else if (control->testAttribute(Qt::WA_SetFont) && !qobject_cast<QTableView*>(control)) {
            QVariant own = control->property("designPointSize");
            if (!own.isValid()) {
                own = control->font().pointSizeF();
                control->setProperty("designPointSize", own);
            }
            if (own.toDouble() > 0) {
                QFont font = control->font();
                font.setPointSizeF(own.toDouble() * ratio);
                control->setFont(font);
            }
        }
        fitControl(*it, ratio);
    }
}

void FormFitting::keepInside(QWidget* window, const QRect& area)
{
    if (!window || !area.isValid())
        return;
    const QRect inner = window->geometry();
    const QRect frame = window->frameGeometry();
    const QSize border(frame.width() - inner.width(), frame.height() - inner.height());
    const QSize size = window->size().boundedTo(area.size() - border);
    if (size != window->size())
        window->resize(size);
    // A window's position is that of its frame.
    const QSize outer = window->size() + border;
    const int left = qMax(area.left(), qMin(frame.left(), area.right() + 1 - outer.width()));
    const int top = qMax(area.top(), qMin(frame.top(), area.bottom() + 1 - outer.height()));
    if (QPoint(left, top) != frame.topLeft())
        window->move(left, top);
}

QFont FormFitting::scaledFont(const QWidget* window)
{
    const QVariant ratio = window ? window->property("contentScale") : QVariant();
    QFont font(FontName);
    font.setPointSizeF(FontSize * (ratio.isValid() ? ratio.toDouble() : 1.0));
    return font;
}
