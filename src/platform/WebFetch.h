#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <functional>

struct WebFetchResult
{
    bool ok = false;
    // HTTP status; 0 when no answer came.
    int status = 0;
    QByteArray body;
    QString error;
    // Ended by cancel().
    bool cancelled = false;
    // The server could not be reached or gave no answer in time (as against an answer that refuses
    // or a local failure), so that a further request to it would only wait as long again.
    bool unanswered = false;
};

// A GET that blocks the caller until the page is read, the fetch fails or the time-out runs out.
// It waits in a local event loop that leaves user input queued; a fetch asked for while another is
// waiting fails at once rather than nesting. A time-out of 0 or less stands for 30 s.
class WebFetch
{
public:
    // Bytes received so far and the whole size, -1 while unknown.
    using Progress = std::function<void(qint64 received, qint64 total)>;

    static WebFetchResult get(const QUrl& url, int timeoutMs, const QByteArray& userAgent = {});

    // Saves the body of a GET as `target`. It is written under a temporary name beside it and put in
    // place only once the whole body has arrived with status 200, so a failed or cut transfer leaves
    // the old file as it was. Here the time-out counts from the last byte received, so that a large
    // file on a slow line is not cut while it still flows. With `userInput` the wait lets user input
    // through (a Cancel button); the caller then keeps other windows from it. The result has no body.
    static WebFetchResult download(const QUrl& url, const QString& target, int timeoutMs,
                                   const QByteArray& userAgent = {}, const Progress& progress = {},
                                   bool userInput = false);

    // Ends the fetch that is waiting, as failed; nothing when none is.
    static void cancel();
    static bool busy();

    // `path` below the path of `base`; empty when `base` is. Query and fragment of `base` are dropped.
    static QUrl underBase(const QUrl& base, const QString& path);
};
