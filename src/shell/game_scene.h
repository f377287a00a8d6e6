#pragma once
#include <functional>

#include "shell/command_line.h"

namespace dg {

class Main;
class Node;
class Scene;

// Builds the game's scene: the UI root, the start-up node with Main and the
// top-level node with Game (with the development switches of `options`).
void BuildGameScene(Scene& scene, const GameOptions& options);

// What every scene of the game holds: the camera with its controller, the UI
// root with its event system, the audio and the start-up node with Main.
// `top` adds the scene's own top-level nodes beside them.
// The course server the options name (--server, --offline), over the
// settings; call it once the scene's Main exists.
void ApplyServerOptions(const GameOptions& options);

void BuildSharedScene(Scene& scene, const std::function<void(Node& root, Main& main)>& top);

}  // namespace dg
