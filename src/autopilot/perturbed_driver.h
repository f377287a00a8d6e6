#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "course/course_model.h"
#include "course/run_file.h"
#include "platform/math.h"
#include "play/run_player.h"

namespace dg {

// A simulated player less exact than the autopilot: it follows a line with
// pure pursuit, but its hands shake, it reacts late and it may read the
// road nearer or as if the car were slower than it is. The car sets its own
// speed, so a driver can only change how it steers.
struct DriverProfile {
    std::string name;
    float noise = 0;         // steering noise, standard deviation (full lock is 1)
    int delayFrames = 0;     // frames between seeing the road and steering for it
    float maxChange = 2;     // most the steering moves in one frame
    float lookahead = 1;     // times the follower's look-ahead at rest
    float speedReading = 1;  // times the look-ahead the car's speed adds
};

// The profiles a course is measured with, each try taking the next in turn:
// from a steady hand to a shaky, slow or short-sighted one.
const std::vector<DriverProfile>& DriverProfiles();

// What a driver follows: where the run starts (the same clock and seed, and
// the same frames up to the tap, so that every hazard keeps its phase) and
// the world points of the line.
struct DrivingLine {
    SessionStart start;
    bool tapAtBuild = false;
    std::vector<PointerSample> lead;  // frames 1..tap, played as they stand
    std::vector<float> leadDeltas;
    std::vector<Vec2> points;
};

// The line a stored winning run drove: the car's centre every frame of its
// replay. Empty points when the run does not play on the course.
DrivingLine LineOfRun(const CourseModel& course, const Run& run);
// The autopilot's road from the start (seed `seed`), tapped in frame 1.
DrivingLine LineOfRoad(const CourseModel& course, uint32_t seed);

// One try of one driver.
struct DriveResult {
    bool won = false;
    std::string reason;      // the outcome's: "finish", "crash", "out of time", ...
    float slack = 0;         // time left over the limit, for a win on a timed course
    float minClearance = 0;  // cells between a wheel and the nearest deadly cell
};

// Drives `line` once; `noiseSeed` seeds the driver's own random source, so
// a try plays the same every time.
DriveResult DriveLine(const CourseModel& course, const DrivingLine& line,
                      const DriverProfile& profile, uint32_t noiseSeed);

// `tries` tries over the profiles in turn and over `lines` in turn (one per
// band order of a fight), seeded from `seed`.
struct CourseTrial {
    int tries = 0;
    int wins = 0;
    bool timed = false;
    std::vector<float> slacks;      // one per win on a timed course
    std::vector<float> clearances;  // one per win
    std::vector<int> winsByProfile;
    float winRate() const { return tries ? static_cast<float>(wins) / tries : 0; }
};
CourseTrial TryCourse(const CourseModel& course, const std::vector<DrivingLine>& lines, int tries,
                      uint32_t seed);

}  // namespace dg
