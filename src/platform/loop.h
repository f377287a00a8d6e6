#pragma once
#include <functional>

namespace dg {

class Scene;

// One frame of the game: physics ticks at the fixed step as the accumulated
// time asks, then frame ticks, routines, late ticks and deferred destruction.
// Input is fed before and drawing happens after, by the backend.
class Loop {
  public:
    explicit Loop(Scene& scene) : _scene(scene) {}
    void Frame(float rawDelta);
    int lastPhysicsTicks() const { return _lastTicks; }
    // Time not yet spent on physics ticks; a replay that restores the clock
    // restores this too.
    double accumulator() const { return _accumulator; }
    void SetAccumulator(double seconds) { _accumulator = seconds; }
    // Called after every physics tick, the scene's physics step and its
    // contact events done: for observers (a tick trace) that must see each
    // tick's end state and change nothing.
    std::function<void()> afterPhysicsTick;

  private:
    Scene& _scene;
    double _accumulator = 0;
    int _lastTicks = 0;
};

}  // namespace dg
