// The autopilot's effort on a fixed set of small courses: per tier, the runs
// it simulated, the game seconds they cover and the wall time they took, and
// in all. Plain courses are proved once, the fight for five band orders;
// three courses also by tier 3's beam alone, and one by backing up alone;
// and the longest jump the car makes, against the grid's bound on it.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>

#include "autopilot/car_limits.h"
#include "autopilot/prover.h"
#include "autopilot/proving_ground.h"
#include "driving/standalone_content.h"
#include "play/run_player.h"

namespace dg {
namespace {

void ProveCourse(benchmark::State& state, const proving::NamedCourse& named, bool pursuit,
                 bool detours) {
    driving::EnsureStandaloneContent();
    ProveOptions options;
    options.pursuit = pursuit;
    options.detours = detours;
    options.seeds = 5;
    options.budget = 300;
    ProveReport report;
    for (auto _ : state) {
        report = Prove(named.course, options);
        benchmark::DoNotOptimize(report);
    }
    state.counters["found"] = report.verdict == ProveReport::FOUND;
    state.counters["seeds"] = static_cast<double>(report.seeds.size());
    for (const TierEffort& e : report.effort) {
        const std::string t = "t" + std::to_string(e.tier) + "_";
        state.counters[t + "runs"] = e.attempts;
        state.counters[t + "sim_s"] = e.simulatedSeconds;
        state.counters[t + "wall_s"] = e.wallSeconds;
    }
    if (report.backingUp.attempts > 0) {
        state.counters["backup_runs"] = report.backingUp.attempts;
        state.counters["backup_sim_s"] = report.backingUp.simulatedSeconds;
        state.counters["backup_wall_s"] = report.backingUp.wallSeconds;
    }
    state.counters["wall_s"] = report.wallSeconds;
    // The margins of what it found, the tightest over the seeds.
    float clearance = 1e9f, left = 1e9f;
    for (const SeedProof& s : report.seeds) {
        clearance = std::min(clearance, s.minClearance);
        if (s.outcome.timed) left = std::min(left, s.outcome.timeLeft);
    }
    state.counters["min_clearance"] = clearance;
    if (left < 1e9f) state.counters["time_left_s"] = left;
}

// Play's longest jump: accelerators to top speed, then a bounce pad; beside
// it the bound the grid check puts on a float.
void LongestJump(benchmark::State& state, const CourseModel& course, float bound) {
    driving::EnsureStandaloneContent();
    proving::Float jump;
    for (auto _ : state) {
        jump = proving::MeasureFloat(course);
        benchmark::DoNotOptimize(jump);
    }
    state.counters["jump_cells"] = jump.cells;
    state.counters["take_off_speed"] = jump.takeOffSpeed;
    state.counters["grid_bound_cells"] = bound;
}

// One frame of a run: the unit every tier's cost is made of.
void PlayFrame(benchmark::State& state) {
    driving::EnsureStandaloneContent();
    PlaySession session(proving::WindingCourse(), SessionStart{});
    const PointerSample held = SteeringPointer(0, true, 720);
    session.Frame(held, 1.0f / 60);
    for (auto _ : state) {
        // Frames keep coming after the run ends: the cost of a frozen world too.
        session.Frame(held, 1.0f / 60);
    }
}

const bool registered = [] {
    for (const proving::NamedCourse& c : proving::WinnableCourses())
        benchmark::RegisterBenchmark(("Prove/" + c.name).c_str(), ProveCourse, c, true, true)
            ->Iterations(1)
            ->Unit(benchmark::kSecond);
    // Tier 3's beam on its own, where pursuit would have done the work.
    for (const char* name : {"ice bend", "laser gate", "platform and timing"})
        for (const proving::NamedCourse& c : proving::WinnableCourses())
            if (c.name == name)
                benchmark::RegisterBenchmark(("ProveByBeam/" + c.name).c_str(), ProveCourse, c,
                                             false, true)
                    ->Iterations(1)
                    ->Unit(benchmark::kSecond);
    // Tier 3's backing up, straight after pursuit, far from the start.
    benchmark::RegisterBenchmark(
        "ProveByBackingUp/late laser gate", ProveCourse,
        proving::NamedCourse{"late laser gate", proving::LateLaserGateCourse()}, true, false)
        ->Iterations(1)
        ->Unit(benchmark::kSecond);
    struct Jump {
        const char* name;
        CourseModel course;
        float bound;
    };
    const CarLimits& l = Limits();
    const Jump jumps[] = {
        {"top speed", proving::LongJumpCourse(120), l.bounceReach},
        {"boost in the take-off tick", proving::BoostedJumpCourse(120), l.boostedReach},
        {"pulled by a magnet", proving::PulledJumpCourse(120), l.bounceReach + l.magnetReach},
    };
    for (const Jump& j : jumps)
        benchmark::RegisterBenchmark((std::string("LongestJump/") + j.name).c_str(), LongestJump,
                                     j.course, j.bound)
            ->Iterations(1)
            ->Unit(benchmark::kSecond);
    benchmark::RegisterBenchmark("PlayFrame", PlayFrame)->Iterations(2000);
    return true;
}();

}  // namespace
}  // namespace dg
