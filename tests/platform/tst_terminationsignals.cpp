/*
 * Checks that TerminationSignals turns SIGTERM and SIGHUP into its terminationRequested signal
 * carrying the signal number, delivered through the event loop while the process keeps running.
 */
#include "platform/TerminationSignals.h"

#include <QSignalSpy>
#include <QtTest>
#include <csignal>

class TestTerminationSignals : public QObject
{
    Q_OBJECT
private slots:
    void signalArrivesThroughTheEventLoop_data()
    {
        QTest::addColumn<int>("number");
        QTest::newRow("SIGTERM") << int(SIGTERM);
        QTest::newRow("SIGHUP") << int(SIGHUP);
    }
    void signalArrivesThroughTheEventLoop()
    {
        QFETCH(int, number);
        TerminationSignals signals_;
        QSignalSpy spy(&signals_, &TerminationSignals::terminationRequested);
        // raise delivers the signal at once, but the spy only sees it after QTRY_COMPARE has spun
        // the event loop.
        QCOMPARE(::raise(number), 0); // the process lives on
        QTRY_COMPARE(spy.count(), 1);
        QCOMPARE(spy.at(0).at(0).toInt(), number);
    }
};

QTEST_GUILESS_MAIN(TestTerminationSignals)
#include "tst_terminationsignals.moc"
