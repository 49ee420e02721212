/*
 * Checks that exceptions escaping handlers are caught and reported in three places: a direct
 * showErrors call, handlers connected with connectGuarded, and event handlers running under
 * GuardedApplication. thrower turns a kind name into a lambda that throws that kind, and each data
 * row pairs a kind with the messages the user should see. The same list is expected both in the
 * installed RecordingPrompt and in the log. init installs the prompt and a log sink that collects
 * entries into m_logged before every test, and cleanup removes both afterwards. main builds a
 * GuardedApplication so that the event test runs under the guarded notify.
 */
#include "platform/Errors.h"
#include "platform/GuardedConnect.h"
#include "platform/Log.h"
#include "platform/Prompt.h"
#include "platform/gui/GuardedApplication.h"

#include <QEvent>
#include <QtTest>
#include <functional>
#include <stdexcept>

namespace {

using Thrower = std::function<void()>;

// The exceptions a handler may let through, by name.
Thrower thrower(const QString& kind)
{
    // Any kind not matched below gets a lambda that does nothing. This includes the null QString
    // of the "nothing thrown" rows.
    if (kind == QLatin1String("DbError"))
        return [] { throw DbError(QStringLiteral("Die Datei LeergutBewegungen ist gesperrt.")); };
    if (kind == QLatin1String("UserError"))
        return [] { throw UserError(QStringLiteral("Datei konnte nicht erstellt werden.")); };
    if (kind == QLatin1String("runtime_error"))
        return [] { throw std::runtime_error("Größe unbekannt"); };
    // A thrown int is not derived from any exception class, so it exercises the catch-all path.
    // The expected message for it is the bare generic text.
    if (kind == QLatin1String("not an exception"))
        return [] { throw 42; };
    // The rows expect AbortError to be silent: no prompt message and no log entry.
    if (kind == QLatin1String("AbortError"))
        return [] { throw AbortError(); };
    return [] {};
}

// Gives connectGuarded a real two-argument signal, so one handler can take the arguments and
// another can take none.
class Emitter : public QObject
{
    Q_OBJECT
signals:
    void fired(const QString& kind, int count);
};

// A receiver whose handling of user events throws what it is told to.
class Receiver : public QObject
{
public:
    // Only QEvent::User goes down the test path. Every other event goes to QObject::event so that
    // Qt's own events keep working.
    bool event(QEvent* e) override
    {
        if (e->type() != QEvent::User)
            return QObject::event(e);
        // Counted before throwing, so the test can see that the handler ran even when it left by
        // an exception.
        ++handled;
        // kind is read on each event, so clearing it later turns the next event into a clean one.
        thrower(kind)();
        return true;
    }
    QString kind;
    int handled = 0;
};

} // namespace

class TestErrorGuard : public QObject
{
    Q_OBJECT

private:
    RecordingPrompt m_prompt;
    QStringList m_logged;

    // Each kind of exception, and what the user then reads (and the log holds).
    static void addKinds()
    {
        // One "shown" list serves both the prompt and the log, so every message is expected to be
        // shown once and logged once, in the same order.
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QStringList>("shown");
        QTest::newRow("DbError") << QStringLiteral("DbError")
                                 << QStringList{QStringLiteral("Die Datei LeergutBewegungen ist gesperrt.")};
        QTest::newRow("UserError") << QStringLiteral("UserError")
                                   << QStringList{QStringLiteral("Datei konnte nicht erstellt werden.")};
        QTest::newRow("runtime_error") << QStringLiteral("runtime_error")
                                       << QStringList{QStringLiteral("Unerwarteter Fehler: Größe unbekannt")};
        QTest::newRow("not an exception")
            << QStringLiteral("not an exception") << QStringList{QStringLiteral("Unerwarteter Fehler")};
        QTest::newRow("silent abort") << QStringLiteral("AbortError") << QStringList();
        QTest::newRow("nothing thrown") << QString() << QStringList();
    }

private slots:
    void init()
    {
        // Assigning a fresh RecordingPrompt drops messages left over from the previous data row
        // before it is installed again.
        m_prompt = RecordingPrompt();
        m_logged.clear();
        Prompt::install(&m_prompt);
        // The sink captures this, so cleanup must remove it before the test object could go away.
        Log::installSink([this](const QString& entry) { m_logged << entry; });
    }
    void cleanup()
    {
        // Uninstalling stops later tests, or shutdown, from reaching the per-test prompt and sink.
        Prompt::install(nullptr);
        Log::installSink({});
    }

    void showErrors_data() { addKinds(); }
    void showErrors()
    {
        QFETCH(QString, kind);
        QFETCH(QStringList, shown);
        // showErrors is expected to return true exactly when nothing was thrown, that is, for the
        // empty kind only.
        QCOMPARE(::showErrors(thrower(kind)), kind.isEmpty());
        QCOMPARE(m_prompt.messages, shown);
        QCOMPARE(m_logged, shown);
    }

    void guardedSignalHandler_data() { addKinds(); }
    void guardedSignalHandler()
    {
        QFETCH(QString, kind);
        QFETCH(QStringList, shown);
        Emitter emitter;
        QObject context;
        QStringList received;
        // The first handler records its arguments and then throws. The second is connected to the
        // same signal and takes no arguments.
        connectGuarded(&emitter, &Emitter::fired, &context, [&received](const QString& k, int count) {
            received << QStringLiteral("%1 %2").arg(k).arg(count);
            thrower(k)();
        });
        int plain = 0;
        connectGuarded(&emitter, &Emitter::fired, &context, [&plain] { ++plain; });

        // If any exception got past the guard, it would surface here at the emit.
        try {
            emit emitter.fired(kind, 3);
        } catch (...) {
            QFAIL("the exception reached the emitter");
        }
        // For example, "DbError" is expected to arrive as "DbError 3". For the empty kind it
        // arrives as " 3".
        QCOMPARE(received, QStringList{kind + QStringLiteral(" 3")});
        QCOMPARE(plain, 1); // the handler after the failing one still runs
        QCOMPARE(m_prompt.messages, shown);
        QCOMPARE(m_logged, shown);
    }

    void eventHandlerUnderTheApplication_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<bool>("posted");
        // The kinds once sent directly, once posted through the event loop.
        const QList<QByteArray> rows = {"DbError", "runtime_error", "not an exception", "silent abort"};
        for (const bool posted : {false, true}) {
            for (const QByteArray& row : rows) {
                // The two loops give eight rows, named like "sent DbError" or "posted silent
                // abort".
                const QByteArray name = (posted ? "posted " : "sent ") + row;
                const bool silent = row == "silent abort";
                const QString kind = silent ? QStringLiteral("AbortError") : QString::fromLatin1(row);
                QStringList shown;
                if (row == "DbError")
                    shown << QStringLiteral("Die Datei LeergutBewegungen ist gesperrt.");
                else if (row == "runtime_error")
                    shown << QStringLiteral("Unerwarteter Fehler: Größe unbekannt");
                else if (!silent)
                    shown << QStringLiteral("Unerwarteter Fehler");
                QTest::newRow(name.constData()) << kind << shown << posted;
            }
        }
    }
    void eventHandlerUnderTheApplication()
    {
        QFETCH(QString, kind);
        QFETCH(QStringList, shown);
        QFETCH(bool, posted);
        // A precondition: main must have created a GuardedApplication, which QTEST_MAIN would not
        // do.
        QVERIFY(qobject_cast<GuardedApplication*>(QCoreApplication::instance()));
        Receiver receiver;
        receiver.kind = kind;
        try {
            if (posted) {
                // postEvent takes ownership of the heap event, and processEvents delivers it
                // through the application's notify.
                QCoreApplication::postEvent(&receiver, new QEvent(QEvent::User));
                QCoreApplication::processEvents();
            } else {
                QEvent event(QEvent::User);
                // When the handler throws, the test expects sendEvent to report the delivery as
                // failed.
                QVERIFY(!QCoreApplication::sendEvent(&receiver, &event));
            }
        } catch (...) {
            QFAIL("the exception left the application's notify");
        }
        QCOMPARE(receiver.handled, 1);
        QCOMPARE(m_prompt.messages, shown);
        QCOMPARE(m_logged, shown);

        // The application goes on handling events.
        receiver.kind.clear();
        // With kind cleared, the handler throws nothing, so a true result and handled == 2 show
        // the receiver still works after the caught exception.
        QEvent next(QEvent::User);
        QVERIFY(QCoreApplication::sendEvent(&receiver, &next));
        QCOMPARE(receiver.handled, 2);
    }
};

// The guarded application instead of the plain one that QTEST_MAIN would make.
int main(int argc, char** argv)
{
    GuardedApplication app(argc, argv);
    TestErrorGuard test;
    // app lives on the stack of main, so it outlasts every test that qExec runs.
    return QTest::qExec(&test, argc, argv);
}

#include "tst_errorguard.moc"
