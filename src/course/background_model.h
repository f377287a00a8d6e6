#pragma once

namespace dg {

// The four numbers that fully determine a course's generated background.
struct BackgroundModel {
    int palette = 0;  // index into the palette table, clamped to it
    float cloudDensity = 0.5f;
    float islandDensity = 0.5f;
    float islandSize = 0.5f;

    bool operator==(const BackgroundModel&) const = default;
};

}  // namespace dg
