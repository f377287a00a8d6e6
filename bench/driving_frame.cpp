// One frame of a crowded course: every object family at its cap (doors a
// quarter of theirs, which is what fits beside the rest), 200 shots in flight
// and the car driving up a clear lane.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <vector>

#include "course/course.h"
#include "course/course_model.h"
#include "course/entities.h"
#include "driving/car.h"
#include "driving/projectile.h"
#include "driving/standalone_content.h"
#include "platform/game_clock.h"
#include "platform/input.h"
#include "platform/loop.h"
#include "platform/node.h"
#include "platform/random.h"
#include "platform/scene.h"
#include "services/assets.h"

namespace dg::driving {
namespace {

constexpr int kLaneFrom = 33, kLaneTo = 47;  // kept clear for the car

// Places up to `count` objects of a family at random free spots off the lane.
int Scatter(CourseModel& m, std::vector<char>& used, Random& random, int id, int directions,
            int width, int height, int count) {
    Grid& above = *m.aboveLayer->ids;
    int placed = 0;
    // The limit on tries ends the search when the course is too full, so a family may end up below
    // its count rather than loop forever.
    for (int tries = 0; placed < count && tries < 20000; ++tries) {
        // Both ranges subtract the footprint's size, which keeps the whole object on the painted
        // ground and inside the `used` table.
        int x = random.Range(2, CourseModel::WIDTH - 2 - width);
        int y = random.Range(12, CourseModel::HEIGHT - 1 - height);
        // An object is refused when it overlaps columns 33 to 46. With a width of 8, x = 25 ends
        // at column 32 and passes, x = 26 would reach column 33 and is refused, and x = 47 is the
        // first that fits on the right.
        if (x + width > kLaneFrom && x < kLaneTo) continue;
        bool free = true;
        for (int i = x; i < x + width && free; ++i)
            for (int j = y; j < y + height && free; ++j)
                free = !used[static_cast<size_t>(i) * CourseModel::HEIGHT + j];
        if (!free) continue;
        for (int i = x; i < x + width; ++i)
            for (int j = y; j < y + height; ++j)
                used[static_cast<size_t>(i) * CourseModel::HEIGHT + j] = 1;
        // Only the corner with the lowest x and y gets the id, though the whole footprint is
        // reserved. A family with several directions uses consecutive ids starting at `id`; one
        // with a single direction draws no random number here.
        above(x, y) = id + (directions > 1 ? random.Range(0, directions) : 0);
        ++placed;
    }
    return placed;
}

CourseModel CrowdedModel() {
    CourseModel m(CourseModel::WIDTH, CourseModel::HEIGHT);
    Grid& ground = *m.groundLayer->ids;
    Grid& above = *m.aboveLayer->ids;
    // Ice fills one column in seven and shifts left by one every nine rows: x = 7 and 14 in rows 1
    // to 8, then x = 6 and 13 in rows 9 to 17.
    for (int x = 2; x < CourseModel::WIDTH - 2; ++x)
        for (int y = 1; y < CourseModel::HEIGHT - 1; ++y)
            ground(x, y) = (x + y / 9) % 7 == 0 ? Entities::ICE_GROUND : Entities::NORMAL_GROUND;
    ground(36, 2) = Entities::START;
    std::vector<char> used(static_cast<size_t>(CourseModel::WIDTH) * CourseModel::HEIGHT, 0);
    for (int x = 36; x < 44; ++x)
        for (int y = 2; y < 10; ++y) used[static_cast<size_t>(x) * CourseModel::HEIGHT + y] = 1;
    // In the lane: keys to trail and immunities, so that shots and beams hit
    // but do not end the run; the first waits at the start.
    above(38, 4) = Entities::INVULNERABILITY_POWER_UP;
    // Relies on the four key ids being consecutive. The keys stand in rows 20, 26, 32 and 38, and
    // each counts as the one taken off its family's cap below.
    for (int k = 0; k < 4; ++k) above(39, 20 + 6 * k) = Entities::KEY_1 + k;
    // Eleven of them, in rows 14 to 314. With the one at the start they make the twelve subtracted
    // from this family's cap below.
    for (int y = 14; y < 340; y += 30) above(38, y) = Entities::INVULNERABILITY_POWER_UP;
    // The fixed seed gives every rebuild the same course, so frames before and after a rebuild are
    // comparable.
    Random random(2024);
    // The large ones first, while there is room; each footprint is reserved
    // whole, so that no object clears another.
    struct Family {
        int id, directions, width, height, cap;
    } families[] = {
        // 80 doors of each colour would cover most of the course: a quarter of each.
        {Entities::DOOR_1, 1, 8, 8, 20},
        {Entities::DOOR_2, 1, 8, 8, 20},
        {Entities::DOOR_3, 1, 8, 8, 20},
        {Entities::DOOR_MULTI, 1, 8, 8, 20},
        {Entities::DIRECTION_THWOMP, 8, 5, 5, 50},
        {Entities::THWOMP, 7, 3, 3, 50},
        {Entities::FLIGHT_POWER_UP, 1, 4, 4, 80},
        {Entities::STASIS_POWER_UP, 1, 4, 4, 80},
        {Entities::INVULNERABILITY_POWER_UP, 1, 4, 4, 80 - 12},
        {Entities::ONEWAY, 1, 8, 2, 80},  // facing up, so its footprint is 8 x 2
        {Entities::KEY_1, 1, 2, 2, 80 - 1},
        {Entities::KEY_2, 1, 2, 2, 80 - 1},
        {Entities::KEY_3, 1, 2, 2, 80 - 1},
        {Entities::KEY_MULTI, 1, 2, 2, 80 - 1},
        {Entities::PULL_MAGNET, 1, 2, 2, 50},
        {Entities::PUSH_MAGNET, 1, 2, 2, 50},
        {Entities::BULLET_TURRET, 8, 2, 2, 50},
        {Entities::MISSILE_TURRET, 8, 2, 2, 50},
        {Entities::LASER_TURRET, 8, 2, 2, 20},
        {Entities::SEEKING_BULLET_TURRET, 1, 2, 2, 50},
        {Entities::SEEKING_LASER_TURRET, 8, 2, 2, 20},
        {Entities::MINE, 1, 2, 2, 80},
        {Entities::ROTATING_BLADE_LEFT, 8, 1, 1, 50},
        {Entities::ROTATING_BLADE_RIGHT, 8, 1, 1, 50},
        {Entities::FRIENDLY_BULLET, 1, 2, 2, 50},
    };
    for (const Family& f : families)
        Scatter(m, used, random, f.id, f.directions, f.width, f.height, f.cap);

    // Runs after the scattering because it reads `used`: only cells that no object reserved turn
    // ephemeral, and the ground under the objects stays as it was.
    for (int x = 4; x < 30; ++x)
        for (int y = 300; y < 320; ++y)
            if (!used[static_cast<size_t>(x) * CourseModel::HEIGHT + y])
                ground(x, y) = Entities::EPHEMERAL;
    return m;
}

// A complete world with the car ready to drive. EnsureStandaloneContent must have run first, since
// the constructor reads Assets::assets. The loop refers to the scene and is declared after it, so
// it is destroyed first.
struct Run {
    std::unique_ptr<Scene> scene;
    std::unique_ptr<Loop> loop;
    Car* car = nullptr;

    Run() {
        // Clock and input are static state that outlives a Run, so each new one resets them to
        // start under the same conditions.
        GameClock::Reset();
        Input::Reset();
        Input::SetMousePresent(false);  // no pointer: the car drives straight up its lane
        scene = std::make_unique<Scene>();
        loop = std::make_unique<Loop>(*scene);
        Course* course = Course::Create(CrowdedModel());
        course->ClearEditorWidget();
        course->Activate();
        Node* n = scene->Instantiate(Assets::assets->car);
        // Column 40 is the middle of the lane from 33 to 47.
        n->localPosition = {40, 6, -1};
        n->localRotation = 90;
        car = n->GetBehaviour<Car>();
        car->Initialize();
        Random random(7);
        for (int i = 0; i < 200; ++i) {
            // Shots begin at row 20 or beyond, at least 14 units ahead of the car at row 6, and
            // fly in any direction.
            Vec3 at{random.Range(4.0f, 76.0f), random.Range(20.0f, 340.0f), -0.3f};
            Vec2 way = Rotate({0, 1}, random.Range(0.0f, 360.0f));
            Assets::Fire(Assets::assets->bullet, at, way, 8);
        }
        // The first frame, with whatever new objects do only once, is spent here. Both benchmarks
        // construct a Run outside timed code, so it does not distort their results.
        loop->Frame(1.0f / 60);
    }
    // The row limit comes soon after the last immunity at row 314, so a car that survives is also
    // sent back to a fresh world.
    bool over() const { return car->dead() || car->node().WorldPosition().y > 330; }
};

size_t Shots(const Scene& scene) {
    return scene.FindAll<Projectile>().size();
}

void BM_DrivingFrame(benchmark::State& state) {
    EnsureStandaloneContent();
    auto run = std::make_unique<Run>();
    double shots = 0, frames = 0, rebuilds = 0;
    for (auto _ : state) {
        run->loop->Frame(1.0f / 60);
        if (run->over()) {
            state.PauseTiming();
            shots += static_cast<double>(Shots(*run->scene)) * frames;
            // The old world must go first. A plain assignment would build the new one while the
            // old still existed, and the old would then be torn down after the shared clock and
            // input had been reset.
            run.reset();
            run = std::make_unique<Run>();
            ++rebuilds;
            state.ResumeTiming();
        }
        ++frames;
    }
    // Both counts are snapshots of the world left after the last frame, not averages over the
    // frames.
    state.counters["behaviours"] = static_cast<double>(run->scene->behaviourCount());
    state.counters["shots"] = static_cast<double>(Shots(*run->scene));
    state.counters["rebuilds"] = rebuilds;
    (void)shots;
}
BENCHMARK(BM_DrivingFrame)->Unit(benchmark::kMicrosecond);

// The same frames taken apart: behaviours' physics hooks, the physics
// engine's step, frame ticks, routines and late ticks with deferred destruction.
void BM_DrivingFramePhases(benchmark::State& state) {
    EnsureStandaloneContent();
    auto run = std::make_unique<Run>();
    using Clock = std::chrono::steady_clock;
    double physicsHooks = 0, engine = 0, frame = 0, routines = 0, rest = 0, ticks = 0;
    // Replaces the scene's physics step with one that runs the original and adds its duration to
    // `engine`. The closure keeps its own copy of the original but refers to `engine`, which must
    // therefore outlive the scene's use of it.
    auto wrap = [&engine](Scene& scene) {
        auto inner = std::move(scene.physicsStep);
        scene.physicsStep = [inner, &engine](float dt) {
            auto t0 = Clock::now();
            if (inner) inner(dt);
            engine += std::chrono::duration<double, std::micro>(Clock::now() - t0).count();
        };
    };
    wrap(*run->scene);
    // Frame time not yet consumed by physics. The loop below drives the scene by hand instead of
    // through Loop::Frame, so that a timestamp can be taken between phases.
    double accumulator = 0;
    for (auto _ : state) {
        Scene& scene = *run->scene;
        auto t0 = Clock::now();
        float dt = GameClock::BeginFrame(1.0f / 60);
        scene.RunPendingStarts();
        accumulator += dt;
        const double step = GameClock::FixedDeltaTime();
        double engineBefore = engine;
        // The small tolerance keeps a rounding error from pushing a due tick into the next frame.
        // If the step were 0.02 s and dt 1/60 s, the first frame would run no tick, and the second
        // would run one and carry over about 0.0133 s.
        while (accumulator + 1e-9 >= step) {
            accumulator -= step;
            // The clock advances before the tick, so code that runs in the tick sees the time of
            // its own step.
            GameClock::AdvancePhysics(step);
            scene.PhysicsTick();
            ++ticks;
        }
        auto t1 = Clock::now();
        // The engine runs inside this interval, so its share for this frame is taken out: 900 us
        // in all, with `engine` going from 5000 to 5600, leaves 300 us. Beginning the frame and
        // running pending starts are counted here too.
        physicsHooks +=
            std::chrono::duration<double, std::micro>(t1 - t0).count() - (engine - engineBefore);
        scene.FrameTick();
        auto t2 = Clock::now();
        scene.StepRoutines();
        auto t3 = Clock::now();
        scene.LateTick();
        scene.FlushDestroyed();
        auto t4 = Clock::now();
        frame += std::chrono::duration<double, std::micro>(t2 - t1).count();
        routines += std::chrono::duration<double, std::micro>(t3 - t2).count();
        rest += std::chrono::duration<double, std::micro>(t4 - t3).count();
        // Checked after the last timestamp, so rebuilding enters none of the phase sums.
        if (run->over()) {
            state.PauseTiming();
            run.reset();
            run = std::make_unique<Run>();
            // A new scene has its own, unwrapped physics step; without this, engine time would be
            // booked as hooks from the first rebuild on.
            wrap(*run->scene);
            // The leftover time belonged to the old world and must not trigger an early tick in
            // the new one.
            accumulator = 0;
            state.ResumeTiming();
        }
    }
    // Sums become averages per frame, in microseconds except for the tick count, which may be a
    // fraction because some frames can pass without a tick.
    const double n = static_cast<double>(state.iterations());
    state.counters["physics_hooks_us"] = physicsHooks / n;
    state.counters["physics_engine_us"] = engine / n;
    state.counters["frame_ticks_us"] = frame / n;
    state.counters["routines_us"] = routines / n;
    state.counters["late_and_destroy_us"] = rest / n;
    state.counters["physics_ticks_per_frame"] = ticks / n;
}
BENCHMARK(BM_DrivingFramePhases)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace dg::driving
