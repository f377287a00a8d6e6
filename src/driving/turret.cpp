/*
 * Small helpers that read and set a turret's direction and fire a shot along it.
 */
#include "driving/turret.h"

#include <cmath>

#include "course/course_behaviour.h"
#include "platform/node.h"
#include "services/assets.h"

namespace dg::driving::turret {

Vec2 Facing(const Node& n) {
    return n.Up();
}

void Aim(Node& n, Vec2 direction) {
    // atan2 measures from +x but the turret points along +y, hence the 90: direction (0, 1) gives
    // rotation 0.
    n.SetWorldRotation(std::atan2(direction.y, direction.x) * kRad2Deg - 90);
}

bool Locked(const CourseBehaviour* behaviour) {
    return behaviour && behaviour->Locked();
}

Node* Shoot(const Template& shot, const Node& from, float speed) {
    if (!shot) return nullptr;
    return Assets::Fire(shot, from.WorldPosition(), Facing(from), speed);
}

}  // namespace dg::driving::turret
