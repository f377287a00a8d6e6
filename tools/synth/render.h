#pragma once
#include <cstddef>
#include <vector>

#include "dsp.h"
#include "score.h"

namespace dg::synth {

constexpr int kSampleRate = 44100;

// Frames a piece lasts: for music exactly its whole bars.
size_t LengthInFrames(const Score& score, int sample_rate = kSampleRate);

// Frames of the written file: a loop's exact length, or an effect with its tail.
size_t OutputFrames(const Score& score, int sample_rate = kSampleRate);

// Envelope level of a held-then-released note `t` seconds after its onset (0..1).
// Reaches exactly zero at the end of the release, so nothing clicks when a note stops.
double EnvelopeAt(const Instrument& in, double held, double t);

// Adds one note to the buses, scaled by its sends.
void RenderNote(const Instrument& in, const NoteEvent& note, uint32_t seed, int sample_rate,
                StereoBus& dry, StereoBus& reverb_send, StereoBus& delay_send);

// The finished piece, normalised to the score's peak. A loop's tail is folded back onto its
// start, so playing it end-to-start sounds the same as one long performance.
StereoBus Render(const Score& score, int sample_rate = kSampleRate);

// Adds samples past `length` back onto the start, wrapping as many times as needed.
void FoldTail(StereoBus& bus, size_t length);

}  // namespace dg::synth
