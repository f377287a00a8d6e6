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
    // A held world (a paused run): asked for by `hold`, in force from the next
    // frame (`holding`), with the times it stopped at.
    bool hold = false;
    bool holding = false;
    double heldTime = 0, heldPhysicsTime = 0;
};

}  // namespace dg
