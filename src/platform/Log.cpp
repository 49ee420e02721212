#include "Log.h"

namespace {
Log::Sink& installed()
{
    static Log::Sink s_sink;
    return s_sink;
}
} // namespace

void Log::installSink(Sink sink)
{
    installed() = std::move(sink);
}

void Log::write(const QString& entry) noexcept
{
    try {
        if (const Sink& s = installed())
            s(entry);
    } catch (...) {
        // the log is no reason to fail what is being logged
    }
}
