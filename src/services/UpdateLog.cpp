#include "UpdateLog.h"

#include "platform/Clock.h"
#include "platform/Cp1252.h"

#include <QFile>

void UpdateLog::write(const QString& text) const noexcept
{
    // A lost line must never stop the update.
    try {
        if (m_path.isEmpty())
            return;
        QFile file(m_path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
            return;
        const QDateTime now = Clock::now();
        // One write per line, in the code page of the daily log.
        file.write(Cp1252::encode(now.toString(QStringLiteral("dd.MM.yyyy HH:mm:ss")) + QLatin1Char(' ') + text +
                                  QStringLiteral("\r\n")));
    } catch (...) {
    }
}
