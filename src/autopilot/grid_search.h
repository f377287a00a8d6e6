#pragma once
#include <string>
#include <vector>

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

// Tier 2's road: a route of world points from `start` to the finish (or,
// for a fight, up the track past the friendly missiles), kept `clearance`
// cells from the edges and from walls and hazards where the road allows,
// through the keys that its doors need. Empty when there is none.
struct RouteOptions {
    int clearance = 2;      // cells kept free on each side where possible
    float edgePenalty = 4;  // cost of a cell next to an edge, fading with distance
    bool visitMissiles = false;
};
std::vector<Vec2> FindRoute(const CourseGrid& grid, Vec2 start, const RouteOptions& options);

// The distance (in cells) from each cell to the nearest cell the car must
// not touch (void, wall or hazard); row by row, `grid.width()` a row.
std::vector<float> Clearance(const CourseGrid& grid);

}  // namespace dg
