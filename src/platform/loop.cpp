#include "platform/loop.h"

#include "platform/game_clock.h"
#include "platform/scene.h"

namespace dg {

void Loop::Frame(float rawDelta) {
    float dt = GameClock::BeginFrame(rawDelta);
    _scene.RunPendingStarts();
    // A held world spends no time: it resumes with the ticks it was owed.
    if (!GameClock::Holding()) _accumulator += dt;
    const double step = GameClock::FixedDeltaTime();
    _lastTicks = 0;
    // The capped delta bounds the ticks per frame, so a stall cannot spiral.
    while (step > 0 && !GameClock::Holding() && _accumulator + 1e-9 >= step) {
        _accumulator -= step;
        GameClock::AdvancePhysics(step);
        _scene.PhysicsTick();
        ++_lastTicks;
        if (afterPhysicsTick) afterPhysicsTick();
    }
    _scene.FrameTick();
    _scene.StepRoutines();
    _scene.LateTick();
    _scene.FlushDestroyed();
}

}  // namespace dg
