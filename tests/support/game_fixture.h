#pragma once
#include <memory>

#include "platform/settings_store.h"
#include "screens/screen_manager.h"
#include "services/analytics.h"
#include "shell/command_line.h"
#include "shell/game.h"
#include "shell/game_scene.h"
#include "support/scene_fixture.h"

namespace dg::testing {

// The game's own scene (start-up node, top-level node, UI root) over an
// in-memory settings store, on the simulated clock.
class GameFixture : public SceneFixture {
  protected:
    GameFixture() {
        ScreenManager::locked = false;
        Analytics::SetFileEnabled(false);
        Analytics::ClearRecent();
        SettingsStore::SetMain(std::make_unique<SettingsStore>(":memory:"));
    }
    ~GameFixture() override {
        scene.reset();
        ScreenManager::locked = false;
    }

    void StartGame(GameOptions options = {}) {
        BuildGameScene(*scene, options);
        Frame();  // runs the start hooks: the main menu opens
    }

    ScreenController* current() const {
        return Game::game && Game::game->screenManager() ? Game::game->screenManager()->current()
                                                         : nullptr;
    }
};

}  // namespace dg::testing
