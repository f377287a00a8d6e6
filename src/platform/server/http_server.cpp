#include "platform/server/http_server.h"

#include <malloc.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/socket.h>

#include <algorithm>
#include <cstdio>
#include <thread>

#include "platform/server/http_server_core.h"

namespace dg {
namespace http_internal {
namespace {

using ErrorCode = boost::system::error_code;

// After Stop, a request still arriving gets this long to come in whole.
constexpr auto kStopGrace = std::chrono::seconds(5);
// How often each event loop looks for connections past their deadline.
constexpr auto kSweepInterval = std::chrono::milliseconds(200);

// The address as the limits and the log know it: a v4 client of a v6
// socket by its v4 address.
std::string AddressText(const net::ip::address& address) {
    if (address.is_v6() && address.to_v6().is_v4_mapped())
        return net::ip::make_address_v4(net::ip::v4_mapped, address.to_v6()).to_string();
    return address.to_string();
}

int AvailableCores() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0) return std::max(1, CPU_COUNT(&set));
    return std::max(1u, std::thread::hardware_concurrency());
}

// A connection over a cap gets this and is closed: the client may try
// again later, and nothing of it is read.
void RefuseConnection(tcp::socket socket) {
    static const std::string kBusy = [] {
        std::string body =
            JsonRefusal("too_many_connections", "Too many connections. Try again shortly.");
        return "HTTP/1.1 503 Service Unavailable\r\nRetry-After: 5\r\nCache-Control: no-store\r\n"
               "Content-Type: application/json; charset=utf-8\r\nConnection: close\r\n"
               "Content-Length: " +
               std::to_string(body.size()) + "\r\n\r\n" + body;
    }();
    ErrorCode ignored;
    socket.non_blocking(true, ignored);
    // One small write that the fresh socket's buffer always takes.
    socket.write_some(net::buffer(kBusy), ignored);
    socket.shutdown(tcp::socket::shutdown_both, ignored);
    socket.close(ignored);
}

}  // namespace

ServerCore::ServerCore(Options o)
    : options(std::move(o)),
      pool(std::max(1, options.threads), static_cast<size_t>(std::max(1, options.queueLimit))),
      uncapped(options.uncappedAddresses.begin(), options.uncappedAddresses.end()) {
    long files = HttpServer::RaiseOpenFileLimit();
    // Room for the database connections, the log and the rest.
    int fromFiles = static_cast<int>(std::clamp<long>(files - 128, 16, 1 << 20));
    connectionLimit = options.maxConnections > 0 ? std::min(options.maxConnections, fromFiles)
                                                 : std::min(fromFiles, 100000);
    int count = options.ioThreads > 0 ? options.ioThreads : std::min(4, AvailableCores());
    for (int i = 0; i < count; ++i) {
        loops.push_back(std::make_unique<Loop>());
        loops.back()->guard.emplace(loops.back()->context.get_executor());
    }
}

const ServerCore::Handler* ServerCore::Route(const HttpRequestData& data) const {
    const std::unordered_map<std::string, Handler>* table = data.method == "GET"    ? &gets
                                                            : data.method == "POST" ? &posts
                                                                                    : nullptr;
    if (!table) return nullptr;
    auto found = table->find(data.path);
    return found == table->end() ? nullptr : &found->second;
}

void ServerCore::NoteRefusal() {
    int64_t count = ++refusedConnections;
    auto now = Clock::now();
    // At most one line a minute, however many.
    if (now - lastRefusalNote < std::chrono::seconds(60)) return;
    lastRefusalNote = now;
    std::fprintf(stderr,
                 "driftgrid-server: connections refused over the caps so far: %lld (at most %d in "
                 "all, %d per address)\n",
                 static_cast<long long>(count), connectionLimit, options.maxConnectionsPerAddress);
}

void ServerCore::Accept() {
    Loop& target = *loops[nextLoop++ % loops.size()];
    acceptor->async_accept(target.context, [this, &target](ErrorCode ec, tcp::socket socket) {
        if (ec == net::error::operation_aborted || !acceptor->is_open()) return;
        if (ec) {
            // Out of descriptors (or another passing failure): wait a little
            // rather than spin on the same error.
            acceptPause->expires_after(std::chrono::milliseconds(100));
            acceptPause->async_wait([this](ErrorCode waited) {
                if (!waited && acceptor->is_open()) Accept();
            });
            return;
        }
        ErrorCode ignored;
        socket.set_option(tcp::no_delay(true), ignored);
        tcp::endpoint peer = socket.remote_endpoint(ignored);
        std::string address = AddressText(peer.address());
        bool capped = !uncapped.count(address);
        if (!connections.TryOpen(address, capped, connectionLimit,
                                 options.maxConnectionsPerAddress)) {
            RefuseConnection(std::move(socket));
            NoteRefusal();
        } else {
            // Made on its own loop's thread, in that thread's memory.
            net::post(target.context, [this, &target, socket = std::move(socket),
                                       address = std::move(address), capped]() mutable {
                StartSession(*this, target, std::move(socket), std::move(address), capped);
            });
        }
        Accept();
    });
}

// Thousands of connections leave thousands of small blocks freed in the
// allocator's arenas, which it keeps: once most of them have closed, the
// pages go back to the system.
void ServerCore::GiveBackMemory() {
    int open = connections.Total();
    highWater = std::max(highWater, open);
    if (highWater >= 256 && open <= highWater / 4) {
        malloc_trim(0);
        highWater = open;
    }
}

void ServerCore::Sweep(Loop& loop) {
    loop.sweep.expires_after(kSweepInterval);
    loop.sweep.async_wait([this, &loop](ErrorCode ec) {
        if (ec) return;
        ExpireSessions(loop, Clock::now());
        if (&loop == loops[0].get()) GiveBackMemory();
        if (loop.stopping) {
            StopIdleSessions(loop);
            if (loop.sessions.empty()) return;  // nothing left: the loop may end
        }
        Sweep(loop);
    });
}

}  // namespace http_internal

using namespace http_internal;

struct HttpServer::Impl : ServerCore {
    using ServerCore::ServerCore;
};

// --- HttpServer --------------------------------------------------------------

HttpServer::HttpServer(Options options) : _impl(std::make_unique<Impl>(std::move(options))) {}

HttpServer::~HttpServer() {
    Stop();
    _impl->pool.Stop();
}

void HttpServer::Get(const std::string& path, Handler handler) {
    _impl->gets[path] = std::move(handler);
}
void HttpServer::Post(const std::string& path, Handler handler) {
    _impl->posts[path] = std::move(handler);
}
void HttpServer::SetEarlyCheck(EarlyCheck check) {
    _impl->early = std::move(check);
}
void HttpServer::SetLogger(Logger logger) {
    _impl->logger = std::move(logger);
}

int HttpServer::Bind(const std::string& host, int port, std::string* error) {
    Impl& s = *_impl;
    auto fail = [&](const std::string& why) {
        if (error) *error = why;
        s.acceptor.reset();
        return -1;
    };
    ErrorCode ec;
    net::ip::address address = net::ip::make_address(host == "localhost" ? "127.0.0.1" : host, ec);
    if (ec) {
        // A name: the first address it resolves to.
        tcp::resolver resolver(s.acceptContext);
        auto results = resolver.resolve(host, std::to_string(port), ec);
        if (ec || results.empty()) return fail("cannot resolve " + host);
        address = results.begin()->endpoint().address();
    }
    tcp::endpoint endpoint(address, static_cast<unsigned short>(port));
    s.acceptor.emplace(s.acceptContext);
    s.acceptor->open(endpoint.protocol(), ec);
    if (ec) return fail(ec.message());
    // SO_REUSEADDR lets a restarted server take its port back from
    // connections in TIME_WAIT; it never lets two servers listen on it.
    s.acceptor->set_option(tcp::acceptor::reuse_address(true), ec);
    if (s.options.sharePort) {
        int on = 1;
        if (setsockopt(s.acceptor->native_handle(), SOL_SOCKET, SO_REUSEPORT, &on, sizeof on) != 0)
            return fail("cannot share the port (SO_REUSEPORT)");
    }
    s.acceptor->bind(endpoint, ec);
    if (ec) {
        if (ec == net::error::address_in_use)
            return fail(
                "the port is in use (by another server?" +
                std::string(s.options.sharePort ? ")" : " --share-port lets servers share it)"));
        return fail(ec.message());
    }
    s.acceptor->listen(s.options.backlog, ec);
    if (ec) return fail(ec.message());
    s.acceptPause.emplace(s.acceptContext);
    return s.acceptor->local_endpoint().port();
}

bool HttpServer::Run() {
    Impl& s = *_impl;
    if (!s.acceptor || s.running.exchange(true)) return false;
    s.pool.Start();
    net::post(s.acceptContext, [&s] {
        if (!s.stopping) s.Accept();
    });
    for (auto& loop : s.loops) s.Sweep(*loop);
    std::vector<std::thread> threads;
    threads.emplace_back([&s] { s.acceptContext.run(); });
    for (size_t i = 1; i < s.loops.size(); ++i)
        threads.emplace_back([&s, i] { s.loops[i]->context.run(); });
    s.loops[0]->context.run();
    for (std::thread& t : threads) t.join();
    // Every connection has ended; the workers have nothing left to do.
    s.pool.Stop();
    return true;
}

void HttpServer::Stop() {
    Impl& s = *_impl;
    if (s.stopping.exchange(true)) return;
    net::post(s.acceptContext, [&s] {
        ErrorCode ignored;
        if (s.acceptor) s.acceptor->close(ignored);
        if (s.acceptPause) s.acceptPause->cancel();
        s.acceptGuard.reset();
    });
    for (auto& each : s.loops) {
        Loop& loop = *each;
        net::post(loop.context, [&loop] {
            loop.stopping = true;
            loop.lastMoment = Clock::now() + kStopGrace;
            StopIdleSessions(loop);
            if (loop.sessions.empty()) loop.sweep.cancel();
            loop.guard.reset();
        });
    }
}

int HttpServer::ConnectionLimit() const {
    return _impl->connectionLimit;
}
int HttpServer::OpenConnections() const {
    return _impl->connections.Total();
}

long HttpServer::RaiseOpenFileLimit() {
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0) return 1024;
    if (limit.rlim_cur < limit.rlim_max) {
        rlimit raised = limit;
        raised.rlim_cur = limit.rlim_max;
        if (setrlimit(RLIMIT_NOFILE, &raised) == 0) limit = raised;
    }
    return limit.rlim_cur == RLIM_INFINITY ? (1L << 20) : static_cast<long>(limit.rlim_cur);
}

}  // namespace dg