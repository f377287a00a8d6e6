#include "platform/game_clock.h"

#include <algorithm>

namespace dg {

void GameClock::Reset() {
    ClockState& c = State();
    c.time = 0;
    c.physicsTime = 0;
    c.delta = 0;
    c.frame = 0;
    c.inPhysics = false;
    c.hold = c.holding = false;
}

float GameClock::BeginFrame(float rawDelta) {
    ClockState& c = State();
    if (c.hold && !c.holding) {
        c.holding = true;
        c.heldTime = c.time;
        c.heldPhysicsTime = c.physicsTime;
    } else if (!c.hold && c.holding) {
        c.holding = false;
        c.time = c.heldTime;
        c.physicsTime = c.heldPhysicsTime;
    }
    // A stall or a return from the background must not make timers jump.
    c.delta = std::clamp(rawDelta, 0.0f, c.maxDelta);
    c.time += c.delta;
    ++c.frame;
    return c.delta;
}

}  // namespace dg
