#include "ServerWatchdog.h"

#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <utility>

#include <fcntl.h>
#include <libpq-events.h>
#include <libpq-fe.h>
#include <linux/sockios.h>
#include <linux/tcp.h>
#include <netinet/in.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {
constexpr std::chrono::milliseconds Interval(200);
constexpr int TcpEstablished = 1;

bool readInfo(int socket, tcp_info* info)
{
    socklen_t length = sizeof *info;
    return socket >= 0 && ::getsockopt(socket, IPPROTO_TCP, TCP_INFO, info, &length) == 0;
}
} // namespace

struct ServerWatchdog::State
{
    ~State()
    {
        if (socket >= 0)
            ::close(socket);
    }

    std::mutex mutex;
    std::condition_variable wake;
    // A duplicate of the connection's socket: it never names a descriptor that the connection has
    // closed and the system has given out again. -1 once the connection has closed.
    int socket = -1;
    bool local = false; // a Unix socket: no TCP figures, the server is on this machine
    int backend = 0;    // the server process of the connection, where it is known
    // What had gone out when the last answer came; anything sent since waits for its answer.
    std::uint64_t sentAtAnswer = 0;
    // Only the connection's own thread reads and writes it: a result is being read row by row.
    bool streaming = false;
    bool stop = false;
    bool fired = false;
};

namespace {

// Whether a server process of this machine is stopped (by a signal or a debugger): it reads
// nothing more and answers nothing, however long the program waits.
bool serverProcessStopped(int pid)
{
    if (pid <= 0)
        return false;
    const auto read = [pid](const char* entry, char* buffer, std::size_t size) {
        char path[64];
        std::snprintf(path, sizeof path, "/proc/%d/%s", pid, entry);
        std::FILE* file = std::fopen(path, "re");
        if (!file)
            return false;
        const std::size_t n = std::fread(buffer, 1, size - 1, file);
        std::fclose(file);
        buffer[n] = '\0';
        return true;
    };
    char name[32];
    char stat[512];
    // Another process of that number (a server in another process namespace) is none of ours.
    if (!read("comm", name, sizeof name) || std::strncmp(name, "postgres", 8) != 0 || !read("stat", stat, sizeof stat))
        return false;
    const char* end = std::strrchr(stat, ')');
    return end && end[1] == ' ' && (end[2] == 'T' || end[2] == 't');
}

// libpq calls it on the thread that uses the connection, for each result made from what the server
// sent and when the connection ends.
int connectionEvent(PGEventId event, void* info, void* passThrough)
{
    auto* state = static_cast<std::shared_ptr<ServerWatchdog::State>*>(passThrough);
    switch (event) {
    case PGEVT_RESULTCREATE: {
        // A local socket is watched by what the server has not read. Over TCP the first row of a
        // result read row by row notes the answer for all of them: nothing is sent until the last.
        const bool row = PQresultStatus(static_cast<PGEventResultCreate*>(info)->result) == PGRES_SINGLE_TUPLE;
        const bool noted = std::exchange((*state)->streaming, row) && row;
        if ((*state)->local || noted)
            break;
        std::lock_guard lock((*state)->mutex);
        tcp_info tcp{};
        if (readInfo((*state)->socket, &tcp))
            (*state)->sentAtAnswer = tcp.tcpi_bytes_sent;
        break;
    }
    case PGEVT_CONNDESTROY: {
        {
            std::lock_guard lock((*state)->mutex);
            if ((*state)->socket >= 0)
                ::close((*state)->socket);
            (*state)->socket = -1;
        }
        (*state)->wake.notify_all();
        delete state;
        break;
    }
    default:
        break;
    }
    return 1;
}

} // namespace

std::unique_ptr<ServerWatchdog> ServerWatchdog::watch(pg_conn* connection, std::chrono::milliseconds patience)
{
    const int socket = connection ? PQsocket(connection) : -1;
    int domain = 0;
    socklen_t length = sizeof domain;
    if (socket < 0 || ::getsockopt(socket, SOL_SOCKET, SO_DOMAIN, &domain, &length) != 0 ||
        (domain != AF_INET && domain != AF_INET6 && domain != AF_UNIX))
        return nullptr;
    auto state = std::make_shared<State>();
    state->socket = ::fcntl(socket, F_DUPFD_CLOEXEC, 0);
    state->local = domain == AF_UNIX;
    state->backend = PQbackendPID(connection);
    tcp_info info{};
    if (state->local ? state->socket < 0 : !readInfo(state->socket, &info))
        return nullptr;
    state->sentAtAnswer = info.tcpi_bytes_sent;
    auto* passThrough = new std::shared_ptr<State>(state);
    if (!PQregisterEventProc(connection, connectionEvent, "ServerWatchdog", passThrough)) {
        delete passThrough;
        return nullptr;
    }
    return std::unique_ptr<ServerWatchdog>(new ServerWatchdog(state, patience));
}

ServerWatchdog::ServerWatchdog(std::shared_ptr<State> state, std::chrono::milliseconds patience)
    : m_state(std::move(state)), m_patience(patience)
{
    m_thread = std::thread([this] { run(); });
}

ServerWatchdog::~ServerWatchdog()
{
    {
        std::lock_guard lock(m_state->mutex);
        m_state->stop = true;
    }
    m_state->wake.notify_all();
    m_thread.join();
}

bool ServerWatchdog::hasFired() const
{
    std::lock_guard lock(m_state->mutex);
    return m_state->fired;
}

void ServerWatchdog::run()
{
    State& state = *m_state;
    std::unique_lock lock(state.mutex);
    std::uint64_t progress = 0;
    auto quietSince = std::chrono::steady_clock::now();
    while (!state.wake.wait_for(lock, Interval, [&state] { return state.stop || state.socket < 0; })) {
        bool waiting = false;
        std::uint64_t current = 0;
        if (state.local) {
            // What the server has not read yet of what was sent: a live server takes a request in at
            // once and works on it afterwards, however long that takes.
            int unread = 0;
            if (::ioctl(state.socket, SIOCOUTQ, &unread) != 0)
                break;
            // A server process stopped after it took the request in answers no more either.
            waiting = unread > 0 || serverProcessStopped(state.backend);
            current = std::uint64_t(unread);
        } else {
            tcp_info info{};
            if (!readInfo(state.socket, &info) || info.tcpi_state != TcpEstablished)
                break; // the server has closed its side: nothing left to guard
            waiting = info.tcpi_bytes_sent > state.sentAtAnswer;
            current = info.tcpi_bytes_received;
        }
        const auto now = std::chrono::steady_clock::now();
        if (!waiting || current != progress) {
            progress = current;
            quietSince = now;
        } else if (now - quietSince >= m_patience) {
            ::shutdown(state.socket, SHUT_RDWR);
            state.fired = true;
            break;
        }
    }
}
