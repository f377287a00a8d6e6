#pragma once
#include <optional>
#include <string>

#include "course/course_file.h"
#include "course/course_model.h"

namespace dg {

class Entities;

// Reads a course file in whichever form it is; "-" reads standard input.
std::optional<CourseModel> ReadCourseArgument(const std::string& path, const Entities& entities,
                                              std::string& error);
// The form an output file's name asks for: .json, .b64 or .txt, else bytes.
CourseFormat FormatForPath(const std::string& path);
// "-" writes to standard output.
bool WriteCourseArgument(const CourseModel& course, CourseFormat format, const std::string& path,
                         const Entities& entities, std::string& error);

}  // namespace dg
