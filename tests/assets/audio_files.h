#pragma once
#include <map>
#include <string>
#include <vector>

namespace dg::test {

// Decoded samples, one vector per channel, in -1..1.
struct Pcm {
    int rate = 0;
    std::vector<std::vector<float>> channels;
    size_t frames() const { return channels.empty() ? 0 : channels[0].size(); }
};

Pcm DecodeOgg(const std::string& path);  // empty on failure
Pcm DecodeWav(const std::string& path);  // 16-bit PCM only

// A manifest line "kind name file key=value...".
struct ManifestEntry {
    std::string kind, name, file;
    std::map<std::string, std::string> values;
};
std::vector<ManifestEntry> ReadManifest(const std::string& path);

std::string AssetPath(const std::string& relative);  // inside the build's assets folder

double PeakDb(const Pcm& pcm);
double RmsDb(const Pcm& pcm);
// The frequency of a sine with the same ratio of slope to level: a rough brightness measure.
double BrightnessHz(const std::vector<float>& x, int rate);

}  // namespace dg::test
