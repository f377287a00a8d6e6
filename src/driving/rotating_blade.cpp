#include "driving/rotating_blade.h"

#include "platform/game_clock.h"
#include "platform/node.h"

namespace dg::driving {

void RotatingBlade::OnStart() {
    _startAt = GameClock::Time();
    _startAngle = node().WorldRotation();
}

void RotatingBlade::OnFrame() {
    float turned = (GameClock::Time() - _startAt) * 0.9f * 90;
    node().SetWorldRotation(_startAngle + (isLeft ? turned : -turned));
}

}  // namespace dg::driving
