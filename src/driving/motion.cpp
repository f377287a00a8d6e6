/*
 * Small behaviours that set a node's transform; swing and spin are computed from the absolute
 * clock instead of being accumulated, so uneven frames cause no drift.
 */
#include "driving/motion.h"

#include <cmath>

#include "platform/game_clock.h"
#include "platform/node.h"

namespace dg::driving {

void Oscillate::OnStart() {
    direction = direction.Normalized();
}

void Oscillate::OnFrame() {
    // 5 radians per second make a full swing about 1.26 s long.
    float s = std::sin(phase * 2 * kPi + 5 * GameClock::Time());
    node().localPosition = Vec3(direction * (amplitude * s), 0);
}

void Rotator::OnFrame() {
    node().localRotation = degreePerSecond * GameClock::Time();
}

void RorationCancel::OnFrame() {
    node().SetWorldRotation(0);
}

void GrowOnStart::OnStart() {
    _startScale = node().localScale;
    node().localScale = {0, 0, 0};
    StartRoutine(Grow());
}

Routine GrowOnStart::Grow() {
    _startAt = GameClock::TimePrecise();
    for (;;) {
        float p = static_cast<float>((GameClock::TimePrecise() - _startAt) / 0.2);
        if (p >= 1) break;
        node().localScale = _startScale * p;
        co_await NextFrame();
    }
    // The loop's last step falls short of full size, so the exact scale is set here.
    node().localScale = _startScale;
}

}  // namespace dg::driving
