#pragma once
#include "platform/behaviour.h"

namespace dg {
class ParticleSystem;
}  // namespace dg

namespace dg {
struct PieceState;
}  // namespace dg

namespace dg::driving {

// A turret's barrel: it kicks back 0.5 on a shot and slides forward again over 0.7 s.
class TurretTube : public Behaviour {
  public:
    TurretTube() { _hooks = kFrameHook; }

    ParticleSystem* particles = nullptr;  // the muzzle puff

    void Fire();
    void OnStart() override;
    void OnFrame() override;

  private:
    // Saved and restored for a snapshot of the run.
    friend struct dg::PieceState;
    float _startY = 0, _recoilY = 0;
    float _startAt = -1, _endAt = 0;
};

}  // namespace dg::driving
