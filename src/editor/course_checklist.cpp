/*
 * Looks for reasons why a run could not succeed, by scanning the course's grids and comparing the
 * timer with an optimistic driving time. The estimate takes a straight line at top speed, ignoring
 * walls and bends, so it reports clear misses and lets doubtful courses pass.
 */
#include "editor/course_checklist.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "course/entities.h"
#include "driving/car.h"

namespace dg {

namespace {

const Grid* Ids(const std::optional<CourseLayerModel>& layer) {
    return layer && layer->ids ? &*layer->ids : nullptr;
}

bool Holds(const Grid* g, int id) {
    if (!g) return false;
    for (int32_t cell : g->cells())
        if (cell == id) return true;
    return false;
}

bool Holds(const CourseModel& course, int id) {
    return Holds(Ids(course.groundLayer), id) || Holds(Ids(course.aboveLayer), id);
}

// The straight distance from the start to the nearest finish cell, in
// cells; infinite when either is missing.
double StraightDrive(const Grid& ground) {
    constexpr double none = std::numeric_limits<double>::infinity();
    int sx = -1, sy = -1;
    // Column by column, the first start found is used; setting sx also ends the outer loop.
    for (int x = 0; x < ground.Width() && sx < 0; ++x)
        for (int y = 0; y < ground.Height(); ++y)
            if (ground(x, y) == Entities::START) {
                sx = x;
                sy = y;
                break;
            }
    if (sx < 0) return none;
    double best = none;
    // A start at (2, 0) and a finish at (5, 4) give 5 cells.
    for (int x = 0; x < ground.Width(); ++x)
        for (int y = 0; y < ground.Height(); ++y)
            if (ground(x, y) == Entities::FINISH)
                best = std::min(best, std::hypot(double(x - sx), double(y - sy)));
    return best;
}

}  // namespace

float TopSpeed(const CourseModel& course) {
    // One power-up on either layer is enough to assume flying the whole way, and max keeps the
    // ground speed if that is higher.
    float top = driving::Car::groundStat.MAX_SPEED;
    if (Holds(course, Entities::FLIGHT_POWER_UP))
        top = std::max(top, driving::Car::flyStat.MAX_SPEED);
    // The car moves by its speed scaled by the game's movement factor.
    return top * driving::Car::SPEED_SCALE;
}

std::vector<std::string> PrePlayChecklist(const CourseModel& course, int duration, bool isFight) {
    std::vector<std::string> problems;
    const Grid* ground = Ids(course.groundLayer);
    if (isFight) {
        // Only friendly bullets hurt the boss.
        if (!Holds(course, Entities::FRIENDLY_BULLET))
            problems.push_back("The boss cannot be hurt: place a friendly bullet");
        return problems;
    }
    if (!Holds(ground, Entities::FINISH)) {
        problems.push_back("There is no finish: place one so the course can be completed");
        // Without a finish there is no distance to time, so the check ends here.
        return problems;
    }
    // At the longest duration there is no limit to compare with.
    if (duration >= CourseModel::MAX_DURATION || !ground) return problems;
    const double seconds = StraightDrive(*ground) / TopSpeed(course);
    if (std::isfinite(seconds) && seconds > duration) {
        // Rounded up: 12.3 seconds against a timer of 12 is reported as 13.
        const int needed = static_cast<int>(std::ceil(seconds));
        problems.push_back("The timer is too short: the finish is " + std::to_string(needed) +
                           " s away at top speed");
    }
    return problems;
}

}  // namespace dg
