#pragma once
#include <string>

#include "autopilot/course_grid.h"
#include "platform/math.h"

namespace dg {

// Tier 1: whether the car could reach the goal on a map more forgiving than
// the game. Ground counts as reachable across gaps a car skips between two
// frames at its top speed, bounces and flight jump as far as the car ever
// floats or flies (car_limits.h), keys are never used up, every hazard is
// harmless and moving platforms are everywhere they pass at once. What this
// map cannot reach, no run can; nor can a run beat the time this map takes
// at the car's top speed.
struct Reachability {
    bool reachable = false;
    std::string reason;         // why not, for a person to read
    int missilesReached = 0;    // friendly missiles on the way (fight courses)
    double fastestSeconds = 0;  // to the finish, at least (plain courses)
};

// Cells around ground that the car's centre may cross: at its top grounded
// speed (35 units a second, times the 0.9 movement scale) a frame of the
// longest length the clock allows (1/3 s) carries it about 10.6 units.
constexpr int GAP_REACH = 6;

// `missilesNeeded` > 0: a fight, the goal is touching that many friendly
// missiles; else the goal is the finish, within `timeLimit` seconds when it
// is above 0.
Reachability CheckReachable(const CourseGrid& grid, Vec2 start, int missilesNeeded,
                            double timeLimit = 0);

}  // namespace dg
