/*
 * Progress states of a course, from fully locked to cleared.
 */
#pragma once

namespace dg {

enum class CourseProgressType { LOCKED = 0, LOCKED_VISIBLE = 1, UNLOCKED = 2, CLEARED = 3 };

}  // namespace dg
