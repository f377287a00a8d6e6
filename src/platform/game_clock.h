#pragma once
#include <cstdint>

namespace dg {

// The game clock: seconds of simulated time. The loop advances it; the
// simulation reads only this, never the wall clock.
class GameClock {
  public:
    // Inside a physics tick the clock reads the fixed-step time.
    static float Time() { return static_cast<float>(TimePrecise()); }
    static double TimePrecise() { return _inPhysics ? _physicsTime : _time; }
    static float DeltaTime() { return _inPhysics ? _fixedDelta : _delta; }
    static float FrameDeltaTime() { return _delta; }
    static float FixedDeltaTime() { return _fixedDelta; }
    static float MaximumDeltaTime() { return _maxDelta; }
    static int64_t FrameCount() { return _frame; }
    static bool InPhysicsTick() { return _inPhysics; }

    // Driven by the loop (and tests).
    static void Reset();
    static void SetFixedDeltaTime(float dt) { _fixedDelta = dt; }
    static void SetMaximumDeltaTime(float dt) { _maxDelta = dt; }
    static float BeginFrame(float rawDelta);  // returns the capped delta
    static void AdvancePhysics(float dt) { _physicsTime += dt; }
    static double PhysicsTime() { return _physicsTime; }
    // The frame's time, also inside a physics tick.
    static double FrameTime() { return _time; }
    // Puts the clock where a recorded run found it, so that a replay sees the
    // same times (and the same float roundings of them).
    static void Restore(double time, double physicsTime) {
        _time = time;
        _physicsTime = physicsTime;
    }
    static void SetInPhysics(bool v) { _inPhysics = v; }

  private:
    static inline double _time = 0;
    static inline double _physicsTime = 0;
    static inline float _delta = 0;
    static inline float _fixedDelta = 0.02f;
    static inline float _maxDelta = 1.0f / 3.0f;
    static inline int64_t _frame = 0;
    static inline bool _inPhysics = false;
};

}  // namespace dg
