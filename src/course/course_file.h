#pragma once
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "course/course_model.h"

namespace dg {

class Entities;

// The three forms a course file takes: the stream's bytes (the form story
// courses ship in), its base64 text (the form the course server carries) and
// the readable JSON form that can be written by hand.
enum class CourseFormat { BYTES, BASE64, JSON };

// "bytes", "base64" or "json".
std::optional<CourseFormat> ParseCourseFormat(const std::string& name);

// Larger files are refused unread: the largest course a grid allows is far smaller.
constexpr size_t kMaxCourseFileBytes = 64 * 1024 * 1024;
// Largest JSON course read. Its reader holds the whole document, about ten
// times the text; a full 80 x 360 course with all four grids filled is 7 MB.
constexpr size_t kMaxJsonCourseBytes = 16 * 1024 * 1024;

// Which of the three forms `content` is written in, told apart as
// DecodeCourseFile does (text that is neither JSON counts as base64).
CourseFormat CourseFileFormat(std::string_view content);

// Decodes a course file in whichever form it is, told apart by its content; a
// UTF-8 byte order mark before text is ignored. `entities` checks the names
// of JSON cells (null: unchecked). Nothing, with `error` set, when the
// content is none of the three forms. The course is not validated.
std::optional<CourseModel> DecodeCourseFile(std::string_view content, const Entities* entities,
                                            std::string& error);
// Reads and decodes the file at `path`; `error` names the path.
std::optional<CourseModel> ReadCourseFile(const std::string& path, const Entities* entities,
                                          std::string& error);

std::string EncodeCourseFile(const CourseModel& course, CourseFormat format,
                             const Entities& entities);

}  // namespace dg
