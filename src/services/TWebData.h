#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QUrl>

// Fetches a page and cuts one value out of it between markers.
class TWebData : public QObject
{
    Q_OBJECT
public:
    explicit TWebData(QObject* parent = nullptr);

    QByteArray userAgent() const { return m_userAgent; }
    int timeoutMs() const { return m_timeoutMs; }
    void setTimeoutMs(int ms) { m_timeoutMs = ms; }

    // The text after the first `first`, then after the next `from`, up to the next `to`; empty when
    // the page cannot be read or a marker is missing.
    QString scan(const QUrl& url, const QString& first, const QString& from, const QString& to) const;
    static QString cut(const QString& page, const QString& first, const QString& from, const QString& to);

private:
    QByteArray m_userAgent = "WebData";
    int m_timeoutMs = 5000;
};
