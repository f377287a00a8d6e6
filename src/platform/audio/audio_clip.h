#pragma once
#include <memory>
#include <string>

namespace dg {

// A piece of generated sound: a music loop (assets/audio/music/<name>.ogg)
// or a short effect (assets/audio/sfx/<name>.wav or .ogg). A clip whose file
// is missing is silent, with zero length, and still plays "successfully".
struct AudioClip {
    enum class Kind { Music, Sound };
    std::string name;
    Kind kind = Kind::Sound;
    std::string path;   // empty when the file was missing
    double length = 0;  // seconds
    bool silent() const { return path.empty(); }
    // Whatever the sound device made of the file, loaded on first play.
    std::shared_ptr<void> deviceData;
};

using ClipRef = std::shared_ptr<AudioClip>;

}  // namespace dg
