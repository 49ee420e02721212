/*
 * Tints the focused input control by swapping its palette, driven by the application's
 * focus-change signal. Each focus change first restores the previously marked control, then marks
 * the new one while active. The marked widget, its saved palette and whether that palette was its
 * own are the only shared state, so only one control is ever tinted at a time.
 */
#include "FocusHelper.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace {
bool isInput(const QWidget* w)
{
    return qobject_cast<const QLineEdit*>(w) || qobject_cast<const QAbstractSpinBox*>(w) ||
           qobject_cast<const QComboBox*>(w) || qobject_cast<const QTextEdit*>(w) ||
           qobject_cast<const QPlainTextEdit*>(w);
}
} // namespace

FocusHelper::FocusHelper(QObject* parent) : QObject(parent)
{
    setObjectName(QStringLiteral("AdvFocusHelper1"));
    // Only a widget application reports focus changes; under a plain core application no control
    // is ever tinted.
    if (auto* app = qobject_cast<QApplication*>(QCoreApplication::instance()))
        connect(app, &QApplication::focusChanged, this, &FocusHelper::focusChanged);
}

void FocusHelper::setActive(bool active)
{
    m_active = active;
    if (!active)
        unmark();
    else if (QWidget* w = QApplication::focusWidget())
        mark(w);
}

void FocusHelper::focusChanged(QWidget*, QWidget* now)
{
    // Restores the old control even when inactive, so a deactivation never leaves a tint behind.
    unmark();
    if (m_active && now)
        mark(now);
}

void FocusHelper::mark(QWidget* widget)
{
    // A line edit inside a combo or spin box belongs to it: mark the control itself.
    while (widget && !isInput(widget))
        widget = widget->parentWidget() && isInput(widget->parentWidget()) ? widget->parentWidget() : nullptr;
    if (!widget)
        return;
    m_marked = widget;
    m_savedPalette = widget->palette();
    // Read before setPalette below, which sets this attribute itself.
    m_hadOwnPalette = widget->testAttribute(Qt::WA_SetPalette);
    QPalette p = m_savedPalette;
    p.setColor(QPalette::Base, m_highlight);
    // For the default highlight (255, 255, 225) the lightness is 240, so the text is black.
    p.setColor(QPalette::Text, m_highlight.lightness() > 128 ? QColor(Qt::black) : QColor(Qt::white));
    widget->setPalette(p);
}

void FocusHelper::unmark()
{
    if (m_marked)
        m_marked->setPalette(m_hadOwnPalette ? m_savedPalette : QPalette());
    m_marked.clear();
}
