#pragma once
#include "driving/car_fetcher.h"
#include "platform/behaviour.h"
#include "platform/ref.h"

namespace dg {
class RigidBody;
struct PieceState;
}  // namespace dg

namespace dg::driving {

class Car;

// A bullet or missile: it kills the car unless the car is invulnerable, and
// anything else stops it. One that leaves the course area is removed.
class Projectile : public Behaviour {
  public:
    Projectile() { _hooks = kFrameHook; }

    bool spent() const { return _spent; }

    void OnFrame() override;
    void OnCollisionBegin(const Collision& collision) override;

  private:
    // Saved and restored for a snapshot of the run.
    friend struct dg::PieceState;
    bool _spent = false;
};

// Steers a missile toward the car at 50 degrees per scaled second, keeping its speed.
class Missile : public Behaviour {
  public:
    static constexpr float ROTATION_SPEED = 50.0f;

    Missile() { _hooks = kPhysicsHook; }

    void OnStart() override;
    void OnPhysics() override;

  private:
    Ref<RigidBody> _rigid;
    CarFetcher _fetcher;
};

}  // namespace dg::driving
