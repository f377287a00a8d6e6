#pragma once
#include <string>

namespace dg {

// One piece of music in the asset table: the generated clip's name and the
// second at which playback starts.
struct MusicModel {
    std::string clip;
    float startAt = 0;
};

}  // namespace dg
