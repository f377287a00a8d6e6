/*
 * Lays out styled text in three steps: parse into characters, break them into lines, then place
 * glyphs from the top line down. Lines refer to characters by index, and their measured sizes must
 * be known in full before the first glyph, because vertical alignment depends on the total height.
 * Breaking, measuring and placing share the same advance function, so their widths agree.
 */
#include "platform/ui/text_layout.h"

#include <algorithm>

#include "platform/ui/font.h"
#include "platform/ui/rich_text.h"

namespace dg {

namespace {
// Keeps rounding in the summed advances from wrapping text that exactly fills its box.
constexpr float kFitSlack = 1e-3f;

struct Line {
    size_t begin = 0, end = 0;  // characters shown, trailing spaces included
    float width = 0;            // without trailing spaces
    float fullWidth = 0;        // with them (for the caret)
    float ascent = 0, descent = 0, gap = 0;
};

const Font* FontFor(bool bold) {
    return Fonts::Get(bold ? FontFace::Bold : FontFace::Regular);
}

// The font's advance is per em, so the character's own size scales it.
float AdvanceOf(const StyledChar& c, bool tabular) {
    return AdvanceOf(FontFor(c.style.bold), c.codepoint, tabular) * c.style.size;
}

// Takes the largest metrics of any character, so one big word raises its whole line. Expects a
// fresh Line, since the maxima start from the values already there.
void Measure(const std::vector<StyledChar>& chars, Line& line, const TextSettings& s) {
    line.width = line.fullWidth = 0;
    float x = 0;
    bool any = false;
    for (size_t i = line.begin; i < line.end; ++i) {
        const StyledChar& c = chars[i];
        x += AdvanceOf(c, s.tabular);
        if (c.codepoint != ' ') line.width = x;
        FaceMetrics m = MetricsOf(FontFor(c.style.bold));
        line.ascent = std::max(line.ascent, m.ascent * c.style.size);
        line.descent = std::max(line.descent, m.descent * c.style.size);
        line.gap = std::max(line.gap, m.lineGap * c.style.size);
        any = true;
    }
    line.fullWidth = x;
    // An empty line has no characters to measure and takes the base font's height, so blank lines
    // still take up space.
    if (!any) {
        FaceMetrics m = MetricsOf(FontFor(s.bold));
        line.ascent = m.ascent * s.fontSize;
        line.descent = m.descent * s.fontSize;
        line.gap = m.lineGap * s.fontSize;
    }
}

// Yields at least one line, even for empty text, and a final newline adds an empty one.
std::vector<Line> BreakLines(const std::vector<StyledChar>& chars, const TextSettings& s,
                             float maxWidth) {
    std::vector<Line> lines;
    size_t start = 0;
    while (true) {
        Line line;
        line.begin = start;
        float x = 0;
        size_t lastSpace = SIZE_MAX;
        size_t i = start;
        size_t next = chars.size();
        bool done = true;
        for (; i < chars.size(); ++i) {
            char32_t cp = chars[i].codepoint;
            if (cp == '\n') {
                next = i + 1;
                done = false;
                break;
            }
            float advance = AdvanceOf(chars[i], s.tabular);
            // Spaces never trigger a wrap and may hang past the edge. Requiring i > start puts at
            // least one character on each line, without which a very narrow box would loop
            // forever.
            if (s.wrap && cp != ' ' && i > start && x + advance > maxWidth + kFitSlack) {
                done = false;
                // With advances of 10 and a width of 35, "ab cd" overflows at c and goes back to
                // the space, giving "ab" and "cd". "abcde" has no space and splits into "abc" and
                // "de".
                if (lastSpace != SIZE_MAX && lastSpace > start) {
                    i = lastSpace;  // the space that breaks the line is not shown
                    next = lastSpace + 1;
                } else {
                    next = i;
                }
                break;
            }
            if (cp == ' ') lastSpace = i;
            x += advance;
        }
        line.end = i;
        Measure(chars, line, s);
        lines.push_back(line);
        if (done) break;
        start = next;
    }
    return lines;
}
}  // namespace

TextLayout LayoutText(std::string_view text, const TextSettings& s, const Rect& rect) {
    TextStyle base{s.color, s.fontSize, s.bold};
    std::vector<StyledChar> chars = ParseRichText(text, base, s.rich);
    std::vector<Line> lines = BreakLines(chars, s, rect.width);
    TextLayout out;
    out.lineCount = static_cast<int>(lines.size());
    for (const Line& l : lines) {
        out.width = std::max(out.width, l.width);
        out.height += (l.ascent + l.descent + l.gap) * s.lineSpacing;
    }
    float ax = AlignX(s.alignment), ay = AlignY(s.alignment);
    // ay = 1 puts the text at the top and 0 at the bottom. For a box over 0..100 and text 40 high,
    // 0.5 gives 100 - 60 * 0.5 = 70, leaving 30 on both sides.
    float top = rect.yMax() - (rect.height - out.height) * (1 - ay);
    out.glyphs.reserve(chars.size());
    for (const Line& l : lines) {
        float baseline = top - l.ascent;
        // Aligns by the width without trailing spaces, so they do not push the visible text off
        // centre.
        float x = rect.x + (rect.width - l.width) * ax;
        for (size_t i = l.begin; i < l.end; ++i) {
            const StyledChar& c = chars[i];
            float advance = AdvanceOf(c, s.tabular);
            if (c.codepoint != ' ') {
                // A tabular advance can differ from the glyph's natural one; half the difference
                // centres the glyph in its slot.
                float natural = AdvanceOf(FontFor(c.style.bold), c.codepoint, false) * c.style.size;
                out.glyphs.push_back({c.codepoint, x, baseline, (advance - natural) * 0.5f,
                                      c.style.size, c.style.bold, c.style.color});
            }
            x += advance;
        }
        // Overwritten for each line, so the caret ends up after the last character of the last
        // line, trailing spaces included.
        out.caret = {x, baseline};
        out.caretAscent = l.ascent;
        out.caretDescent = l.descent;
        top -= (l.ascent + l.descent + l.gap) * s.lineSpacing;
    }
    return out;
}

}  // namespace dg
