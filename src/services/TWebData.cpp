/*
 * Fetches a page with the object's user agent and time-out and extracts the text between markers.
 * cut does the extraction alone and is static, so it also serves text already at hand.
 */
#include "TWebData.h"

#include "platform/WebFetch.h"

TWebData::TWebData(QObject* parent) : QObject(parent)
{
    setObjectName(QStringLiteral("WebData1"));
}

QString TWebData::scan(const QUrl& url, const QString& first, const QString& from, const QString& to) const
{
    const WebFetchResult page = WebFetch::get(url, m_timeoutMs, m_userAgent);
    if (!page.ok)
        return {};
    return cut(QString::fromUtf8(page.body), first, from, to);
}

QString TWebData::cut(const QString& page, const QString& first, const QString& from, const QString& to)
{
    qsizetype i = page.indexOf(first);
    if (i < 0)
        return {};
    // The search starts just past `first`, so `from` cannot match inside it. Example: page
    // "a=1;b=2;", first "b", from "=", to ";" gives positions 4, 5 and 7, so the result is "2".
    i = page.indexOf(from, i + first.size());
    if (i < 0)
        return {};
    const qsizetype start = i + from.size();
    const qsizetype end = page.indexOf(to, start);
    if (end < 0)
        return {};
    return page.mid(start, end - start);
}
