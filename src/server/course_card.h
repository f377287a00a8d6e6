#pragma once
// The picture a link preview shows of a course: the part of the course that
// holds anything, turned to drive from left to right, as large as fits on a
// card of the size chats and social sites ask for.
#include <string>

#include "course/course_model.h"

namespace dg {

class Entities;

constexpr int kCardWidth = 1200, kCardHeight = 630;

// The card as a PNG file (empty when it cannot be encoded).
std::string RenderCourseCard(const CourseModel& course, const Entities& entities);

}  // namespace dg
