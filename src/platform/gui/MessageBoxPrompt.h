#pragma once

#include "platform/Prompt.h"

// Messages and questions as boxes over the active window. After each the focus is back in the
// control it came from.
class MessageBoxPrompt : public Prompt
{
public:
    void message(const QString& text) override;
    void error(const QString& text) override;
    bool confirm(const QString& text) override;
    bool confirmDefaultNo(const QString& text) override;
};
