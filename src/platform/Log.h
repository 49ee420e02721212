#pragma once

#include <QString>
#include <functional>

// The daily log as the platform reaches it: the program installs its log routine at start;
// until then, and in tests that install none, nothing is written.
class Log
{
public:
    using Sink = std::function<void(const QString& entry)>;

    // An empty sink writes nothing.
    static void installSink(Sink sink);
    // One entry; a failure to write is ignored.
    static void write(const QString& entry) noexcept;
};
