/*
 * Turns tagged UTF-8 text into code points that each carry a complete style. The parser walks the
 * bytes once: a '<' is first offered to the Styler as a tag, and whatever it refuses is decoded as
 * ordinary text. The Styler keeps the open tags, and its current style is copied into each
 * character, so later stages need no knowledge of tags. Stripping runs the same parser and encodes
 * the code points again, so both agree on what counts as a tag.
 */
#include "platform/ui/rich_text.h"

#include <charconv>
#include <optional>

namespace dg {

namespace {
constexpr char32_t kReplacement = 0xFFFD;

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Removes one pair of matching quotes; a lone or mismatched quote stays and makes the value fail
// to parse later.
std::string_view Unquote(std::string_view v) {
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
        return v.substr(1, v.size() - 2);
    return v;
}

// Accepts 3, 4, 6 or 8 hex digits after '#', or one of the lowercase names below; the match is
// case sensitive.
std::optional<Color> ParseColor(std::string_view v) {
    v = Unquote(v);
    if (!v.empty() && v[0] == '#') {
        std::string_view hex = v.substr(1);
        int digits[8];
        // Stops at eight digits to stay within the array; longer input is turned down by the
        // length switch.
        for (size_t i = 0; i < hex.size() && i < 8; ++i)
            if ((digits[i] = HexDigit(hex[i])) < 0) return std::nullopt;
        auto pair = [&](int i) { return (digits[i] * 16 + digits[i + 1]) / 255.0f; };
        // Times 17 repeats the digit: 8 becomes 0x88 = 136, and f becomes 255, so short forms
        // reach full intensity.
        auto single = [&](int i) { return digits[i] * 17 / 255.0f; };
        switch (hex.size()) {
            case 3:
                return Color{single(0), single(1), single(2), 1};
            case 4:
                return Color{single(0), single(1), single(2), single(3)};
            case 6:
                return Color{pair(0), pair(2), pair(4), 1};
            case 8:
                return Color{pair(0), pair(2), pair(4), pair(6)};
            default:
                return std::nullopt;
        }
    }
    struct Named {
        const char* name;
        uint32_t rgb;
    };
    static const Named kNamed[] = {
        {"white", 0xFFFFFF}, {"black", 0x000000},  {"red", 0xFF0000},    {"green", 0x008000},
        {"blue", 0x0000FF},  {"yellow", 0xFFFF00}, {"orange", 0xFFA500}, {"purple", 0x800080},
        {"grey", 0x808080},  {"gray", 0x808080},   {"cyan", 0x00FFFF},   {"magenta", 0xFF00FF},
        {"lime", 0x00FF00}};
    for (const Named& n : kNamed)
        if (v == n.name) return Color::Hex(n.rgb);
    return std::nullopt;
}

// A percentage refers to the base size, not to an enclosing size tag: with a base of 36, "170%"
// gives 61.2 at any depth.
std::optional<float> ParseSize(std::string_view v, float baseSize) {
    v = Unquote(v);
    bool percent = !v.empty() && v.back() == '%';
    if (percent) v.remove_suffix(1);
    float n = 0;
    auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), n);
    // The whole value must be a number, so "18px" fails. Writing !(n > 0) also refuses NaN, which
    // n <= 0 would let through.
    if (ec != std::errc() || end != v.data() + v.size() || !(n > 0) || n > 100000)
        return std::nullopt;
    return percent ? baseSize * n / 100 : n;
}

// Colors and sizes are stacks, so closing a tag brings back the enclosing value; bold needs just a
// depth count. Each kind is tracked apart, so tags of different kinds may close in any order.
struct Styler {
    TextStyle base;
    std::vector<Color> colors;
    std::vector<float> sizes;
    int bold = 0;

    TextStyle Current() const {
        TextStyle s = base;
        // The base alpha multiplies the tag's alpha, so fading the whole text also fades its
        // colored parts: 0.5 on 0.5 gives 0.25.
        if (!colors.empty()) s.color = colors.back().WithAlpha(colors.back().a * base.color.a);
        if (!sizes.empty()) s.size = sizes.back();
        s.bold = base.bold || bold > 0;
        return s;
    }

    // Applies a tag's effect; false when it is not a tag we know (shown as text).
    bool Apply(std::string_view tag) {
        if (tag == "b") return ++bold, true;
        if (tag == "/b") return bold > 0 ? (--bold, true) : false;
        if (tag == "/color") return colors.empty() ? false : (colors.pop_back(), true);
        if (tag == "/size") return sizes.empty() ? false : (sizes.pop_back(), true);
        if (tag.starts_with("color=")) {
            auto c = ParseColor(tag.substr(6));
            if (c) colors.push_back(*c);
            return c.has_value();
        }
        if (tag.starts_with("size=")) {
            auto s = ParseSize(tag.substr(5), base.size);
            if (s) sizes.push_back(*s);
            return s.has_value();
        }
        return false;
    }
};

// Decodes one code point at `i` and advances past it.
char32_t NextCodepoint(std::string_view t, size_t& i) {
    unsigned char c = static_cast<unsigned char>(t[i]);
    if (c < 0x80) {
        ++i;
        return c;
    }
    // The lead byte's high bits tell how many continuation bytes follow; -1 marks a byte that
    // cannot start a sequence.
    int extra = (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
    // On a bad lead byte or a sequence cut off by the end of the text, only one byte is consumed,
    // so decoding always moves forward and can pick up again at the next byte.
    if (extra < 0 || i + extra >= t.size()) {
        ++i;
        return kReplacement;
    }
    // Keeps the lead byte's payload bits. For C3 A9 the mask is 0x1F, leaving 3, and the loop then
    // makes (3 << 6) | 0x29 = 0xE9.
    char32_t cp = c & (0x3F >> extra);
    for (int k = 1; k <= extra; ++k) {
        unsigned char cc = static_cast<unsigned char>(t[i + k]);
        if ((cc & 0xC0) != 0x80) {
            ++i;
            return kReplacement;
        }
        cp = (cp << 6) | (cc & 0x3F);
    }
    i += extra + 1;
    // The smallest code point that needs each length, indexed by the number of extra bytes. It
    // catches overlong forms, which are consumed whole and yield a single replacement character.
    static const char32_t kMin[] = {0, 0x80, 0x800, 0x10000};
    if (cp < kMin[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return kReplacement;
    return cp;
}
}  // namespace

std::u32string DecodeUtf8(std::string_view text) {
    std::u32string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) out.push_back(NextCodepoint(text, i));
    return out;
}

// Picks the shortest form for the value: U+20AC falls in the three-byte range and becomes E2 82
// AC.
void AppendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

std::vector<StyledChar> ParseRichText(std::string_view text, const TextStyle& base, bool rich) {
    std::vector<StyledChar> out;
    // Every character uses up at least one byte, so the byte count is an upper bound.
    out.reserve(text.size());
    Styler styler{base, {}, {}, 0};
    size_t i = 0;
    while (i < text.size()) {
        if (rich && text[i] == '<') {
            size_t close = text.find('>', i + 1);
            // Another '<' before the '>' means this one opens no tag. In "a < b <b>c" the first
            // '<' is shown and <b> still takes effect.
            size_t reopen = text.find('<', i + 1);
            if (close != std::string_view::npos &&
                (reopen == std::string_view::npos || reopen > close) &&
                styler.Apply(text.substr(i + 1, close - i - 1))) {
                i = close + 1;
                continue;
            }
        }
        char32_t cp = NextCodepoint(text, i);
        out.push_back({cp, styler.Current()});
    }
    return out;
}

std::string StripRichText(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    // Only the code points are kept, so the default style passed as the base has no influence on
    // the result.
    for (const StyledChar& c : ParseRichText(text, TextStyle{}, true)) AppendUtf8(out, c.codepoint);
    return out;
}

}  // namespace dg
