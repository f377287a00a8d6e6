#pragma once
#include <optional>
#include <string_view>
#include <vector>

namespace dg::synth {

// "C4" is MIDI 60, "A4" is 440 Hz; sharps '#' and flats 'b' follow the letter.
std::optional<int> ParseNote(std::string_view name);
double MidiToHz(double midi);

struct Chord {
    int root = 0;                // pitch class, 0 = C
    int bass = 0;                // pitch class of the lowest note ("C/E" has bass 4)
    std::vector<int> intervals;  // semitones above the root, ascending, starting with 0
};

// Chord symbols: root, then "", "m", "7", "maj7", "m7", "6", "m6", "9", "maj9", "m9", "add9",
// "sus2", "sus4", "7sus4", "dim", "aug", "m7b5", optionally "/bass".
std::optional<Chord> ParseChord(std::string_view symbol);

// The k-th chord tone (1-based) counted upwards from the root in the given octave.
int ChordTone(const Chord& chord, int k, int octave);

}  // namespace dg::synth
