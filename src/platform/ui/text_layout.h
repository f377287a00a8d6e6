#pragma once
#include <string_view>
#include <vector>

#include "platform/color.h"
#include "platform/ui/alignment.h"
#include "platform/ui/rect.h"

namespace dg {

struct TextSettings {
    float fontSize = 36;  // canvas units per em
    bool bold = false;
    Color color;
    Alignment alignment = Alignment::UpperLeft;
    bool wrap = true;  // break lines at spaces (or inside long words) to fit the width
    bool rich = true;
    bool tabular = false;  // every digit takes the widest digit's advance
    float lineSpacing = 1;
    bool operator==(const TextSettings&) const = default;
};

struct LaidGlyph {
    char32_t codepoint = 0;
    float x = 0;         // pen position (left of the advance box)
    float baseline = 0;  // y of the baseline
    float inset = 0;     // tabular digits are centred in their cell
    float size = 0;
    bool bold = false;
    Color color;
};

struct TextLayout {
    std::vector<LaidGlyph> glyphs;  // spaces and line breaks are not listed
    float width = 0;                // widest line
    float height = 0;               // all lines
    int lineCount = 0;
    Vec2 caret;  // the pen after the last character, on its baseline
    float caretAscent = 0, caretDescent = 0;
};

// Lays text out inside `rect` (a label's own rectangle, canvas units): lines
// are broken at '\n' and, with wrapping, to fit the width; each line is
// aligned horizontally and the block vertically. Pure arithmetic on font
// metrics, so it gives the same result headless and on every screen.
TextLayout LayoutText(std::string_view text, const TextSettings& settings, const Rect& rect);

}  // namespace dg
