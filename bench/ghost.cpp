// What a ghost adds to a frame: a stored run played frame by frame as the
// player's, alone and with a ghost of the same run stepped beside it the
// way the game steps one, on a dense course and on a fight. "with_draw"
// also collects the player's draw list each frame, as a drawn frame does
// (the GPU's part of a frame is not counted). Compare "us_per_frame".
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

#include "content/campaign.h"
#include "course/course_stream.h"
#include "course/entities.h"
#include "course/run_file.h"
#include "platform/log.h"
#include "platform/render/draw_list.h"
#include "platform/render/renderable.h"
#include "play/ghost.h"
#include "play/run_player.h"

namespace dg {
namespace {

const std::string kFolder = std::string(DRIFTGRID_SOURCE_DIR) + "/content/story";

void BM_RunFrames(benchmark::State& state, const std::string& id, const std::string& runFile,
                  bool withGhost, bool withDraw) {
    Entities::Initialize();
    LogCapture quiet;
    LoadedCampaign campaign = LoadCampaign(kFolder);
    const CourseAsset* asset = nullptr;
    for (const CourseAsset& a : campaign.courses)
        if (a.id == id) asset = &a;
    std::string error;
    auto recorded = ReadRunFile(kFolder + "/runs/" + runFile, error);
    auto course = asset ? ReadCourseStream(asset->_data).value : std::nullopt;
    if (!course || !recorded) {
        state.SkipWithError(("no course or run " + id + " " + error).c_str());
        return;
    }
    const Run& run = *recorded;
    double wall = 0;
    int64_t frames = 0;
    DrawList list;
    for (auto _ : state) {
        PlaySession session(*course, SessionStart::Of(run));
        std::unique_ptr<Ghost> ghost = withGhost ? Ghost::Race(*course, run, error) : nullptr;
        if (run.tapFrame == 0) {
            session.TapNow();
            if (ghost) ghost->Go();
        }
        const auto t0 = std::chrono::steady_clock::now();
        for (size_t i = 1; i < run.frames() && !session.ended(); ++i) {
            session.Frame(run.pointer[i], run.frameDeltas[i]);
            if (withDraw) {
                list.Clear();
                CollectDrawList(session.world().scene(), list);
            }
            if (ghost) {
                if (!session.tapped())
                    ghost->Wait();
                else
                    ghost->started() ? ghost->Frame() : ghost->Go();
                benchmark::DoNotOptimize(ghost->position());
            }
            ++frames;
        }
        wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    }
    state.counters["us_per_frame"] = 1e6 * wall / static_cast<double>(frames);
}

#define GHOST_CASES(name, id, run)                                                                 \
    BENCHMARK_CAPTURE(BM_RunFrames, name##_alone, std::string(id), std::string(run), false, false) \
        ->Unit(benchmark::kMillisecond);                                                           \
    BENCHMARK_CAPTURE(BM_RunFrames, name##_ghost, std::string(id), std::string(run), true, false)  \
        ->Unit(benchmark::kMillisecond);                                                           \
    BENCHMARK_CAPTURE(BM_RunFrames, name##_alone_with_draw, std::string(id), std::string(run),     \
                      false, true)                                                                 \
        ->Unit(benchmark::kMillisecond);                                                           \
    BENCHMARK_CAPTURE(BM_RunFrames, name##_ghost_with_draw, std::string(id), std::string(run),     \
                      true, true)                                                                  \
        ->Unit(benchmark::kMillisecond)

// 132: the densest plain course of the story; 065: a fight, one band order.
GHOST_CASES(dense_132, "132", "132.run");
GHOST_CASES(fight_065, "065", "065.3.run");

}  // namespace
}  // namespace dg
