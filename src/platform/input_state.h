#pragma once
#include <array>
#include <string>
#include <vector>

#include "platform/input_types.h"

namespace dg {

// The input of the frame now running: one per simulation context, fed by a
// backend or by a recorded run.
struct InputState {
    std::array<bool, static_cast<size_t>(Key::Count)> held{}, down{}, up{};
    bool mousePresent = true;
    Vec2 mouse;
    std::array<bool, 3> mouseHeld{}, mouseDown{}, mouseUp{};
    Vec2 scroll;
    std::vector<Touch> touches;
    std::string text;
    bool phone = false;
};

}  // namespace dg
