#pragma once
// The course server's HTTP side, over Boost.Beast on Asio, which nothing
// outside src/platform/server/ sees. Connections are served by a few event
// loops, so an idle or slow connection holds no thread; the checks and the
// handlers run on a pool of worker threads, fed by a bounded queue.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace dg {
// The game's HTTP client has types of the same names (platform/http_client.h)
// and both are linked into some tests: these live in a namespace of their
// own, so that the two never share a symbol, and are still named dg::...
inline namespace server_http {

// What the HTTP layer read of one request (its own type, in the .cpp).
struct HttpRequestData;

// A request as handlers see it. The body is empty in the early check,
// which runs before it is read.
class HttpRequest {
  public:
    explicit HttpRequest(const HttpRequestData& data) : _data(data) {}
    const std::string& method() const;
    const std::string& path() const;
    const std::string& body() const;
    const std::string& remoteAddress() const;
    // Empty when absent.
    std::string Header(const char* name) const;
    bool HasHeader(const char* name) const;
    std::optional<std::string> Query(const char* name) const;
    std::vector<std::pair<std::string, std::string>> QueryPairs() const;
    // The Content-Length the client announced (nothing without one).
    std::optional<uint64_t> ContentLength() const;
    // Whether the request announces a body that is not Content-Length framed.
    bool Chunked() const;

  private:
    const HttpRequestData& _data;
};

struct HttpResponse {
    int status = 200;
    std::string body;
    std::string contentType = "application/json; charset=utf-8";
    std::vector<std::pair<std::string, std::string>> headers;
    // A short code for the access log ("" for success).
    std::string logError;
    // Who asked, for the access log: never the raw device id. The client's
    // address when it is not the peer's (behind a trusted proxy).
    std::string logPlayer, logAuth, logClient;
};

class HttpServer {
  public:
    struct Options {
        // Worker threads for the checks and the handlers (which may wait
        // on the database).
        int threads = 16;
        // Event loops that read and write the connections (0: one per
        // available core, at most 4).
        int ioThreads = 0;
        // Requests waiting for a worker; past this they are answered 503
        // with Retry-After at once.
        int queueLimit = 1024;
        int backlog = 1024;
        // A connection ends after this many requests, or when it waits this
        // long for the next one.
        int keepAliveRequests = 1000;
        int keepAliveSeconds = 5;
        // The request head (line and headers) must arrive whole within this
        // time of the connection opening or of its first byte; the body within
        // `bodyTimeoutSeconds` of the head; an answer must be taken by the
        // client within `ioTimeoutSeconds`.
        int headTimeoutSeconds = 10;
        int bodyTimeoutSeconds = 30;
        int ioTimeoutSeconds = 10;
        // Open connections in all (0: as many as the open-file limit allows)
        // and from one peer address. The addresses in `uncappedAddresses`
        // (the trusted proxies, whose connections carry many clients) have no
        // cap of their own.
        int maxConnections = 0;
        int maxConnectionsPerAddress = 512;
        std::vector<std::string> uncappedAddresses;
        // SO_REUSEPORT: several processes share the port, and the kernel
        // spreads connections between them. Off, a port in use is refused.
        bool sharePort = false;
    };
    using Handler = std::function<void(const HttpRequest&, HttpResponse&)>;
    // Sees the headers before the body is read; true means `response` is the
    // answer, and the body is then never read. A client that waits for
    // "100 Continue" is checked twice: before the 100 (`beforeContinue`;
    // a check with side effects, such as taking a rate token, waits for the
    // second) and again once its body is in.
    using EarlyCheck = std::function<bool(const HttpRequest&, HttpResponse&, bool beforeContinue)>;
    // Called once per answered request with the time it took, in microseconds.
    using Logger =
        std::function<void(const HttpRequest&, const HttpResponse&, size_t bytes, int64_t micros)>;

    explicit HttpServer(Options options);
    ~HttpServer();
    HttpServer(const HttpServer&) = delete;
    HttpServer& operator=(const HttpServer&) = delete;

    void Get(const std::string& path, Handler handler);
    void Post(const std::string& path, Handler handler);
    void SetEarlyCheck(EarlyCheck check);
    void SetLogger(Logger logger);

    // Binds `host`:`port` (0: any free port); returns the port, or -1 (with
    // `error` saying why, when given).
    int Bind(const std::string& host, int port, std::string* error = nullptr);
    // Serves until Stop; requests in flight finish first, idle connections
    // are closed.
    bool Run();
    void Stop();

    // The most connections this server keeps open (after raising the
    // open-file limit), and how many are open now.
    int ConnectionLimit() const;
    int OpenConnections() const;

    // Raises the soft limit of open files to the hard one; returns the new
    // soft limit.
    static long RaiseOpenFileLimit();

  private:
    struct Impl;
    std::unique_ptr<Impl> _impl;
};

}  // namespace server_http
}  // namespace dg
