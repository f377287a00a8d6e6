#pragma once
#include <string>

#include "platform/color.h"
#include "platform/math.h"

namespace dg {

class Node;
class Scene;
class Canvas;
class RectTransform;
class Image;
class Label;
class ScrollRect;

namespace UI {

// Small helpers that build common element trees in code.

// A canvas node (scene root when parent is null) with the given reference resolution.
Canvas* CreateCanvas(Scene& scene, Node* parent = nullptr, Vec2 reference = {1080, 1920});
// A node with a rect transform: anchored at `anchor` (both corners), size in canvas units.
RectTransform* CreateRect(Node& parent, const std::string& name, Vec2 anchor = {0.5f, 0.5f},
                          Vec2 position = {}, Vec2 size = {100, 100});
// A node that fills its parent.
RectTransform* CreateStretched(Node& parent, const std::string& name, float inset = 0);
Image* CreateImage(Node& parent, const std::string& name, const std::string& sprite, Color color,
                   Vec2 position = {}, Vec2 size = {100, 100});
// A label that fills `parent`'s rectangle.
Label* CreateLabel(Node& parent, const std::string& name, const std::string& text,
                   float fontSize = 36);

struct ScrollView {
    ScrollRect* scroll = nullptr;
    RectTransform* viewport = nullptr;  // fills the scroll view, clips
    RectTransform* content = nullptr;   // anchored to the viewport's top edge
};
// A clipped scroll view filling `parent`: vertical lists get a content
// that spans the width and grows downward, horizontal ones the reverse.
ScrollView CreateScrollView(Node& parent, const std::string& name, bool vertical = true);

}  // namespace UI
}  // namespace dg
