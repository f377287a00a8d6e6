/*
 * Turns a request target into a decoded path and query pairs, and answers the handlers' questions
 * about a request. ParseTarget fills the HttpRequestData that HttpRequest then reads through a
 * reference, so that data must outlive the HttpRequest. Headers are not copied there: they are
 * looked up through a pointer to Beast's fields, which may be null and then counts as having no
 * headers.
 */
#include "platform/server/http_request_data.h"

#include <cstdint>

#include "platform/server/http_server.h"

namespace dg {
inline namespace server_http {
namespace {

// %XX escapes, and in a query '+' for a space.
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
        // Two characters must follow the '%'. "%2F" gives 2 * 16 + 15 = 47, a slash, while a
        // broken escape such as "%4" at the end or "%zz" is kept as it stands.
        if (c == '%' && i + 2 < text.size()) {
            int high = hex(text[i + 1]), low = hex(text[i + 2]);
            if (high >= 0 && low >= 0) {
                out += static_cast<char>(high * 16 + low);
                i += 2;
                continue;
            }
        }
        // An escaped plus never gets here, so "%2B" stays '+' even in a query.
        out += plusIsSpace && c == '+' ? ' ' : c;
    }
    return out;
}

}  // namespace

void ParseTarget(std::string_view target, HttpRequestData& data) {
    size_t mark = target.find('?');
    // Split before decoding, so an escaped "%3F" remains part of the path.
    data.path = Decode(target.substr(0, mark), false);
    data.params.clear();
    if (mark == std::string_view::npos) return;
    std::string_view query = target.substr(mark + 1);
    size_t hash = query.find('#');
    if (hash != std::string_view::npos) query = query.substr(0, hash);
    while (!query.empty()) {
        // Pairs are also cut before decoding, which keeps "%26" inside a value. "a=1&&b&=x" gives
        // (a, 1) and (b, empty): empty pairs and empty keys are skipped.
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
    // Beast compares field names without regard to case.
    auto found = _data.fields->find(name);
    return found == _data.fields->end() ? std::string() : std::string(found->value());
}
bool HttpRequest::HasHeader(const char* name) const {
    return _data.fields && _data.fields->find(name) != _data.fields->end();
}
std::optional<std::string> HttpRequest::Query(const char* name) const {
    // With a repeated key the first value wins; QueryPairs returns them all in order.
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
    // Nineteen digits stay below 2^64, so the sum cannot overflow.
    if (text.empty() || text.size() > 19) return UINT64_MAX;  // unreadable: too large
    for (char c : text) {
        if (c < '0' || c > '9') return UINT64_MAX;
        value = value * 10 + static_cast<uint64_t>(c - '0');
    }
    return value;
}
bool HttpRequest::Chunked() const {
    // The presence of the header decides, whatever its value.
    return HasHeader("Transfer-Encoding");
}

}  // namespace server_http
}  // namespace dg
