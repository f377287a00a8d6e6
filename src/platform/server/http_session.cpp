#include <sys/socket.h>
#include <sys/uio.h>

#include <algorithm>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <cerrno>
#include <limits>

#include "platform/server/http_server_core.h"

namespace dg::http_internal {
namespace {

namespace beast = boost::beast;
namespace http = beast::http;
using ErrorCode = boost::system::error_code;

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

HttpResponse Refusal(int status, const char* code, const char* message) {
    HttpResponse out;
    out.status = status;
    out.body = JsonRefusal(code, message);
    out.logError = code;
    return out;
}

}  // namespace

// One connection, from accept to close. It lives on one loop; jobs it hands
// to the workers come back to that loop by a post.
class Session : public std::enable_shared_from_this<Session> {
  public:
    Session(ServerCore& server, Loop& loop, tcp::socket socket, std::string address, bool capped)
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

    // On a worker: the early check; true when `out` is the answer. Who the
    // check found asking is kept for the log.
    bool Refused(bool beforeContinue, HttpResponse& out) {
        if (!_server.early) return false;
        bool refused = false;
        try {
            refused = _server.early(HttpRequest(_data), out, beforeContinue);
        } catch (...) {
            refused = true;
            out = Refusal(500, "internal", "The server failed.");
        }
        if (!refused) KeepWho(out, _answer);
        return refused;
    }
    static void KeepWho(const HttpResponse& from, HttpResponse& to) {
        to.logPlayer = from.logPlayer;
        to.logAuth = from.logAuth;
        to.logClient = from.logClient;
    }

    // On a worker: the early check, then (for a request without a body) the
    // handler.
    void CheckOnWorker() {
        HttpResponse out;
        if (!Refused(_expectsContinue, out)) {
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
        // A client that waited for "100 Continue" has its second look, the
        // one with side effects, now that its body is in.
        HttpResponse out;
        if (_expectsContinue && Refused(false, out)) return Respond(std::move(out), false);
        Respond(Handle(), false);
    }

    // On a worker: the route's handler.
    HttpResponse Handle() {
        const HttpServer::Handler* handler = _server.Route(_data);
        HttpResponse out;
        if (handler) {
            KeepWho(_answer, out);
            try {
                (*handler)(HttpRequest(_data), out);
                return out;
            } catch (...) {
            }
        }
        out = handler ? Refusal(500, "internal", "The server failed.")
                      : Refusal(404, "not_found", "The server could not handle this request.");
        KeepWho(_answer, out);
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

    ServerCore& _server;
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

void StartSession(ServerCore& server, Loop& loop, tcp::socket socket, std::string address,
                  bool capped) {
    std::make_shared<Session>(server, loop, std::move(socket), std::move(address), capped)->Start();
}

void ExpireSessions(Loop& loop, Clock::time_point now) {
    // Copied first: a session may close (and leave the set) as it is cancelled.
    std::vector<Session*> all(loop.sessions.begin(), loop.sessions.end());
    for (Session* s : all) s->Expire(now);
}

void StopIdleSessions(Loop& loop) {
    std::vector<Session*> all(loop.sessions.begin(), loop.sessions.end());
    for (Session* s : all) s->StopIfIdle();
}

}  // namespace dg::http_internal
