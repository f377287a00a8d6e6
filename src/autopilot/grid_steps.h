#pragma once
// The moves both grid searches make: cells, doors and their keys, gates.
#include <cmath>
#include <cstddef>
#include <cstdint>

#include "autopilot/course_grid.h"
#include "course/course_point.h"
#include "platform/math.h"

namespace dg::grid_steps {

constexpr int KEY_MASKS = 1 << CourseGrid::KEY_KINDS;
constexpr int DX[8] = {1, -1, 0, 0, 1, 1, -1, -1};
constexpr int DY[8] = {0, 0, 1, -1, 1, -1, 1, -1};

inline size_t Cell(const CourseGrid& g, int x, int y) {
    return static_cast<size_t>(y) * static_cast<size_t>(g.width()) + static_cast<size_t>(x);
}

inline Point CellOf(Vec2 p) {
    return {static_cast<int>(std::floor(p.x)), static_cast<int>(std::floor(p.y))};
}

// A door opens for a key of its colour or a rainbow key; a rainbow door for any.
inline bool Opens(uint8_t door, int mask) {
    if (door == CourseGrid::RAINBOW) return mask != 0;
    return (mask & (1 << door)) || (mask & (1 << CourseGrid::RAINBOW));
}

// The way each gate lets a car through: the directions of the catalog.
constexpr Point GATE_WAY[8] = {{0, 1},  {-1, 1}, {-1, 0}, {-1, -1},
                               {0, -1}, {1, -1}, {1, 0},  {1, 1}};

// Whether a step by (dx, dy) into the gate at (x, y) goes its way.
inline bool GateLets(const CourseGrid& g, int dx, int dy, int x, int y) {
    if (g.object(x, y) != CourseGrid::GATE) return true;
    const Point way = GATE_WAY[g.kind(x, y) & 7];
    return dx * way.x + dy * way.y >= 0;
}

}  // namespace dg::grid_steps
