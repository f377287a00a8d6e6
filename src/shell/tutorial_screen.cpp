/*
 * Runs the driving tutorial: Start builds the band, the checkpoints and the first car, then starts
 * two routines on the page. CameraRoutine follows the car and sets it going on a touch, while
 * Routine shows the cards and, after the win, waits for a press to move on to the map. They share
 * _car and _win, and a car that is not enabled is one waiting for a touch. A death leads to
 * RespawnCar, which either puts a new car on the band or counts the crash as the win. End keeps
 * the tutorial flag and undoes what Start did to the camera controller.
 */
#include "shell/tutorial_screen.h"

#include <algorithm>

#include "course/background_model.h"
#include "course/course.h"
#include "course/course_model.h"
#include "course/halo_effect.h"
#include "driving/car.h"
#include "editor/camera_controller.h"
#include "platform/input.h"
#include "platform/node.h"
#include "platform/random.h"
#include "platform/render/camera.h"
#include "platform/scene.h"
#include "play/play_world.h"
#include "presentation/course_background.h"
#include "presentation/menu_background.h"
#include "presentation/music_selection_manager.h"
#include "screens/screens.h"
#include "services/analytics.h"
#include "services/assets.h"
#include "services/player_settings.h"
#include "services/steering_hint_text.h"
#include "shell/tutorial_ui.h"
#include "story/course_select_menu_screen.h"
#include "story/save.h"
#include "story/state_manager.h"

namespace dg {

namespace {
constexpr Color BLACK{0, 0, 0, 1};
constexpr Color WHITE{1, 1, 1, 1};

// The keys and the controller's A tap too.
bool StartKeyDown() {
    return Input::GetKeyDown(Key::Space) || Input::GetKeyDown(Key::Return) ||
           Input::GetPadButtonDown(PadButton::A);
}

// Counts only a press that begins in this frame, so a finger still down from driving does not
// dismiss the win card.
bool PointerPressed() {
    if (Input::GetMouseButtonDown(kMouseLeft) || StartKeyDown()) return true;
    for (const Touch& t : Input::touches())
        if (t.phase == TouchPhase::Began) return true;
    return false;
}

// Null without a main camera or without a controller on it; both callers test for that.
CameraController* Controller() {
    Camera* camera = Camera::main();
    return camera ? camera->node().GetBehaviour<CameraController>() : nullptr;
}
}  // namespace

std::string TutorialScreen::WinText(const char* carryOn) {
    return std::string("<size=170%>Well done</size>\nChallenges await!\n<size=70%>") + carryOn +
           "</size>";
}

CourseModel TutorialScreen::BuildCourse() {
    CourseModel model = CourseModel::CreateEmpty();
    const int w = model.Width(), h = model.Height();
    Grid& ground = *model.groundLayer->ids;
    // Normal ground over every row covers the empty course's start and finish.
    for (int x = w / 2 - 11; x <= w / 2 + 10; ++x)
        for (int y = 0; y < h; ++y) ground(x, y) = 3;
    // Set after the loops, which fill whole columns and could overwrite this cell.
    ground(36, h - 14) = 2;
    return model;
}

float TutorialScreen::CheckpointX(int j, float r) {
    // The casts matter: j is below CHECKPOINTS, so a division of integers would give 0 for each
    // checkpoint. Checkpoint 0 sits at 40 whatever r is; for j = 8 and r = 10 the result is about
    // 43.8.
    return 40 + static_cast<float>(j) / static_cast<float>(CHECKPOINTS) * 0.8f * r;
}

int TutorialScreen::SpawnRow(float crashedY) const {
    // A car that left the band below its bottom edge would come back off the
    // ground and die on every touch.
    const int top = std::max(SPAWN_ROW, _height - WIN_MARGIN);
    return std::clamp(static_cast<int>(crashedY), SPAWN_ROW, top);
}

// Both are defined here because the header only declares PlayWorld, and the unique_ptr needs the
// whole type to delete it.
TutorialScreen::TutorialScreen() = default;
TutorialScreen::~TutorialScreen() = default;

void TutorialScreen::Start(std::any) {
    Analytics::Track("Tutorial_Start");
    const CourseModel model = BuildCourse();
    _world = std::make_unique<PlayWorld>(PlayWorld::Home::Hosted);
    _world->BuildPractice(model);
    _course = _world->course();
    _height = model.Height();

    Scene& scene = *Scene::Current();
    // The win does not depend on the checkpoints, so without their template the tutorial still
    // runs to its end.
    if (Assets::assets && Assets::assets->tutorialNode) {
        for (int j = 0; j < CHECKPOINTS; ++j) {
            const float r = Random::Global().Range(-10.0f, 10.0f);
            Node* n = scene.Instantiate(Assets::assets->tutorialNode, &_course->node());
            // Rows are 20 apart, from y = 20 for the first to 340 for the last.
            n->SetWorldPosition({CheckpointX(j, r), 20.0f * static_cast<float>(j) + 20, -1});
            _checkpoints.emplace_back(n->GetBehaviour<TutorialNode>());
        }
    }

    Node* background = scene.CreateNode("Background");
    background->localPosition = {0, 0, 5};
    auto* scenery = background->AddBehaviour<CourseBackground>();
    scenery->Generate(BackgroundModel{});
    _background = Ref<Node>(background);
    CameraController* controller = Controller();
    if (controller) {
        controller->SetBackground(scenery);
        controller->SetBounds(-100, 100, -100, 10000);
        // CameraRoutine sets the camera's position itself, so dragging stays off until End turns
        // it on again.
        controller->DisableDrag();
    }

    RespawnCar();

    // At an aspect of 0.5 the size below is 23, a view 46 high and 23 across. At 1.78 the aspect
    // counts as 1 and the size is 11.5, a view 23 high and about 41 across.
    if (Camera* camera = Camera::main()) {
        camera->node().localPosition = {40, 0, -14};
        camera->node().localRotation = 0;
        // 23 units across a phone held upright; a wide window keeps them
        // across its height instead, so that the road ahead stays in view.
        camera->orthographicSize = 23 / (2 * std::min(camera->aspect(), 1.0f));
    }

    TutorialUI* ui = Assets::assets && Assets::assets->tutorialUI
                         ? Assets::CreateUI<TutorialUI>(Assets::assets->tutorialUI)
                         : nullptr;
    _ui = Ref<TutorialUI>(ui);
    MenuBackground::Hide();
    // Both routines run on the page. Without it there are no cards, the camera does not follow and
    // a touch starts nothing.
    if (ui) {
        ui->StartRoutine(Routine());
        ui->StartRoutine(CameraRoutine());
    }
    MusicSelectionManager::SignalTutorial();
}

// Serves the first spawn, when there is no old car, and each death after it. A crash above _height
// - WIN_MARGIN counts as the win: no new car comes, and _car still refers to the old one, where
// Routine then puts its halo.
void TutorialScreen::RespawnCar() {
    driving::Car* old = _car.get();
    if (old && old->node().WorldPosition().y > static_cast<float>(_height - WIN_MARGIN)) {
        _win = true;
        return;
    }
    int row = SPAWN_ROW;
    if (old) {
        row = SpawnRow(old->node().WorldPosition().y);
        HaloEffect::Create(old->node().WorldPosition().xy(), BLACK, HaloEffect::PLEASANT_RADIUS,
                           true);
        old->node().Destroy();
    }
    // Emptied first, so that an early return below leaves no car rather than the old one.
    _car.reset();
    if (!_world) return;
    // Up the band, still: it waits for the next touch.
    _world->SpawnCar({40, static_cast<float>(row)});
    driving::Car* car = _world->car();
    // The old car already has its handlers; connecting them again would run them twice.
    if (!car || car == old) return;
    _car = Ref<driving::Car>(car);
    car->tutorialMode = true;
    car->onWin.ConnectForever([this] { HandleWin(); });
    car->onDeath.ConnectForever([this] { RespawnCar(); });
}

void TutorialScreen::Drive() {
    if (driving::Car* car = _car.get()) car->SetEnabled(true);
}

void TutorialScreen::Finish() {
    // Does nothing before the win, so a caller cannot skip the tutorial with it.
    if (_win) Screens::TransitionTo<CourseSelectMenuScreen>();
}

dg::Routine TutorialScreen::CameraRoutine() {
    for (;;) {
        driving::Car* car = _car.get();
        if (car) {
            // A finger that is merely held counts too, so a thumb kept down through a crash sets
            // the next car going without a new touch.
            if (Input::touchCount() > 0 || Input::GetMouseButtonDown(kMouseLeft) || StartKeyDown())
                Drive();
            // The x stays at 40, so the view does not sway with the steering, and looking 5 above
            // the car shows more of the road ahead.
            if (Camera* camera = Camera::main())
                camera->node().localPosition = {40, car->node().WorldPosition().y + 5, -10};
        }
        co_await NextFrame();
    }
}

// Inside the class the name Routine means this method, so the return type is written as
// dg::Routine.
dg::Routine TutorialScreen::Routine() {
    TutorialUI* ui = _ui.get();
    if (!ui) co_return;
    const SteeringHintText& words = HintText(PlayerSettings::Hint());
    ui->ShowText(words.tutorial);
    while (!(_car.get() && _car->enabled())) co_await NextFrame();
    ui->HideText();
    // Remembers whether the card is up, so that ShowText and HideText run only when the car starts
    // or stops waiting, not on each frame.
    bool hinting = false;
    while (!_win) {
        const bool waiting = _car.get() && !_car->enabled();
        if (waiting != hinting) {
            if (waiting)
                ui->ShowText(words.driveOn);
            else
                ui->HideText();
            hinting = waiting;
        }
        co_await NextFrame();
    }
    if (driving::Car* car = _car.get())
        HaloEffect::Create(car->node().WorldPosition().xy(), WHITE, HaloEffect::PLEASANT_RADIUS,
                           true);
    ui->ShowText(WinText(words.carryOn));
    while (!PointerPressed()) co_await NextFrame();
    Finish();
}

dg::Routine TutorialScreen::End() {
    Analytics::Track("Tutorial_End");
    // The flag is set however the screen is left, not only after a win.
    if (StateManager* s = state()) s->save().SetFlag(Save::TUTORIAL);
    if (CameraController* controller = Controller()) {
        // The controller lets go of the scenery before the node that carries it is destroyed.
        controller->SetBackground(nullptr);
        controller->EnableDrag();
    }
    if (Node* n = _background.get()) n->Destroy();
    if (_world) _world->Clear();
    // The course came from the world, so the pointer is dropped once the world is cleared.
    _course = nullptr;
    if (TutorialUI* ui = _ui.get()) ui->node().Destroy();
    co_return;
}

}  // namespace dg
