// Course building: the empty course, a dense 80 x 360 course, a dense fight
// course, one size-6 brush edit with its local regeneration, the worst clamp
// course a stream can hold, and the start of a run with eight platforms.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include "course/course.h"
#include "course/course_section.h"
#include "course/course_templates.h"
#include "course/entities.h"
#include "course/moving_platform.h"
#include "platform/game_clock.h"
#include "platform/loop.h"
#include "platform/physics/physics_world.h"
#include "platform/random.h"
#include "platform/scene.h"

namespace dg {
namespace {

void Catalog() {
    static bool done = [] {
        static Entities table;
        RegisterCourseTemplates(table);
        Entities::Register(&table);
        Entities::Initialize();
        return true;
    }();
    (void)done;
}

// Every paintable cell holds terrain: bands of mixed kinds, wall strips on
// the above layer, rails with eight clamps.
CourseModel Dense(bool fight) {
    CourseModel m(80, 360);
    m.isFight = fight;
    const int kinds[] = {3, 4, 5, 6, 14, 22, 23, 24, 32, 33, 34, 35};
    auto& g = *m.groundLayer->ids;
    for (int x = 2; x < 78; ++x)
        for (int y = 1; y < 359; ++y) g(x, y) = kinds[((x / 7) + (y / 9)) % 12];
    auto& a = *m.aboveLayer->ids;
    for (int x = 2; x < 78; x += 13)
        for (int y = 1; y < 359; ++y)
            if (y % 40 < 25) a(x, y) = Entities::WALL;
    for (int k = 0; k < 8; ++k) {
        int y = 20 + k * 42;
        for (int x = 5; x < 75; ++x) (*m.railLayer)(x, y) = Entities::RAIL_SEGMENT;
        (*m.railClamp)(10 + k * 7, y) = Entities::RAIL_CLAMP;
    }
    g(36, 5) = Entities::START;
    g(36, 300) = Entities::FINISH;
    return m;
}

void Build(benchmark::State& state, const CourseModel& model) {
    Catalog();
    GameClock::Reset();
    Scene scene;
    Random::Global().InitState(3);
    for (auto _ : state) {
        Course* c = Course::Create(model);
        // The first physics use builds the colliders' indexes: part of the cost.
        PhysicsWorld::For(scene).SyncTransforms();
        state.PauseTiming();
        c->Dispose();
        scene.FlushDestroyed();
        state.ResumeTiming();
    }
}

void BM_CreateEmpty(benchmark::State& state) {
    Build(state, CourseModel::CreateEmpty());
}
BENCHMARK(BM_CreateEmpty)->Unit(benchmark::kMillisecond);

void BM_CreateDense(benchmark::State& state) {
    static const CourseModel m = Dense(false);
    Build(state, m);
    struct rusage u;
    getrusage(RUSAGE_SELF, &u);
    state.counters["peak_rss_mb"] = u.ru_maxrss / 1024.0;
}
BENCHMARK(BM_CreateDense)->Unit(benchmark::kMillisecond);

void BM_CreateDenseFight(benchmark::State& state) {
    static const CourseModel m = Dense(true);
    Build(state, m);
}
BENCHMARK(BM_CreateDenseFight)->Unit(benchmark::kMillisecond);

// A clamp in every cell over ground in a checkerboard: every clamp on ground
// floods a patch of its own, so a run start makes the most platforms there can be.
CourseModel ClampWorst() {
    CourseModel m(80, 360);
    auto& g = *m.groundLayer->ids;
    for (int x = 2; x < 78; ++x)
        for (int y = 1; y < 359; ++y)
            if ((x + y) % 2 == 0) g(x, y) = Entities::NORMAL_GROUND;
    for (int x = 0; x < 80; ++x)
        for (int y = 0; y < 360; ++y) (*m.railClamp)(x, y) = Entities::RAIL_CLAMP;
    g(36, 5) = Entities::START;
    g(36, 300) = Entities::FINISH;
    return m;
}

// The dense course cut into eight bands by empty rows, a clamp on each: eight
// platforms that carry the whole course.
CourseModel DenseBands(bool fight) {
    CourseModel m = Dense(fight);
    auto& g = *m.groundLayer->ids;
    for (int x = 0; x < 80; ++x)
        for (int y = 45; y < 360; y += 45) g(x, y) = 0;
    auto& c = *m.railClamp;
    c = Grid(80, 360);
    for (int k = 0; k < 8; ++k) c(40, 20 + k * 45) = Entities::RAIL_CLAMP;
    return m;
}

// The course as a run sees it: built, then its clamps turned into platforms.
void BuildAndStart(benchmark::State& state, const CourseModel& m) {
    Catalog();
    GameClock::Reset();
    Scene scene;
    for (auto _ : state) {
        Course* c = Course::Create(m);
        c->ClearEditorWidget();
        PhysicsWorld::For(scene).SyncTransforms();
        state.PauseTiming();
        c->Dispose();
        scene.FlushDestroyed();
        state.ResumeTiming();
    }
    struct rusage u;
    getrusage(RUSAGE_SELF, &u);
    state.counters["peak_rss_mb"] = u.ru_maxrss / 1024.0;
}

void BM_BuildClampWorst(benchmark::State& state) {
    static const CourseModel m = ClampWorst();
    BuildAndStart(state, m);
}
BENCHMARK(BM_BuildClampWorst)->Unit(benchmark::kMillisecond);

void BM_BuildDenseBands(benchmark::State& state) {
    static const CourseModel m = DenseBands(false);
    BuildAndStart(state, m);
}
BENCHMARK(BM_BuildDenseBands)->Unit(benchmark::kMillisecond);

// A fight course makes a section of every band: each band keeps eight clamps.
void BM_BuildClampWorstFight(benchmark::State& state) {
    static const CourseModel m = [] {
        CourseModel c = ClampWorst();
        c.isFight = true;
        return c;
    }();
    BuildAndStart(state, m);
}
BENCHMARK(BM_BuildClampWorstFight)->Unit(benchmark::kMillisecond);

void BM_BuildDenseBandsFight(benchmark::State& state) {
    static const CourseModel m = DenseBands(true);
    BuildAndStart(state, m);
}
BENCHMARK(BM_BuildDenseBandsFight)->Unit(benchmark::kMillisecond);

// The dense course with each clamp on an island of 12 x 8 cells cut free by
// an empty ring, so that the eight clamps make eight platforms.
CourseModel DenseIslands() {
    CourseModel m = Dense(false);
    auto& g = *m.groundLayer->ids;
    for (int k = 0; k < 8; ++k) {
        int cx = 10 + k * 7, cy = 20 + k * 42;
        for (int x = cx - 7; x <= cx + 6; ++x)
            for (int y = cy - 5; y <= cy + 4; ++y)
                if (x == cx - 7 || x == cx + 6 || y == cy - 5 || y == cy + 4) g(x, y) = 0;
    }
    return m;
}

// Run start alone on a dense course: its eight clamps become platforms.
void BM_RunStartDense(benchmark::State& state) {
    Catalog();
    GameClock::Reset();
    Scene scene;
    static const CourseModel m = DenseIslands();
    for (auto _ : state) {
        state.PauseTiming();
        Course* c = Course::Create(m);
        PhysicsWorld::For(scene).SyncTransforms();
        state.ResumeTiming();
        c->ClearEditorWidget();
        PhysicsWorld::For(scene).SyncTransforms();
        state.PauseTiming();
        state.counters["platforms"] = static_cast<double>(scene.FindAll<Platform>().size());
        c->Dispose();
        scene.FlushDestroyed();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_RunStartDense)->Unit(benchmark::kMillisecond);

void BM_BrushEdit(benchmark::State& state) {
    Catalog();
    GameClock::Reset();
    Scene scene;
    CourseModel m = Dense(false);
    CourseSection* s = CourseSection::Create(nullptr, m, false);
    PhysicsWorld::For(scene).SyncTransforms();
    int i = 0;
    for (auto _ : state) {
        int id = (i++ % 2) ? Entities::ICE_GROUND : Entities::NORMAL_GROUND;
        s->Set(40, 180, id, 6, false, Shape::CIRCLE, false);
        PhysicsWorld::For(scene).SyncTransforms();
    }
}
BENCHMARK(BM_BrushEdit)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace dg
