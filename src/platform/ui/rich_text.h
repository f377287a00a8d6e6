#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "platform/color.h"

namespace dg {

struct TextStyle {
    Color color;
    float size = 36;  // canvas units per em
    bool bold = false;
};

struct StyledChar {
    char32_t codepoint = 0;
    TextStyle style;
};

// Decodes UTF-8 text into styled characters. With `rich`, these tags style
// what follows them until they are closed (or to the end when they are not):
//   <color=#RRGGBB> <color=#RRGGBBAA> <color=white> ... </color>
//   <size=18> (canvas units) <size=170%> (of the base size) ... </size>
//   <b> ... </b>
// Anything else between angle brackets, a closing tag with nothing open or a
// '<' without '>' is shown as it is written. Invalid UTF-8 becomes U+FFFD.
std::vector<StyledChar> ParseRichText(std::string_view text, const TextStyle& base, bool rich);
// The text as the player reads it: tags removed, UTF-8.
std::string StripRichText(std::string_view text);

std::u32string DecodeUtf8(std::string_view text);
void AppendUtf8(std::string& out, char32_t codepoint);

}  // namespace dg
