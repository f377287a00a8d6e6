#pragma once
#include "platform/math.h"

namespace dg {
class Scene;
}

namespace dg::driving {

// True when no "Wall" collider of the scene lies on the straight way from
// `from` to `to`.
bool CanRaycastTarget(Scene& scene, Vec2 from, Vec2 to);

}  // namespace dg::driving
