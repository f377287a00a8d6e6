#include "autopilot/prover.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "autopilot/course_grid.h"
#include "autopilot/grid_search.h"
#include "course/course.h"
#include "course/entities.h"
#include "driving/car.h"
#include "driving/standalone_content.h"
#include "platform/node.h"

namespace dg {

namespace {

using Clock = std::chrono::steady_clock;
constexpr float FRAME = 1.0f / 60;
constexpr int SCREEN_WIDTH = 720;
// The wheels stand this far from the car's centre.
constexpr float WHEEL_REACH = 1.118034f;

double Since(Clock::time_point t) {
    return std::chrono::duration<double>(Clock::now() - t).count();
}

// One way of following the road.
struct Pursuit {
    float lookahead;  // units ahead of the nearest road point, at rest
    float perSpeed;   // more lookahead per unit of speed
    float gain;       // steering beyond what the geometry asks
    int clearance;    // the road's distance from edges
};

// About twenty, from tight and eager to wide and calm.
std::vector<Pursuit> PursuitSets() {
    std::vector<Pursuit> sets;
    for (int clearance : {2, 1, 3})
        for (auto [look, per] : {std::pair{3.0f, 0.15f}, {5.0f, 0.2f}, {2.0f, 0.1f}, {7.0f, 0.3f}})
            for (float gain : {1.0f, 1.6f})
                if (sets.size() < 20) sets.push_back({look, per, gain, clearance});
    return sets;
}

// Steering that follows `route` from where the car is.
class Follower {
  public:
    Follower(const std::vector<Vec2>& route, const Pursuit& p) : _route(route), _p(p) {}

    float Control(const driving::Car& car) {
        if (_route.size() < 2) return 0;
        const Vec2 at = car.node().WorldPosition().xy();
        // The nearest road point, searched a little way on from the last.
        size_t best = _index;
        float bestD = 1e30f;
        for (size_t i = _index; i < std::min(_route.size(), _index + 60); ++i) {
            const float d = (_route[i] - at).SqrLength();
            if (d < bestD) {
                bestD = d;
                best = i;
            }
        }
        _index = best;
        const float look = _p.lookahead + _p.perSpeed * car.speed().Length();
        size_t t = _index;
        float walked = 0;
        while (t + 1 < _route.size() && walked < look) {
            walked += std::sqrt((_route[t + 1] - _route[t]).SqrLength());
            ++t;
        }
        const Vec2 to = _route[t] - at;
        const float heading = car.node().localRotation * kDeg2Rad;
        float alpha = std::atan2(to.y, to.x) - heading;
        while (alpha > kPi) alpha -= 2 * kPi;
        while (alpha < -kPi) alpha += 2 * kPi;
        const float distance = std::max(1.0f, std::sqrt(to.SqrLength()));
        // Pure pursuit: the arc through the target point, as a front-wheel angle.
        const float curvature = 2 * std::sin(alpha) / distance;
        const float wheel = std::atan(curvature * driving::Car::LENGTH);
        return std::clamp(_p.gain * wheel / driving::Car::GROUND_MAX_ROTATION_ANGLE, -1.0f, 1.0f);
    }
    size_t index() const { return _index; }
    float progress() const {
        return _route.empty() ? 0 : static_cast<float>(_index) / static_cast<float>(_route.size());
    }

  private:
    const std::vector<Vec2>& _route;
    Pursuit _p;
    size_t _index = 0;
};

// The road with a sideways detour of `amplitude` cells (positive: to the
// left) over the `span` road points before `end`: a longer way that comes
// later to what killed the car there (a beam, a crusher, a turret's shot).
std::vector<Vec2> Detour(const std::vector<Vec2>& route, size_t end, size_t span, float amplitude) {
    std::vector<Vec2> out = route;
    if (route.size() < 3) return out;
    end = std::min(end, route.size() - 2);
    const size_t begin = end > span ? end - span : 1;
    for (size_t i = begin; i <= end; ++i) {
        Vec2 along = route[std::min(i + 1, route.size() - 1)] - route[i - 1];
        const float l = std::sqrt(along.SqrLength());
        if (l <= 0) continue;
        const Vec2 left{-along.y / l, along.x / l};
        const float t = static_cast<float>(i - begin) / static_cast<float>(end - begin + 1);
        out[i] += left * (amplitude * std::sin(kPi * t));
    }
    return out;
}

// A change to the steering from one frame on, for a while.
struct Nudge {
    int from = -1, frames = 0;
    float offset = 0;
};

struct Attempt {
    RunOutcome outcome;
    Run run;
    bool recorded = false;
    std::vector<float> controls;  // per frame, from frame 1
    float progress = 0;
    size_t routeIndex = 0;  // how far along the road it got
    float minClearance = 1e9f;
    int frames = 0;
};

struct Searcher {
    const CourseModel& course;
    const ProveOptions& options;
    Clock::time_point began;
    std::vector<TierEffort>& effort;

    bool OutOfTime() const { return Since(began) > options.budget; }

    TierEffort& Effort(int tier) {
        for (TierEffort& e : effort)
            if (e.tier == tier) return e;
        effort.push_back({tier, 0, 0, 0});
        return effort.back();
    }

    // One run: the tap in frame 1, then `prefix` steering, then the follower
    // (nudged as told), until the run ends or its time is up.
    Attempt Drive(uint32_t seed, const std::vector<Vec2>& route, const Pursuit& p,
                  const std::vector<float>& clearance, int gridWidth,
                  const std::vector<float>* prefix, const Nudge& nudge, int tier) {
        const Clock::time_point t0 = Clock::now();
        Attempt a;
        SessionStart start;
        start.seed = seed;
        start.screenWidth = SCREEN_WIDTH;
        start.mouse = true;
        PlaySession session(course, start);
        if (!session.ready()) {
            a.outcome = session.Outcome();
            return a;
        }
        Follower follow(route, p);
        const int limit =
            (course.duration < CourseModel::MAX_DURATION ? course.duration + 2 : 180) * 60;
        for (int f = 1; f <= limit && !session.ended(); ++f) {
            float control = 0;
            if (const driving::Car* car = session.car()) {
                const size_t i = static_cast<size_t>(f - 1);
                if (prefix && i < prefix->size())
                    control = (*prefix)[i];
                else
                    control = follow.Control(*car);
                if (f >= nudge.from && f < nudge.from + nudge.frames)
                    control = std::clamp(control + nudge.offset, -1.0f, 1.0f);
                const Vec2 at = car->node().WorldPosition().xy();
                const int cx = static_cast<int>(std::floor(at.x)),
                          cy = static_cast<int>(std::floor(at.y));
                if (f > 1 && cx >= 0 && cy >= 0 && cx < gridWidth &&
                    static_cast<size_t>(cy) * static_cast<size_t>(gridWidth) +
                            static_cast<size_t>(cx) <
                        clearance.size())
                    a.minClearance = std::min(
                        a.minClearance,
                        clearance[static_cast<size_t>(cy) * static_cast<size_t>(gridWidth) +
                                  static_cast<size_t>(cx)] -
                            WHEEL_REACH);
            }
            // Steps of 1/32 keep the stored run short: its pointer samples
            // repeat while the steering holds.
            control = std::round(control * 32) / 32;
            a.controls.push_back(control);
            session.Frame(SteeringPointer(control, true, SCREEN_WIDTH), FRAME);
            a.frames = f;
        }
        a.progress = follow.progress();
        a.routeIndex = follow.index();
        a.outcome = session.Outcome();
        if (const Run* run = session.run()) {
            a.run = *run;
            a.recorded = true;
        }
        TierEffort& e = Effort(tier);
        ++e.attempts;
        e.simulatedSeconds += a.frames * FRAME;
        e.wallSeconds += Since(t0);
        return a;
    }

    // A win counts once a clean replay from frame 0 wins as well.
    bool Confirm(const Attempt& a, SeedProof& proof, int tier) {
        if (!a.outcome.won || !a.recorded) return false;
        RunOutcome replay = PlayRun(course, a.run);
        if (!replay.won || !(replay == a.outcome)) return false;
        proof.found = true;
        proof.run = a.run;
        proof.outcome = replay;
        proof.tier = tier;
        proof.minClearance = a.minClearance;
        return true;
    }
};

}  // namespace

ProveReport Prove(const CourseModel& input, const ProveOptions& options) {
    ProveReport report;
    const Clock::time_point began = Clock::now();
    CourseModel course = input;
    driving::EnsureStandaloneContent();
    if (!course.Validate(*Entities::entities)) {
        report.verdict = ProveReport::REFUSED;
        report.reason = std::string("the course is invalid: ") + course.InvalidReason();
        return report;
    }
    report.fight = course.isFight;
    Searcher searcher{course, options, began, report.effort};
    const int seeds = course.isFight ? std::max(1, options.seeds) : 1;
    bool allFound = true;
    for (int s = 1; s <= seeds; ++s) {
        SeedProof proof;
        proof.seed = static_cast<uint32_t>(s);
        // Tier 1 on the track this seed builds.
        const Clock::time_point t1 = Clock::now();
        CourseGrid grid;
        Vec2 start;
        {
            SessionStart at;
            at.seed = proof.seed;
            PlaySession session(course, at);
            if (!session.ready()) {
                report.verdict = ProveReport::REFUSED;
                report.reason = session.error();
                return report;
            }
            grid = CourseGrid::FromCourse(*session.course(), *Entities::entities);
            start = session.car() ? session.car()->node().WorldPosition().xy() : grid.start();
        }
        const Reachability reach =
            CheckReachable(grid, start, course.isFight ? Course::MAX_BOSS_HP : 0);
        TierEffort& e1 = searcher.Effort(1);
        ++e1.attempts;
        e1.wallSeconds += Since(t1);
        if (!reach.reachable) {
            report.verdict = ProveReport::UNWINNABLE;
            report.reason =
                course.isFight ? "seed " + std::to_string(s) + ": " + reach.reason : reach.reason;
            report.seeds.push_back(proof);
            report.wallSeconds = Since(began);
            return report;
        }
        const std::vector<float> clearance = Clearance(grid);

        // Tier 2: pure pursuit along the road, under each parameter set.
        Attempt best;
        best.progress = -1;
        std::vector<Vec2> bestRoute;
        Pursuit bestPursuit{};
        int routedClearance = -1;
        std::vector<Vec2> route;
        if (options.maxTier >= 2)
            for (const Pursuit& p : PursuitSets()) {
                if (searcher.OutOfTime() || proof.found) break;
                if (p.clearance != routedClearance) {
                    RouteOptions ro;
                    ro.clearance = p.clearance;
                    ro.visitMissiles = course.isFight;
                    route = FindRoute(grid, start, ro);
                    routedClearance = p.clearance;
                }
                if (route.empty()) continue;
                Attempt a =
                    searcher.Drive(proof.seed, route, p, clearance, grid.width(), nullptr, {}, 2);
                if (searcher.Confirm(a, proof, 2)) break;
                if (a.progress > best.progress) {
                    best = std::move(a);
                    bestRoute = route;
                    bestPursuit = p;
                }
            }

        // Tier 3: back up 1 to 4 s from where the best attempt failed and
        // steer otherwise for a while; every round keeps the attempt that
        // lasted longest (or hurt the boss most) and backs up from its end.
        if (!proof.found && options.maxTier >= 3 && !bestRoute.empty()) {
            // First other ways round: detours before where the best attempt ended.
            for (size_t span : {30u, 60u, 100u})
                for (float amplitude : {8.0f, -8.0f, 14.0f, -14.0f, 20.0f, -20.0f}) {
                    if (searcher.OutOfTime() || proof.found) break;
                    std::vector<Vec2> detour =
                        Detour(bestRoute, best.routeIndex + 4, span, amplitude);
                    Attempt a = searcher.Drive(proof.seed, detour, bestPursuit, clearance,
                                               grid.width(), nullptr, {}, 3);
                    if (searcher.Confirm(a, proof, 3)) break;
                }
            auto better = [](const Attempt& a, const Attempt& b) {
                if (a.outcome.fight && a.outcome.bossHP != b.outcome.bossHP)
                    return a.outcome.bossHP < b.outcome.bossHP;
                return a.frames > b.frames + 2;
            };
            for (int round = 0; round < 40 && !proof.found && !searcher.OutOfTime(); ++round) {
                const int fail = best.frames;
                Attempt roundBest;
                roundBest.frames = -1;
                bool any = false;
                for (int back : {60, 120, 180, 240})
                    for (int hold : {30, 60})
                        for (float offset : {0.5f, -0.5f, 1.0f, -1.0f, 0.25f, -0.25f}) {
                            if (searcher.OutOfTime() || proof.found) break;
                            const int from = std::max(2, fail - back);
                            std::vector<float> prefix(
                                best.controls.begin(),
                                best.controls.begin() +
                                    std::min<long>(from - 1,
                                                   static_cast<long>(best.controls.size())));
                            Attempt a =
                                searcher.Drive(proof.seed, bestRoute, bestPursuit, clearance,
                                               grid.width(), &prefix, {from, hold, offset}, 3);
                            if (searcher.Confirm(a, proof, 3)) break;
                            if (!any || better(a, roundBest)) {
                                roundBest = std::move(a);
                                any = true;
                            }
                        }
                if (!any || !better(roundBest, best)) break;
                best = std::move(roundBest);
            }
        }
        allFound = allFound && proof.found;
        report.seeds.push_back(std::move(proof));
    }
    report.verdict = allFound ? ProveReport::FOUND : ProveReport::NOT_FOUND;
    report.wallSeconds = Since(began);
    return report;
}

}  // namespace dg
