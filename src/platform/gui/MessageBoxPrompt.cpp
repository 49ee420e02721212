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

} // namespace

void MessageBoxPrompt::message(const QString& text)
{
    const FocusReturn focus;
    QMessageBox::information(QApplication::activeWindow(), QApplication::applicationName(), text);
}

void MessageBoxPrompt::error(const QString& text)
{
    const FocusReturn focus;
    QMessageBox::critical(QApplication::activeWindow(), QApplication::applicationName(), text);
}

bool MessageBoxPrompt::confirm(const QString& text)
{
    const FocusReturn focus;
    return QMessageBox::question(QApplication::activeWindow(), QApplication::applicationName(), text,
                                 QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
}

bool MessageBoxPrompt::confirmDefaultNo(const QString& text)
{
    const FocusReturn focus;
    return QMessageBox::question(QApplication::activeWindow(), QApplication::applicationName(), text,
                                 QMessageBox::Yes | QMessageBox::No, QMessageBox::No) == QMessageBox::Yes;
}
