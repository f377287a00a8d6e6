/*
 * Plays a stored run again and keeps the smallest wheel clearance of its grounded steps, then adds
 * the playback's outcome. The clearance field is computed once, before the first step, so it does
 * not change during the replay.
 */
#include "autopilot/run_margins.h"

#include <algorithm>

#include "autopilot/course_grid.h"
#include "autopilot/grid_search.h"
#include "autopilot/wheel_clearance.h"
#include "course/entities.h"
#include "driving/car.h"
#include "play/play_world.h"
#include "play/run_player.h"

namespace dg {

RunMargins MeasureRunMargins(const CourseModel& course, const Run& run) {
    RunMargins margins;
    RunPlayback playback(course, run);
    PlaySession* session = playback.session();
    if (!session) {
        margins.error = playback.Outcome().error;
        return margins;
    }
    const CourseGrid grid = CourseGrid::FromCourse(*session->course(), *Entities::entities);
    const std::vector<float> clearance = Clearance(grid);
    float least = 1e9f;
    while (playback.Step()) {
        const driving::Car* car = session->car();
        if (!car || session->ended()) continue;
        PlayWorld::Enter entered(session->world());
        // Airborne steps are left out, since a car in a jump may cross void.
        if (car->Grounded()) least = std::min(least, WheelClearance(*car, clearance, grid.width()));
    }
    const RunOutcome outcome = playback.Outcome();
    margins.played = outcome.played;
    margins.won = outcome.won;
    margins.error = outcome.error;
    margins.timed = outcome.timed;
    // With no grounded step `least` is still 1e9, and the result is 0 rather than that huge start
    // value.
    margins.minClearance = least < 1e8f ? least : 0;
    if (outcome.timed && course.duration > 0)
        margins.slack = outcome.timeLeft / static_cast<float>(course.duration);
    return margins;
}

}  // namespace dg
