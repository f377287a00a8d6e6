#pragma once
#include <string>

#include "course/course_model.h"
#include "course/run_file.h"

namespace dg {

// How close a stored run comes to losing: its smallest clearance between a
// grounded wheel and the nearest deadly cell (void, wall or hazard), and
// the time it leaves over its course's limit.
struct RunMargins {
    bool played = false;
    bool won = false;
    std::string error;       // not played: why
    bool timed = false;      // the course has a time limit
    float minClearance = 0;  // cells
    float slack = 0;         // time left over the limit (timed courses)
};

RunMargins MeasureRunMargins(const CourseModel& course, const Run& run);

}  // namespace dg
