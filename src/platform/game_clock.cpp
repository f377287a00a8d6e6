#include "platform/game_clock.h"

#include <algorithm>

namespace dg {

void GameClock::Reset() {
    _time = 0;
    _physicsTime = 0;
    _delta = 0;
    _frame = 0;
    _inPhysics = false;
}

float GameClock::BeginFrame(float rawDelta) {
    // A stall or a return from the background must not make timers jump.
    _delta = std::clamp(rawDelta, 0.0f, _maxDelta);
    _time += _delta;
    ++_frame;
    return _delta;
}

}  // namespace dg
