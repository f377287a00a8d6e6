#pragma once
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "online/models.h"
#include "platform/routine.h"

namespace dg {

// A query in insertion order; keys and values are percent-encoded when sent.
using ServerQuery = std::vector<std::pair<std::string, std::string>>;

// How one attempt ended.
enum class RequestOutcome {
    Success,
    NoInternet,    // simulateNoInternet: nothing was sent
    NetworkError,  // no answer: refused, unreachable, timed out
    RateLimited,   // 429: try again after retryAfter (or the usual pause)
    ServerError,   // 5xx: the server failed; the game panics
    Refused,       // any other status, or an answer that is not the model
};

// One attempt of one request to the course server.
class ServerRequest {
  public:
    static constexpr const char* LOCALHOST_BASE_URL = "localhost:5000/";
    // The production server; a setting, since it is the operator's to choose.
    static std::string PRODUCTION_BASE_URL();
    static std::string BASE_URL();
    // How much of an answer's body a failure log shows.
    static constexpr size_t LOGGED_BODY_BYTES = 300;

    RequestOutcome outcome() const { return _outcome; }
    bool IsServerInternalError() const { return _outcome == RequestOutcome::ServerError; }
    int status() const { return _status; }
    // A refusal's message for the player (the server's own when it sent one).
    const std::string& message() const { return _message; }
    double retryAfter() const { return _retryAfter; }
    // No answer in time from a server that took the connection.
    bool slow() const { return _slow; }
    // Sends the moderator's token, and only over https or to this machine.
    bool moderator = false;

    // The URL of a GET with `query`, as sent.
    static std::string Url(const std::string& path, const ServerQuery* query);

  protected:
    explicit ServerRequest(std::string path) : _path(std::move(path)) {}
    // One transfer; on success `_body` holds the answer.
    Routine Send(const ServerQuery* query, const std::string* body);
    // Marks a 2xx answer that is not the expected model as a refusal.
    void Unreadable();
    // Reads a successful answer into `out`.
    template <class Response>
    void Read(std::optional<Response>& out);

    std::string _path;
    std::string _body;
    RequestOutcome _outcome = RequestOutcome::NetworkError;
    int _status = 0;
    std::string _message;
    double _retryAfter = -1;
    bool _slow = false;
};

template <class Response>
void ReadResponse(const std::string& body, std::optional<Response>& out, bool& ok) {
    Response model;
    ok = FromJsonText(body, model);
    if (ok) out = std::move(model);
}
// An empty-model answer is any 2xx, whatever its body.
inline void ReadResponse(const std::string&, std::optional<EmptyModel>& out, bool& ok) {
    out = EmptyModel{};
    ok = true;
}

template <class Response>
void ServerRequest::Read(std::optional<Response>& out) {
    if (_outcome != RequestOutcome::Success) return;
    bool ok = false;
    ReadResponse(_body, out, ok);
    if (!ok) Unreadable();
}

template <class Response>
class GetServerRequest : public ServerRequest {
  public:
    GetServerRequest(std::string path, ServerQuery query = {})
        : ServerRequest(std::move(path)), _query(std::move(query)) {}

    Routine Execute() {
        _response.reset();
        co_await Send(&_query, nullptr);
        Read(_response);
    }
    const std::optional<Response>& response() const { return _response; }

  private:
    ServerQuery _query;
    std::optional<Response> _response;
};

template <class Request, class Response>
class PostServerRequest : public ServerRequest {
  public:
    PostServerRequest(std::string path, Request request)
        : ServerRequest(std::move(path)), _request(std::move(request)) {}

    Routine Execute() {
        _response.reset();
        std::string body = ToJsonText(_request);
        co_await Send(nullptr, &body);
        Read(_response);
    }
    const std::optional<Response>& response() const { return _response; }

  private:
    Request _request;
    std::optional<Response> _response;
};

}  // namespace dg
