/*
 * Turns note names and chord symbols into MIDI numbers and pitch classes, and MIDI numbers into
 * frequencies. Both parsers read letter and accidental through PitchClass, which reports how many
 * characters it took so that the caller can go on from there. Malformed text gives nullopt, which
 * leaves the error message to the caller. ChordTone picks single notes out of a parsed chord.
 */
#include "notes.h"

#include <cmath>
#include <string>

namespace dg::synth {
namespace {

std::optional<int> PitchClass(std::string_view text, size_t& used) {
    static constexpr int kLetters[7] = {9, 11, 0, 2, 4, 5, 7};  // A..G
    if (text.empty() || text[0] < 'A' || text[0] > 'G') return std::nullopt;
    int pc = kLetters[text[0] - 'A'];
    used = 1;
    if (text.size() > 1 && (text[1] == '#' || text[1] == 'b')) {
        pc += text[1] == '#' ? 1 : -1;
        used = 2;
    }
    // Adding 12 first keeps Cb from going negative: -1 becomes 11, and B# wraps from 12 to 0.
    return (pc + 12) % 12;
}

}  // namespace

std::optional<int> ParseNote(std::string_view name) {
    size_t used = 0;
    auto pc = PitchClass(name, used);
    if (!pc) return std::nullopt;
    std::string_view rest = name.substr(used);
    bool negative = !rest.empty() && rest[0] == '-';
    if (negative) rest.remove_prefix(1);
    if (rest.size() != 1 || rest[0] < '0' || rest[0] > '9') return std::nullopt;
    int octave = (rest[0] - '0') * (negative ? -1 : 1);
    // B#3 and Cb4 keep the octave of their letter, as written.
    int letter_pc = PitchClass(name.substr(0, 1), used).value();
    int shift = *pc - letter_pc;
    // Undoes the wrap of PitchClass: B#3 has 0 - 11 = -11, which becomes 1, so the result is 48 +
    // 11 + 1 = 60.
    if (shift > 6) shift -= 12;
    if (shift < -6) shift += 12;
    return (octave + 1) * 12 + letter_pc + shift;
}

double MidiToHz(double midi) {
    return 440.0 * std::pow(2.0, (midi - 69.0) / 12.0);
}

std::optional<Chord> ParseChord(std::string_view symbol) {
    Chord chord;
    size_t used = 0;
    auto root = PitchClass(symbol, used);
    if (!root) return std::nullopt;
    chord.root = *root;
    chord.bass = *root;
    std::string_view rest = symbol.substr(used);
    if (size_t slash = rest.find('/'); slash != std::string_view::npos) {
        size_t bass_used = 0;
        auto bass = PitchClass(rest.substr(slash + 1), bass_used);
        // The bass must use up all the text after the slash, so "C/E7" is refused.
        if (!bass || slash + 1 + bass_used != rest.size()) return std::nullopt;
        chord.bass = *bass;
        rest = rest.substr(0, slash);
    }
    struct Quality {
        std::string_view name;
        std::vector<int> intervals;
    };
    static const Quality kQualities[] = {
        {"", {0, 4, 7}},           {"m", {0, 3, 7}},         {"7", {0, 4, 7, 10}},
        {"maj7", {0, 4, 7, 11}},   {"m7", {0, 3, 7, 10}},    {"6", {0, 4, 7, 9}},
        {"m6", {0, 3, 7, 9}},      {"9", {0, 4, 7, 10, 14}}, {"maj9", {0, 4, 7, 11, 14}},
        {"m9", {0, 3, 7, 10, 14}}, {"add9", {0, 4, 7, 14}},  {"sus2", {0, 2, 7}},
        {"sus4", {0, 5, 7}},       {"7sus4", {0, 5, 7, 10}}, {"dim", {0, 3, 6}},
        {"aug", {0, 4, 8}},        {"m7b5", {0, 3, 6, 10}},
    };
    for (const auto& q : kQualities) {
        if (q.name == rest) {
            chord.intervals = q.intervals;
            return chord;
        }
    }
    return std::nullopt;
}

// Past the last interval the chord repeats an octave higher: with three intervals, k = 4 is the
// root again, 12 semitones up. The chord needs at least one interval, as the count is a divisor.
int ChordTone(const Chord& chord, int k, int octave) {
    int n = static_cast<int>(chord.intervals.size());
    int index = k - 1;
    // Rounds down for k below 1 too: k = 0 on a triad gives index -1, wraps -1 and within 2, the
    // top tone an octave lower.
    int wraps = index >= 0 ? index / n : -((-index + n - 1) / n);
    int within = index - wraps * n;
    return (octave + 1) * 12 + chord.root + chord.intervals[within] + 12 * wraps;
}

}  // namespace dg::synth
