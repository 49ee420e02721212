#include "Prompt.h"

#include "Errors.h"

#include <QDebug>

namespace {
class LogPrompt : public Prompt
{
public:
    void message(const QString& text) override { qWarning().noquote() << text; }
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
    } catch (const AbortError&) {
        // refused by a handler that has said why, or wants nothing said
    } catch (const DbError& e) {
        Prompt::current().message(e.text());
    } catch (const std::exception& e) {
        Prompt::current().message(QString::fromLocal8Bit(e.what()));
    }
    return false;
}
