#include "shell/state_dump.h"

#include "platform/game_clock.h"
#include "shell/game.h"
#include "shell/overlay_ui.h"

namespace dg {

nlohmann::json DumpState(const Scene& scene, int frame) {
    (void)scene;
    nlohmann::json j;
    j["frame"] = frame;
    j["time"] = GameClock::Time();
    ScreenController* current = Game::game && Game::game->screenManager()
                                    ? Game::game->screenManager()->current()
                                    : nullptr;
    j["screen"] = current ? nlohmann::json(current->TypeName()) : nlohmann::json(nullptr);
    j["transitioning"] = ScreenManager::locked;
    j["cover"] = OverlayUI::instance ? OverlayUI::instance->coverLevel() : 0.0f;
    return j;
}

}  // namespace dg
