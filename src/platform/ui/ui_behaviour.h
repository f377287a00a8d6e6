#pragma once
#include <cstdint>

#include "platform/behaviour.h"

namespace dg {

class Node;
class RectTransform;
class Canvas;
class Graphic;
class LayoutGroup;
class RectClip;
class CanvasGroup;

// What a UI behaviour is to the canvas passes. One cast per behaviour tells
// the layout, drawing and ray-cast walks everything they need about a node.
enum class UIRole : uint8_t { Other, RectTransform, Canvas, Graphic, LayoutGroup, Clip, Group };

class UIBehaviour : public Behaviour {
  public:
    UIRole role() const { return _role; }

  protected:
    explicit UIBehaviour(UIRole role, unsigned hooks = 0) : _role(role) { _hooks = hooks; }

  private:
    UIRole _role;
};

// The UI parts of one node (the first live one of each role).
struct UIParts {
    RectTransform* rect = nullptr;
    Canvas* canvas = nullptr;
    Graphic* graphic = nullptr;
    LayoutGroup* layout = nullptr;
    RectClip* clip = nullptr;
    CanvasGroup* group = nullptr;
};
UIParts GetUIParts(const Node& node);

}  // namespace dg
