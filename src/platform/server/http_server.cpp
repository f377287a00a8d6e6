#include "platform/server/http_server.h"

#include <malloc.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/uio.h>

// Beast's string_view is then the standard one.
#define BOOST_BEAST_USE_STD_STRING_VIEW

#include <algorithm>
#include <array>
#include <atomic>
#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <limits>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <unordered_set>

namespace dg {

namespace net = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = net::ip::tcp;
using Clock = std::chrono::steady_clock;
using ErrorCode = boost::system::error_code;

struct HttpRequestData {
    std::string method, path, body, remote;
    std::vector<std::pair<std::string, std::string>> params;
    const http::fields* fields = nullptr;
};

namespace {

const std::string kEmpty;

// The whole head (request line and headers), and the request line's target.
constexpr uint32_t kHeadLimit = 16 * 1024;
constexpr size_t kTargetLimit = 8 * 1024;
// A backstop only: the early check refuses large bodies before reading.
constexpr uint64_t kBodyLimit = 2u * 1024 * 1024;
// After an answer that ends the connection, what the client still sends is
// read and dropped for this long at most (so that the answer is not lost to
// a reset), up to this much.
constexpr auto kLingerTime = std::chrono::seconds(1);
constexpr size_t kLingerBytes = 64 * 1024;
// After Stop, a request still arriving gets this long to come in whole.
constexpr auto kStopGrace = std::chrono::seconds(5);
// How often each event loop looks for connections past their deadline.
constexpr auto kSweepInterval = std::chrono::milliseconds(200);

std::string Decode(std::string_view text, bool plusIsSpace) {
    std::string out;
    out.reserve(text.size());
    auto hex = [](char c) {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '%' && i + 2 < text.size()) {
            int high = hex(text[i + 1]), low = hex(text[i + 2]);
            if (high >= 0 && low >= 0) {
                out += static_cast<char>(high * 16 + low);
                i += 2;
                continue;
            }
        }
        out += plusIsSpace && c == '+' ? ' ' : c;
    }
    return out;
}

void ParseTarget(std::string_view target, HttpRequestData& data) {
    size_t mark = target.find('?');
    data.path = Decode(target.substr(0, mark), false);
    data.params.clear();
    if (mark == std::string_view::npos) return;
    std::string_view query = target.substr(mark + 1);
    size_t hash = query.find('#');
    if (hash != std::string_view::npos) query = query.substr(0, hash);
    while (!query.empty()) {
        size_t amp = query.find('&');
        std::string_view pair = query.substr(0, amp);
        query = amp == std::string_view::npos ? std::string_view() : query.substr(amp + 1);
        if (pair.empty()) continue;
        size_t eq = pair.find('=');
        std::string key = Decode(pair.substr(0, eq), true);
        if (key.empty()) continue;
        data.params.emplace_back(std::move(key), eq == std::string_view::npos
                                                     ? std::string()
                                                     : Decode(pair.substr(eq + 1), true));
    }
}

std::string JsonRefusal(const char* code, const char* message) {
    return std::string("{\"error\":\"") + code + "\",\"message\":\"" + message + "\"}";
}

HttpResponse Refusal(int status, const char* code, const char* message) {
    HttpResponse out;
    out.status = status;
    out.body = JsonRefusal(code, message);
    out.logError = code;
    return out;
}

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

// Worker threads and their queue, which has a bound: a job that finds it
// full is refused, and its request answered 503 at once.
class WorkPool {
  public:
    WorkPool(int threads, size_t limit) : _limit(limit), _threads(threads) {}
    ~WorkPool() { Stop(); }

    void Start() {
        std::lock_guard lock(_mutex);
        for (int i = 0; i < _threads; ++i) _workers.emplace_back([this] { Work(); });
    }
    bool TryPost(std::function<void()> job) {
        {
            std::lock_guard lock(_mutex);
            if (_jobs.size() >= _limit) return false;
            _jobs.push_back(std::move(job));
        }
        _ready.notify_one();
        return true;
    }
    // Runs what is queued, then ends the workers.
    void Stop() {
        {
            std::lock_guard lock(_mutex);
            _stopping = true;
        }
        _ready.notify_all();
        for (std::thread& t : _workers)
            if (t.joinable()) t.join();
        _workers.clear();
    }

  private:
    void Work() {
        for (;;) {
            std::function<void()> job;
            {
                std::unique_lock lock(_mutex);
                _ready.wait(lock, [&] { return _stopping || !_jobs.empty(); });
                if (_jobs.empty()) return;
                job = std::move(_jobs.front());
                _jobs.pop_front();
            }
            job();
        }
    }

    std::mutex _mutex;
    std::condition_variable _ready;
    std::deque<std::function<void()>> _jobs;
    std::vector<std::thread> _workers;
    size_t _limit;
    int _threads;
    bool _stopping = false;
};

// Open connections, in all and per peer address.
class ConnectionCount {
  public:
    bool TryOpen(const std::string& address, bool capped, int total, int perAddress) {
        std::lock_guard lock(_mutex);
        if (_total >= total) return false;
        if (capped) {
            int& mine = _perAddress[address];
            if (mine >= perAddress) {
                if (mine == 0) _perAddress.erase(address);
                return false;
            }
            ++mine;
        }
        ++_total;
        return true;
    }
    void Close(const std::string& address, bool capped) {
        std::lock_guard lock(_mutex);
        --_total;
        if (!capped) return;
        auto found = _perAddress.find(address);
        if (found != _perAddress.end() && --found->second <= 0) _perAddress.erase(found);
    }
    int Total() {
        std::lock_guard lock(_mutex);
        return _total;
    }

  private:
    std::mutex _mutex;
    int _total = 0;
    std::unordered_map<std::string, int> _perAddress;
};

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

class Session;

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

    explicit ServerCore(Options o)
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

    void Accept();
    void Sweep(Loop& loop);
    void GiveBackMemory();
    // The most connections open since memory was last given back (loop 0 only).
    int highWater = 0;
    void NoteRefusal();
    const Handler* Route(const HttpRequestData& data) const {
        const std::unordered_map<std::string, Handler>* table = data.method == "GET"    ? &gets
                                                                : data.method == "POST" ? &posts
                                                                                        : nullptr;
        if (!table) return nullptr;
        auto found = table->find(data.path);
        return found == table->end() ? nullptr : &found->second;
    }
};

// One connection, from accept to close. It lives on one loop; jobs it hands
// to the workers come back to that loop by a post.
class Session : public std::enable_shared_from_this<Session> {
  public:
    using Impl = ServerCore;

    Session(Impl& server, Loop& loop, tcp::socket socket, std::string address, bool capped)
        : _server(server),
          _loop(loop),
          _socket(std::move(socket)),
          _address(std::move(address)),
          _capped(capped) {}

    void Start() {
        _loop.sessions.insert(this);
        SetDeadline(_server.options.headTimeoutSeconds);
        if (_loop.stopping) return Close();
        WaitForRequest(true);
    }

    // Stop: a connection waiting for its next request closes now; one
    // inside a request finishes it and closes after the answer, but waits
    // for the client no longer than the loop's last moment.
    void StopIfIdle() {
        if (_phase == Phase::WAITING) return Abort();
        if (_deadline != kNever) _deadline = std::min(_deadline, _loop.lastMoment);
    }
    // Past its deadline: whatever it waits for is cancelled.
    void Expire(Clock::time_point now) {
        if (now >= _deadline) Abort();
    }

  private:
    enum class Phase { WAITING, HEAD, CHECK, BODY, HANDLER, WRITING, LINGERING, CLOSED };

    static constexpr Clock::time_point kNever = Clock::time_point::max();

    void SetDeadline(int seconds) { SetDeadline(Clock::now() + std::chrono::seconds(seconds)); }
    void SetDeadline(Clock::time_point when) {
        _deadline = _loop.stopping ? std::min(when, _loop.lastMoment) : when;
    }

    void Abort() {
        ErrorCode ignored;
        _socket.cancel(ignored);
        _socket.shutdown(tcp::socket::shutdown_both, ignored);
    }

    void WaitForRequest(bool first) {
        _phase = Phase::WAITING;
        if (_buffer.size() > 0) {
            // The next request is here already (pipelined).
            if (!first) SetDeadline(_server.options.headTimeoutSeconds);
            return ReadHead();
        }
        if (!first) SetDeadline(_server.options.keepAliveSeconds);
        // A read, not a wait for readiness: it tries the socket at once, and
        // so never misses a request that came while the answer went out.
        _socket.async_read_some(_buffer.prepare(512),
                                [self = shared_from_this(), first](ErrorCode ec, size_t n) {
                                    self->_buffer.commit(n);
                                    if (ec || n == 0) return self->Close();
                                    if (!first)
                                        self->SetDeadline(self->_server.options.headTimeoutSeconds);
                                    self->ReadHead();
                                });
    }

    void ReadHead() {
        _phase = Phase::HEAD;
        _parser.emplace();
        _parser->header_limit(kHeadLimit);
        // Beast would refuse a large Content-Length with the head itself:
        // the early check decides first, and the limit comes before the body.
        _parser->body_limit(std::numeric_limits<std::uint64_t>::max());
        http::async_read_header(
            _socket, _buffer, *_parser,
            [self = shared_from_this()](ErrorCode ec, size_t) { self->OnHead(ec); });
    }

    void OnHead(ErrorCode ec) {
        if (ec == http::error::header_limit) {
            // Which part is too long: the request line (Beast has not
            // passed it yet), or the headers.
            auto target = _parser->get().target();
            bool longLine = target.empty() || target.size() > kTargetLimit;
            _data = HttpRequestData();
            _data.remote = _address;
            _started = Clock::now();
            return Respond(
                longLine
                    ? Refusal(414, "uri_too_long", "The request's address is too long.")
                    : Refusal(431, "headers_too_large", "The request's headers are too large."),
                true);
        }
        if (ec) {
            // A client that left, a deadline, or a cancel: nothing to answer.
            bool malformed = ec.category() == ErrorCode(http::error::bad_target).category() &&
                             ec != http::error::end_of_stream && ec != http::error::partial_message;
            if (!malformed || _phase == Phase::CLOSED) return Close();
            _data = HttpRequestData();
            _data.remote = _address;
            _started = Clock::now();
            return Respond(Refusal(400, "bad_request", "The request could not be read."), true);
        }
        _started = Clock::now();
        _deadline = kNever;
        const auto& message = _parser->get();
        _data.method = std::string(message.method_string());
        _data.remote = _address;
        _data.body.clear();
        _data.fields = &message.base();
        ParseTarget(message.target(), _data);
        _answer = HttpResponse();
        _deferred.reset();
        _hasBody = _parser->chunked() || _parser->content_length().value_or(0) > 0;
        auto expect = message.find(http::field::expect);
        _expectsContinue =
            _hasBody && expect != message.end() && beast::iequals(expect->value(), "100-continue");
        // Refused before anything else, and the connection ends at once.
        if (message.target().size() > kTargetLimit)
            return Respond(Refusal(414, "uri_too_long", "The request's address is too long."),
                           true);
        Submit(Phase::CHECK, [self = shared_from_this()] { self->CheckOnWorker(); });
    }

    // Hands `job` to a worker; a full queue is answered here and now.
    void Submit(Phase phase, std::function<void()> job) {
        _phase = phase;
        auto guard = net::make_work_guard(_loop.context);
        bool queued =
            _server.pool.TryPost([job = std::move(job), guard = std::move(guard)] { job(); });
        if (queued) return;
        HttpResponse busy = Refusal(503, "overloaded", "The server is busy. Try again shortly.");
        busy.headers.push_back({"Retry-After", "1"});
        // A body not read yet would be read as the next request.
        Respond(std::move(busy), phase == Phase::CHECK && _hasBody);
    }

    void PostBody() {
        net::post(_loop.context, [self = shared_from_this()] { self->ReadBody(); });
    }

    // On a worker: the early check, then (for a request without a body) the
    // handler.
    void CheckOnWorker() {
        HttpResponse out;
        bool refused = false;
        if (_server.early) {
            try {
                refused = _server.early(HttpRequest(_data), out, _expectsContinue);
            } catch (...) {
                refused = true;
                out = Refusal(500, "internal", "The server failed.");
            }
        }
        if (!refused) {
            _answer.logPlayer = out.logPlayer;
            _answer.logAuth = out.logAuth;
            _answer.logClient = out.logClient;
            if (!_hasBody) return Respond(Handle(), false);
            return PostBody();
        }
        if (!_hasBody) return Respond(std::move(out), false);
        // A client that waits for "100 Continue" sends no body, and one that
        // announced too much is not read: either way the connection ends
        // after the answer. A small body is read first, so that the
        // connection stays in step for the next request.
        if (_expectsContinue || out.status == 413 || out.status == 411)
            return Respond(std::move(out), true);
        _deferred = std::move(out);
        PostBody();
    }

    void ReadBody() {
        if (_parser->content_length().value_or(0) > kBodyLimit)
            return Respond(Refusal(413, "too_large", "The request is too large."), true);
        _parser->body_limit(kBodyLimit);
        _phase = Phase::BODY;
        SetDeadline(_server.options.bodyTimeoutSeconds);
        if (_expectsContinue) {
            static const std::string kContinue = "HTTP/1.1 100 Continue\r\n\r\n";
            net::async_write(_socket, net::buffer(kContinue),
                             [self = shared_from_this()](ErrorCode ec, size_t) {
                                 if (ec) return self->Close();
                                 self->ReadBodyNow();
                             });
            return;
        }
        ReadBodyNow();
    }
    void ReadBodyNow() {
        http::async_read(_socket, _buffer, *_parser,
                         [self = shared_from_this()](ErrorCode ec, size_t) { self->OnBody(ec); });
    }
    void OnBody(ErrorCode ec) {
        if (ec == http::error::body_limit)
            return Respond(Refusal(413, "too_large", "The request is too large."), true);
        if (ec) return Close();
        _deadline = kNever;
        _data.body = std::move(_parser->get().body());
        if (_deferred) {
            HttpResponse out = std::move(*_deferred);
            _deferred.reset();
            return Respond(std::move(out), false);
        }
        Submit(Phase::HANDLER, [self = shared_from_this()] { self->HandleOnWorker(); });
    }

    void HandleOnWorker() {
        if (_expectsContinue && _server.early) {
            // The second look, with its side effects, now that the body is in.
            HttpResponse out;
            bool refused = false;
            try {
                refused = _server.early(HttpRequest(_data), out, false);
            } catch (...) {
                refused = true;
                out = Refusal(500, "internal", "The server failed.");
            }
            if (refused) return Respond(std::move(out), false);
            _answer.logPlayer = out.logPlayer;
            _answer.logAuth = out.logAuth;
            _answer.logClient = out.logClient;
        }
        Respond(Handle(), false);
    }

    // On a worker: the route's handler.
    HttpResponse Handle() {
        HttpResponse out;
        out.logPlayer = _answer.logPlayer;
        out.logAuth = _answer.logAuth;
        out.logClient = _answer.logClient;
        const HttpServer::Handler* handler = _server.Route(_data);
        if (!handler) {
            HttpResponse missing =
                Refusal(404, "not_found", "The server could not handle this request.");
            missing.logPlayer = out.logPlayer;
            missing.logAuth = out.logAuth;
            missing.logClient = out.logClient;
            return missing;
        }
        try {
            (*handler)(HttpRequest(_data), out);
        } catch (...) {
            out = Refusal(500, "internal", "The server failed.");
        }
        return out;
    }

    // Sends the answer from the thread that has it: a worker (the loop
    // leaves the connection alone while a job is out) or the loop itself.
    // What the socket does not take at once, the loop writes.
    void Respond(HttpResponse out, bool close) {
        ++_served;
        bool headRead = _parser && _parser->is_header_done();
        bool keep = !close && !_server.stopping && headRead && _parser->keep_alive() &&
                    _served < _server.options.keepAliveRequests;
        bool oldClient = headRead && _parser->get().version() == 10;
        _head.clear();
        _head += "HTTP/1.1 ";
        _head += std::to_string(out.status);
        _head += ' ';
        _head += http::obsolete_reason(static_cast<http::status>(out.status));
        // Answers are for one player at one moment: no proxy or client keeps them.
        _head += "\r\nCache-Control: no-store\r\nContent-Type: ";
        _head += out.contentType;
        _head += "\r\n";
        for (const auto& [name, value] : out.headers) {
            if (name.find_first_of("\r\n:") != std::string::npos ||
                value.find_first_of("\r\n") != std::string::npos)
                continue;
            _head += name;
            _head += ": ";
            _head += value;
            _head += "\r\n";
        }
        _head += "Content-Length: ";
        _head += std::to_string(out.body.size());
        _head += !keep ? "\r\nConnection: close" : oldClient ? "\r\nConnection: keep-alive" : "";
        _head += "\r\n\r\n";
        _body = std::move(out.body);
        _logged = std::move(out);
        // Most answers go out whole in this one call.
        iovec parts[2] = {{_head.data(), _head.size()}, {_body.data(), _body.size()}};
        msghdr message{};
        message.msg_iov = parts;
        message.msg_iovlen = 2;
        ssize_t n = ::sendmsg(_socket.native_handle(), &message, MSG_NOSIGNAL | MSG_DONTWAIT);
        bool failed = n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR;
        _sent = n > 0 ? static_cast<size_t>(n) : 0;
        auto finish = [self = shared_from_this(), keep, failed] {
            self->FinishWrite(keep, failed);
        };
        if (_loop.context.get_executor().running_in_this_thread())
            finish();
        else
            net::post(_loop.context, std::move(finish));
    }

    void FinishWrite(bool keep, bool failed) {
        _phase = Phase::WRITING;
        size_t total = _head.size() + _body.size();
        if (failed || _sent >= total)
            return OnWritten(failed ? ErrorCode(net::error::broken_pipe) : ErrorCode(), keep);
        std::array<net::const_buffer, 2> rest;
        if (_sent < _head.size()) {
            rest = {net::buffer(_head.data() + _sent, _head.size() - _sent), net::buffer(_body)};
        } else {
            size_t from = _sent - _head.size();
            rest = {net::const_buffer(), net::buffer(_body.data() + from, _body.size() - from)};
        }
        SetDeadline(_server.options.ioTimeoutSeconds);
        net::async_write(_socket, rest, [self = shared_from_this(), keep](ErrorCode ec, size_t) {
            self->OnWritten(ec, keep);
        });
    }

    void OnWritten(ErrorCode ec, bool keep) {
        if (_server.logger) {
            int64_t micros =
                std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - _started)
                    .count();
            _server.logger(HttpRequest(_data), _logged, _body.size(), micros);
        }
        _logged = HttpResponse();
        _body = std::string();
        if (ec) return Close();
        if (!keep) return Linger();
        _parser.reset();
        _data = HttpRequestData();
        if (_buffer.size() == 0) _buffer.shrink_to_fit();
        WaitForRequest(false);
    }

    // The answer is out and the connection ends: the client sees its end at
    // once; what it still sends is dropped until it closes, for a moment.
    void Linger() {
        _phase = Phase::LINGERING;
        ErrorCode ignored;
        _socket.shutdown(tcp::socket::shutdown_send, ignored);
        SetDeadline(Clock::now() + kLingerTime);
        _buffer.clear();
        _buffer.shrink_to_fit();
        _lingered = 0;
        Discard();
    }
    void Discard() {
        _socket.async_read_some(net::buffer(_loop.sink),
                                [self = shared_from_this()](ErrorCode ec, size_t n) {
                                    self->_lingered += n;
                                    if (ec || self->_lingered > kLingerBytes) return self->Close();
                                    self->Discard();
                                });
    }

    void Close() {
        if (_phase == Phase::CLOSED) return;
        _phase = Phase::CLOSED;
        _deadline = kNever;
        ErrorCode ignored;
        _socket.close(ignored);
        _loop.sessions.erase(this);
        _server.connections.Close(_address, _capped);
        _parser.reset();
    }

    Impl& _server;
    Loop& _loop;
    tcp::socket _socket;
    std::string _address;
    bool _capped;
    Phase _phase = Phase::WAITING;
    Clock::time_point _deadline = kNever;
    Clock::time_point _started;
    beast::flat_buffer _buffer;
    std::optional<http::request_parser<http::string_body>> _parser;
    HttpRequestData _data;
    HttpResponse _answer;
    std::optional<HttpResponse> _deferred;
    bool _hasBody = false, _expectsContinue = false;
    int _served = 0;
    // The answer on its way: its head, its body and how much is sent.
    std::string _head, _body;
    size_t _sent = 0;
    HttpResponse _logged;
    size_t _lingered = 0;
};

// A connection over a cap gets this and is closed: the client may try
// again later, and nothing of it is read.
void RefuseConnection(tcp::socket socket) {
    static const std::string kBusy =
        "HTTP/1.1 503 Service Unavailable\r\nRetry-After: 5\r\nCache-Control: no-store\r\n"
        "Content-Type: application/json; charset=utf-8\r\nConnection: close\r\nContent-Length: " +
        std::to_string(JsonRefusal("too_many_connections",
                                   "Too many connections. Try again "
                                   "shortly.")
                           .size()) +
        "\r\n\r\n" +
        JsonRefusal("too_many_connections", "Too many connections. Try again shortly.");
    ErrorCode ignored;
    socket.non_blocking(true, ignored);
    // One small write that the fresh socket's buffer always takes.
    socket.write_some(net::buffer(kBusy), ignored);
    socket.shutdown(tcp::socket::shutdown_both, ignored);
    socket.close(ignored);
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
                auto session = std::make_shared<Session>(*this, target, std::move(socket),
                                                         std::move(address), capped);
                session->Start();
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
        auto now = Clock::now();
        std::vector<Session*> all(loop.sessions.begin(), loop.sessions.end());
        for (Session* s : all) s->Expire(now);
        if (&loop == loops[0].get()) GiveBackMemory();
        if (loop.stopping) {
            for (Session* s : all) s->StopIfIdle();
            if (loop.sessions.empty()) return;  // nothing left: the loop may end
        }
        Sweep(loop);
    });
}

}  // namespace

struct HttpServer::Impl : ServerCore {
    using ServerCore::ServerCore;
};

// --- HttpRequest -------------------------------------------------------------

const std::string& HttpRequest::method() const {
    return _data.method;
}
const std::string& HttpRequest::path() const {
    return _data.path;
}
const std::string& HttpRequest::body() const {
    return _data.body;
}
const std::string& HttpRequest::remoteAddress() const {
    return _data.remote;
}
std::string HttpRequest::Header(const char* name) const {
    if (!_data.fields) return {};
    auto found = _data.fields->find(name);
    return found == _data.fields->end() ? std::string() : std::string(found->value());
}
bool HttpRequest::HasHeader(const char* name) const {
    return _data.fields && _data.fields->find(name) != _data.fields->end();
}
std::optional<std::string> HttpRequest::Query(const char* name) const {
    for (const auto& [key, value] : _data.params)
        if (key == name) return value;
    return std::nullopt;
}
std::vector<std::pair<std::string, std::string>> HttpRequest::QueryPairs() const {
    return _data.params;
}
std::optional<uint64_t> HttpRequest::ContentLength() const {
    if (!HasHeader("Content-Length")) return std::nullopt;
    const std::string text = Header("Content-Length");
    uint64_t value = 0;
    if (text.empty() || text.size() > 19) return UINT64_MAX;  // unreadable: too large
    for (char c : text) {
        if (c < '0' || c > '9') return UINT64_MAX;
        value = value * 10 + static_cast<uint64_t>(c - '0');
    }
    return value;
}
bool HttpRequest::Chunked() const {
    return HasHeader("Transfer-Encoding");
}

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
            std::vector<Session*> all(loop.sessions.begin(), loop.sessions.end());
            for (Session* session : all) session->StopIfIdle();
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
