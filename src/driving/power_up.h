#pragma once
#include "driving/power_up_type.h"
#include "platform/behaviour.h"
#include "platform/math.h"

namespace dg::driving {

// A pick-up that gives the car a power-up; it bobs where it was placed.
class PowerUp : public Behaviour {
  public:
    static constexpr float FLIGHT_DURATION = 6.5f / 0.9f;
    static constexpr float INVULNERABLE_DURATION = 6.0f / 0.9f;
    static constexpr float STASIS_DURATION = 1.5f / 0.9f;

    PowerUp() { _hooks = kFrameHook; }

    PowerUpType type = PowerUpType::NONE;

    static float GetDuration(PowerUpType type);
    void Destroy();

    void OnStart() override;
    void OnFrame() override;

  private:
    Vec3 _startPosition;
};

// The bob of power-ups and magnets: up and down by 0.3 around the placed
// spot, in the parent's frame so that it rides along with a moving platform.
Vec3 Bob(Vec3 startPosition);

}  // namespace dg::driving
