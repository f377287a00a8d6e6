// The story's two waits the player feels: opening the course select map, and
// starting a story course on a dense course, from the tap to its first
// playable frame (under the cover).
#include <benchmark/benchmark.h>

#include <memory>

#include "course/course_asset.h"
#include "dense_course.h"
#include "editor/course_editor.h"
#include "platform/game_clock.h"
#include "platform/input.h"
#include "platform/log.h"
#include "platform/loop.h"
#include "platform/physics/physics_world.h"
#include "platform/scene.h"
#include "platform/screen.h"
#include "platform/settings_store.h"
#include "services/analytics.h"
#include "shell/command_line.h"
#include "shell/game.h"
#include "shell/game_scene.h"
#include "story/course_select_menu_screen.h"
#include "story/courses.h"
#include "story/save.h"
#include "story/state_manager.h"
#include "story/story_course_screen.h"

namespace dg {
namespace {

// The game's scene with the stand-in story, on the main menu.
struct Game_ {
    LogCapture quiet;
    std::unique_ptr<Scene> scene = std::make_unique<Scene>();
    Loop loop{*scene};

    Game_() {
        GameClock::Reset();
        Input::Reset();
        Screen::Set(720, 1280);
        Analytics::SetFileEnabled(false);
        SettingsStore::SetMain(std::make_unique<SettingsStore>(":memory:"));
        GameOptions options;
        options.placeholderStory = true;
        BuildGameScene(*scene, options);
        Frame();
        Game::state->SetFlag(Save::REVEAL_CINEMATIC);  // every tile on show
    }
    void Frame() {
        loop.Frame(1.0f / 60);
        Input::BeginFrame();
    }
    void Settle() {
        PhysicsWorld::For(*scene).SyncTransforms();
        scene->FlushDestroyed();
    }
};

void BM_OpenMap(benchmark::State& state) {
    Game_ g;
    for (auto _ : state) {
        CourseSelectMenuScreen map;
        map.Start({});
        g.Frame();  // the first frame lays the map out
        state.PauseTiming();
        Routine end = map.End();
        end.StepFirst();
        g.Frame();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_OpenMap)->Unit(benchmark::kMillisecond);

void BM_StartDenseStoryCourse(benchmark::State& state) {
    Game_ g;
    CourseAsset& asset = *Courses::courses->Get("142")->course;
    asset._cacheCourse.reset();
    asset.Save(DenseCourse());
    for (auto _ : state) {
        StoryCourseScreen screen;
        screen.Start(std::string("142"));
        g.Settle();
        if (!screen.editor() || screen.editor()->state() != CourseEditor::PRE_PLAY)
            state.SkipWithError("the course did not reach pre-play");
        state.PauseTiming();
        Routine end = screen.End();
        end.StepFirst();
        g.Frame();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_StartDenseStoryCourse)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace dg
