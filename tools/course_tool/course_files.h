#pragma once
#include <optional>
#include <string>

#include "course/course_model.h"

namespace dg {

class Entities;

// The three file forms of a course.
enum class CourseFormat { BYTES, BASE64, JSON };

std::optional<CourseFormat> ParseFormat(const std::string& name);
// Reads a course file in whichever form it is (told apart by its first byte).
std::optional<CourseModel> ReadCourseFile(const std::string& path, std::string& error);
// "-" writes to standard output.
bool WriteCourseFile(const CourseModel& course, CourseFormat format, const std::string& path,
                     const Entities& entities, std::string& error);

}  // namespace dg
