#include "ServerWatchdog.h"

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <libpq-events.h>
#include <libpq-fe.h>
#include <linux/sockios.h>
#include <linux/tcp.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {
using SteadyClock = std::chrono::steady_clock;
constexpr std::chrono::milliseconds Interval(200);
// How long the question whether the server still works may take: a live server lets a
// connection in and answers it within milliseconds, even under load.
constexpr std::chrono::milliseconds AskingTime(2000);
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
    bool local = false;       // a Unix socket: no TCP figures, the server is on this machine
    int backend = 0;          // the server process of the connection, where it is known
    bool thisMachine = false; // over TCP: the server runs on this machine, its processes are seen
    // The connection's own parameters, for the question on a connection of its own (TCP only).
    std::vector<std::string> askKeys;
    std::vector<std::string> askValues;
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

// Whether the other end of a TCP socket is this machine itself.
bool peerIsThisMachine(int socket)
{
    sockaddr_storage peer{};
    sockaddr_storage self{};
    socklen_t peerLength = sizeof peer;
    socklen_t selfLength = sizeof self;
    if (::getpeername(socket, reinterpret_cast<sockaddr*>(&peer), &peerLength) != 0 ||
        ::getsockname(socket, reinterpret_cast<sockaddr*>(&self), &selfLength) != 0 || peer.ss_family != self.ss_family)
        return false;
    if (peer.ss_family == AF_INET) {
        const in_addr p = reinterpret_cast<const sockaddr_in*>(&peer)->sin_addr;
        const in_addr s = reinterpret_cast<const sockaddr_in*>(&self)->sin_addr;
        return (ntohl(p.s_addr) >> 24) == 127 || p.s_addr == s.s_addr;
    }
    const in6_addr& p = reinterpret_cast<const sockaddr_in6*>(&peer)->sin6_addr;
    const in6_addr& s = reinterpret_cast<const sockaddr_in6*>(&self)->sin6_addr;
    return IN6_IS_ADDR_LOOPBACK(&p) || IN6_ARE_ADDR_EQUAL(&p, &s);
}

// Waits until the socket is ready for `events`; false at the deadline or once `abandoned` says so.
bool waitReady(int socket, short events, SteadyClock::time_point deadline, const std::function<bool()>& abandoned)
{
    while (!abandoned()) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - SteadyClock::now());
        if (left.count() <= 0)
            return false;
        pollfd ready{socket, events, 0};
        const int n = ::poll(&ready, 1, int(std::min(left, Interval).count()));
        if (n > 0)
            return true;
        if (n < 0 && errno != EINTR)
            return false;
    }
    return false;
}

// Asks the server on a connection of its own whether the watched connection's process is working
// on a statement. False when it says otherwise or gives no answer by the deadline.
bool serverWorksOnIt(const ServerWatchdog::State& state, SteadyClock::time_point deadline,
                     const std::function<bool()>& abandoned)
{
    if (state.backend <= 0 || (state.thisMachine && serverProcessStopped(state.backend)))
        return false;
    std::vector<const char*> keys;
    std::vector<const char*> values;
    for (std::size_t i = 0; i < state.askKeys.size(); ++i) {
        keys.push_back(state.askKeys[i].c_str());
        values.push_back(state.askValues[i].c_str());
    }
    keys.push_back(nullptr);
    values.push_back(nullptr);
    const std::unique_ptr<PGconn, void (*)(PGconn*)> asking(PQconnectStartParams(keys.data(), values.data(), 0),
                                                            PQfinish);
    if (!asking || PQstatus(asking.get()) == CONNECTION_BAD)
        return false;
    for (PostgresPollingStatusType step = PGRES_POLLING_WRITING; step != PGRES_POLLING_OK;
         step = PQconnectPoll(asking.get())) {
        if (step == PGRES_POLLING_FAILED ||
            !waitReady(PQsocket(asking.get()), step == PGRES_POLLING_READING ? POLLIN : POLLOUT, deadline, abandoned))
            return false;
    }
    const std::string pid = std::to_string(state.backend);
    const char* const parameters[] = {pid.c_str()};
    if (PQsetnonblocking(asking.get(), 1) != 0 ||
        !PQsendQueryParams(asking.get(), "SELECT state FROM pg_stat_activity WHERE pid = $1", 1, nullptr, parameters,
                           nullptr, nullptr, 0))
        return false;
    const int socket = PQsocket(asking.get());
    for (int flushed; (flushed = PQflush(asking.get())) != 0;) {
        if (flushed < 0 || !waitReady(socket, POLLOUT, deadline, abandoned))
            return false;
    }
    while (PQisBusy(asking.get())) {
        if (!waitReady(socket, POLLIN, deadline, abandoned) || !PQconsumeInput(asking.get()))
            return false;
    }
    const std::unique_ptr<PGresult, void (*)(PGresult*)> result(PQgetResult(asking.get()), PQclear);
    return result && PQresultStatus(result.get()) == PGRES_TUPLES_OK && PQntuples(result.get()) == 1 &&
           std::strcmp(PQgetvalue(result.get(), 0, 0), "active") == 0;
}

// The watched connection's parameters for the question, with a short limit of its own on the
// server; the address as it was resolved, so that no name look-up holds it up.
void keepAskingParameters(pg_conn* connection, ServerWatchdog::State& state)
{
    PQconninfoOption* options = PQconninfo(connection);
    for (const PQconninfoOption* o = options; o && o->keyword; ++o) {
        const std::string key = o->keyword;
        if (o->val && key != "options" && key != "hostaddr" && key != "application_name") {
            state.askKeys.push_back(key);
            state.askValues.push_back(o->val);
        }
    }
    PQconninfoFree(options);
    state.askKeys.emplace_back("options");
    state.askValues.push_back("-c statement_timeout=" + std::to_string(AskingTime.count()));
    state.askKeys.emplace_back("application_name");
    state.askValues.emplace_back("watchdog");
    const char* address = PQhostaddr(connection);
    if (address && *address) {
        state.askKeys.emplace_back("hostaddr");
        state.askValues.emplace_back(address);
    }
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
    if (!state->local) {
        state->thisMachine = peerIsThisMachine(state->socket);
        keepAskingParameters(connection, *state);
    }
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
    const auto over = [&state] { return state.stop || state.socket < 0; };
    // What the watchdog sees on the socket: whether a request waits for the server, and a figure
    // that moves while the server does something with it. False when there is nothing to guard.
    const auto look = [&state](bool* waiting, std::uint64_t* current) {
        if (state.local) {
            // What the server has not read yet of what was sent.
            int unread = 0;
            if (::ioctl(state.socket, SIOCOUTQ, &unread) != 0)
                return false;
            // A server process stopped after it took the request in answers no more either.
            *waiting = unread > 0 || serverProcessStopped(state.backend);
            *current = std::uint64_t(unread);
            return true;
        }
        tcp_info info{};
        if (!readInfo(state.socket, &info) || info.tcpi_state != TcpEstablished)
            return false; // the server has closed its side
        *waiting = info.tcpi_bytes_sent > state.sentAtAnswer;
        *current = info.tcpi_bytes_received;
        return true;
    };
    const auto askAfter = std::max(Interval, m_patience - AskingTime);
    std::unique_lock lock(state.mutex);
    std::uint64_t progress = 0;
    auto quietSince = SteadyClock::now();
    while (!state.wake.wait_for(lock, Interval, over)) {
        bool waiting = false;
        std::uint64_t current = 0;
        if (!look(&waiting, &current))
            break;
        if (!waiting || current != progress) {
            progress = current;
            quietSince = SteadyClock::now();
            continue;
        }
        const auto quiet = SteadyClock::now() - quietSince;
        if (quiet < (state.local ? m_patience : askAfter))
            continue;
        if (!state.local) {
            lock.unlock();
            const bool works = serverWorksOnIt(state, SteadyClock::now() + AskingTime, [&state, over] {
                std::lock_guard guard(state.mutex);
                return over();
            });
            lock.lock();
            if (over() || !look(&waiting, &current))
                break;
            // The answer may have come meanwhile; a server at work is asked again a while later.
            if (works || !waiting || current != progress) {
                progress = current;
                quietSince = SteadyClock::now();
                continue;
            }
        }
        ::shutdown(state.socket, SHUT_RDWR);
        state.fired = true;
        break;
    }
}
