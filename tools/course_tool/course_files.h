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
// Where a made course goes and in which form: `output` is -o's file (its form
// from its name) or empty for standard output, `to` names a form. Fills in
// both; says what is wrong instead (course bytes never go to a terminal).
std::optional<std::string> ChooseCourseOutput(std::string& output, const std::string& to,
                                              CourseFormat& format);
// "-" writes to standard output.
bool WriteCourseArgument(const CourseModel& course, CourseFormat format, const std::string& path,
                         const Entities& entities, std::string& error);

}  // namespace dg
