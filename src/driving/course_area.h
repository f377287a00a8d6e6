#pragma once
#include "platform/math.h"

namespace dg::driving {

// Whether a point lies inside the play area of the live course: between its
// side walls, above its bottom wall and below the top of its highest section
// (the boss band included). Without a course everything is inside.
bool InsideCourseArea(Vec2 p);

// How far a ray from `from` (inside the area) along the unit `direction`
// stays in the area, at most `length`: beams need not be traced past it.
float LengthInsideCourseArea(Vec2 from, Vec2 direction, float length);

}  // namespace dg::driving
