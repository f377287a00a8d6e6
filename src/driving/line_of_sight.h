#pragma once
#include "platform/math.h"

namespace dg::driving {

// True when no "Wall" collider lies on the straight way from `from` to `to`.
bool CanRaycastTarget(Vec2 from, Vec2 to);

}  // namespace dg::driving
