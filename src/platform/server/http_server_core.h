#pragma once
// Inside the HTTP server: its event loops, what it shares with its
// connections, and the connections' entry points. Only the server's own
// files see this (and Asio).
#include <array>
#include <atomic>
#include <boost/asio.hpp>
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/server/connection_count.h"
#include "platform/server/http_request_data.h"
#include "platform/server/http_server.h"
#include "platform/server/work_pool.h"

namespace dg::http_internal {

namespace net = boost::asio;
using tcp = net::ip::tcp;
using Clock = std::chrono::steady_clock;

class Session;

// One event loop: its own io_context on its own thread, so the sessions on
// it need no locks.
struct Loop {
    net::io_context context{1};
    std::optional<net::executor_work_guard<net::io_context::executor_type>> guard;
    net::steady_timer sweep{context};
    // Only touched on the loop's thread.
    std::unordered_set<Session*> sessions;
    bool stopping = false;
    // Once stopping: no client is waited for past this.
    Clock::time_point lastMoment = Clock::time_point::max();
    // Where lingering connections drop what they still receive.
    std::array<char, 4096> sink{};
};

// What the server shares with its sessions.
struct ServerCore {
    using Options = HttpServer::Options;
    using Handler = HttpServer::Handler;
    Options options;
    int connectionLimit = 0;
    HttpServer::EarlyCheck early;
    HttpServer::Logger logger;
    std::unordered_map<std::string, Handler> gets, posts;
    std::vector<std::unique_ptr<Loop>> loops;
    // Connections are taken on a thread of their own, which serves none:
    // what accepting keeps for good (Asio's record of each descriptor) is
    // then never mixed with what sessions free, and that memory can go back.
    net::io_context acceptContext{1};
    std::optional<net::executor_work_guard<net::io_context::executor_type>> acceptGuard{
        acceptContext.get_executor()};
    std::optional<tcp::acceptor> acceptor;
    std::optional<net::steady_timer> acceptPause;
    size_t nextLoop = 0;
    WorkPool pool;
    ConnectionCount connections;
    std::unordered_set<std::string> uncapped;
    std::atomic<bool> stopping{false};
    std::atomic<bool> running{false};
    std::atomic<int64_t> refusedConnections{0};
    Clock::time_point lastRefusalNote{};

    explicit ServerCore(Options o);

    void Accept();
    void Sweep(Loop& loop);
    void GiveBackMemory();
    // The most connections open since memory was last given back (loop 0 only).
    int highWater = 0;
    void NoteRefusal();
    // The handler for a request's method and path, or null.
    const Handler* Route(const HttpRequestData& data) const;
};

// Serves a connection just accepted onto `loop`; call on the loop's thread.
void StartSession(ServerCore& server, Loop& loop, tcp::socket socket, std::string address,
                  bool capped);
// Cancels what each session past its deadline waits for.
void ExpireSessions(Loop& loop, Clock::time_point now);
// Stopping: closes the sessions that wait for a request, and gives the
// others until the loop's last moment.
void StopIdleSessions(Loop& loop);

inline std::string JsonRefusal(const char* code, const char* message) {
    return std::string("{\"error\":\"") + code + "\",\"message\":\"" + message + "\"}";
}

}  // namespace dg::http_internal
