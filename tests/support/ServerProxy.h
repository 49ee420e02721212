#pragma once

#include "platform/Connection.h"

#include <QDir>
#include <QLocalSocket>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

#include <atomic>
#include <condition_variable>
#include <mutex>

// A TCP port on 127.0.0.1 passed through to the test cluster's socket by a thread of its own, so
// that the connection under test goes over TCP while the test waits in one of its statements.
// Without `answers` it takes connections and never answers, like a server whose process is frozen
// while its machine's network stack still accepts; freeze() makes an answering one so from then
// on, for the connections it has and for new ones.
class ServerProxy : public QThread
{
public:
    // port: where to listen; 0 for any free port.
    ServerProxy(const ConnectionSettings& server, bool answers, int port = 0)
        : m_target(QDir(server.host).filePath(QStringLiteral(".s.PGSQL.%1").arg(server.port))), m_answers(answers),
          m_listenPort(port)
    {
        start();
        std::unique_lock lock(m_mutex);
        m_ready.wait(lock, [this] { return m_port >= 0; });
    }
    ~ServerProxy() override
    {
        quit();
        wait();
    }

    int port() const { return m_port; }
    void freeze() { m_frozen = true; }

protected:
    void run() override
    {
        QTcpServer server;
        server.listen(QHostAddress::LocalHost, quint16(m_listenPort));
        QObject::connect(&server, &QTcpServer::newConnection, &server, [this, &server] {
            while (QTcpSocket* client = server.nextPendingConnection()) {
                if (!m_answers || m_frozen)
                    continue; // held open, never read
                auto* upstream = new QLocalSocket(client);
                upstream->connectToServer(m_target);
                upstream->waitForConnected(5000);
                QObject::connect(client, &QTcpSocket::readyRead, upstream, [this, client, upstream] {
                    if (!m_frozen)
                        upstream->write(client->readAll());
                });
                QObject::connect(upstream, &QLocalSocket::readyRead, client, [this, client, upstream] {
                    if (!m_frozen)
                        client->write(upstream->readAll());
                });
                QObject::connect(client, &QTcpSocket::disconnected, upstream, &QLocalSocket::disconnectFromServer);
                QObject::connect(upstream, &QLocalSocket::disconnected, client, &QTcpSocket::disconnectFromHost);
            }
        });
        {
            std::lock_guard lock(m_mutex);
            m_port = server.isListening() ? server.serverPort() : 0;
        }
        m_ready.notify_all();
        exec();
    }

private:
    QString m_target;
    bool m_answers;
    std::atomic<bool> m_frozen = false;
    int m_listenPort;
    std::mutex m_mutex;
    std::condition_variable m_ready;
    int m_port = -1;
};
