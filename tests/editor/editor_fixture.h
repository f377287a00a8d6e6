#pragma once
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "course/course_section.h"
#include "course/course_templates.h"
#include "course/entities.h"
#include "driving/driving_templates.h"
#include "driving/standalone_content.h"
#include "editor/camera_controller.h"
#include "editor/course_editor.h"
#include "editor/course_editor_ui.h"
#include "editor/focus_overlay.h"
#include "platform/audio/sound_source.h"
#include "platform/input.h"
#include "platform/render/camera.h"
#include "platform/screen.h"
#include "platform/ui/canvas.h"
#include "platform/ui/event_system.h"
#include "platform/ui/ui_builder.h"
#include "presentation/audio_manager.h"
#include "presentation/popup_ui.h"
#include "presentation/presentation_content.h"
#include "services/assets.h"
#include "services/colors.h"
#include "shell/main_behaviour.h"
#include "support/scene_fixture.h"

namespace dg::testing {

// A host that counts what it is asked and answers as a test sets it.
class FakeHost : public ICourseEditorDelegate {
  public:
    int stops = 0, continues = 0, retries = 0, submits = 0, exits = 0, unplayable = 0;
    bool skipCelebration = false, submitAndExit = true, rating = false, tutorial = false,
         editing = true;
    // Run after the count, as a host's own reaction.
    std::function<void()> onStop, onContinue, onRetry;

    void HandleStopDuringRun() override {
        ++stops;
        if (onStop) onStop();
    }
    void HandleContinueAfterRun() override {
        ++continues;
        if (onContinue) onContinue();
    }
    void HandleRetryAfterRun() override {
        ++retries;
        if (onRetry) onRetry();
    }
    bool SkipCelebration() override { return skipCelebration; }
    void HandleSubmit() override { ++submits; }
    void HandleExit() override { ++exits; }
    bool EnableSubmitAndExit() override { return submitAndExit; }
    bool EnableRating() override { return rating; }
    bool ShowEditTutorial() override { return tutorial; }
    bool EnableEditing() override { return editing; }
    void HandleUnplayableCourse() override { ++unplayable; }
    RunExit exit = RunExit::Next;
    RunExit ContinueLeadsTo() override { return exit; }
};

// The game's world and driving content, a portrait screen with a canvas and
// an event system, the main camera with its controller, and the panel.
class EditorFixture : public SceneFixture {
  protected:
    EditorFixture() {
        driving::EnsureStandaloneContent();
        Screen::Set(720, 1280);
        // A table of its own: other fixtures of this binary point the asset
        // table elsewhere and clear it when they end.
        Assets& a = assets;
        driving::RegisterDrivingTemplates(*Entities::entities, a);
        RegisterCourseAssets(a);
        previousAssets = Assets::assets;
        Assets::assets = &a;
        a.courseEditorUI = CourseEditorUI::Template_();
        RegisterWidgetTemplates(a);
        RegisterCameraTemplates(a);
        Colors::colors = &colors;
        canvas = UI::CreateCanvas(*scene, nullptr, {720, 1280});
        Main::ui = &canvas->node();
        scene->CreateNode("EventSystem")->AddBehaviour<EventSystem>();
        Node* audio = scene->CreateNode("Audio");
        audio->AddBehaviour<AudioManager>()->soundSource = audio->AddBehaviour<SoundSource>();
        Node* cam = scene->CreateNode("Camera");
        cam->tag = "MainCamera";
        camera = cam->AddBehaviour<Camera>();
        controller = cam->AddBehaviour<CameraController>();
        Input::SetMousePresent(true);
        CourseEditor::developmentKeys = false;
    }
    ~EditorFixture() override {
        if (editor) editor->Dispose();
        editor.reset();
        Main::ui = nullptr;
        Colors::colors = nullptr;
        Assets::assets = previousAssets;
        Screen::Set(1280, 720);
    }

    // The default new course, as the editor screen starts it.
    static CourseModel EmptyCourse() { return CourseModel::CreateEmpty(); }

    CourseEditor& Open(const CourseModel& model, const RatingModel* rating = nullptr) {
        editor = std::make_unique<CourseEditor>(&host, model, BackgroundModel{}, rating);
        Frames(2);
        return *editor;
    }
    CourseSection& section() { return *editor->editedCourse(); }

    // The screen point over a cell of the edited course, once the camera has
    // settled.
    Vec2 ScreenOf(int x, int y) { return camera->WorldToScreen({x + 0.5f, y + 0.5f, 0}); }
    void Settle() { Run(1.0); }
    void PointAt(int x, int y) { Input::SetMousePosition(ScreenOf(x, y)); }
    void Press(int x, int y) {
        PointAt(x, y);
        Input::SetMouseButton(kMouseLeft, true);
        Frame();
    }
    void DragTo(int x, int y) {
        PointAt(x, y);
        Frame();
    }
    void Release() {
        Input::SetMouseButton(kMouseLeft, false);
        Frame();
    }
    void Tap(int x, int y) {
        Press(x, y);
        Release();
    }
    // The number of popups on screen.
    size_t Popups() const {
        size_t n = 0;
        for (PopupUI* p : scene->FindAll<PopupUI>()) n += !p->dead();
        return n;
    }

    Assets assets;
    Assets* previousAssets = nullptr;
    Colors colors;
    Canvas* canvas = nullptr;
    Camera* camera = nullptr;
    CameraController* controller = nullptr;
    FakeHost host;
    std::unique_ptr<CourseEditor> editor;
};

}  // namespace dg::testing
