#include "platform/server/http_server.h"

#include <dirent.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <cstdlib>

#include <chrono>

namespace dg {

const std::string& HttpRequest::method() const {
    return _request.method;
}
const std::string& HttpRequest::path() const {
    return _request.path;
}
const std::string& HttpRequest::body() const {
    return _request.body;
}
const std::string& HttpRequest::remoteAddress() const {
    return _request.remote_addr;
}
std::string HttpRequest::Header(const char* name) const {
    return _request.get_header_value(name);
}
bool HttpRequest::HasHeader(const char* name) const {
    return _request.has_header(name);
}
std::optional<std::string> HttpRequest::Query(const char* name) const {
    if (!_request.has_param(name)) return std::nullopt;
    return _request.get_param_value(name);
}
std::vector<std::pair<std::string, std::string>> HttpRequest::QueryPairs() const {
    return {_request.params.begin(), _request.params.end()};
}
std::optional<uint64_t> HttpRequest::ContentLength() const {
    if (!_request.has_header("Content-Length")) return std::nullopt;
    const std::string text = _request.get_header_value("Content-Length");
    uint64_t value = 0;
    if (text.empty() || text.size() > 19) return UINT64_MAX;  // unreadable: too large
    for (char c : text) {
        if (c < '0' || c > '9') return UINT64_MAX;
        value = value * 10 + static_cast<uint64_t>(c - '0');
    }
    return value;
}
bool HttpRequest::Chunked() const {
    return _request.has_header("Transfer-Encoding");
}

namespace {

// cpp-httplib listens with a backlog of 5, which drops connections under a
// burst: listen again with a real one once bound.
class BackloggedServer : public httplib::Server {
  public:
    void Relisten(int backlog) { ::listen(svr_sock_, backlog); }
};

void Apply(const HttpResponse& from, httplib::Response& to) {
    to.status = from.status;
    for (const auto& [name, value] : from.headers) to.set_header(name, value);
    to.set_content(from.body, from.contentType);
}

using Clock = std::chrono::steady_clock;

// cpp-httplib keeps a connection open after any answer, and would read an
// unread body as the next request, or wait for it. After a refusal before
// the body, the request's own socket (found by its two ports) stops reading,
// so the connection ends once the answer is written.
void StopReading(const httplib::Request& req) {
    DIR* fds = opendir("/proc/self/fd");
    if (!fds) return;
    while (dirent* entry = readdir(fds)) {
        int fd = std::atoi(entry->d_name);
        if (fd <= 2 || fd == dirfd(fds)) continue;
        sockaddr_storage local{}, peer{};
        socklen_t localSize = sizeof local, peerSize = sizeof peer;
        if (getsockname(fd, reinterpret_cast<sockaddr*>(&local), &localSize) != 0 ||
            getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &peerSize) != 0)
            continue;
        auto port = [](const sockaddr_storage& a) {
            if (a.ss_family == AF_INET)
                return ntohs(reinterpret_cast<const sockaddr_in&>(a).sin_port);
            if (a.ss_family == AF_INET6)
                return ntohs(reinterpret_cast<const sockaddr_in6&>(a).sin6_port);
            return uint16_t{0};
        };
        if (port(local) == req.local_port && port(peer) == req.remote_port) {
            shutdown(fd, SHUT_RD);
            break;
        }
    }
    closedir(fds);
}

// One worker serves one request at a time: what the early check decided
// travels to the routing and the log through these.
thread_local Clock::time_point tStarted;
thread_local HttpResponse tLogged;
thread_local std::optional<HttpResponse> tDeferred;
thread_local bool tStopAfterWrite = false;

void ResetRequestState() {
    tStarted = Clock::now();
    tLogged = HttpResponse();
    tDeferred.reset();
    tStopAfterWrite = false;
}

}  // namespace

struct HttpServer::Impl {
    BackloggedServer server;
    Options options;
    EarlyCheck early;
    Logger logger;

    // Runs the early check. True: answered with `res` now.
    //
    // A client that waits for "100 Continue" has sent no body, so any refusal
    // goes out at once. Otherwise the body may already be on its way: one
    // too large to read is refused unread and the connection then ends; a
    // refusal of a small body waits until it is read, so the connection
    // stays in step for the next request.
    bool Refuse(const httplib::Request& req, httplib::Response& res, bool beforeContinue) {
        // Every request starts afresh: nothing of the one before on this
        // worker (which may have ended without an answer) carries over.
        ResetRequestState();
        if (!early) return false;
        HttpResponse out;
        if (!early(HttpRequest(req), out, beforeContinue)) {
            tLogged.logPlayer = out.logPlayer;
            tLogged.logAuth = out.logAuth;
            tLogged.logClient = out.logClient;
            return false;
        }
        const std::string length = req.get_header_value("Content-Length");
        bool bodyComing = !beforeContinue && (req.has_header("Transfer-Encoding") ||
                                              (!length.empty() && length != "0"));
        if (bodyComing && out.status != 413 && out.status != 411) {
            tDeferred = out;
            return false;
        }
        if (bodyComing) {
            out.headers.push_back({"Connection", "close"});
            tStopAfterWrite = true;
        }
        Apply(out, res);
        tLogged = out;
        return true;
    }

    static httplib::Server::Handler Wrap(Handler handler) {
        return [handler](const httplib::Request& req, httplib::Response& res) {
            HttpResponse out;
            out.logPlayer = tLogged.logPlayer;
            out.logAuth = tLogged.logAuth;
            out.logClient = tLogged.logClient;
            if (tDeferred)
                out = *tDeferred;
            else
                handler(HttpRequest(req), out);
            Apply(out, res);
            tLogged = out;
        };
    }
};

HttpServer::HttpServer(Options options) : _impl(std::make_unique<Impl>()) {
    _impl->options = options;
    httplib::Server& s = _impl->server;
    int threads = options.threads;
    s.new_task_queue = [threads] { return new httplib::ThreadPool(threads); };
    // Answers are for one player at one moment: no proxy or client keeps them.
    s.set_default_headers({{"Cache-Control", "no-store"}});
    // Headers and body go out as separate writes: without this, Nagle's
    // wait for the client's delayed ack adds 40 ms to every answer.
    s.set_tcp_nodelay(true);
    s.set_keep_alive_max_count(options.keepAliveRequests);
    s.set_keep_alive_timeout(options.keepAliveSeconds);
    s.set_read_timeout(options.ioTimeoutSeconds);
    s.set_write_timeout(options.ioTimeoutSeconds);
    // A backstop only: the early check refuses large bodies before reading.
    s.set_payload_max_length(2u * 1024 * 1024);
    s.set_pre_routing_handler([this](const httplib::Request& req, httplib::Response& res) {
        return _impl->Refuse(req, res, false) ? httplib::Server::HandlerResponse::Handled
                                              : httplib::Server::HandlerResponse::Unhandled;
    });
    s.set_expect_100_continue_handler([this](const httplib::Request& req, httplib::Response& res) {
        return _impl->Refuse(req, res, true) ? res.status : 100;
    });
    s.set_error_handler([](const httplib::Request&, httplib::Response& res) {
        if (!res.body.empty()) return;
        HttpResponse out;
        out.status = res.status;
        const char* code = res.status == 404   ? "not_found"
                           : res.status == 413 ? "too_large"
                           : res.status == 405 ? "method_not_allowed"
                                               : "bad_request";
        out.body = std::string("{\"error\":\"") + code +
                   "\",\"message\":\"The server could not handle this request.\"}";
        out.logError = code;
        Apply(out, res);
        tLogged.status = out.status;
        tLogged.logError = code;
    });
    s.set_exception_handler(
        [](const httplib::Request&, httplib::Response& res, std::exception_ptr) {
            HttpResponse out;
            out.status = 500;
            out.body = "{\"error\":\"internal\",\"message\":\"The server failed.\"}";
            out.logError = "internal";
            Apply(out, res);
            tLogged = out;
        });
    s.set_logger([this](const httplib::Request& req, const httplib::Response& res) {
        if (_impl->logger) {
            int64_t micros =
                std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - tStarted)
                    .count();
            HttpResponse logged = tLogged;
            logged.status = res.status;
            _impl->logger(HttpRequest(req), logged, res.body.size(), micros);
        }
        if (tStopAfterWrite) StopReading(req);
        ResetRequestState();
    });
}

HttpServer::~HttpServer() = default;

void HttpServer::Get(const std::string& path, Handler handler) {
    _impl->server.Get(path, _impl->Wrap(std::move(handler)));
}
void HttpServer::Post(const std::string& path, Handler handler) {
    _impl->server.Post(path, _impl->Wrap(std::move(handler)));
}
void HttpServer::SetEarlyCheck(EarlyCheck check) {
    _impl->early = std::move(check);
}
void HttpServer::SetLogger(Logger logger) {
    _impl->logger = std::move(logger);
}

int HttpServer::Bind(const std::string& host, int port) {
    int bound = port == 0 ? _impl->server.bind_to_any_port(host)
                          : (_impl->server.bind_to_port(host, port) ? port : -1);
    if (bound > 0) _impl->server.Relisten(_impl->options.backlog);
    return bound;
}

bool HttpServer::Run() {
    return _impl->server.listen_after_bind();
}
void HttpServer::Stop() {
    _impl->server.stop();
}

}  // namespace dg
