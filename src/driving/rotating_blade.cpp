#include "driving/rotating_blade.h"

#include "platform/game_clock.h"
#include "platform/node.h"

namespace dg::driving {

void RotatingBlade::Restart() {
    _startAt = GameClock::Time();
    _startAngle = node().WorldRotation();
}

void RotatingBlade::OnStart() {
    Restart();
}

void RotatingBlade::OnFrame() {
    // Switched on again (the course was paused): sweep on from where it stopped.
    if (GameClock::FrameCount() != _lastFrame + 1) Restart();
    _lastFrame = GameClock::FrameCount();
    float turned = (GameClock::Time() - _startAt) * 0.9f * 90;
    node().SetWorldRotation(_startAngle + (isLeft ? turned : -turned));
}

}  // namespace dg::driving
