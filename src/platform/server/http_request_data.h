#pragma once
// What the HTTP layer read of one request, behind HttpRequest; only
// src/platform/server/ sees it (and Beast).
// The server's library builds with BOOST_BEAST_USE_STD_STRING_VIEW, so that
// Beast's string_view is the standard one.
#include <boost/beast/http/fields.hpp>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace dg {
inline namespace server_http {

struct HttpRequestData {
    std::string method, path, body, remote;
    std::vector<std::pair<std::string, std::string>> params;
    const boost::beast::http::fields* fields = nullptr;
};

// Splits a request target into its decoded path and query pairs.
void ParseTarget(std::string_view target, HttpRequestData& data);

}  // namespace server_http
}  // namespace dg
