#pragma once
#include <vector>

#include "platform/math.h"

namespace dg {

class Node;
class Scene;

namespace UI {

// The UI elements (raycast-target graphics) under a screen point, topmost
// first: canvases from the top, and in each the reverse of drawing order.
std::vector<Node*> RaycastAll(Vec2 pixel, const Scene* scene = nullptr);
Node* Raycast(Vec2 pixel, const Scene* scene = nullptr);  // the topmost, or nullptr

// Whether the pointer is over the UI: the first touch when a finger is
// down, else the mouse (false when there is no mouse).
bool IsPointerOverUI();
bool IsPointerOverUI(Vec2 pixel);
bool IsTouchOverUI(int touchIndex);

}  // namespace UI
}  // namespace dg
