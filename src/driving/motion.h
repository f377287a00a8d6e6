#pragma once
#include "platform/behaviour.h"
#include "platform/math.h"

namespace dg {
struct PieceState;
}  // namespace dg

namespace dg::driving {

// Swings its node along `direction` around the parent's origin.
class Oscillate : public Behaviour {
  public:
    Oscillate() { _hooks = kFrameHook; }
    Vec2 direction{0, 1};
    float amplitude = 0;
    float phase = 0;  // fraction of a cycle
    void OnStart() override;
    void OnFrame() override;
};

// Turns at a steady rate read straight off the clock, so equal rotators stay in phase.
class Rotator : public Behaviour {
  public:
    Rotator() { _hooks = kFrameHook; }
    float degreePerSecond = 0;
    void OnStart() override { OnFrame(); }
    void OnFrame() override;
};

// Keeps its node upright under a turning parent.
class RorationCancel : public Behaviour {
  public:
    RorationCancel() { _hooks = kFrameHook; }
    void OnStart() override { OnFrame(); }
    void OnFrame() override;
};

// Grows its node from nothing to its authored scale over 0.2 s.
class GrowOnStart : public Behaviour {
  public:
    GrowOnStart() { _hooks = 0; }
    void OnStart() override;

  private:
    // Saved and restored for a snapshot of the run.
    friend struct dg::PieceState;
    Routine Grow();
    Vec3 _startScale;
    double _startAt = 0;
};

}  // namespace dg::driving
