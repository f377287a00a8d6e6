/*
 * Turns held keys, the d-pad or the stick into a pointer x; buttons are tested first, so they win
 * over the stick.
 */
#include "driving/held_steering.h"

#include "driving/car.h"
#include "platform/input.h"
#include "platform/screen.h"

namespace dg::driving {

std::optional<float> HeldSteeringX() {
    const bool left = Input::GetKey(dg::Key::Left) || Input::GetKey(dg::Key::A) ||
                      Input::GetPadButton(PadButton::DpadLeft);
    const bool right = Input::GetKey(dg::Key::Right) || Input::GetKey(dg::Key::D) ||
                       Input::GetPadButton(PadButton::DpadRight);
    const float w = static_cast<float>(Screen::width());
    if (left && right) return w * 0.5f;
    if (left || right) return left ? 0.0f : w;
    if (!Input::gamepadInUse()) return std::nullopt;
    // With a SCREEN_AREA of 0.5, for example, full right tilt on a screen 1000 wide gives 750.
    return w * (0.5f + 0.5f * Car::SCREEN_AREA * Input::gamepadAxisX());
}

}  // namespace dg::driving
