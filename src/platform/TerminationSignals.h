#pragma once

#include <QObject>

class QSocketNotifier;

// Turns the signals that end a desktop session (SIGTERM at logout or shutdown, SIGHUP, SIGINT)
// into a Qt signal delivered through the event loop, so that the program can close as by its
// window instead of dying with a booking half typed.
class TerminationSignals : public QObject
{
    Q_OBJECT
public:
    // Installs the handlers for the life of the object; one object per process.
    explicit TerminationSignals(QObject* parent = nullptr);
    ~TerminationSignals() override;

signals:
    void terminationRequested(int signalNumber);

private:
    void readSignal();
    QSocketNotifier* m_notifier = nullptr;
};
