#include "Prompt.h"

#include "Errors.h"
#include "Log.h"

#include <QDebug>

namespace {
class LogPrompt : public Prompt
{
public:
    void message(const QString& text) override { qWarning().noquote() << text; }
    void error(const QString& text) override { qWarning().noquote() << text; }
    bool confirm(const QString& text) override
    {
        qWarning().noquote() << text << "-> No";
        return false;
    }
};

LogPrompt g_logPrompt;
Prompt* g_prompt = nullptr;
} // namespace

Prompt& Prompt::current()
{
    return g_prompt ? *g_prompt : g_logPrompt;
}

void Prompt::install(Prompt* prompt)
{
    g_prompt = prompt;
}

bool showErrors(const std::function<void()>& operation)
{
    try {
        operation();
        return true;
    } catch (...) {
        showCaughtError();
    }
    return false;
}

void showCaughtError() noexcept
{
    QString text;
    try {
        throw;
    } catch (const AbortError&) {
        return; // refused by a handler that has said why, or wants nothing said
    } catch (const UserError& e) {
        text = e.text(); // a DbError's among them
    } catch (const std::exception& e) {
        text = QStringLiteral("Unerwarteter Fehler: %1").arg(QString::fromUtf8(e.what()));
    } catch (...) {
        text = QStringLiteral("Unerwarteter Fehler");
    }
    // Logged first: the message may wait for the user a long time.
    Log::write(text);
    try {
        Prompt::current().error(text);
    } catch (...) {
        qWarning().noquote() << text;
    }
}
