#pragma once
#include <cmath>

#include "driving/car.h"
#include "editor/camera_controller.h"
#include "platform/input.h"
#include "platform/node.h"
#include "platform/render/camera.h"
#include "platform/screen.h"
#include "support/scene_fixture.h"

namespace dg::testing {

// A landscape 1920 x 1080 screen and the main camera at (40, 0) with its
// controller in normal mode and wide bounds; a mouse unless `touchOnly`.
class CameraFixture : public SceneFixture {
  protected:
    CameraFixture() {
        Screen::Set(1920, 1080);
        Input::SetMousePresent(true);
        Node* n = scene->CreateNode("Main Camera");
        n->tag = "MainCamera";
        n->localPosition = {40, 0, CameraController::DEPTH};
        camera = n->AddBehaviour<Camera>();
        camera->orthographicSize = 20;
        controller = n->AddBehaviour<CameraController>();
        controller->ToNormalMode();
        controller->SetBounds(-1000, 1000, -1000, 1000);
    }
    // The controller picks mouse or touch input on start.
    void SetUp() override {
        Input::SetMousePresent(!touchOnly);
        Frame();
    }
    ~CameraFixture() override { Screen::Set(1280, 720); }

    Vec2 position() const { return camera->node().WorldPosition().xy(); }
    void MoveCamera(Vec2 p) { camera->node().localPosition = {p.x, p.y, CameraController::DEPTH}; }
    Vec2 WorldAt(Vec2 pixel) const { return camera->ScreenToWorld(pixel).xy(); }

    // A car that stays where it is put: found by the controller, never driving.
    driving::Car* AddCar(Vec2 at) {
        Node* n = scene->CreateNode("Car");
        n->localPosition = {at.x, at.y, -1};
        auto* car = n->AddBehaviour<driving::Car>();
        car->SetEnabled(false);
        return car;
    }

    static bool Finite(Vec2 v) { return std::isfinite(v.x) && std::isfinite(v.y); }

    bool touchOnly = false;
    Camera* camera = nullptr;
    CameraController* controller = nullptr;
};

}  // namespace dg::testing
