// The course editor on a dense 80 x 360 course: switching from editing to a
// run and back, one frame of a brush stroke, and the memory that playtests
// leave behind.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <fstream>

#include "course/course_model.h"
#include "course/entities.h"
#include "dense_course.h"
#include "driving/standalone_content.h"
#include "editor/camera_controller.h"
#include "editor/course_editor.h"
#include "editor/course_editor_ui.h"
#include "editor/focus_overlay.h"
#include "platform/game_clock.h"
#include "platform/input.h"
#include "platform/loop.h"
#include "platform/physics/physics_world.h"
#include "platform/render/camera.h"
#include "platform/scene.h"
#include "platform/screen.h"
#include "platform/ui/canvas.h"
#include "platform/ui/event_system.h"
#include "platform/ui/ui_builder.h"
#include "presentation/presentation_content.h"
#include "services/assets.h"
#include "shell/main_behaviour.h"

namespace dg {
namespace {

class Host : public ICourseEditorDelegate {
  public:
    void HandleStopDuringRun() override {}
    void HandleContinueAfterRun() override {}
    void HandleRetryAfterRun() override {}
    bool SkipCelebration() override { return false; }
    void HandleSubmit() override {}
    void HandleExit() override {}
    bool EnableSubmitAndExit() override { return true; }
    bool EnableRating() override { return false; }
    bool ShowEditTutorial() override { return false; }
};

// The world an editor needs: content, a canvas, an event system and the camera.
struct World {
    Scene scene;
    Loop loop{scene};
    Host host;
    std::unique_ptr<CourseEditor> editor;

    World() {
        driving::EnsureStandaloneContent();
        GameClock::Reset();
        Input::Reset();
        Input::SetMousePresent(true);
        Screen::Set(720, 1280);
        Assets& a = *Assets::assets;
        a.courseEditorUI = CourseEditorUI::Template_();
        RegisterWidgetTemplates(a);
        RegisterCameraTemplates(a);
        Main::ui = &UI::CreateCanvas(scene, nullptr, {720, 1280})->node();
        scene.CreateNode("EventSystem")->AddBehaviour<EventSystem>();
        Node* cam = scene.CreateNode("Camera");
        cam->tag = "MainCamera";
        cam->AddBehaviour<Camera>();
        cam->AddBehaviour<CameraController>();
        editor = std::make_unique<CourseEditor>(&host, DenseCourse(), BackgroundModel{});
        for (int i = 0; i < 60; ++i) Frame();
    }
    ~World() {
        editor->Dispose();
        Frame();
        Main::ui = nullptr;
        Input::Reset();
    }
    void Frame() {
        loop.Frame(1.0f / 60);
        Input::BeginFrame();
    }
    // The old world leaves the scene at the end of the frame: part of the switch.
    void Settle() {
        PhysicsWorld::For(scene).SyncTransforms();
        scene.FlushDestroyed();
    }
};

void BM_EditToPlay(benchmark::State& state) {
    World w;
    for (auto _ : state) {
        w.editor->ToPrePlay();
        w.Settle();
        state.PauseTiming();
        w.editor->ToEditMode();
        w.Settle();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_EditToPlay)->Unit(benchmark::kMillisecond);

void BM_PlayToEdit(benchmark::State& state) {
    World w;
    for (auto _ : state) {
        state.PauseTiming();
        w.editor->ToPrePlay();
        w.Settle();
        state.ResumeTiming();
        w.editor->ToEditMode();
        w.Settle();
    }
}
BENCHMARK(BM_PlayToEdit)->Unit(benchmark::kMillisecond);

// One frame of a held stroke of size 3 that enters a new cell.
void BM_BrushFrame(benchmark::State& state) {
    World w;
    Camera* cam = Camera::main();
    w.editor->HandleSelectOption(Entities::ICE_GROUND);
    Input::SetMouseButton(kMouseLeft, true);
    int i = 0;
    for (auto _ : state) {
        int x = 20 + (i++ % 40);
        Input::SetMousePosition(cam->WorldToScreen({x + 0.5f, 40.5f, 0}));
        w.Frame();
    }
    Input::SetMouseButton(kMouseLeft, false);
}
BENCHMARK(BM_BrushFrame)->Unit(benchmark::kMicrosecond);

// The same frame with the pointer hovering: what the stroke adds is the difference.
void BM_HoverFrame(benchmark::State& state) {
    World w;
    Camera* cam = Camera::main();
    w.editor->HandleSelectOption(Entities::ICE_GROUND);
    int i = 0;
    for (auto _ : state) {
        int x = 20 + (i++ % 40);
        Input::SetMousePosition(cam->WorldToScreen({x + 0.5f, 40.5f, 0}));
        w.Frame();
    }
}
BENCHMARK(BM_HoverFrame)->Unit(benchmark::kMicrosecond);

// What the process holds in memory now (resident set), in bytes.
double ResidentBytes() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE));
}

// Edit -> play (a second of driving) -> edit, a hundred times: what a run
// builds must go with it, so memory after the hundredth playtest stays
// within a few percent of memory after the first.
void BM_PlaytestMemory(benchmark::State& state) {
    World w;
    auto playtest = [&] {
        w.editor->ToPrePlay();
        w.Settle();
        w.editor->ToPlayMode();
        for (int i = 0; i < 60; ++i) w.Frame();
        w.editor->ToEditMode();
        w.Settle();
        w.Frame();
    };
    for (auto _ : state) {
        playtest();
        const double afterOne = ResidentBytes();
        for (int i = 1; i < 100; ++i) playtest();
        const double afterHundred = ResidentBytes();
        state.counters["rss_after_1_MB"] = afterOne / 1e6;
        state.counters["rss_after_100_MB"] = afterHundred / 1e6;
        state.counters["growth_percent"] = 100 * (afterHundred - afterOne) / afterOne;
    }
}
BENCHMARK(BM_PlaytestMemory)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
}  // namespace dg
