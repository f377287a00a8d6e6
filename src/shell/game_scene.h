#pragma once
#include "shell/command_line.h"

namespace dg {

class Scene;

// Builds the game's scene: the UI root, the start-up node with Main and the
// top-level node with Game (with the development switches of `options`).
void BuildGameScene(Scene& scene, const GameOptions& options);

}  // namespace dg
