#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>

struct WebFetchResult
{
    bool ok = false;
    // HTTP status; 0 when no answer came.
    int status = 0;
    QByteArray body;
    QString error;
};

// A GET that blocks the caller until the page is read, the fetch fails or the time-out runs out.
// It waits in a local event loop that leaves user input queued; a fetch asked for while another is
// waiting fails at once rather than nesting. A time-out of 0 or less stands for 30 s.
class WebFetch
{
public:
    static WebFetchResult get(const QUrl& url, int timeoutMs, const QByteArray& userAgent = {});
    static bool busy();
};
