#pragma once
// The course server's HTTP side, over cpp-httplib, which nothing outside
// src/platform/ sees. Handlers run on a pool of worker threads.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace httplib {
struct Request;
}

namespace dg {

// A request as handlers see it. The body is empty in the early check,
// which runs before it is read.
class HttpRequest {
  public:
    explicit HttpRequest(const httplib::Request& request) : _request(request) {}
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
    const httplib::Request& _request;
};

struct HttpResponse {
    int status = 200;
    std::string body;
    // Never a type cpp-httplib compresses on its own: it would spend ~20 ms
    // of brotli on each page for any client that asks.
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
        int threads = 64;
        int backlog = 1024;
        int keepAliveRequests = 1000;
        int keepAliveSeconds = 5;
        int ioTimeoutSeconds = 10;
    };
    using Handler = std::function<void(const HttpRequest&, HttpResponse&)>;
    // Sees the headers before the body is read; true means `response` is the
    // answer, and the body is then never read. A client that waits for
    // "100 Continue" is checked twice: before the 100 (`beforeContinue`;
    // a check with side effects, such as taking a rate token, waits for the
    // second) and again before its body.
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

    // Binds `host`:`port` (0: any free port); returns the port, or -1.
    int Bind(const std::string& host, int port);
    // Serves until Stop; in-flight requests finish first.
    bool Run();
    void Stop();

  private:
    struct Impl;
    std::unique_ptr<Impl> _impl;
};

}  // namespace dg
