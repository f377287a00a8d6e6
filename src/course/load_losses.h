#pragma once
#include <string>
#include <vector>

namespace dg {

class CourseModel;
class Entities;

// What building a stored course keeps out, one line each: terrain outside the
// painting margin (columns 2 to 77 and rows 1 to 358 of a full course) or
// under a start or finish, objects that lose their place, and clamps past the
// limit. A file the editor wrote has none; the editor and the course tool
// both tell a file that has some, in the same words.
std::vector<std::string> DescribeLoadLosses(const CourseModel& course, const Entities& entities);

}  // namespace dg
