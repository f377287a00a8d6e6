/*
 * Builds a scene in which a car runs a short road and the camera then closes in on where it
 * stopped. BuildCameraDemo registers the templates first, then creates the camera, background,
 * course, car and overlay, and last a RunEnd that holds pointers to the car, the camera controller
 * and the overlay. The car's onWin and onDeath signals both lead to RunEnd::End, which differs
 * only in the colours and marks it asks for.
 */
#include "camera_demo_scene.h"

#include "course/course.h"
#include "course/course_model.h"
#include "course/course_templates.h"
#include "course/entities.h"
#include "course/halo_effect.h"
#include "driving/car.h"
#include "driving/driving_templates.h"
#include "editor/camera_controller.h"
#include "editor/focus_overlay.h"
#include "editor/focus_overlay_ring.h"
#include "platform/node.h"
#include "platform/render/camera.h"
#include "platform/scene.h"
#include "platform/screen.h"
#include "presentation/course_background.h"
#include "presentation/presentation_content.h"
#include "services/assets.h"

namespace dg {

namespace {

constexpr float COURSE_WIDTH = 80;

// The road covers columns 30 to 49, so its middle is x = 40, where the car is placed. It runs to
// row 34 for a crash and to row 60 otherwise, which leaves ground beyond the finish at row 40.
CourseModel Road(bool crash) {
    CourseModel m(CourseModel::WIDTH, CourseModel::HEIGHT);
    Grid& g = *m.groundLayer->ids;
    int top = crash ? 34 : 60;
    for (int x = 30; x <= 49; ++x)
        for (int y = 0; y <= top; ++y) g(x, y) = Entities::NORMAL_GROUND;
    g(39, 4) = Entities::START;
    if (!crash) g(39, 40) = Entities::FINISH;
    return m;
}

// What the editor does when a run ends: the camera stops following and
// glides in, and the overlay and rings mark where the car stopped.
class RunEnd : public Behaviour {
  public:
    RunEnd() { _hooks = 0; }
    driving::Car* car = nullptr;
    CameraController* cameraController = nullptr;
    FocusOverlay* overlay = nullptr;
    // The results of the two Connect calls in BuildCameraDemo, kept with the object whose End they
    // call.
    Signal<>::Token won, died;

    void End(bool fail) {
        Vec2 p = car->node().WorldPosition().xy();
        cameraController->ToNormalMode();
        cameraController->DisableDrag();
        float aspect = static_cast<float>(Screen::width()) / static_cast<float>(Screen::height());
        // Half the size used at the start of the run, so the zoom doubles: at an aspect of 2 this
        // is 80 / 8 = 10, against 80 / 4 = 20 while driving.
        cameraController->CenterOn(p, COURSE_WIDTH / (4 * aspect),
                                   CameraController::SUMMARY_ROTATION_ANGLE);
        overlay->Focus(p, 0.5f, fail);
        StartRoutine(FocusOverlayRing::CreateMultiple(p, 1, fail));
        HaloEffect::Create(nullptr, {p, -1}, fail ? Color{0, 0, 0, 1} : Color{1, 1, 1, 1}, 20,
                           true);
    }
};

}  // namespace

void BuildCameraDemo(Scene& scene, bool crash) {
    // Static because their addresses are handed out through Entities::Register and Assets::assets
    // and must stay valid after this function returns.
    static Entities table;
    static Assets assets;
    Assets::assets = &assets;
    RegisterCourseLayers();
    driving::RegisterDrivingTemplates(table, assets);
    RegisterCourseTemplates(table);
    Entities::Register(&table);
    Entities::Initialize();
    RegisterPalettes(assets);
    RegisterCloudTemplates(assets);
    RegisterCameraTemplates(assets);

    Node* eye = scene.CreateNode("Main Camera");
    eye->tag = "MainCamera";
    eye->localPosition = {COURSE_WIDTH / 2, -1000, CameraController::DEPTH};
    eye->AddBehaviour<Camera>()->orthographicSize = 75;
    auto* controller = eye->AddBehaviour<CameraController>();

    auto* background = scene.CreateNode("Background")->AddBehaviour<CourseBackground>();
    background->Generate(BackgroundModel{});
    controller->SetBackground(background);

    Course* course = Course::Create(Road(crash));
    course->ClearEditorWidget();
    course->Activate();

    Node* carNode = scene.Instantiate(assets.car);
    carNode->localPosition = {40, 8, -1};
    carNode->localRotation = 90;
    auto* car = carNode->GetBehaviour<driving::Car>();
    car->Initialize();

    // As a run starts: follow the car with the whole course width in view.
    controller->SetBounds(0, COURSE_WIDTH, -25, 400);
    controller->ToTrackMode();
    controller->ResetPosition(COURSE_WIDTH / 2);
    float aspect = static_cast<float>(Screen::width()) / static_cast<float>(Screen::height());
    // The size is half the view's height: at an aspect of 2 it is 20, so the view is 40 high and
    // 80 wide, the full course width.
    controller->CenterOn({40, 8 + CameraController::Y_OFFSET_WHEN_TRACKING_PLAYER},
                         COURSE_WIDTH / (2 * aspect), 0);

    auto* overlay = scene.Instantiate(assets.focusOverlay)->GetBehaviour<FocusOverlay>();
    overlay->Initialize();
    // Stays hidden until RunEnd::End focuses it.
    overlay->Hide();

    auto* end = scene.CreateNode("Run")->AddBehaviour<RunEnd>();
    // End uses all three pointers without a null check, so they are set before either signal is
    // connected.
    end->car = car;
    end->cameraController = controller;
    end->overlay = overlay;
    end->won = car->onWin.Connect([end] { end->End(false); });
    end->died = car->onDeath.Connect([end] { end->End(true); });
}

}  // namespace dg
