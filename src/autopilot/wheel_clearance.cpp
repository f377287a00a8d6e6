/*
 * Looks up the cell under each wheel in the clearance field and returns the smallest value found.
 */
#include "autopilot/wheel_clearance.h"

#include <algorithm>
#include <cmath>

#include "driving/car.h"
#include "platform/node.h"

namespace dg {

// The clearance field holds distances between cell centres.
float WheelClearance(const driving::Car& car, const std::vector<float>& clearance, int width) {
    float least = 1e9f;
    for (const Vec2& wheel : driving::Car::WHEELS) {
        const Vec2 at = car.node().TransformPoint(wheel);
        // Floor, not a plain cast: -0.3 must become -1 and fail the check below, not round to cell
        // 0.
        const long x = static_cast<long>(std::floor(at.x)), y = static_cast<long>(std::floor(at.y));
        const size_t i =
            static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x);
        if (x < 0 || y < 0 || x >= width || i >= clearance.size()) return 0;
        // Half a cell less: a field value of 3 gives 2.5.
        least = std::min(least, clearance[i] - 0.5f);
    }
    return least;
}

}  // namespace dg
