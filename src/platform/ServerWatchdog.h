#pragma once

#include <chrono>
#include <memory>
#include <thread>

struct pg_conn;

// Ends a server connection whose server has stopped answering. A server process that is stopped or
// hangs leaves its machine's network stack running, which still acknowledges every packet, so
// neither TCP keepalives nor the user time-out notice it, and a statement would wait for as long as
// the server is frozen; a local socket has no time-outs of its own at all. From a thread of its own
// the watchdog looks at the connection's socket: over TCP, when a request went out after the last
// answer and nothing has come in for `patience`; over a local socket, when the server has not taken
// in what was sent for `patience`; then it shuts the socket down, and the waiting statement fails
// at once as a broken connection. A statement that merely runs long does not get there: the
// server's statement time-out, shorter than `patience`, answers first.
class ServerWatchdog
{
public:
    // Watches a connection of libpq over TCP or a local socket; nullptr when it cannot be watched.
    static std::unique_ptr<ServerWatchdog> watch(pg_conn* connection, std::chrono::milliseconds patience);
    ~ServerWatchdog();
    ServerWatchdog(const ServerWatchdog&) = delete;
    ServerWatchdog& operator=(const ServerWatchdog&) = delete;

    bool hasFired() const;

    // Shared with the connection's event procedure, which notes every answer and lets the socket
    // go when the connection closes; it may outlive either side.
    struct State;

private:
    ServerWatchdog(std::shared_ptr<State> state, std::chrono::milliseconds patience);
    void run();

    std::shared_ptr<State> m_state;
    std::chrono::milliseconds m_patience;
    std::thread m_thread;
};
