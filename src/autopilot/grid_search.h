#pragma once
#include <string>
#include <vector>

#include "autopilot/course_grid.h"
#include "autopilot/reachability.h"
#include "platform/math.h"

namespace dg {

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
