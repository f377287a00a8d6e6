#pragma once
#include <string>

#include "course/course_model.h"

namespace dg {

class Entities;

// Writes a PNG preview: `scale` pixels per cell, terrain in the catalog's
// colours, objects as outlined footprints with a solid anchor cell, y up.
bool RenderCoursePng(const CourseModel& course, const Entities& entities, int scale,
                     const std::string& path, std::string& error);

}  // namespace dg
