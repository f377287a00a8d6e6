#pragma once
#include <string>
#include <vector>

namespace dg::synth {

// A named stretch of a song ("section verse 5-20"), so that parts and chords can follow
// the form of a long piece instead of one short loop.
struct Section {
    std::string name;
    int first_bar = 0;  // 0-based
    int bars = 0;
};

// "NAME FROM-TO" (1-based, inclusive, inside the song's bars); names are unique.
Section ParseSection(const std::vector<std::string>& words, int song_bars,
                     const std::vector<Section>& known, int line);
const Section* FindSection(const std::vector<Section>& sections, const std::string& name);

// The bars a part plays in and, for each bar, the bar its pattern counts from: the song's
// first bar for plain ranges ("1-4,9-16"), a section's first bar for a section named in the
// list ("verse,bridge"), so a tune written for a section starts with it wherever it sits.
struct BarPlan {
    std::vector<bool> on;
    std::vector<int> origin;
};
BarPlan ParseBarPlan(const std::string& text, int song_bars, const std::vector<Section>& sections,
                     int line);

}  // namespace dg::synth
