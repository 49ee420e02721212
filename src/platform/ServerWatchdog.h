#pragma once

#include <chrono>
#include <memory>
#include <thread>

struct pg_conn;

// Ends a server connection whose server has stopped answering, and only that: a statement that
// the server works on may take as long as it needs. A server process that is stopped or hangs
// leaves its machine's network stack running, which still acknowledges every packet, so neither
// TCP keepalives nor the user time-out notice it, and a statement would wait for as long as the
// server is frozen; a local socket has no time-outs of its own at all. From a thread of its own
// the watchdog looks at the connection's socket. Over a local socket a live server takes a request
// in at once, however long it then works on it: the watchdog steps in when the server has not
// taken in what was sent for `patience`, or when its process is stopped. Over TCP a server that
// works and one that is frozen look alike from the socket: when a request went out after the last
// answer and nothing has come in for a while, the watchdog asks the server on a short connection
// of its own whether the connection's server process is still working on it, and asks again each
// while the statement goes on. When the server does not say so in time (it does not answer, the
// process is idle or stopped), `patience` after the last sign of life, the watchdog shuts the
// socket down, and the waiting statement fails at once as a broken connection.
class ServerWatchdog
{
public:
    // Watches a connection of libpq over TCP or a local socket; nullptr when it cannot be watched.
    // patience: at least the time a question on a connection of its own may take (two seconds).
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
