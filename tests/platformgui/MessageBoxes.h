#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QFont>
#include <QMessageBox>
#include <QStringList>
#include <QTimer>
#include <functional>

// Answers the program's real message boxes as a user would, once each is up: OK, or No to a
// question. Notes the texts shown.
class MessageBoxAnswerer
{
public:
    MessageBoxAnswerer()
    {
        m_timer.setInterval(5);
        m_timer.callOnTimeout([this] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box || !box->isVisible())
                return;
            texts << box->text();
            fonts << box->font();
            if (whileUp)
                whileUp();
            QAbstractButton* answer = box->button(QMessageBox::No);
            (answer ? answer : box->button(QMessageBox::Ok))->click();
        });
        m_timer.start();
    }

    QStringList texts;
    QList<QFont> fonts;
    std::function<void()> whileUp; // run while a box is up, before it is answered

private:
    QTimer m_timer;
};
