#include "Log.h"

#include "Clock.h"
#include "Cp1252.h"

#include <QFile>
#include <QRegularExpression>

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

void Log::appendLine(const QString& path, const QString& text) noexcept
{
    try {
        if (path.isEmpty())
            return;
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
            return;
        // One entry, one line: a text over several lines would leave lines without date and time.
        static const QRegularExpression lineBreaks(QStringLiteral("[\r\n]+"));
        const QString line = text.split(lineBreaks, Qt::SkipEmptyParts).join(QStringLiteral(" | "));
        file.write(Cp1252::encode(Clock::now().toString(QStringLiteral("dd.MM.yyyy HH:mm:ss")) + QLatin1Char(' ') +
                                  line + QStringLiteral("\r\n")));
    } catch (...) {
        // a lost line is no reason to fail what is being logged
    }
}
