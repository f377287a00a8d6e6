// The course generator per tier, plain and fight, and the whole campaign.
#include <benchmark/benchmark.h>

#include "content/campaign.h"
#include "content/course_generator.h"
#include "course/entities.h"
#include "story/story_map.h"

namespace {

// Times course generation: single courses for tiers 1, 5 and 10, each plain and fight, then a
// whole planned campaign. Both benchmarks initialize the entity table before they hand it to the
// generator.
void BM_Generate(benchmark::State& state) {
    dg::Entities::Initialize();
    dg::GeneratorSettings settings;
    settings.tier = static_cast<int>(state.range(0));
    settings.fight = state.range(1) != 0;
    uint32_t seed = 1;
    for (auto _ : state) {
        // A new seed each time, counting from 1, spreads the timing over many courses instead of
        // one.
        settings.seed = seed++;
        benchmark::DoNotOptimize(dg::GenerateCourse(settings, *dg::Entities::entities));
    }
}
BENCHMARK(BM_Generate)
    ->ArgsProduct({{1, 5, 10}, {0, 1}})
    ->ArgNames({"tier", "fight"})
    ->Unit(benchmark::kMillisecond);

// Everything `driftgrid-course campaign` makes, without the files.
void BM_WholeCampaign(benchmark::State& state) {
    dg::Entities::Initialize();
    const dg::StoryMap& story = dg::StoryMap::Story();
    dg::CampaignMap map{story.gridDefinition, story.startId, story.finalId, story.initialPath};
    for (auto _ : state) {
        // The plan is made again in each iteration, so its cost counts too.
        for (const dg::CampaignEntry& e : dg::PlanCampaign(map, 1224))
            benchmark::DoNotOptimize(
                dg::GenerateCourse({e.seed, e.tier, e.fight, e.attempt}, *dg::Entities::entities));
    }
}
BENCHMARK(BM_WholeCampaign)->Unit(benchmark::kMillisecond);

}  // namespace
