// Replay speed of stored campaign runs: a plain course and a fight, each
// played headless from its build to its end the way the run check plays it.
// "x_real_time" is the simulated time of the run over the wall time taken.
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

#include "content/campaign.h"
#include "course/course_stream.h"
#include "course/entities.h"
#include "course/run_file.h"
#include "platform/log.h"
#include "play/run_player.h"

namespace dg {
namespace {

const std::string kFolder = std::string(DRIFTGRID_SOURCE_DIR) + "/content/story";

void BM_ReplayStoredRun(benchmark::State& state, const std::string& id, const std::string& run) {
    Entities::Initialize();
    LogCapture quiet;
    LoadedCampaign campaign = LoadCampaign(kFolder);
    const CourseAsset* asset = nullptr;
    for (const CourseAsset& a : campaign.courses)
        if (a.id == id) asset = &a;
    if (!asset) {
        state.SkipWithError(("no course " + id).c_str());
        return;
    }
    auto course = ReadCourseStream(asset->_data).value;
    std::string error;
    auto recorded = ReadRunFile(kFolder + "/runs/" + run, error);
    if (!course || !recorded) {
        state.SkipWithError(error.c_str());
        return;
    }
    double simulated = 0;
    for (float d : recorded->frameDeltas) simulated += d;
    double wall = 0;
    RunOutcome outcome;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        outcome = PlayRun(*course, *recorded);
        wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    }
    if (!outcome.won) state.SkipWithError(("the run did not win: " + outcome.ToJson()).c_str());
    state.counters["frames"] = outcome.frames;
    state.counters["x_real_time"] = simulated * static_cast<double>(state.iterations()) / wall;
}
// 142: the first course of the story; 155: the first boss, its first band
// order; 065: a fight whose band meets more of the car's missiles.
BENCHMARK_CAPTURE(BM_ReplayStoredRun, plain_142, std::string("142"), std::string("142.run"))
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ReplayStoredRun, fight_155, std::string("155"), std::string("155.1.run"))
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ReplayStoredRun, fight_065, std::string("065"), std::string("065.1.run"))
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace dg
