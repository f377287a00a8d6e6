// Generating the menu's sea picture: islands, clouds and the veil.
#include <benchmark/benchmark.h>

#include "platform/scene.h"
#include "presentation/course_background.h"
#include "presentation/menu_background.h"
#include "presentation/presentation_content.h"
#include "services/assets.h"

namespace dg {
namespace {

void BM_MenuBackgroundGenerate(benchmark::State& state) {
    Assets table;
    RegisterPalettes(table);
    RegisterCloudTemplates(table);
    // The global points at a table on this function's stack, so it is set back to null after the
    // loop, before the table goes out of scope.
    Assets::assets = &table;
    Scene scene;
    for (auto _ : state) {
        Node* n = scene.CreateNode("Background");
        n->AddBehaviour<CourseBackground>()->Generate(MenuBackground::Model());
        state.PauseTiming();
        // Each picture is destroyed and flushed off the clock, so backgrounds do not pile up in
        // the scene and later iterations start like the first.
        n->Destroy();
        scene.FlushDestroyed();
        state.ResumeTiming();
    }
    Assets::assets = nullptr;
}
BENCHMARK(BM_MenuBackgroundGenerate)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace dg
