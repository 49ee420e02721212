#include "WebFetch.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

namespace {
bool g_busy = false;
}

bool WebFetch::busy()
{
    return g_busy;
}

WebFetchResult WebFetch::get(const QUrl& url, int timeoutMs, const QByteArray& userAgent)
{
    WebFetchResult result;
    if (!url.isValid() || url.isRelative()) {
        result.error = QStringLiteral("invalid address");
        return result;
    }
    // Without an application there is no event loop to wait in.
    if (!QCoreApplication::instance()) {
        result.error = QStringLiteral("no application");
        return result;
    }
    if (g_busy) {
        result.error = QStringLiteral("another fetch is running");
        return result;
    }
    // Zero would mean no limit elsewhere; here every request has one.
    if (timeoutMs <= 0)
        timeoutMs = 30000;
    g_busy = true;
    struct Release
    {
        ~Release() { g_busy = false; }
    } release;

    QNetworkAccessManager manager;
    QNetworkRequest request(url);
    if (!userAgent.isEmpty())
        request.setHeader(QNetworkRequest::UserAgentHeader, userAgent);
    request.setTransferTimeout(timeoutMs);

    QEventLoop loop;
    QTimer deadline;
    deadline.setSingleShot(true);
    QNetworkReply* reply = manager.get(request);
    bool timedOut = false;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    QObject::connect(&deadline, &QTimer::timeout, &loop, [&] {
        timedOut = true;
        reply->abort();
        loop.quit();
    });
    deadline.start(timeoutMs);
    if (!reply->isFinished())
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    deadline.stop();

    result.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (timedOut) {
        result.error = QStringLiteral("time-out");
    } else if (reply->error() != QNetworkReply::NoError) {
        result.error = reply->errorString();
    } else {
        result.ok = true;
        result.body = reply->readAll();
    }
    reply->disconnect();
    delete reply;
    return result;
}
