#include "MessageBoxPrompt.h"

#include <QApplication>
#include <QList>
#include <QMessageBox>
#include <QPointer>
#include <QWidget>

namespace {

// Gives the focus back, once the box is gone, to the control that had it, so that typing goes on
// there; where that control went meanwhile (a cell editor closed), to the nearest one around it
// that takes the focus. The box alone would leave it to the window, which may choose any control.
class FocusReturn
{
public:
    FocusReturn()
    {
        for (QWidget* w = QApplication::focusWidget(); w; w = w->isWindow() ? nullptr : w->parentWidget())
            m_chain << w;
    }
    ~FocusReturn()
    {
        for (qsizetype i = 0; i < m_chain.size(); ++i) {
            QWidget* w = m_chain.at(i);
            if (w && w->isVisible() && w->isEnabled() && (i == 0 || w->focusPolicy() != Qt::NoFocus)) {
                w->activateWindow();
                w->setFocus(Qt::OtherFocusReason);
                return;
            }
        }
    }
    FocusReturn(const FocusReturn&) = delete;
    FocusReturn& operator=(const FocusReturn&) = delete;

private:
    QList<QPointer<QWidget>> m_chain; // the control and the widgets around it, up to its window
};

// Shows one box over the active window, in that window's font (a window sets its own font for
// the user's font size; a box, a window of its own, would otherwise take the application's), and
// gives the focus back afterwards.
QMessageBox::StandardButton ask(QMessageBox::Icon icon, const QString& text, QMessageBox::StandardButtons buttons,
                                QMessageBox::StandardButton defaultButton)
{
    const FocusReturn focus;
    QWidget* parent = QApplication::activeWindow();
    QMessageBox box(icon, QApplication::applicationName(), text, buttons, parent);
    if (parent)
        box.setFont(parent->font());
    if (defaultButton != QMessageBox::NoButton)
        box.setDefaultButton(defaultButton);
    return static_cast<QMessageBox::StandardButton>(box.exec());
}

} // namespace

void MessageBoxPrompt::message(const QString& text)
{
    ask(QMessageBox::Information, text, QMessageBox::Ok, QMessageBox::Ok);
}

void MessageBoxPrompt::error(const QString& text)
{
    ask(QMessageBox::Critical, text, QMessageBox::Ok, QMessageBox::Ok);
}

bool MessageBoxPrompt::confirm(const QString& text)
{
    return ask(QMessageBox::Question, text, QMessageBox::Yes | QMessageBox::No, QMessageBox::NoButton) ==
           QMessageBox::Yes;
}

bool MessageBoxPrompt::confirmDefaultNo(const QString& text)
{
    return ask(QMessageBox::Question, text, QMessageBox::Yes | QMessageBox::No, QMessageBox::No) == QMessageBox::Yes;
}
