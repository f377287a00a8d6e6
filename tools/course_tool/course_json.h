#pragma once
#include <optional>
#include <string>

#include "course/course_model.h"

namespace dg {

class Entities;

// The readable form of a course: sizes, flags and the non-zero cells of each
// grid, so that a course can be read and written by hand.
std::string CourseToJson(const CourseModel& course, const Entities& entities);
// Nothing, with `error` set, when the text is not a course in that form.
std::optional<CourseModel> CourseFromJson(const std::string& text, std::string& error);

}  // namespace dg
