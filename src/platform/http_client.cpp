/*
 * Runs HTTP transfers on one curl multi handle without blocking the game loop. Start configures a
 * transfer and queues it; Poll then drives curl, picks up completed transfers and passes them to
 * Finish, which fills in the response and releases the handle. Coroutines wait through
 * AwaitTransfer, which shares one poll among all waiters in a frame. `_active` counts queued
 * transfers that have not finished, and at zero both Poll and WaitForActivity return at once. The
 * helpers at the end build percent-encoded query strings.
 */
#include "platform/http_client.h"

#include <curl/curl.h>

#include <cctype>
#include <cstdlib>

#include "platform/game_clock.h"

namespace dg {

namespace {

size_t WriteBody(char* data, size_t size, size_t count, void* user) {
    auto* body = static_cast<std::string*>(user);
    size_t n = size * count;
    // Returning less than given makes curl end the transfer with an error.
    if (body->size() + n > HttpClient::kMaxBody) return 0;
    body->append(data, n);
    return n;
}

// Curl calls this once per header line, and the line is not null-terminated. The name is compared
// without regard to case, so "Retry-After: 5" stores 5; strtod skips the space before the number
// and stops at the line ending.
size_t ReadHeader(char* data, size_t size, size_t count, void* user) {
    auto* response = static_cast<HttpResponse*>(user);
    size_t n = size * count;
    std::string_view line(data, n);
    constexpr std::string_view name = "retry-after:";
    if (line.size() > name.size()) {
        bool match = true;
        for (size_t i = 0; i < name.size(); ++i)
            if (std::tolower(static_cast<unsigned char>(line[i])) != name[i]) match = false;
        if (match) {
            std::string value(line.substr(name.size()));
            char* end = nullptr;
            double seconds = std::strtod(value.c_str(), &end);
            // Only the delta-seconds form; an HTTP date leaves the default pause.
            if (end != value.c_str() && seconds >= 0 && seconds < 3600)
                response->retryAfter = seconds;
        }
    }
    return n;
}

}  // namespace

HttpClient& HttpClient::Shared() {
    // Never destroyed: transfers owned by static objects may outlive main.
    static HttpClient* client = new HttpClient();
    return *client;
}

HttpClient::HttpClient() {
    curl_global_init(CURL_GLOBAL_DEFAULT);
    _multi = curl_multi_init();
}

std::unique_ptr<HttpTransfer> HttpClient::Start(const HttpRequest& request) {
    std::unique_ptr<HttpTransfer> t(new HttpTransfer());
    // Set before anything can fail, because the destructor and Finish reach the client through it.
    t->_client = this;
    CURL* easy = curl_easy_init();
    if (!easy) {
        // A failure comes back as a transfer that is already done, so AwaitTransfer ends without
        // waiting and the caller finds the error in the response.
        t->_response.networkError = true;
        t->_response.error = "could not create a transfer";
        t->_done = true;
        return t;
    }
    t->_easy = easy;
    // Curl does not copy the data given to CURLOPT_POSTFIELDS, so the body has to live in the
    // transfer, not in the caller's request.
    t->_body = request.body;
    curl_easy_setopt(easy, CURLOPT_URL, request.url.c_str());
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    // Redirects are not followed: a 3xx answer is returned with its own status.
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS,
                     static_cast<long>(request.connectTimeout * 1000));
    curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, static_cast<long>(request.timeout * 1000));
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, WriteBody);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &t->_response.body);
    curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, ReadHeader);
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, &t->_response);
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, t->_errorBuffer);
    // Lets Poll get from a curl handle back to its transfer. This pointer, like the buffers above,
    // requires the transfer to stay at one address until the handle is removed.
    curl_easy_setopt(easy, CURLOPT_PRIVATE, t.get());
    curl_easy_setopt(easy, CURLOPT_ACCEPT_ENCODING, "");  // gzip when the server offers it
    if (request.method == "POST") {
        curl_easy_setopt(easy, CURLOPT_POST, 1L);
        curl_easy_setopt(easy, CURLOPT_POSTFIELDS, t->_body.data());
        // The explicit size lets a body contain zero bytes, which would otherwise end it early.
        curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE,
                         static_cast<curl_off_t>(t->_body.size()));
    } else {
        curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
    }
    curl_slist* headers = nullptr;
    // No "Expect: 100-continue" round trip before a small body.
    headers = curl_slist_append(headers, "Expect:");
    for (const auto& [key, value] : request.headers) {
        std::string line = key + ": " + value;
        headers = curl_slist_append(headers, line.c_str());
    }
    // Curl keeps using this list during the transfer, so it is freed in the destructor, after the
    // handle is gone.
    t->_headers = headers;
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headers);

    if (curl_multi_add_handle(static_cast<CURLM*>(_multi), easy) != CURLM_OK) {
        t->_response.networkError = true;
        t->_response.error = "could not start the transfer";
        // Marked done without having been counted, so Remove will not lower `_active` for it.
        t->_done = true;
        return t;
    }
    ++_active;
    return t;
}

void HttpClient::Poll() {
    if (_active == 0) return;
    auto* multi = static_cast<CURLM*>(_multi);
    int running = 0;
    curl_multi_perform(multi, &running);
    int left = 0;
    while (CURLMsg* msg = curl_multi_info_read(multi, &left)) {
        if (msg->msg != CURLMSG_DONE) continue;
        HttpTransfer* t = nullptr;
        curl_easy_getinfo(msg->easy_handle, CURLINFO_PRIVATE, &t);
        // Finish removes the handle, which invalidates `msg`; the result is passed by value and
        // `msg` is not read again.
        if (t) t->Finish(msg->data.result);
    }
}

void HttpClient::PollOncePerFrame() {
    int64_t frame = GameClock::FrameCount();
    // With ten coroutines waiting, the first to resume in a frame polls and the other nine return
    // here.
    if (frame == _polledFrame) return;
    _polledFrame = frame;
    Poll();
}

void HttpClient::WaitForActivity(int ms) {
    if (_active == 0) return;
    int fds = 0;
    curl_multi_poll(static_cast<CURLM*>(_multi), nullptr, 0, ms, &fds);
}

// Serves both a finished transfer and one destroyed in flight. The second is still counted, so its
// count is given back here; Finish has already done that for the first. A null handle makes a
// repeated call harmless.
void HttpClient::Remove(HttpTransfer* t) {
    if (!t->_easy) return;
    CURL* easy = static_cast<CURL*>(t->_easy);
    if (!t->_done) --_active;
    curl_multi_remove_handle(static_cast<CURLM*>(_multi), easy);
    curl_easy_cleanup(easy);
    t->_easy = nullptr;
}

void HttpTransfer::Finish(int code) {
    if (_done) return;
    _done = true;
    --_client->_active;
    CURL* easy = static_cast<CURL*>(_easy);
    if (code == CURLE_OK) {
        long status = 0;
        curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
        _response.status = static_cast<int>(status);
    } else {
        _response.networkError = true;
        _response.status = 0;
        _response.error =
            _errorBuffer[0] ? _errorBuffer : curl_easy_strerror(static_cast<CURLcode>(code));
        // WriteBody refusing data past kMaxBody arrives as this code, so curl's general text is
        // replaced by the actual cause.
        if (code == CURLE_WRITE_ERROR) _response.error = "the answer is too large";
        curl_off_t connected = 0;
        curl_easy_getinfo(easy, CURLINFO_CONNECT_TIME_T, &connected);
        // Tells a server that accepted the connection but ran out of time from one that was never
        // reached: the connect time stays 0 without a connection.
        _response.slow = code == CURLE_OPERATION_TIMEDOUT && connected > 0;
    }
    // The handle goes now, so that a finished transfer holds no socket.
    _client->Remove(this);
}

HttpTransfer::~HttpTransfer() {
    if (_client) _client->Remove(this);
    if (_headers) curl_slist_free_all(static_cast<curl_slist*>(_headers));
}

// The transfer is held by reference and must outlive this routine. Polling before the first check
// lets a new transfer start moving in the current frame.
Routine AwaitTransfer(HttpTransfer& transfer) {
    HttpClient::Shared().PollOncePerFrame();
    while (!transfer.done()) {
        co_await NextFrame();
        HttpClient::Shared().PollOncePerFrame();
    }
}

std::string PercentEncode(std::string_view text) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        // Unsigned, because a negative char would give a negative index into `hex`. Multi-byte
        // characters are encoded byte by byte: C3 A9 becomes "%C3%A9", and a space becomes "%20".
        auto u = static_cast<unsigned char>(c);
        if ((u >= '0' && u <= '9') || (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') ||
            c == '-' || c == '.' || c == '_' || c == '~') {
            out += c;
        } else {
            out += '%';
            out += hex[u >> 4];
            out += hex[u & 15];
        }
    }
    return out;
}

// Keeps the order and any repeated keys, and adds no leading "?": {q, "a b"} and {n, "1"} give
// "q=a%20b&n=1".
std::string QueryString(const std::vector<std::pair<std::string, std::string>>& query) {
    std::string out;
    for (const auto& [key, value] : query) {
        if (!out.empty()) out += '&';
        out += PercentEncode(key);
        out += '=';
        out += PercentEncode(value);
    }
    return out;
}

}  // namespace dg
