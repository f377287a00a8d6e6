#pragma once
#include <string>

#include "dsp.h"

namespace dg::synth {

// 16-bit PCM; `channels` 1 writes the left side only.
void WriteWav(const std::string& path, const StereoBus& audio, int channels, int sample_rate);

// Ogg Vorbis at the given quality (0..1). The stream holds exactly audio.frames() frames, so a
// player that loops it hears whole bars. Extra comments (e.g. "LOOPLENGTH=...") go in the header.
void WriteOgg(const std::string& path, const StereoBus& audio, int channels, int sample_rate,
              float quality, const std::vector<std::string>& comments);

}  // namespace dg::synth
