#include "WebFetch.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSaveFile>
#include <QTimer>

namespace {
bool g_busy = false;
QNetworkReply* g_reply = nullptr;
bool g_cancelled = false;

// Claims the one fetch that may wait at a time; an empty text when granted.
QString claim(const QUrl& url)
{
    if (!url.isValid() || url.isRelative())
        return QStringLiteral("invalid address");
    // Without an application there is no event loop to wait in.
    if (!QCoreApplication::instance())
        return QStringLiteral("no application");
    if (g_busy)
        return QStringLiteral("another fetch is running");
    return {};
}

// False, with the result saying why, when the fetch may not wait now.
bool mayStart(const QUrl& url, int& timeoutMs, WebFetchResult& result)
{
    result.error = claim(url);
    if (!result.error.isEmpty())
        return false;
    // Zero would mean no limit elsewhere; here every request has one.
    if (timeoutMs <= 0)
        timeoutMs = 30000;
    return true;
}

struct Claim
{
    explicit Claim(QNetworkReply* reply)
    {
        g_busy = true;
        g_reply = reply;
        g_cancelled = false;
    }
    ~Claim()
    {
        g_busy = false;
        g_reply = nullptr;
    }
    Claim(const Claim&) = delete;
    Claim& operator=(const Claim&) = delete;
};

QNetworkRequest makeRequest(const QUrl& url, int timeoutMs, const QByteArray& userAgent)
{
    QNetworkRequest request(url);
    if (!userAgent.isEmpty())
        request.setHeader(QNetworkRequest::UserAgentHeader, userAgent);
    request.setTransferTimeout(timeoutMs);
    return request;
}

// Waits until `reply` has finished or `timer`, started here and restartable by the caller, runs out.
// False when the wait was cut short, with the result saying why.
bool waitFor(QNetworkReply* reply, QTimer& timer, int timeoutMs, QEventLoop::ProcessEventsFlags flags,
             WebFetchResult& result)
{
    QEventLoop loop;
    bool timedOut = false;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    QObject::connect(&timer, &QTimer::timeout, &loop, [&] {
        timedOut = true;
        reply->abort();
        loop.quit();
    });
    timer.start(timeoutMs);
    if (!reply->isFinished())
        loop.exec(flags);
    timer.stop();

    if (timedOut) {
        result.error = QStringLiteral("time-out");
        result.unanswered = true;
        return false;
    }
    if (g_cancelled) {
        result.cancelled = true;
        result.error = QStringLiteral("cancelled");
        return false;
    }
    return true;
}

// Errors of the connection itself and of a proxy on the way, where no answer of the server came.
bool isConnectionError(QNetworkReply::NetworkError error)
{
    return error > QNetworkReply::NoError && error < QNetworkReply::ContentAccessDenied;
}
} // namespace

bool WebFetch::busy()
{
    return g_busy;
}

void WebFetch::cancel()
{
    if (!g_reply)
        return;
    g_cancelled = true;
    g_reply->abort();
}

QUrl WebFetch::underBase(const QUrl& base, const QString& path)
{
    if (base.isEmpty() || !base.isValid())
        return {};
    QUrl url = base;
    QString basePath = base.path();
    while (basePath.endsWith(QLatin1Char('/')))
        basePath.chop(1);
    // Decoded mode: the name is taken as text, so "%", "#", "?" and blanks get encoded.
    url.setPath(basePath + path, QUrl::DecodedMode);
    url.setQuery(QString());
    url.setFragment(QString());
    return url;
}

WebFetchResult WebFetch::get(const QUrl& url, int timeoutMs, const QByteArray& userAgent)
{
    WebFetchResult result;
    if (!mayStart(url, timeoutMs, result))
        return result;

    QNetworkAccessManager manager;
    QTimer deadline;
    deadline.setSingleShot(true);
    QNetworkReply* reply = manager.get(makeRequest(url, timeoutMs, userAgent));
    Claim claimed(reply);
    const bool finished = waitFor(reply, deadline, timeoutMs, QEventLoop::ExcludeUserInputEvents, result);

    result.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (finished && reply->error() != QNetworkReply::NoError) {
        result.error = reply->errorString();
        result.unanswered = isConnectionError(reply->error());
    } else if (finished) {
        result.ok = true;
        result.body = reply->readAll();
    }
    reply->disconnect();
    delete reply;
    return result;
}

WebFetchResult WebFetch::download(const QUrl& url, const QString& target, int timeoutMs, const QByteArray& userAgent,
                                  const Progress& progress, bool userInput)
{
    WebFetchResult result;
    if (!mayStart(url, timeoutMs, result))
        return result;

    QSaveFile file(target);
    if (!file.open(QIODevice::WriteOnly)) {
        result.error = file.errorString();
        return result;
    }

    QNetworkAccessManager manager;
    QTimer idle;
    idle.setSingleShot(true);
    QNetworkReply* reply = manager.get(makeRequest(url, timeoutMs, userAgent));
    Claim claimed(reply);
    bool writeFailed = false;
    qint64 written = 0;
    const auto status = [reply] { return reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(); };
    QObject::connect(reply, &QNetworkReply::readyRead, reply, [&] {
        idle.start(timeoutMs);
        // An error page is not the file.
        if (status() != 200) {
            reply->readAll();
            return;
        }
        const QByteArray chunk = reply->readAll();
        if (file.write(chunk) != chunk.size()) {
            writeFailed = true;
            reply->abort();
            return;
        }
        written += chunk.size();
    });
    QObject::connect(reply, &QNetworkReply::downloadProgress, reply, [&](qint64 received, qint64 total) {
        if (progress && status() == 200)
            progress(received, total);
    });
    const bool finished =
        waitFor(reply, idle, timeoutMs, userInput ? QEventLoop::AllEvents : QEventLoop::ExcludeUserInputEvents, result);

    result.status = status();
    const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
    if (finished) {
        if (writeFailed) {
            result.error = file.errorString();
        } else if (reply->error() != QNetworkReply::NoError) {
            result.error = reply->errorString();
            result.unanswered = isConnectionError(reply->error());
        } else if (result.status != 200) {
            result.error = QStringLiteral("HTTP status %1").arg(result.status);
        } else if (length.isValid() && length.toLongLong() != written) {
            // Not every stack reports a connection closed early as an error.
            result.error = QStringLiteral("incomplete transfer");
        } else {
            const QByteArray rest = reply->readAll();
            if (file.write(rest) != rest.size() || !file.commit())
                result.error = file.errorString();
            else
                result.ok = true;
        }
    }
    if (!result.ok)
        file.cancelWriting();
    reply->disconnect();
    delete reply;
    return result;
}
