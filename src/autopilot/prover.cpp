#include "autopilot/prover.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <iterator>
#include <map>
#include <optional>
#include <tuple>

#include "autopilot/course_grid.h"
#include "autopilot/grid_search.h"
#include "autopilot/pursuit.h"
#include "autopilot/wheel_clearance.h"
#include "course/course.h"
#include "course/entities.h"
#include "driving/car.h"
#include "driving/standalone_content.h"
#include "platform/node.h"
#include "play/play_world.h"

namespace dg {

namespace {

using Clock = std::chrono::steady_clock;
constexpr float FRAME = 1.0f / 60;
constexpr int SCREEN_WIDTH = 720;

double Since(Clock::time_point t) {
    return std::chrono::duration<double>(Clock::now() - t).count();
}

// A change to the steering from one frame on, for a while.
struct Nudge {
    int from = -1, frames = 0;
    float offset = 0;
};

// Where a beam state stands: the run saved at its last frame, and the
// follower and margins as they were there.
struct Resume {
    PlaySnapshot snapshot;
    std::shared_ptr<const Follower> follower;
    float minClearance = 1e9f;
};

// Frames after which a run tries to save itself, and what it saved there.
struct Checkpoints {
    std::vector<int> after;  // ascending
    std::vector<std::pair<int, Resume>> saved;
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
    std::optional<Resume> end;  // asked for: where it stopped, to go on from
};

struct Searcher {
    const CourseModel& course;
    const ProveOptions& options;
    Clock::time_point began;
    std::vector<TierEffort>& effort;
    TierEffort* backingUp = nullptr;  // while backing up: where its runs count too

    std::unique_ptr<PlaySession> spare;  // the last beam attempt's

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
                  const std::vector<float>* prefix, const Nudge& nudge, int tier,
                  int stopAfter = -1, std::optional<float> hold = {}, const Resume* from = nullptr,
                  bool keepEnd = false, Checkpoints* checkpoints = nullptr) {
        const Clock::time_point t0 = Clock::now();
        Attempt a;
        SessionStart start;
        start.seed = seed;
        start.screenWidth = SCREEN_WIDTH;
        start.mouse = true;
        // Going on from a saved frame plays what follows it exactly as a
        // run from frame 0 would.
        std::unique_ptr<PlaySession> session;
        int first = 1;
        std::optional<Follower> follow;
        if (from && spare && spare->RestoreInPlace(from->snapshot)) session = std::move(spare);
        spare.reset();
        if (from && !session) session = PlaySession::Resume(course, from->snapshot);
        if (session) {
            first = from->snapshot.frame() + 1;
            follow.emplace(*from->follower);
            a.minClearance = from->minClearance;
            // The prefix may go on past the saved frame.
            if (prefix)
                a.controls.assign(
                    prefix->begin(),
                    prefix->begin() + std::min(prefix->size(), static_cast<size_t>(first - 1)));
            a.frames = first - 1;
        } else {
            session = std::make_unique<PlaySession>(course, start);
            follow.emplace(route, p);
        }
        if (!session->ready()) {
            a.outcome = session->Outcome();
            return a;
        }
        const int limit =
            (course.duration < CourseModel::MAX_DURATION ? course.duration + 2 : 180) * 60;
        for (int f = first; f <= limit && !session->ended(); ++f) {
            if (stopAfter >= 0 && f > stopAfter) break;
            float control = 0;
            if (const driving::Car* car = session->car()) {
                const size_t i = static_cast<size_t>(f - 1);
                // The follower keeps track of the road in every frame.
                const float pursuit = follow->Control(*car);
                if (prefix && i < prefix->size())
                    control = (*prefix)[i];
                else
                    control = hold ? *hold : pursuit;
                if (f >= nudge.from && f < nudge.from + nudge.frames)
                    control = std::clamp(control + nudge.offset, -1.0f, 1.0f);
                // Afloat or flying, the car is over nothing on purpose; both
                // end on the run's clock, not on this thread's.
                if (f > 1) {
                    PlayWorld::Enter entered(session->world());
                    if (car->Grounded())
                        a.minClearance =
                            std::min(a.minClearance, WheelClearance(*car, clearance, gridWidth));
                }
                // Closer than asked counts as a crash: no search goes on from it.
                if (options.minClearance && a.minClearance < *options.minClearance) break;
            }
            // Steps of 1/32 keep the stored run short: its pointer samples
            // repeat while the steering holds.
            control = std::round(control * 32) / 32;
            a.controls.push_back(control);
            session->Frame(SteeringPointer(control, true, SCREEN_WIDTH), FRAME);
            a.frames = f;
            if (checkpoints &&
                std::binary_search(checkpoints->after.begin(), checkpoints->after.end(), f))
                if (std::optional<PlaySnapshot> snapshot = session->Save())
                    checkpoints->saved.emplace_back(
                        f, Resume{std::move(*snapshot), std::make_shared<const Follower>(*follow),
                                  a.minClearance});
        }
        a.progress = follow->progress();
        a.routeIndex = follow->index();
        a.outcome = session->Outcome();
        if (const Run* run = session->run()) {
            a.run = *run;
            a.recorded = true;
        }
        if (keepEnd && !session->ended())
            if (std::optional<PlaySnapshot> snapshot = session->Save())
                a.end = Resume{std::move(*snapshot), std::make_shared<const Follower>(*follow),
                               a.minClearance};
        // A world that still holds its pieces is the cheapest place to
        // restore the next state into.
        if (keepEnd || from) spare = std::move(session);
        for (TierEffort* e : {&Effort(tier), backingUp}) {
            if (!e) continue;
            ++e->attempts;
            e->simulatedSeconds += (a.frames - first + 1) * FRAME;
            if (e != backingUp) e->wallSeconds += Since(t0);
        }
        return a;
    }

    // A win counts once a clean replay from frame 0 wins as well.
    bool Confirm(const Attempt& a, SeedProof& proof, int tier) {
        if (!a.outcome.won || !a.recorded) return false;
        if (options.minClearance && a.minClearance < *options.minClearance) return false;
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

// Detours before where the best attempt ended: a longer way that comes
// later to what killed it.
void TryDetours(Searcher& searcher, SeedProof& proof, const Attempt& best,
                const std::vector<Vec2>& route, const Pursuit& pursuit,
                const std::vector<float>& clearance, int width) {
    for (size_t span : {30u, 60u, 100u})
        for (float amplitude : {8.0f, -8.0f, 14.0f, -14.0f, 20.0f, -20.0f}) {
            if (searcher.OutOfTime() || proof.found) return;
            const std::vector<Vec2> detour = Detour(route, best.routeIndex + 4, span, amplitude);
            Attempt a =
                searcher.Drive(proof.seed, detour, pursuit, clearance, width, nullptr, {}, 3);
            if (searcher.Confirm(a, proof, 3)) return;
        }
}

// Backs up 1 to 4 s from where the best attempt failed and steers otherwise
// for a while; every round keeps the attempt that lasted longest (or hurt
// the boss most) and backs up from its end.
void BackUp(Searcher& searcher, SeedProof& proof, Attempt best, const std::vector<Vec2>& route,
            const Pursuit& pursuit, const std::vector<float>& clearance, int width) {
    auto better = [](const Attempt& a, const Attempt& b) {
        if (a.outcome.fight && a.outcome.bossHP != b.outcome.bossHP)
            return a.outcome.bossHP < b.outcome.bossHP;
        return a.frames > b.frames + 2;
    };
    for (int round = 0; round < 40 && !proof.found && !searcher.OutOfTime(); ++round) {
        const int fail = best.frames;
        // One replay of the best attempt saves the run just before each
        // place to back up to (or a little earlier, where a frame cannot be
        // saved); every try then goes on from there.
        Checkpoints checkpoints;
        int last = 0;
        for (int back : {240, 180, 120, 60}) {
            const int before = std::max(2, fail - back) - 1;
            for (int f : {before - 30, before - 20, before - 10, before})
                if (f >= 1 && f > last) checkpoints.after.push_back(last = f);
        }
        if (!checkpoints.after.empty())
            searcher.Drive(proof.seed, route, pursuit, clearance, width, &best.controls, {}, 3,
                           checkpoints.after.back(), {}, nullptr, false, &checkpoints);
        Attempt roundBest;
        bool any = false;
        for (int back : {60, 120, 180, 240})
            for (int hold : {30, 60})
                for (float offset : {0.5f, -0.5f, 1.0f, -1.0f, 0.25f, -0.25f}) {
                    if (searcher.OutOfTime() || proof.found) return;
                    const int from = std::max(2, fail - back);
                    const std::vector<float> prefix(
                        best.controls.begin(),
                        best.controls.begin() +
                            std::min<long>(from - 1, static_cast<long>(best.controls.size())));
                    const Resume* resume = nullptr;
                    for (const auto& [frame, saved] : checkpoints.saved)
                        if (frame <= from - 1) resume = &saved;
                    Attempt a = searcher.Drive(proof.seed, route, pursuit, clearance, width,
                                               &prefix, {from, hold, offset}, 3, -1, {}, resume);
                    if (searcher.Confirm(a, proof, 3)) return;
                    if (!any || better(a, roundBest)) {
                        roundBest = std::move(a);
                        any = true;
                    }
                }
        if (!any || !better(roundBest, best)) return;
        best = std::move(roundBest);
    }
}

void BeamSearch(Searcher& searcher, SeedProof& proof, const std::vector<Vec2>& route,
                const Pursuit& pursuit, const std::vector<float>& clearance, int width) {
    constexpr int LAYER = 20;  // frames
    const size_t WIDTH = static_cast<size_t>(std::max(3, searcher.options.beamWidth));
    const size_t LEADERS = WIDTH * 2 / 3;
    const std::optional<float> actions[] = {std::nullopt, 1.0f, 0.5f, 0.0f, -0.5f, -1.0f};
    struct State {
        std::vector<float> controls;
        size_t progress = 0;
        std::optional<Resume> at;  // none: replayed from frame 0
    };
    std::vector<State> beam{State{}};
    while (!beam.empty() && !proof.found && !searcher.OutOfTime()) {
        // (place, heading) -> the state that got furthest there.
        std::map<std::tuple<int, int, int>, State> merged;
        for (const State& s : beam)
            for (const std::optional<float>& action : actions) {
                if (proof.found || searcher.OutOfTime()) return;
                const int stop = static_cast<int>(s.controls.size()) + LAYER;
                Attempt a =
                    searcher.Drive(proof.seed, route, pursuit, clearance, width, &s.controls, {}, 3,
                                   stop, action, s.at ? &*s.at : nullptr, true);
                if (searcher.Confirm(a, proof, 3)) return;
                // Dead, or out of time: no way on from here.
                if (a.outcome.finished || a.frames < stop) continue;
                const Vec2 at = a.outcome.carPosition;
                const auto key = std::make_tuple(
                    static_cast<int>(std::floor(at.x / 3)), static_cast<int>(std::floor(at.y / 3)),
                    static_cast<int>(std::floor(a.outcome.carHeading / 45)));
                auto it = merged.find(key);
                if (it == merged.end() || it->second.progress < a.routeIndex)
                    merged[key] = State{std::move(a.controls), a.routeIndex, std::move(a.end)};
            }
        beam.clear();
        for (auto& [key, s] : merged) beam.push_back(std::move(s));
        std::stable_sort(beam.begin(), beam.end(),
                         [](const State& a, const State& b) { return a.progress > b.progress; });
        // The furthest along stay, and a few spread over the rest: a state
        // that is behind may be the one that comes late enough to a beam or
        // a crusher.
        if (beam.size() > WIDTH) {
            std::vector<State> kept(std::make_move_iterator(beam.begin()),
                                    std::make_move_iterator(beam.begin() + LEADERS));
            const size_t rest = beam.size() - LEADERS, spread = WIDTH - LEADERS;
            for (size_t k = 1; k <= spread; ++k)
                kept.push_back(std::move(beam[LEADERS + (rest * k) / spread - 1]));
            beam = std::move(kept);
        }
    }
}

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
    // Without a start there is nothing to drive: no run can win it.
    if (!CourseGrid::FromModel(course, *Entities::entities).hasStart()) {
        report.verdict = ProveReport::UNWINNABLE;
        report.reason = "the course has no start";
        report.effort.push_back({1, 1, 0, Since(began)});
        report.wallSeconds = Since(began);
        return report;
    }
    Searcher searcher{course, options, began, report.effort, nullptr, {}};
    const int seeds = course.isFight ? std::max(1, options.seeds) : 1;
    const int firstSeed = course.isFight && options.onlySeed > 0 ? options.onlySeed : 1;
    const int lastSeed = course.isFight && options.onlySeed > 0 ? options.onlySeed : seeds;
    bool allFound = true;
    for (int s = firstSeed; s <= lastSeed; ++s) {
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
        const double timeLimit =
            course.duration < CourseModel::MAX_DURATION ? static_cast<double>(course.duration) : 0;
        const Reachability reach =
            CheckReachable(grid, start, course.isFight ? Course::MAX_BOSS_HP : 0, timeLimit);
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
        int routedClearance = 2;
        RouteOptions firstRoad;
        firstRoad.visitMissiles = course.isFight;
        std::vector<Vec2> route = FindRoute(grid, start, firstRoad);
        if (options.maxTier >= 2 && options.pursuit)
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

        // Tier 3: other ways round, backing up from where the best attempt
        // failed, and last a beam.
        if (!proof.found && options.maxTier >= 3 && !bestRoute.empty()) {
            if (options.detours)
                TryDetours(searcher, proof, best, bestRoute, bestPursuit, clearance, grid.width());
            if (!proof.found) {
                const Clock::time_point t3 = Clock::now();
                searcher.backingUp = &report.backingUp;
                BackUp(searcher, proof, best, bestRoute, bestPursuit, clearance, grid.width());
                searcher.backingUp = nullptr;
                // Its own wall time, with the snapshots it took.
                report.backingUp.wallSeconds += Since(t3);
            }
        }
        // Then a beam: every third of a second, each kept state tries the
        // follower and five held steering values; states that end in the
        // same place and heading merge; the furthest along the road stay.
        if (!proof.found && options.maxTier >= 3 && !route.empty())
            BeamSearch(searcher, proof, bestRoute.empty() ? route : bestRoute,
                       bestRoute.empty() ? PursuitSets().front() : bestPursuit, clearance,
                       grid.width());
        allFound = allFound && proof.found;
        report.seeds.push_back(std::move(proof));
    }
    report.verdict = allFound ? ProveReport::FOUND : ProveReport::NOT_FOUND;
    report.budgetSpent = !allFound && searcher.OutOfTime();
    report.wallSeconds = Since(began);
    return report;
}

}  // namespace dg
