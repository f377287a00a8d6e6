#pragma once
#include "driving/car_fetcher.h"
#include "platform/behaviour.h"
#include "platform/ref.h"

namespace dg {
class CourseBehaviour;
class Node;
}  // namespace dg

namespace dg {
struct PieceState;
}  // namespace dg

namespace dg::driving {

class Car;
class TurretTube;

// Launches one homing missile at a time at a car ahead of it (within 60
// degrees of its facing, 120 units and a clear line), 0.5 s after the last is gone.
class MissileTurret : public Behaviour {
  public:
    static constexpr float SPEED = 16.0f;

    MissileTurret() { _hooks = kFrameHook; }

    TurretTube* tube = nullptr;

    void OnStart() override;
    void OnFrame() override;
    Node* currentMissile() const { return _currentMissile.get(); }

  private:
    // Saved and restored for a snapshot of the run.
    friend struct dg::PieceState;
    CarFetcher _fetcher;
    Ref<Node> _currentMissile;
    bool _missileFired = false;
    float _fireAt = 0;
    CourseBehaviour* _behaviour = nullptr;
};

}  // namespace dg::driving
