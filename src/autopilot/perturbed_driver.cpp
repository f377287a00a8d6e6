/*
 * Measures how forgiving a course is by letting imperfect simulated drivers steer along a known
 * line and counting their wins. The line comes from replaying a stored run or from a route search
 * on the grid, and carries the session start and the frames up to the tap. DriveLine plays those
 * frames first, then puts the follower's steering through a delay, smoothed noise and a rate
 * limit. TryCourse repeats this over profiles and lines, drawing each try's noise seed from one
 * source.
 */
#include "autopilot/perturbed_driver.h"

#include <algorithm>
#include <cmath>
#include <deque>

#include "autopilot/course_grid.h"
#include "autopilot/grid_search.h"
#include "autopilot/pursuit.h"
#include "autopilot/wheel_clearance.h"
#include "course/entities.h"
#include "driving/car.h"
#include "platform/node.h"
#include "platform/random.h"
#include "play/play_world.h"

namespace dg {

namespace {

constexpr float FRAME = 1.0f / 60;
// Points of a line closer than this to the one before add nothing to
// follow (the car waiting on the start, a crawl over rock).
constexpr float LINE_STEP = 0.5f;
// How long the shake of a hand lasts: each frame keeps this much of the
// last frame's noise, about a third of a second.
constexpr float NOISE_MEMORY = 0.95f;
// The follower a player is modelled on: a moderate look-ahead, no extra gain.
constexpr Pursuit BASE{3.0f, 0.15f, 1.0f, 2};

// Measures from the last point kept, not the last one offered, so a slow crawl still adds a point
// once it has covered LINE_STEP.
void AddPoint(std::vector<Vec2>& points, Vec2 at) {
    if (points.empty() || (at - points.back()).SqrLength() >= LINE_STEP * LINE_STEP)
        points.push_back(at);
}

// A normal deviate from the driver's own source (Box-Muller).
float Gaussian(Random& random) {
    // The floor under u keeps the logarithm finite when the source returns 0, and so bounds a
    // deviate to about 5.7.
    const float u = std::max(random.Value(), 1e-7f), v = random.Value();
    return std::sqrt(-2 * std::log(u)) * std::cos(2 * kPi * v);
}

// Two seconds past the course's own limit, so a duration of 60 gives 62 * 60 = 3720 frames; an
// untimed course gets 180 seconds.
int FrameLimit(const CourseModel& course) {
    return (course.duration < CourseModel::MAX_DURATION ? course.duration + 2 : 180) * 60;
}

}  // namespace

const std::vector<DriverProfile>& DriverProfiles() {
    static const std::vector<DriverProfile> profiles{
        {"steady", 0.15f, 6, 2, 1, 1},         {"shaky", 0.35f, 6, 2, 1, 1},
        {"late", 0.15f, 15, 0.08f, 1, 1},      {"near-sighted", 0.15f, 6, 2, 0.5f, 0.5f},
        {"speed-blind", 0.15f, 6, 2, 1, 0.3f},
    };
    // TryCourse indexes winsByProfile by position in this list, so reordering it changes what
    // those counts mean.
    return profiles;
}

DrivingLine LineOfRun(const CourseModel& course, const Run& run) {
    DrivingLine line;
    line.start = SessionStart::Of(run);
    line.tapAtBuild = run.tapFrame == 0;
    // Frame 0 is left out: a tap in frame 3 copies frames 1 to 3, and a tap in frame 0 copies none
    // and is replayed through tapAtBuild.
    for (size_t f = 1; f <= run.tapFrame && f < run.frames(); ++f) {
        line.lead.push_back(run.pointer[f]);
        line.leadDeltas.push_back(run.frameDeltas[f]);
    }
    RunPlayback playback(course, run);
    PlaySession* session = playback.session();
    if (!session) return line;
    while (playback.Step())
        if (const driving::Car* car = session->car())
            AddPoint(line.points, car->node().WorldPosition().xy());
    // A losing run leaves no points, which DriveLine then turns down as "no line".
    if (!playback.Outcome().won) line.points.clear();
    return line;
}

DrivingLine LineOfRoad(const CourseModel& course, uint32_t seed) {
    DrivingLine line;
    line.start.seed = seed;
    line.start.mouse = true;
    // This session is never stepped; it only builds the seed's track and gives the car's starting
    // place.
    PlaySession session(course, line.start);
    if (!session.ready() || !session.car()) return line;
    const CourseGrid grid = CourseGrid::FromCourse(*session.course(), *Entities::entities);
    RouteOptions road;
    road.visitMissiles = course.isFight;
    road.clearance = BASE.clearance;
    line.points = FindRoute(grid, session.car()->node().WorldPosition().xy(), road);
    return line;
}

DriveResult DriveLine(const CourseModel& course, const DrivingLine& line,
                      const DriverProfile& profile, uint32_t noiseSeed) {
    DriveResult result;
    PlaySession session(course, line.start);
    if (!session.ready() || line.points.size() < 2) {
        result.reason = session.ready() ? "no line" : session.error();
        return result;
    }
    const CourseGrid grid = CourseGrid::FromCourse(*session.course(), *Entities::entities);
    const std::vector<float> clearance = Clearance(grid);
    Pursuit pursuit = BASE;
    pursuit.lookahead *= profile.lookahead;
    pursuit.perSpeed *= profile.speedReading;
    Follower follower(line.points, pursuit);
    Random random(noiseSeed);
    // Starts with one zero per frame of delay. Each frame with a car pushes before it pops, so the
    // length holds and a delay of 0 reads back the value just pushed; with 6, the first reading is
    // steered in the seventh such frame.
    std::deque<float> seen(static_cast<size_t>(std::max(0, profile.delayFrames)), 0.0f);
    float noise = 0, steering = 0;
    float least = 1e9f;
    const int width = grid.width();
    if (line.tapAtBuild) session.TapNow();
    int f = 1;
    // f runs on into the next loop, so the lead counts towards the frame limit.
    for (size_t i = 0; i < line.lead.size() && !session.ended(); ++i, ++f)
        session.Frame(line.lead[i], line.leadDeltas[i]);
    for (const int limit = FrameLimit(course); f <= limit && !session.ended(); ++f) {
        const driving::Car* car = session.car();
        if (car) {
            PlayWorld::Enter entered(session.world());
            seen.push_back(follower.Control(*car));
            // The fresh share, about 0.31, is chosen so that the squares of both weights add up to
            // 1; the spread then settles at profile.noise instead of growing or fading.
            noise = NOISE_MEMORY * noise +
                    std::sqrt(1 - NOISE_MEMORY * NOISE_MEMORY) * profile.noise * Gaussian(random);
            const float wanted = std::clamp(seen.front() + noise, -1.0f, 1.0f);
            seen.pop_front();
            // With a maxChange of 0.08, going from straight to full lock takes 13 frames; 2 spans
            // the whole range and so never limits.
            steering += std::clamp(wanted - steering, -profile.maxChange, profile.maxChange);
            // Afloat or flying, the car is over nothing on purpose.
            if (car->Grounded()) least = std::min(least, WheelClearance(*car, clearance, width));
        }
        session.Frame(SteeringPointer(steering, true, line.start.screenWidth), FRAME);
    }
    const RunOutcome outcome = session.Outcome();
    result.won = outcome.won;
    result.reason = outcome.reason;
    // A car never measured on the ground leaves the starting value in place, reported as 0.
    result.minClearance = least < 1e8f ? least : 0;
    // A fraction of the limit: 12 seconds left of 60 gives 0.2.
    if (outcome.won && outcome.timed && course.duration > 0)
        result.slack = outcome.timeLeft / static_cast<float>(course.duration);
    return result;
}

CourseTrial TryCourse(const CourseModel& course, const std::vector<DrivingLine>& lines, int tries,
                      uint32_t seed) {
    CourseTrial trial;
    const std::vector<DriverProfile>& profiles = DriverProfiles();
    trial.winsByProfile.assign(profiles.size(), 0);
    trial.timed = course.duration < CourseModel::MAX_DURATION;
    // Leaves before the modulo by the number of lines, with tries at 0.
    if (lines.empty()) return trial;
    Random seeds(seed);
    for (int t = 0; t < tries; ++t) {
        const size_t p = static_cast<size_t>(t) % profiles.size();
        // Every profile meets every line, whatever their counts.
        const size_t l = static_cast<size_t>(t) + static_cast<size_t>(t) / profiles.size();
        const DrivingLine& line = lines[l % lines.size()];
        // Drawn once per try, won or lost, so a larger count of tries keeps the earlier seeds.
        const DriveResult r = DriveLine(course, line, profiles[p], seeds.NextU32());
        ++trial.tries;
        if (!r.won) continue;
        ++trial.wins;
        ++trial.winsByProfile[p];
        trial.clearances.push_back(r.minClearance);
        if (trial.timed) trial.slacks.push_back(r.slack);
    }
    return trial;
}

}  // namespace dg
