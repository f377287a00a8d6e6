#pragma once
#include <cstdint>

#include "platform/sim_context.h"

namespace dg {

// The game clock: seconds of simulated time, in the simulation context this
// thread runs. The loop advances it; the simulation reads only this, never
// the wall clock.
class GameClock {
  public:
    // Inside a physics tick the clock reads the fixed-step time.
    static float Time() { return static_cast<float>(TimePrecise()); }
    static double TimePrecise() {
        const ClockState& c = State();
        return c.inPhysics ? c.physicsTime : c.time;
    }
    static float DeltaTime() {
        const ClockState& c = State();
        return c.inPhysics ? c.fixedDelta : c.delta;
    }
    static float FrameDeltaTime() { return State().delta; }
    static float FixedDeltaTime() { return State().fixedDelta; }
    static float MaximumDeltaTime() { return State().maxDelta; }
    static int64_t FrameCount() { return State().frame; }
    static bool InPhysicsTick() { return State().inPhysics; }

    // Driven by the loop (and tests).
    static void Reset();
    static void SetFixedDeltaTime(float dt) { State().fixedDelta = dt; }
    static void SetMaximumDeltaTime(float dt) { State().maxDelta = dt; }
    static float BeginFrame(float rawDelta);  // returns the capped delta
    static void AdvancePhysics(float dt) { State().physicsTime += dt; }
    static double PhysicsTime() { return State().physicsTime; }
    // The frame's time, also inside a physics tick.
    static double FrameTime() { return State().time; }
    // Puts the clock where a recorded run found it, so that a replay sees the
    // same times (and the same float roundings of them).
    static void Restore(double time, double physicsTime) {
        ClockState& c = State();
        c.time = time;
        c.physicsTime = physicsTime;
    }
    // All of the clock, for code that must hand it back as it was.
    using Saved = ClockState;
    static Saved Save() { return State(); }
    static void Load(const Saved& s) { State() = s; }
    static void SetInPhysics(bool v) { State().inPhysics = v; }

    // Holding stands the world still while the interface goes on: from the
    // next frame on the loop runs no physics ticks and the scene skips what
    // it holds; the clock still moves for the interface. Releasing puts the
    // clock back where the hold found it at the start of the next frame, so
    // the world sees the frames around the hold as if they were adjacent.
    static void Hold() { State().hold = true; }
    static void Release() { State().hold = false; }
    // Ends a hold at once, the clock left as it is: the held world is gone.
    static void DropHold() { State().hold = State().holding = false; }
    static bool Holding() { return State().holding; }
    // The time the held world stopped at, or the time.
    static double WorldTime() {
        const ClockState& c = State();
        return c.holding ? c.heldTime : TimePrecise();
    }

  private:
    static ClockState& State() { return SimContext::Current().clock; }
};

}  // namespace dg
