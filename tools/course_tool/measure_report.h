#pragma once
#include "content/course_generator.h"

namespace dg {

// Prints what the generator measured on a course it made: its pieces, the
// difficulty, the route's clearance and length, and the time limit.
void PrintCourseMeasure(const GeneratedCourse& made);

}  // namespace dg
