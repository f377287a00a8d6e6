/*
 * Parses named stretches of a song and works out in which bars a part plays. Source text counts
 * bars from 1 with both ends included; Section and BarPlan count from 0, and the change is made
 * here. Sections must be parsed before the bar plans that name them.
 */
#include "sections.h"

#include "source_text.h"

namespace dg::synth {
namespace {

using asset_text::ParseInt;
using asset_text::SourceError;

struct Range {
    int from, to;  // 1-based, inclusive
};

// A lone number is a range of one bar: "5" gives 5 to 5.
Range ParseRange(const std::string& text, int song_bars, int line) {
    size_t dash = text.find('-');
    int from = ParseInt(text.substr(0, dash), line);
    int to = dash == std::string::npos ? from : ParseInt(text.substr(dash + 1), line);
    if (from < 1 || to > song_bars || from > to)
        throw SourceError(line, "bars out of range: '" + text + "'");
    return {from, to};
}

bool StartsWithDigit(const std::string& text) {
    return !text.empty() && text[0] >= '0' && text[0] <= '9';
}

}  // namespace

Section ParseSection(const std::vector<std::string>& words, int song_bars,
                     const std::vector<Section>& known, int line) {
    if (words.size() != 3) throw SourceError(line, "section NAME FROM-TO");
    const std::string& name = words[1];
    // ParseBarPlan tells ranges from names by the first character, so a name starting with a digit
    // could never be found.
    if (StartsWithDigit(name)) throw SourceError(line, "a section name starts with a letter");
    if (FindSection(known, name)) throw SourceError(line, "section '" + name + "' again");
    Range r = ParseRange(words[2], song_bars, line);
    // "5-8" becomes first bar 4 with 4 bars.
    return {name, r.from - 1, r.to - r.from + 1};
}

// The pointer refers into the given vector and is valid only until that changes.
const Section* FindSection(const std::vector<Section>& sections, const std::string& name) {
    for (const Section& s : sections)
        if (s.name == name) return &s;
    return nullptr;
}

BarPlan ParseBarPlan(const std::string& text, int song_bars, const std::vector<Section>& sections,
                     int line) {
    // Empty text means every bar plays, with the pattern running from the song's start.
    BarPlan plan{std::vector<bool>(song_bars, text.empty()), std::vector<int>(song_bars, 0)};
    size_t pos = 0;
    while (pos < text.size()) {
        size_t comma = text.find(',', pos);
        if (comma == std::string::npos) comma = text.size();
        std::string item = text.substr(pos, comma - pos);
        pos = comma + 1;
        if (StartsWithDigit(item)) {
            Range r = ParseRange(item, song_bars, line);
            for (int b = r.from - 1; b < r.to; ++b) plan.on[b] = true, plan.origin[b] = 0;
            continue;
        }
        const Section* s = FindSection(sections, item);
        if (!s) throw SourceError(line, "no section '" + item + "'");
        // A named section restarts the pattern at its first bar, while a numeric range keeps
        // origin 0. Where items overlap, the later one sets the origin.
        for (int b = s->first_bar; b < s->first_bar + s->bars; ++b)
            plan.on[b] = true, plan.origin[b] = s->first_bar;
    }
    return plan;
}

}  // namespace dg::synth
