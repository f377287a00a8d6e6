#pragma once
#include <string>
#include <vector>

#include "course/course_model.h"

namespace dg {

// What makes a course impossible to complete, in the player's words, checked
// before a submission run so that nobody tests a course that cannot be won.
// Empty when nothing is known to stand in the way.
std::vector<std::string> PrePlayChecklist(const CourseModel& course, int duration, bool isFight);

// The fastest the car can go on `course`, in cells a second: flying when the
// course offers a flight power-up, else on the ground.
float TopSpeed(const CourseModel& course);

}  // namespace dg
