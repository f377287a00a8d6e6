#pragma once
#include "platform/behaviour.h"

namespace dg {

// Drifts a background cloud up the sea, one fixed step at a time.
class Cloud : public Behaviour {
  public:
    static constexpr float MOVE_SPEED = 0.5f;  // world units per second

    Cloud() { _hooks = kPhysicsHook; }
    void OnPhysics() override;
};

}  // namespace dg
