#include "shell/game_scene.h"

#include "platform/scene.h"
#include "shell/game.h"
#include "shell/main_behaviour.h"

namespace dg {

void BuildGameScene(Scene& scene, const GameOptions& options) {
    Template root{"Scene", [&](Node& r) {
                      Node* canvas = r.CreateChild("UI");
                      Main* main = r.CreateChild("Main")->AddBehaviour<Main>();
                      main->canvas = canvas;
                      Game* game = r.CreateChild("Game")->AddBehaviour<Game>();
                      game->clearSave = options.clearSave;
                      game->autoComplete = options.autoComplete;
                      game->noSaveOnExit = options.noSaveOnExit;
                  }};
    scene.Instantiate(root);
}

}  // namespace dg
