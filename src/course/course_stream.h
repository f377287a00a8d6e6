#pragma once
#include <cstdint>
#include <span>
#include <vector>

#include "course/course_model.h"
#include "course/stream_result.h"

namespace dg {

// The one stored form of a course: a binary object stream (the format every
// client of the course server reads), as bytes.

// Writes the course as the exact record sequence other clients expect.
std::vector<uint8_t> WriteCourseStream(const CourseModel& course);
// The same into `out` (cleared first), which keeps its capacity between calls.
void WriteCourseStream(const CourseModel& course, std::vector<uint8_t>& out);

// Reads any well-formed stream whose root is a course: any object ids, any
// order of the trailing records, inline or referenced objects, null members
// left missing. The bytes are untrusted; the model is not validated here.
StreamResult<CourseModel> ReadCourseStream(std::span<const uint8_t> bytes);

}  // namespace dg
