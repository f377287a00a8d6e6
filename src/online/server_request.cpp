/*
 * Builds one HTTP exchange with the course server, sends it and classifies the result. Url joins
 * the chosen base URL, the path and the query; Send adds the headers, waits for the transfer and
 * sets the outcome, status and message. Execute, in the header, awaits Send and then calls Read,
 * which parses the body and turns to Unreadable when it doesn't fit the model.
 */
#include "online/server_request.h"

#include "online/server_info.h"
#include "platform/http_client.h"
#include "platform/log.h"
#include "platform/settings_store.h"

namespace dg {

namespace {

std::string RedactOne(std::string text, const std::string& secret) {
    // An empty secret, such as the token of a request that has none, would match at every position
    // and the loop would never end.
    if (secret.empty()) return text;
    for (size_t at = text.find(secret); at != std::string::npos; at = text.find(secret, at))
        text.replace(at, secret.size(), "<redacted>");
    return text;
}

// Secrets never reach the log, wherever they turn up in a line: as they
// are, and as they read inside a URL.
std::string Redact(std::string text, const std::string& secret) {
    text = RedactOne(std::move(text), secret);
    return RedactOne(std::move(text), PercentEncode(secret));
}

// A token goes only where no one on the way can read it.
bool SafeForSecrets(const std::string& url) {
    if (url.rfind("https://", 0) == 0) return true;
    std::string rest = url.rfind("http://", 0) == 0 ? url.substr(7) : url;
    for (const char* host : {"localhost", "127.0.0.1", "[::1]"}) {
        const size_t n = std::string(host).size();
        if (rest.compare(0, n, host) == 0 && (rest.size() == n || rest[n] == ':' || rest[n] == '/'))
            return true;
    }
    return false;
}

// A 1000-byte body becomes its first 300 bytes followed by "... (1000 bytes)".
std::string Cut(const std::string& body) {
    if (body.size() <= ServerRequest::LOGGED_BODY_BYTES) return body;
    return body.substr(0, ServerRequest::LOGGED_BODY_BYTES) + "... (" +
           std::to_string(body.size()) + " bytes)";
}

}  // namespace

std::string ServerRequest::PRODUCTION_BASE_URL() {
    std::string url = SettingsStore::Main().GetString(ServerInfo::PRODUCTION_URL_KEY);
    // Url appends the path directly, so the base has to end in a slash.
    if (ServerInfo::IsUsableBaseUrl(url)) return ServerInfo::WithSlash(url);
    // No public server is run yet; the local one stands in.
    return LOCALHOST_BASE_URL;
}

std::string ServerRequest::BASE_URL() {
    if (ServerInfo::info && !ServerInfo::info->baseUrl.empty()) return ServerInfo::info->baseUrl;
    if (ServerInfo::info && ServerInfo::info->server == Server::LOCALHOST)
        return LOCALHOST_BASE_URL;
    return PRODUCTION_BASE_URL();
}

std::string ServerRequest::Url(const std::string& path, const ServerQuery* query) {
    std::string url = BASE_URL() + path;
    if (query && !query->empty()) url += "?" + QueryString(*query);
    return url;
}

// Both pointers are used inside the coroutine, so their targets must outlive it: Execute keeps the
// query in a member and the body in its own frame while it awaits.
Routine ServerRequest::Send(const ServerQuery* query, const std::string* body) {
    // Clears what an earlier attempt left, so that a request can be sent again; until an answer
    // arrives the outcome reads NetworkError.
    _outcome = RequestOutcome::NetworkError;
    _status = 0;
    _message.clear();
    _retryAfter = -1;
    _slow = false;
    _body.clear();
    if (ServerInfo::info && ServerInfo::info->simulateNoInternet) {
        _outcome = RequestOutcome::NoInternet;
        co_return;
    }
    HttpRequest request;
    request.url = Url(_path, query);
    const std::string deviceId = ServerInfo::DeviceId();
    const std::string token =
        moderator && SafeForSecrets(request.url) ? ServerInfo::ModeratorToken() : "";
    request.headers.push_back({"X-Device-Id", deviceId});
    if (!token.empty()) request.headers.push_back({"Authorization", "Bearer " + token});
    request.headers.push_back({"Accept", "application/json"});
    if (body) {
        request.method = "POST";
        request.body = *body;
        request.headers.push_back({"Content-Type", "application/json"});
    }
    std::unique_ptr<HttpTransfer> transfer = HttpClient::Shared().Start(request);
    co_await AwaitTransfer(*transfer);
    const HttpResponse& response = transfer->response();
    _status = response.status;
    _retryAfter = response.retryAfter;
    _slow = response.slow;
    if (!response.networkError && _status >= 200 && _status <= 299) {
        _outcome = RequestOutcome::Success;
        _body = response.body;
        co_return;
    }
    if (response.networkError) {
        _outcome = RequestOutcome::NetworkError;
    } else if (_status == 429) {
        // The message stays empty when the body can't be read as a ServerErrorModel; only a
        // refusal gets a substitute text.
        _outcome = RequestOutcome::RateLimited;
        ServerErrorModel refusal;
        if (FromJsonText(response.body, refusal)) _message = refusal.message;
    } else if (_status >= 500 && _status <= 599) {
        _outcome = RequestOutcome::ServerError;
    } else {
        // A 404 without a message of its own reads "The server refused the request (404)".
        _outcome = RequestOutcome::Refused;
        ServerErrorModel refusal;
        if (FromJsonText(response.body, refusal) && !refusal.message.empty())
            _message = refusal.message;
        else
            _message = "The server refused the request (" + std::to_string(_status) + ")";
    }
    Log::Error(Redact(Redact("url=" + request.method + " " + request.url, deviceId), token));
    Log::Error(response.networkError ? response.error : "status " + std::to_string(_status));
    if (!response.body.empty()) Log::Error(Redact(Redact(Cut(response.body), deviceId), token));
}

// The status keeps its 2xx value here, so callers must go by outcome() to learn whether a response
// was read.
void ServerRequest::Unreadable() {
    _outcome = RequestOutcome::Refused;
    _message = "The server sent an answer this version of the game can't read";
    Log::Error("url=" + _path + ": the answer is not the expected model");
}

}  // namespace dg
