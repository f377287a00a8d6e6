#pragma once
#include <string>
#include <vector>

#include "platform/ui/rect.h"

namespace dg {

class Node;
class Scene;

namespace UI {

struct VisibleText {
    std::string text;  // rich tags removed
    Rect screenRect;   // pixels, bottom-left origin
    const Node* node = nullptr;
};

struct VisibleButton {
    std::string caption;  // its label's text, tags removed
    Rect screenRect;
    bool enabled = true;
    const Node* node = nullptr;
};

// What a player sees: the non-empty labels and the Clickable buttons that
// are active, not faded out and not clipped away, in drawing order.
std::vector<VisibleText> CollectVisibleTexts(const Scene& scene);
std::vector<VisibleButton> CollectVisibleButtons(const Scene& scene);

}  // namespace UI
}  // namespace dg
