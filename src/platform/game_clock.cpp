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
}

float GameClock::BeginFrame(float rawDelta) {
    ClockState& c = State();
    // A stall or a return from the background must not make timers jump.
    c.delta = std::clamp(rawDelta, 0.0f, c.maxDelta);
    c.time += c.delta;
    ++c.frame;
    return c.delta;
}

}  // namespace dg
