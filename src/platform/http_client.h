#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/routine.h"

namespace dg {

using HttpHeaders = std::vector<std::pair<std::string, std::string>>;

struct HttpRequest {
    std::string method = "GET";  // "GET" or "POST"
    std::string url;             // http:// or https:// only
    HttpHeaders headers;
    std::string body;  // sent as is with a POST
    // Seconds; a transfer that takes longer ends as a network error.
    double connectTimeout = 5;
    double timeout = 20;
};

struct HttpResponse {
    bool networkError = false;  // no HTTP answer at all (refused, timed out, cut off)
    bool slow = false;          // connected, but the answer took longer than the timeout
    int status = 0;             // the HTTP status when there was an answer
    std::string body;
    std::string error;       // what went wrong, for the log
    double retryAfter = -1;  // seconds from a Retry-After header, when it had a number
};

class HttpClient;

// One request in flight. It runs while this object lives; destroying it
// (for instance with the routine that waits for it) stops the transfer.
class HttpTransfer {
  public:
    ~HttpTransfer();
    HttpTransfer(const HttpTransfer&) = delete;
    HttpTransfer& operator=(const HttpTransfer&) = delete;

    bool done() const { return _done; }
    const HttpResponse& response() const { return _response; }

  private:
    friend class HttpClient;
    HttpTransfer() = default;
    void Finish(int curlCode);

    void* _easy = nullptr;
    void* _headers = nullptr;  // curl_slist
    HttpClient* _client = nullptr;
    std::string _body;  // kept alive for the upload
    HttpResponse _response;
    bool _done = false;
    char _errorBuffer[256] = {};
};

// Non-blocking HTTP on libcurl's multi interface. Transfers progress only
// when the client is polled, which the game does once per frame from the
// routines that wait for them.
class HttpClient {
  public:
    // Answers larger than this end as a network error.
    static constexpr size_t kMaxBody = 8u << 20;

    static HttpClient& Shared();

    // Starts a transfer; a bad URL ends it at once with a network error.
    std::unique_ptr<HttpTransfer> Start(const HttpRequest& request);
    // Moves every transfer along without blocking.
    void Poll();
    // Polls at most once per game frame.
    void PollOncePerFrame();
    // Blocks up to `ms` until a transfer has something to do (tests, tools).
    void WaitForActivity(int ms);
    int active() const { return _active; }

    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

  private:
    friend class HttpTransfer;
    HttpClient();
    void Remove(HttpTransfer* transfer);

    void* _multi = nullptr;
    int _active = 0;
    int64_t _polledFrame = -1;
};

// Waits, polling once per frame, until `transfer` is done.
Routine AwaitTransfer(HttpTransfer& transfer);

// RFC 3986 percent-encoding: everything but letters, digits and "-._~".
std::string PercentEncode(std::string_view text);
// "k1=v1&k2=v2" with keys and values percent-encoded, in the given order.
std::string QueryString(const std::vector<std::pair<std::string, std::string>>& query);

}  // namespace dg
