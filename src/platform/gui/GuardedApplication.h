#pragma once

#include <QApplication>

// The program's application object. Its notify is the last guard for an exception that an event
// handler let through: it is shown and logged as an operation's error is, the event counts as
// not handled, and the program goes on.
class GuardedApplication : public QApplication
{
    Q_OBJECT
public:
    GuardedApplication(int& argc, char** argv);

    bool notify(QObject* receiver, QEvent* event) override;
};
