#pragma once
#include "platform/math.h"

namespace dg {
class CourseBehaviour;
class Node;
struct Template;
}  // namespace dg

namespace dg::driving {

// What every turret shares: its facing, aiming, the boss lock and the shot.
namespace turret {

// The turret's local up in world space.
Vec2 Facing(const Node& n);
// Turns the turret so that its local up points along `direction`.
void Aim(Node& n, Vec2 direction);
// On the boss band before the boss has been woken.
bool Locked(const CourseBehaviour* behaviour);
// Fires the asset table's bullet or missile from the turret along its facing.
Node* Shoot(const Template& shot, const Node& from, float speed);

}  // namespace turret
}  // namespace dg::driving
