#include "Prompt.h"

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
