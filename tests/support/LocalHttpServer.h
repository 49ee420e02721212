#pragma once

#include <QHash>
#include <QList>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QUrl>
#include <functional>

// A web server on 127.0.0.1 for tests: answers each GET from a table of paths, or fails in one of
// the ways a real server or line fails.
class LocalHttpServer : public QTcpServer
{
public:
    enum Mode
    {
        Serve,
        NotFound,
        Cut,     // announces more than it sends, then closes
        Silent,  // never answers
        Late,    // answers as Serve, but only after lateMs
        Garbage, // answers with bytes that are not HTTP at all
    };

    LocalHttpServer()
    {
        connect(this, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = nextPendingConnection())
                connect(socket, &QTcpSocket::readyRead, this, [this, socket] { read(socket); });
        });
        listen(QHostAddress::LocalHost);
    }

    QUrl base(const QString& path = QString()) const
    {
        return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(serverPort()).arg(path));
    }

    // The body of a path; paths not in the table get defaultBody (404 when it is not set).
    QHash<QByteArray, QByteArray> bodies;
    std::function<QByteArray(const QByteArray& path)> defaultBody;
    QHash<QByteArray, Mode> modes;
    // Status line of a served path; 200 OK when not set.
    QHash<QByteArray, QByteArray> statuses;
    int lateMs = 2000;
    // What was asked, in order.
    QList<QByteArray> paths;
    QList<QByteArray> requestLines;
    QList<QByteArray> userAgents;
    // Runs while the client waits for the answer.
    std::function<void()> onRequest;

private:
    void read(QTcpSocket* socket)
    {
        QByteArray& request = m_requests[socket];
        request += socket->readAll();
        if (!request.contains("\r\n\r\n"))
            return;
        const QList<QByteArray> lines = request.split('\n');
        const QByteArray path = lines.first().split(' ').value(1);
        requestLines << lines.first().trimmed();
        paths << path;
        for (const QByteArray& line : lines) {
            if (line.toLower().startsWith("user-agent:"))
                userAgents << line.mid(11).trimmed();
        }
        request.clear();
        if (onRequest)
            onRequest();
        const bool known = bodies.contains(path) || defaultBody;
        const QByteArray body = bodies.contains(path) ? bodies.value(path)
                                : defaultBody         ? defaultBody(path)
                                                      : QByteArray();
        const QByteArray status = statuses.value(path, "200 OK");
        switch (modes.value(path, known ? Serve : NotFound)) {
        case Serve:
            answer(socket, status, body, body.size());
            break;
        case NotFound:
            answer(socket, "404 Not Found", "<html>not here</html>", 21);
            break;
        case Cut:
            answer(socket, status, body, body.size() + 5000);
            break;
        case Silent:
            break;
        case Late:
            QTimer::singleShot(lateMs, socket, [socket, status, body] { answer(socket, status, body, body.size()); });
            break;
        case Garbage:
            socket->write(QByteArray("\x01\x02\xff garbage, no status line at all\r\n\r\n", 36));
            socket->disconnectFromHost();
            break;
        }
    }

    static void answer(QTcpSocket* socket, const QByteArray& status, const QByteArray& body, qsizetype length)
    {
        socket->write("HTTP/1.1 " + status + "\r\nContent-Type: application/octet-stream\r\nContent-Length: " +
                      QByteArray::number(length) + "\r\nConnection: close\r\n\r\n" + body);
        socket->disconnectFromHost();
    }

    QHash<QTcpSocket*, QByteArray> m_requests;
};
