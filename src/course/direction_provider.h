#pragma once
#include "course/direction.h"
#include "platform/behaviour.h"

namespace dg {

// Carried by directed terrain nodes; the car reads the surface's direction from it.
class DirectionProvider : public Behaviour {
  public:
    DirectionProvider() { _hooks = 0; }
    void SetDirection(int d) {
        directionId = d;
        direction = Vec3(Direction::GetDirection(d), 0);
    }

    int directionId = 0;
    Vec3 direction{0, 1, 0};
};

}  // namespace dg
