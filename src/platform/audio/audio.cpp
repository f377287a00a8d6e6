/*
 * Finds sound files by name, measures their length and caches the resulting clips, and holds the
 * pointer to the current output device. Both public loaders go through Load, which picks a folder
 * and an order of extensions from the kind, then a length reader from the extension. No sound is
 * played here; a clip just carries the path and length that others need.
 */
#include "platform/audio/audio.h"

#include <stb_vorbis.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>

#include "platform/audio/audio_device.h"
#include "platform/log.h"
#include "platform/paths.h"

namespace dg {

namespace {
AudioDevice* g_device = nullptr;
std::map<std::string, ClipRef>& Clips() {
    static std::map<std::string, ClipRef> clips;
    return clips;
}

// The top byte is widened before its shift, since 128 or more shifted by 24 does not fit a signed
// int. Bytes 0x44 0xAC 0 0 give 44100.
uint32_t Le32(const unsigned char* p) {
    return p[0] | (p[1] << 8) | (p[2] << 16) | (uint32_t(p[3]) << 24);
}

// Seconds of a RIFF WAVE file, from its "fmt " and "data" chunks; < 0 when unreadable.
double WavLength(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    unsigned char header[12];
    if (!in.read(reinterpret_cast<char*>(header), 12) || std::memcmp(header, "RIFF", 4) != 0 ||
        std::memcmp(header + 8, "WAVE", 4) != 0)
        return -1;
    uint32_t byteRate = 0;
    unsigned char chunk[8];
    while (in.read(reinterpret_cast<char*>(chunk), 8)) {
        uint32_t size = Le32(chunk + 4);
        if (std::memcmp(chunk, "fmt ", 4) == 0) {
            unsigned char fmt[16];
            if (size < 16 || !in.read(reinterpret_cast<char*>(fmt), 16)) return -1;
            byteRate = Le32(fmt + 8);
            // Skips what is left of the chunk plus the pad byte that follows an odd size: of an
            // 18-byte "fmt " chunk, 16 are read and 2 skipped.
            in.seekg(size - 16 + (size & 1), std::ios::cur);
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            // Length is bytes over bytes per second: 176400 at 88200 is 2 seconds. A data chunk
            // met before "fmt " has no rate yet and counts as unreadable.
            return byteRate ? static_cast<double>(size) / byteRate : -1;
        } else {
            in.seekg(size + (size & 1), std::ios::cur);
        }
    }
    return -1;
}

double OggLength(const std::string& path) {
    int err = 0;
    stb_vorbis* v = stb_vorbis_open_filename(path.c_str(), &err, nullptr);
    if (!v) return -1;
    double seconds = stb_vorbis_stream_length_in_seconds(v);
    stb_vorbis_close(v);
    return seconds;
}

// Failed loads are cached too, as clips with an empty path and zero length, so a later request
// neither searches nor logs again.
ClipRef Load(const std::string& name, AudioClip::Kind kind) {
    std::string key = (kind == AudioClip::Kind::Music ? "music/" : "sfx/") + name;
    auto& clips = Clips();
    if (auto it = clips.find(key); it != clips.end()) return it->second;
    auto clip = std::make_shared<AudioClip>();
    clip->name = name;
    clip->kind = kind;
    const char* exts[] = {".ogg", ".wav"};
    // Music looks for .ogg first and sounds for .wav. The first file that exists decides: if it is
    // unreadable, the other extension is not tried.
    if (kind == AudioClip::Kind::Sound) std::swap(exts[0], exts[1]);
    bool found = false;
    for (const char* ext : exts) {
        std::string path = Paths::Asset("audio/" + key + ext);
        if (!std::filesystem::exists(path)) continue;
        found = true;
        double length = std::string(ext) == ".ogg" ? OggLength(path) : WavLength(path);
        if (length < 0) {
            Log::Error("unreadable sound " + path + "; it stays silent");
        } else {
            clip->path = path;
            clip->length = length;
        }
        break;
    }
    if (!found)
        Log::Error("missing sound " + Paths::Asset("audio/" + key) + ".ogg/.wav; it stays silent");
    clips[key] = clip;
    return clip;
}
}  // namespace

ClipRef Audio::LoadMusic(const std::string& name) {
    return Load(name, AudioClip::Kind::Music);
}
ClipRef Audio::LoadSound(const std::string& name) {
    return Load(name, AudioClip::Kind::Sound);
}
void Audio::SetDevice(AudioDevice* device) {
    g_device = device;
}
AudioDevice* Audio::device() {
    return g_device;
}
void Audio::Reset() {
    Clips().clear();
}

// The clips keep their path and length, so a device opened later can load its data again on the
// next play.
void Audio::ForgetDeviceData() {
    for (auto& [key, clip] : Clips()) clip->deviceData.reset();
}

}  // namespace dg
