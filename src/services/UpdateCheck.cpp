#include "UpdateCheck.h"

#include "platform/Prompt.h"
#include "platform/WebFetch.h"

#include <QDesktopServices>
#include <QStringList>

UpdateCheck::UpdateCheck(const QUrl& updateBase, const QString& currentVersion)
    : m_updateBase(updateBase), m_currentText(currentVersion.trimmed()), m_current(toVersion(currentVersion))
{
    m_urlOpener = [](const QUrl& url) { QDesktopServices::openUrl(url); };
}

QUrl UpdateCheck::descriptionUrl() const
{
    return WebFetch::underBase(m_updateBase, descriptionPath());
}

QVersionNumber UpdateCheck::toVersion(const QString& text)
{
    const QString trimmed = text.trimmed();
    qsizetype end = 0;
    const QVersionNumber version = QVersionNumber::fromString(trimmed, &end);
    // "1.2beta" or "1..2" is not a version we can order.
    if (version.isNull() || end != trimmed.size())
        return {};
    return version.normalized();
}

bool UpdateCheck::parse(const QByteArray& description, const QUrl& descriptionUrl, const QVersionNumber& current,
                        Offer* offer)
{
    if (current.isNull())
        return false;
    QString section;
    QString version;
    QString download;
    QString text = QString::fromUtf8(description);
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (const QString& raw : lines) {
        const QString line = raw.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char(';')))
            continue;
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            section = line.mid(1, line.size() - 2).trimmed();
            continue;
        }
        if (section.compare(QLatin1String("Update"), Qt::CaseInsensitive) != 0)
            continue;
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq < 0)
            continue;
        const QString key = line.left(eq).trimmed();
        const QString value = line.mid(eq + 1).trimmed();
        if (key.compare(QLatin1String("Version"), Qt::CaseInsensitive) == 0)
            version = value;
        else if (key.compare(QLatin1String("Download"), Qt::CaseInsensitive) == 0)
            download = value;
    }

    const QVersionNumber offered = toVersion(version);
    if (offered.isNull() || QVersionNumber::compare(offered, current) <= 0)
        return false;
    const QUrl address = descriptionUrl.resolved(QUrl(download, QUrl::StrictMode));
    const bool web = address.scheme() == QLatin1String("http") || address.scheme() == QLatin1String("https");
    if (download.isEmpty() || !address.isValid() || !web || address.host().isEmpty())
        return false;
    if (offer) {
        offer->version = version;
        offer->download = address;
    }
    return true;
}

bool UpdateCheck::NewVersionAvailable()
{
    m_offer = {};
    const QUrl url = descriptionUrl();
    if (url.isEmpty() || m_current.isNull())
        return false;
    const WebFetchResult page = WebFetch::get(url, m_timeoutMs, m_userAgent);
    return page.ok && parse(page.body, url, m_current, &m_offer);
}

void UpdateCheck::Execute()
{
    if (m_offer.version.isEmpty())
        return;
    const QString question = QStringLiteral("Eine neuere Version von Tavro ist verfügbar: %1 (installiert: %2).\n\n"
                                            "Möchten Sie die Download-Seite jetzt öffnen?\n%3")
                                 .arg(m_offer.version, m_currentText, m_offer.download.toDisplayString());
    if (Prompt::current().confirm(question) && m_urlOpener)
        m_urlOpener(m_offer.download);
}
