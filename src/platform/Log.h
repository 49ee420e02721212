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
    // One line appended to the log file at path: the date and time, a blank, the text with each run
    // of line breaks written as " | ", in one write (so that the lines of several instances do not
    // interleave) and in the code page the logs are read in, so that "€", dashes and quotes
    // survive. An empty path writes nothing, and a failure to write is ignored.
    static void appendLine(const QString& path, const QString& text) noexcept;
};
