/*
 * Maps held arrow or letter keys to a pointer x: 0 for left, the screen's width for right, its
 * middle for both.
 */
#include "driving/keyboard_steering.h"

#include "platform/input.h"
#include "platform/screen.h"

namespace dg::driving {

std::optional<float> KeyboardSteeringX() {
    const bool left = Input::GetKey(Key::Left) || Input::GetKey(Key::A);
    const bool right = Input::GetKey(Key::Right) || Input::GetKey(Key::D);
    if (!left && !right) return std::nullopt;
    const float w = static_cast<float>(Screen::width());
    if (left && right) return w * 0.5f;
    return left ? 0.0f : w;
}

}  // namespace dg::driving
