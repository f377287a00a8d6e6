// Course building: the empty course, a dense 80 x 360 course, a dense fight
// course, and one size-6 brush edit with its local regeneration.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include "course/course.h"
#include "course/course_section.h"
#include "course/course_templates.h"
#include "course/entities.h"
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
