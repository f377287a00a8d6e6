#pragma once
#include <optional>
#include <string>

#include "course/course_model.h"

namespace dg {

class Entities;

// The readable form of a course: sizes, flags and the non-zero cells of each
// grid, so that a course can be read and written by hand.
std::string CourseToJson(const CourseModel& course, const Entities& entities);
// Nothing, with `error` set, when the text is not a course in that form: an
// unknown key, a cell without x, y or id, or a cell whose "name" is not the
// name of its id in `entities` (names are not checked when it is null).
std::optional<CourseModel> CourseFromJson(const std::string& text, const Entities* entities,
                                          std::string& error);

}  // namespace dg
