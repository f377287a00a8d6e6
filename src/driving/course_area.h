#pragma once
#include "platform/math.h"

namespace dg::driving {

// Whether a point lies inside the play area of the live course: between its
// side walls, above its bottom wall and below the top of its highest section
// (the boss band included). Without a course everything is inside.
bool InsideCourseArea(Vec2 p);

}  // namespace dg::driving
