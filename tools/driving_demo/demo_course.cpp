#include "demo_course.h"

#include "course/course.h"
#include "course/course_model.h"
#include "course/entities.h"
#include "driving/car.h"
#include "driving/standalone_content.h"
#include "editor/camera_controller.h"
#include "platform/node.h"
#include "platform/render/camera.h"
#include "platform/scene.h"
#include "services/assets.h"

namespace dg::driving {

namespace {

// Half the view's height in world units: the tracking camera keeps the car
// 25 units below the middle, so the view must reach past that.
constexpr float kViewHalfHeight = 34;

void Fill(Grid& g, int x0, int y0, int x1, int y1, int id) {
    g.Fill(x0, y0, x1, y1, id);
}

// Places an object the way the editor does: its footprint replaces what was there.
void Place(Grid& g, int x, int y, int id, int size) {
    Fill(g, x, y, x + size - 1, y + size - 1, 0);
    g(x, y) = id;
}

CourseModel DemoModel() {
    CourseModel m(CourseModel::WIDTH, CourseModel::HEIGHT);
    Grid& g = *m.groundLayer->ids;
    Grid& a = *m.aboveLayer->ids;
    Fill(g, 26, 0, 53, 300, Entities::NORMAL_GROUND);
    Fill(g, 20, 60, 25, 140, Entities::ROCK_GROUND);
    Fill(g, 54, 60, 59, 140, Entities::BOUNCE);
    Fill(g, 26, 110, 53, 125, Entities::ICE_GROUND);
    Fill(g, 26, 30, 53, 31, Entities::BOOST);
    Fill(g, 26, 150, 53, 160, Entities::ACCELERATOR_I);
    Fill(g, 34, 170, 45, 174, Entities::EPHEMERAL);
    g(36, 4) = Entities::START;
    g(36, 250) = Entities::FINISH;
    // Walls further up, turrets beside the road, firing across it.
    Fill(a, 22, 60, 25, 140, Entities::WALL);
    Fill(a, 54, 60, 57, 140, Entities::WALL);
    Place(a, 51, 26, Entities::LASER_TURRET + 2, 2);  // facing left, across the road
    Place(a, 27, 48, Entities::SEEKING_LASER_TURRET + 6, 2);
    Place(a, 27, 34, Entities::BULLET_TURRET + 6, 2);
    Place(a, 51, 44, Entities::MISSILE_TURRET + 1, 2);
    Place(a, 51, 14, Entities::SEEKING_BULLET_TURRET, 2);
    Place(a, 47, 124, Entities::BULLET_TURRET + 5, 2);  // down the road
    a(39, 20) = Entities::KEY_1;
    a(39, 30) = Entities::KEY_2;
    a(39, 40) = Entities::KEY_3;
    a(36, 140) = Entities::DOOR_1;
    a(28, 60) = Entities::PULL_MAGNET;
    a(50, 70) = Entities::PUSH_MAGNET;
    a(30, 22) = Entities::MINE;
    a(48, 54) = Entities::MINE;
    a(31, 74) = Entities::ROTATING_BLADE_LEFT;
    a(48, 86) = Entities::ROTATING_BLADE_RIGHT;
    a(60, 100) = Entities::THWOMP;
    a(14, 110) = Entities::DIRECTION_THWOMP + 6;
    a(38, 12) = Entities::INVULNERABILITY_POWER_UP;  // shots and beams cannot hurt the car
    a(38, 150) = Entities::FLIGHT_POWER_UP;
    a(46, 150) = Entities::STASIS_POWER_UP;
    a(36, 64) = Entities::ONEWAY;
    a(44, 30) = Entities::FRIENDLY_BULLET;
    return m;
}

}  // namespace

void BuildDemoCourse(Scene& scene) {
    EnsureStandaloneContent();
    Assets& assets = *Assets::assets;

    Course* course = Course::Create(DemoModel());
    course->ClearEditorWidget();
    course->Activate();

    Node* carNode = scene.Instantiate(assets.car);
    carNode->localPosition = {40, 8, -1};
    carNode->localRotation = 90;
    carNode->GetBehaviour<Car>()->Initialize();

    Node* eye = scene.CreateNode("Camera");
    eye->tag = "MainCamera";
    auto* camera = eye->AddBehaviour<Camera>();
    camera->orthographicSize = kViewHalfHeight;
    camera->clearColor = Color::Hex(0x3FA7D6);
    // The game's own camera, set up as for a run: it follows the car up the
    // course's middle column and keeps the view on the course.
    auto* controller = eye->AddBehaviour<CameraController>();
    controller->SetBounds(0, 80, -25, 400);
    controller->ToTrackMode();
    controller->ResetPosition(40);
}

}  // namespace dg::driving
