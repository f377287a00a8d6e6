#pragma once
// What the server accepts from players: names and course data. Everything
// here reads hostile input.
#include <optional>
#include <string>
#include <string_view>

#include "course/course_model.h"

namespace dg {

constexpr int kUsernameMin = 3, kUsernameMax = 16, kCourseNameMax = 32;
// Base64 of the largest canonical course stream, with room to spare.
constexpr size_t kMaxCourseDataChars = 620000;

// A username: strict UTF-8, trimmed, 3 to 16 code points, each an ASCII
// letter or digit, a space, "_", "-", ".", or a Latin-1, Latin Extended-A,
// Greek or Cyrillic letter. Nothing when it breaks a rule.
std::optional<std::string> CleanUsername(std::string_view text);
// A course name: the same letters (others, and broken UTF-8, dropped),
// trimmed and cut to 32 code points; "Untitled" when nothing is left.
std::string CleanCourseName(std::string_view text);

struct CanonicalCourse {
    CourseModel model;
    std::string stream;  // the game's own encoding of `model`
    std::string sha256;  // of `stream`
};

// Decodes base64 course data with the game's reader and accepts it only as
// a valid 80 x 360 course; unknown cells become empty and the time limit is
// clamped. The result is re-encoded, so stored streams are canonical.
// The entity catalog must be initialised.
std::optional<CanonicalCourse> CanonicalizeCourse(std::string_view base64, std::string& error);

}  // namespace dg
