#pragma once
#include <string>

#include "platform/color.h"
#include "platform/math.h"

namespace dg {

class Node;
class PressButton;
class RectTransform;

// Builds the subtree of a press button in code: a shadow, a face a few
// units above it (which carries the ripple), an optional icon and caption.
struct ButtonStyle {
    Vec2 size{320, 120};  // the face; the shadow adds the press depth below
    Color color = Color::Hex(0xFFFFFF);
    std::string caption;
    float fontSize = 44;
    Color textColor = Color::Hex(0x2E3350);
    std::string icon;  // sprite name; empty: none
    Color iconColor = Color::Hex(0x2E3350);
    float iconSize = 72;
    float depthFactor = 3;
    std::string clip;  // empty: the default button sound
};

PressButton* CreatePressButton(Node& parent, const std::string& name, Vec2 anchor, Vec2 position,
                               const ButtonStyle& style);

}  // namespace dg
