#pragma once
#include <gtest/gtest.h>

#include <memory>

#include "platform/game_clock.h"
#include "platform/input.h"
#include "platform/loop.h"
#include "platform/scene.h"

namespace dg::testing {

// A fresh scene on a simulated clock at 60 frames per second.
class SceneFixture : public ::testing::Test {
  protected:
    SceneFixture() {
        GameClock::Reset();
        GameClock::SetFixedDeltaTime(0.02f);
        Input::Reset();
        scene = std::make_unique<Scene>();
        loop = std::make_unique<Loop>(*scene);
    }
    ~SceneFixture() override {
        loop.reset();
        scene.reset();
        Input::Reset();
    }

    void Frame(float dt = 1.0f / 60.0f) {
        loop->Frame(dt);
        Input::BeginFrame();
    }
    void Frames(int n, float dt = 1.0f / 60.0f) {
        for (int i = 0; i < n; ++i) Frame(dt);
    }
    // Runs frames until `seconds` of game clock have passed.
    void Run(double seconds, float dt = 1.0f / 60.0f) {
        double end = GameClock::TimePrecise() + seconds;
        while (GameClock::TimePrecise() + 1e-9 < end) Frame(dt);
    }

    std::unique_ptr<Scene> scene;
    std::unique_ptr<Loop> loop;
};

}  // namespace dg::testing
