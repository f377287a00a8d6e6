#pragma once
#include "driving/car_fetcher.h"
#include "driving/laser.h"
#include "platform/behaviour.h"
#include "platform/color.h"

namespace dg {
class CourseBehaviour;
}  // namespace dg

namespace dg {
struct PieceState;
}  // namespace dg

namespace dg::driving {

class Car;

// Fires a laser along its facing every 6 s; between beams a faint line shows its aim.
class LaserTurret : public Behaviour {
  public:
    LaserTurret() { _hooks = kFrameHook; }

    Color laserColor = Color::Hex(0xE63946);

    void OnStart() override;
    void OnFrame() override;
    void OnDestroy() override;
    const LaserGun& gun() const { return _gun; }

  private:
    // Saved and restored for a snapshot of the run.
    friend struct dg::PieceState;
    LaserGun _gun;
    CourseBehaviour* _behaviour = nullptr;
};

// A laser turret that turns toward the car, the faster the nearer it is
// (400 / distance degrees per scaled second).
class SeekingLaserTurret : public Behaviour {
  public:
    static constexpr float ROTATION_SPEED = 8.0f;
    static constexpr float AGGRO_RANGE = 50.0f;

    SeekingLaserTurret() { _hooks = kPhysicsHook; }

    Color laserColor = Color::Hex(0xE63946);

    void OnStart() override;
    void OnPhysics() override;
    void OnDestroy() override;
    const LaserGun& gun() const { return _gun; }

  private:
    // Saved and restored for a snapshot of the run.
    friend struct dg::PieceState;
    void TurnToward(const Car& car);

    CarFetcher _fetcher;
    LaserGun _gun;
    CourseBehaviour* _behaviour = nullptr;
};

}  // namespace dg::driving
