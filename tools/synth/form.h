#pragma once
#include <cstddef>
#include <vector>

#include "dsp.h"
#include "score.h"

namespace dg::synth {

// How far apart two sections of a piece are in what they play: the share of note events
// (instrument, pitch, time from the section's start) that only one of them has, over the
// length of the shorter. 0 for the same notes, 1 for nothing in common.
double NoteDifference(const Score& score, const Section& a, const Section& b);

// The level of one section of a rendered piece.
struct SectionLevel {
    double rms_db = 0, peak_db = 0;
    size_t notes = 0;  // distinct onsets inside the section
};
std::vector<SectionLevel> MeasureSections(const Score& score, const StereoBus& audio,
                                          int sample_rate);

}  // namespace dg::synth
