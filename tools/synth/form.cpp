/*
 * Compares and measures the sections of a parsed piece. Both entry points turn bars into seconds
 * through BarSeconds and collect onsets with NotesIn, so they agree on which notes belong to a
 * section. MeasureSections also reads the rendered audio, which must be at the sample rate passed
 * in.
 */
#include "form.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <tuple>

namespace dg::synth {
namespace {

// A score with no bars, such as an effect, counts as one bar lasting its whole length.
double BarSeconds(const Score& score) {
    return score.length / std::max(1, score.bars);
}

using NoteKey = std::tuple<int, long, long>;  // instrument, pitch in cents, onset in ms

std::set<NoteKey> NotesIn(const Score& score, const Section& s, int bars) {
    const double from = s.first_bar * BarSeconds(score);
    const double to = from + bars * BarSeconds(score);
    std::set<NoteKey> keys;
    for (const NoteEvent& e : score.notes) {
        // The window is half-open. The slack gives an onset that rounding put just before a bar
        // line to the section starting there.
        if (e.start < from - 1e-9 || e.start >= to - 1e-9) continue;
        keys.insert({e.instrument, std::lround(e.midi * 100), std::lround((e.start - from) * 1e3)});
    }
    return keys;
}

}  // namespace

double NoteDifference(const Score& score, const Section& a, const Section& b) {
    const int bars = std::min(a.bars, b.bars);
    std::set<NoteKey> in_a = NotesIn(score, a, bars), in_b = NotesIn(score, b, bars);
    size_t shared = 0;
    for (const NoteKey& k : in_a) shared += in_b.count(k);
    // Shared notes count once: two sections of 4 notes with 3 in common have 5 in all, giving 1 -
    // 3/5 = 0.4.
    const size_t all = in_a.size() + in_b.size() - shared;
    return all == 0 ? 0.0 : 1.0 - static_cast<double>(shared) / all;
}

std::vector<SectionLevel> MeasureSections(const Score& score, const StereoBus& audio,
                                          int sample_rate) {
    std::vector<SectionLevel> levels;
    const double bar = BarSeconds(score);
    for (const Section& s : score.sections) {
        size_t from = static_cast<size_t>(std::llround(s.first_bar * bar * sample_rate));
        size_t to = static_cast<size_t>(std::llround((s.first_bar + s.bars) * bar * sample_rate));
        to = std::min(to, audio.frames());
        double sum = 0, peak = 0;
        for (size_t f = from; f < to; ++f) {
            sum += audio.left[f] * audio.left[f] + audio.right[f] * audio.right[f];
            peak = std::max<double>({peak, std::fabs(audio.left[f]), std::fabs(audio.right[f])});
        }
        SectionLevel level;
        // The added constant keeps the logarithm finite, so silence reads -120 dB.
        level.rms_db = 10 * std::log10(sum / (2.0 * std::max<size_t>(1, to - from)) + 1e-12);
        level.peak_db = 20 * std::log10(peak + 1e-12);
        level.notes = NotesIn(score, s, s.bars).size();
        levels.push_back(level);
    }
    return levels;
}

}  // namespace dg::synth
