/*
 * Turns player-chosen text and clear counts into strings for the web pages. HtmlEscape walks its
 * input one UTF-8 sequence at a time, using Utf8Length to decide whether to copy, escape or
 * replace what it finds.
 */
#include "server/html.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace dg {

namespace {

// The length of the valid UTF-8 sequence at `i`, or 0.
size_t Utf8Length(std::string_view s, size_t i) {
    auto byte = [&](size_t k) { return static_cast<uint8_t>(s[k]); };
    uint8_t b = byte(i);
    size_t n = b < 0x80 ? 1 : (b >> 5) == 0x6 ? 2 : (b >> 4) == 0xE ? 3 : (b >> 3) == 0x1E ? 4 : 0;
    if (n == 0 || i + n > s.size()) return 0;
    uint32_t cp = n == 1 ? b : n == 2 ? (b & 0x1Fu) : n == 3 ? (b & 0x0Fu) : (b & 0x07u);
    for (size_t k = 1; k < n; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80) return 0;
        cp = (cp << 6) | (byte(i + k) & 0x3Fu);
    }
    // The smallest code point that needs n bytes: C0 80 decodes to 0, below 0x80, so this overlong
    // form is refused, as are surrogates.
    static constexpr uint32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (cp < kSmallest[n] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
    return n;
}

}  // namespace

std::string HtmlEscape(std::string_view text) {
    std::string out;
    out.reserve(text.size() + 16);
    for (size_t i = 0; i < text.size();) {
        char c = text[i];
        size_t n = Utf8Length(text, i);
        if (n == 0 || (n == 1 && static_cast<uint8_t>(c) < 0x20 && c != '\t' && c != '\n') ||
            c == 0x7F) {
            out += "\xEF\xBF\xBD";
            // Only one byte is skipped, so a cut-off E2 82 at the end gives two replacement
            // characters and a valid character after a bad byte is kept.
            ++i;
            continue;
        }
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            case '\'':
                out += "&#39;";
                break;
            default:
                out.append(text.substr(i, n));
        }
        i += n;
    }
    return out;
}

std::string ClearRateText(int cleared, int runs) {
    double p = runs > 0 ? std::clamp(static_cast<double>(cleared) / runs, 0.0, 1.0) * 100 : 0;
    // 1 of 300 gives "< 1" instead of rounding to 0; 0 runs give "0". The '<' is raw here, so it
    // needs HtmlEscape before it enters markup.
    std::string number = p > 0 && p < 1 ? "< 1" : std::to_string(static_cast<int>(std::lround(p)));
    return number + "% clear rate";
}

}  // namespace dg
