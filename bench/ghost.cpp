// What a ghost adds to a frame: a stored run played frame by frame as the
// player's, alone and with a ghost of the same run stepped beside it the
// way the game steps one, on a dense course and on a fight. The ghost is
// stepped inline (its frame played in the player's) or on its worker.
// "with_draw" also collects the player's draw list each frame, with the
// ghost's car and skid marks in the player's scene as the game draws them:
// the frame as the player sees it (the GPU's part is not counted).
// Compare "us_per_frame" (the player's thread) and "cpu_us_per_frame" (every
// thread of the process, the ghost's worker included).
#include <benchmark/benchmark.h>
#include <time.h>

#include <chrono>
#include <string>

#include "content/campaign.h"
#include "course/course_stream.h"
#include "course/entities.h"
#include "course/run_file.h"
#include "driving/car.h"
#include "platform/log.h"
#include "platform/node.h"
#include "platform/render/draw_list.h"
#include "platform/render/renderable.h"
#include "platform/scene.h"
#include "play/ghost.h"
#include "play/ghost_look.h"
#include "play/run_player.h"

namespace dg {
namespace {

const std::string kFolder = std::string(DRIFTGRID_SOURCE_DIR) + "/content/story";

enum class With { Alone, Inline, Worker };

double ProcessSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

// The ghost's car and marks in the player's scene, moved as the game moves them.
struct DrawnGhost {
    Node* car = nullptr;
    Node* marks = nullptr;
    int markCount = 0;

    DrawnGhost(Scene& scene) {
        car = GhostLook::BuildCar(scene, *scene.CreateNode("GhostRace"), Color{1, 1, 1, 1});
        marks = scene.CreateNode("GhostMarks");
    }
    void Update(Scene& scene, Ghost& ghost) {
        GhostLook::Place(*car, ghost.position(), ghost.heading());
        for (Vec2 at : ghost.TakeSkidMarks())
            if (markCount++ <= driving::Car::MAX_PARTICLES) GhostLook::AddMark(scene, *marks, at);
    }
};

void BM_RunFrames(benchmark::State& state, const std::string& id, const std::string& runFile,
                  With with, bool withDraw) {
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
    double wall = 0, cpu = 0;
    int64_t frames = 0;
    DrawList list;
    for (auto _ : state) {
        PlaySession session(*course, SessionStart::Of(run));
        std::unique_ptr<Ghost> ghost;
        if (with != With::Alone)
            ghost =
                Ghost::Race(*course, run, error,
                            with == With::Worker ? GhostStepping::Worker : GhostStepping::Inline);
        std::optional<DrawnGhost> drawn;
        Scene& scene = session.world().scene();
        if (ghost && withDraw) {
            PlayWorld::Enter in(session.world());
            drawn.emplace(scene);
        }
        if (run.tapFrame == 0) {
            session.TapNow();
            if (ghost) ghost->Go();
        }
        const auto t0 = std::chrono::steady_clock::now();
        const double c0 = ProcessSeconds();
        for (size_t i = 1; i < run.frames() && !session.ended(); ++i) {
            session.Frame(run.pointer[i], run.frameDeltas[i]);
            if (ghost) {
                if (!session.tapped())
                    ghost->Wait();
                else
                    ghost->started() ? ghost->Frame() : ghost->Go();
                benchmark::DoNotOptimize(ghost->position());
            }
            if (withDraw) {
                if (drawn) {
                    PlayWorld::Enter in(session.world());
                    drawn->Update(scene, *ghost);
                }
                list.Clear();
                CollectDrawList(scene, list);
            }
            ++frames;
        }
        wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        cpu += ProcessSeconds() - c0;
    }
    state.counters["us_per_frame"] = 1e6 * wall / static_cast<double>(frames);
    state.counters["cpu_us_per_frame"] = 1e6 * cpu / static_cast<double>(frames);
}

#define GHOST_CASE(name, id, run, with, draw)                                                  \
    BENCHMARK_CAPTURE(BM_RunFrames, name, std::string(id), std::string(run), With::with, draw) \
        ->Unit(benchmark::kMillisecond)

#define GHOST_CASES(name, id, run)                             \
    GHOST_CASE(name##_alone, id, run, Alone, false);           \
    GHOST_CASE(name##_ghost, id, run, Inline, false);          \
    GHOST_CASE(name##_ghost_worker, id, run, Worker, false);   \
    GHOST_CASE(name##_alone_with_draw, id, run, Alone, true);  \
    GHOST_CASE(name##_ghost_with_draw, id, run, Inline, true); \
    GHOST_CASE(name##_ghost_worker_with_draw, id, run, Worker, true)

// 132: the densest plain course of the story; 065: a fight, one band order.
GHOST_CASES(dense_132, "132", "132.run");
GHOST_CASES(fight_065, "065", "065.3.run");

}  // namespace
}  // namespace dg
