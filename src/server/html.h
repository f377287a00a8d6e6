#pragma once
// Text that goes into the web pages: every name a player chose passes
// through HtmlEscape, in element text and in attribute values alike.
#include <string>
#include <string_view>

namespace dg {

// & < > " ' as character references; bytes that are not valid UTF-8 (and
// control characters other than tab and newline) as U+FFFD.
std::string HtmlEscape(std::string_view text);

// "40% clear rate", "< 1% clear rate", as the game's course rows say it.
std::string ClearRateText(int cleared, int runs);

}  // namespace dg
