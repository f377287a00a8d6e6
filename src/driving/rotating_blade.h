#pragma once
#include <cstdint>

#include "platform/behaviour.h"

namespace dg {
struct PieceState;
}  // namespace dg

namespace dg::driving {

// A blade that sweeps round its pivot at 81 degrees per second: counter-
// clockwise on the left-hand kind, clockwise otherwise.
class RotatingBlade : public Behaviour {
  public:
    RotatingBlade() { _hooks = kFrameHook; }

    bool isLeft = true;

    void OnStart() override;
    void OnFrame() override;

  private:
    // Saved and restored for a snapshot of the run.
    friend struct dg::PieceState;
    void Restart();

    float _startAt = 0;
    float _startAngle = 0;
    int64_t _lastFrame = -2;  // the frame it last turned in: a gap means it was switched off
};

}  // namespace dg::driving
