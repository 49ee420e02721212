#include "UpdateLog.h"

#include "platform/Log.h"

void UpdateLog::write(const QString& text) const noexcept
{
    // A lost line must never stop the update.
    Log::appendLine(m_path, text);
}
