#pragma once

namespace dg {

// Which grid of a course holds an entity.
enum class EntityLayer : int { GROUND = 0, ABOVE = 1, RAIL = 2, RAIL_CLAMP = 3 };

}  // namespace dg
