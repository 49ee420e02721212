#pragma once

#include <QString>

// The update's own log, "WUPDATE.LOG" in the program folder: one line per step of a check or an
// installing, the date and time, a blank, the text, as in the daily log.
class UpdateLog
{
public:
    static QString fileName() { return QStringLiteral("WUPDATE.LOG"); }

    // The full path of the file; an empty one writes nothing.
    explicit UpdateLog(const QString& path) : m_path(path) {}

    // A failure to write is ignored.
    void write(const QString& text) const noexcept;

private:
    QString m_path;
};
