#pragma once

#include <QColor>
#include <QObject>
#include <QPalette>
#include <QPointer>

class QWidget;

// While active, the input control that has the focus is shown on a light background, so that the
// eye finds it at once; its text is dark there, whatever the style.
class FocusHelper : public QObject
{
    Q_OBJECT
public:
    explicit FocusHelper(QObject* parent = nullptr);

    bool isActive() const { return m_active; }
    void setActive(bool active);
    QColor highlight() const { return m_highlight; }

private:
    void focusChanged(QWidget* old, QWidget* now);
    void mark(QWidget* widget);
    void unmark();

    bool m_active = false;
    QColor m_highlight{0xFF, 0xFF, 0xE1};
    QPointer<QWidget> m_marked;
    QPalette m_savedPalette;
    bool m_hadOwnPalette = false; // else it follows its parent's and the style's colours again
};
