#pragma once
#include <gtest/gtest.h>

#include <vector>

#include "course/course.h"
#include "course/course_model.h"
#include "course/entities.h"
#include "driving/car.h"
#include "driving/standalone_content.h"
#include "platform/audio/sound_source.h"
#include "platform/input.h"
#include "platform/node.h"
#include "platform/scene.h"
#include "platform/screen.h"
#include "presentation/audio_manager.h"
#include "services/assets.h"
#include "support/scene_fixture.h"

namespace dg::testing {

using driving::Car;

// A course drawn on a blank 80 x 360 model, then played with a car that a
// test steers through the pointer.
class DrivingFixture : public SceneFixture {
  public:
    DrivingFixture() : model(CourseModel::WIDTH, CourseModel::HEIGHT) {
        driving::EnsureStandaloneContent();
        Screen::Set(1280, 720);
        Node* audio = scene->CreateNode("Audio");
        auto* manager = audio->AddBehaviour<AudioManager>();
        sound = manager->soundSource = audio->AddBehaviour<SoundSource>();
    }

    Grid& ground() { return *model.groundLayer->ids; }
    Grid& above() { return *model.aboveLayer->ids; }
    // Fills columns x0..x1 and rows y0..y1 (both included) of a grid.
    static void Fill(Grid& g, int x0, int y0, int x1, int y1, int id) {
        g.Fill(x0, y0, x1, y1, id);
    }
    // A road of ground up the middle, columns 30 to 49, rows 0 to `top`.
    void Road(int top = 200) { Fill(ground(), 30, 0, 49, top, Entities::NORMAL_GROUND); }

    // Builds the course, arms it and puts the car at (x, y) facing `rotation`.
    Car* Play(Vec2 at = {40, 10}, float rotation = 90) {
        course = Course::Create(model);
        course->ClearEditorWidget();
        course->Activate();
        Node* n = scene->Instantiate(Assets::assets->car);
        n->localPosition = {at.x, at.y, -1};
        n->localRotation = rotation;
        car = n->GetBehaviour<Car>();
        deathToken = car->onDeath.Connect([this] { ++deaths; });
        winToken = car->onWin.Connect([this] { ++wins; });
        car->Initialize();
        return car;
    }

    // Removes the course and the car, for a second run in the same test.
    void TearDownCourse() {
        if (course) course->Dispose();
        if (car) car->node().Destroy();
        Frame();
        course = nullptr;
        car = nullptr;
        deaths = wins = 0;
    }

    // Steering as the pointer gives it: 1 full left, -1 full right, 0 none.
    static void Steer(float control) {
        Input::SetMousePresent(true);
        const float w = static_cast<float>(Screen::width());
        // Past the dead zone: control c needs the raw value 0.1 + 0.9 |c|.
        float raw = control == 0 ? 0 : (0.1f + 0.9f * std::fabs(control)) * (control > 0 ? 1 : -1);
        Input::SetMousePosition({0.5f * w - raw * Car::SCREEN_AREA * w / 2, 100});
    }
    static void NoPointer() { Input::SetMousePresent(false); }

    Vec2 carAt() const { return car->node().WorldPosition().xy(); }

    // Every skid mark in the scene, wherever it hangs.
    std::vector<const Node*> SkidMarks() const {
        std::vector<const Node*> marks, open;
        for (auto& r : scene->roots()) open.push_back(r.get());
        while (!open.empty()) {
            const Node* n = open.back();
            open.pop_back();
            if (n->name == "SkidMark") marks.push_back(n);
            for (auto& c : n->children()) open.push_back(c.get());
        }
        return marks;
    }

    CourseModel model;
    Course* course = nullptr;
    Car* car = nullptr;
    SoundSource* sound = nullptr;
    int deaths = 0, wins = 0;
    Signal<>::Token deathToken, winToken;
};

}  // namespace dg::testing
