#pragma once
#include <cstdint>

namespace dg {

// What the game clock holds: one per simulation context.
struct ClockState {
    double time = 0;
    double physicsTime = 0;
    float delta = 0;
    float fixedDelta = 0.02f;
    float maxDelta = 1.0f / 3.0f;
    int64_t frame = 0;
    bool inPhysics = false;
};

}  // namespace dg
