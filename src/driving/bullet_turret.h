#pragma once
#include "driving/car_fetcher.h"
#include "platform/behaviour.h"

namespace dg {
class CourseBehaviour;
}  // namespace dg

namespace dg {
struct PieceState;
}  // namespace dg

namespace dg::driving {

class Car;
class TurretTube;

// Fires a bullet along its facing every 2.5 s, from the moment play starts.
class BulletTurret : public Behaviour {
  public:
    BulletTurret() { _hooks = kFrameHook; }

    TurretTube* tube = nullptr;

    void OnStart() override;
    void OnFrame() override;

  private:
    // Saved and restored for a snapshot of the run.
    friend struct dg::PieceState;
    float _fireAt = 0;
    CourseBehaviour* _behaviour = nullptr;
};

// Faces the car while it is within 60 and fires every 2.5 s while it is within 40.
class SeekingBulletTurret : public Behaviour {
  public:
    static constexpr int AGGRO_RANGE = 40;

    SeekingBulletTurret() { _hooks = kFrameHook; }

    TurretTube* tube = nullptr;

    void OnStart() override;
    void OnFrame() override;

  private:
    // Saved and restored for a snapshot of the run.
    friend struct dg::PieceState;
    CarFetcher _fetcher;
    float _fireAt = 0;
    CourseBehaviour* _behaviour = nullptr;
};

}  // namespace dg::driving
