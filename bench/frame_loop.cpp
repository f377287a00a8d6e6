// One frame of the loop with many behaviours and many idle value animators.
#include <benchmark/benchmark.h>

#include "platform/game_clock.h"
#include "platform/loop.h"
#include "platform/scene.h"
#include "presentation/value_animator.h"

namespace dg {
namespace {

// Times one loop frame over a scene with a chosen number of behaviours that each change their
// node, plus a chosen number of animators that are created and left alone. Comparing the three
// argument pairs separates the cost of busy behaviours from what idle animators add.
struct Spinner : Behaviour {
    float angle = 0;
    void OnFrame() override { node().localRotation = angle += 1; }
    void OnPhysics() override { node().localPosition.x += 0.01f; }
};

void BM_Frame(benchmark::State& state) {
    const int behaviours = static_cast<int>(state.range(0));
    const int idleAnimators = static_cast<int>(state.range(1));
    GameClock::Reset();
    Scene scene;
    Loop loop(scene);
    for (int i = 0; i < behaviours; ++i) scene.CreateNode("n")->AddBehaviour<Spinner>();
    Node* holder = scene.CreateNode("animators");
    for (int i = 0; i < idleAnimators; ++i) ValueAnimator::Create(*holder);
    // One untimed frame first, so that work done only on a first frame stays out of the timing.
    loop.Frame(1.0f / 60);
    for (auto _ : state) loop.Frame(1.0f / 60);
    state.counters["ticking"] = static_cast<double>(scene.tickingCount());
}
BENCHMARK(BM_Frame)
    ->Args({1000, 0})
    ->Args({1000, 10000})
    ->Args({0, 10000})
    ->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace dg
