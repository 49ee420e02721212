#pragma once

#include "platform/Prompt.h"

// Messages and questions as boxes over the active window.
class MessageBoxPrompt : public Prompt
{
public:
    void message(const QString& text) override;
    void error(const QString& text) override;
    bool confirm(const QString& text) override;
    bool confirmDefaultNo(const QString& text) override;
};
