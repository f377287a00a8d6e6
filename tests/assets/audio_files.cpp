/*
 * Gives the audio tests their samples and measurements: decoders that fill one float buffer per
 * channel, a manifest reader, and gauges for peak, loudness and brightness. A file that cannot be
 * opened or recognised yields a Pcm without samples, not an error, so callers check the frame
 * count first.
 */
#include "audio_files.h"

#include <vorbis/vorbisfile.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <sstream>

namespace dg::test {

Pcm DecodeOgg(const std::string& path) {
    Pcm pcm;
    OggVorbis_File vf;
    if (ov_fopen(path.c_str(), &vf) != 0) return pcm;
    vorbis_info* info = ov_info(&vf, -1);
    pcm.rate = static_cast<int>(info->rate);
    pcm.channels.resize(info->channels);
    for (;;) {
        float** out = nullptr;
        int section = 0;
        // Returns samples per channel, 0 at the end and a negative value on an error. Either ends
        // the loop, so a damaged file keeps what was decoded before. The buffer belongs to the
        // library, hence the copy.
        long n = ov_read_float(&vf, &out, 4096, &section);
        if (n <= 0) break;
        for (int c = 0; c < info->channels; ++c)
            pcm.channels[c].insert(pcm.channels[c].end(), out[c], out[c] + n);
    }
    ov_clear(&vf);
    return pcm;
}

// Walks the RIFF chunks and reads 16-bit samples only; the format chunk must come before the data.
Pcm DecodeWav(const std::string& path) {
    Pcm pcm;
    std::ifstream in(path, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // memcpy allows any offset, aligned or not; the bytes are taken in the host's order, which
    // must be little-endian.
    auto u32 = [&](size_t at) {
        uint32_t v;
        std::memcpy(&v, &bytes[at], 4);
        return v;
    };
    auto u16 = [&](size_t at) {
        uint16_t v;
        std::memcpy(&v, &bytes[at], 2);
        return v;
    };
    if (bytes.size() < 44 || std::memcmp(bytes.data(), "RIFF", 4) != 0) return pcm;
    int channels = 0, bits = 0;
    for (size_t at = 12; at + 8 <= bytes.size();) {
        uint32_t size = u32(at + 4);
        if (std::memcmp(&bytes[at], "fmt ", 4) == 0) {
            channels = u16(at + 10);
            pcm.rate = static_cast<int>(u32(at + 12));
            bits = u16(at + 22);
        } else if (std::memcmp(&bytes[at], "data", 4) == 0 && channels > 0 && bits == 16) {
            // Two bytes per sample: 400 bytes of stereo make 100 frames.
            size_t frames = size / (2 * channels);
            pcm.channels.assign(channels, std::vector<float>(frames));
            for (size_t i = 0; i < frames; ++i)
                for (int c = 0; c < channels; ++c)
                    pcm.channels[c][i] =
                        static_cast<int16_t>(u16(at + 8 + (i * channels + c) * 2)) / 32768.0f;
        }
        // Chunks are padded to an even length: a size of 5 moves on by 8 + 5 + 1 = 14 bytes.
        at += 8 + size + (size & 1);
    }
    return pcm;
}

std::vector<ManifestEntry> ReadManifest(const std::string& path) {
    std::vector<ManifestEntry> entries;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream words(line);
        ManifestEntry e;
        words >> e.kind >> e.name >> e.file;
        for (std::string w; words >> w;) {
            size_t eq = w.find('=');
            // Splits at the first '=', so a value may hold more of them; a word without one is
            // dropped.
            if (eq != std::string::npos) e.values[w.substr(0, eq)] = w.substr(eq + 1);
        }
        entries.push_back(e);
    }
    return entries;
}

std::string AssetPath(const std::string& relative) {
    return std::string(DRIFTGRID_BINARY_DIR) + "/assets/" + relative;
}

double PeakDb(const Pcm& pcm) {
    float peak = 0;
    for (const auto& ch : pcm.channels)
        for (float s : ch) peak = std::max(peak, std::fabs(s));
    // The floor keeps silence finite, at -180 dB; a peak of 1.0 gives 0 dB.
    return 20 * std::log10(std::max(peak, 1e-9f));
}

double RmsDb(const Pcm& pcm) {
    double sum = 0;
    size_t n = 0;
    for (const auto& ch : pcm.channels) {
        for (float s : ch) sum += static_cast<double>(s) * s;
        n += ch.size();
    }
    // The mean is already a square, so the factor is 10, not 20, and the floor of 1e-18 again
    // means -180 dB.
    return 10 * std::log10(std::max(sum / std::max<size_t>(n, 1), 1e-18));
}

// Estimates one frequency from how strongly neighbouring samples differ compared with their level;
// silence gives 0.
double BrightnessHz(const std::vector<float>& x, int rate) {
    double level = 0, slope = 0;
    for (size_t i = 1; i < x.size(); ++i) {
        level += static_cast<double>(x[i]) * x[i];
        double d = x[i] - x[i - 1];
        slope += d * d;
    }
    if (level <= 0) return 0;
    // For a sine at f the ratio is 2 sin(pi f / rate).
    double ratio = std::sqrt(slope / level);
    // At 44100 Hz a ratio of 1.414 gives asin(0.707), a quarter of pi, so 11025 Hz. The cap keeps
    // asin within its domain.
    return rate / M_PI * std::asin(std::min(1.0, ratio / 2));
}

}  // namespace dg::test
