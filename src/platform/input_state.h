#pragma once
#include <array>
#include <string>
#include <vector>

#include "platform/input_types.h"

namespace dg {

// A pointer event held back for a later frame: it would have undone an edge
// this frame already shows (a press and its release in one frame), so each
// frame sees at most one change per button and finger, and none is lost.
struct PendingPointerEvent {
    enum class Kind { MousePosition, MouseButton, TouchBegin, TouchMove, TouchEnd };
    Kind kind = Kind::MousePosition;
    int id = 0;  // the button or the finger
    Vec2 position;
    bool flag = false;  // MouseButton: down; TouchEnd: canceled
};

// The controllers: how many are connected, what they hold, and whether one
// is the device in use (it moved or pressed since the pointer last did), so
// that a stick at rest means straight ahead rather than wherever the mouse
// was left.
struct GamepadState {
    int connected = 0;
    bool removed = false;  // one went away this frame
    bool inUse = false;
    float axisX = 0;  // the left stick, -1 (left) to 1 (right)
    std::array<bool, static_cast<size_t>(PadButton::Count)> held{}, down{}, up{};
};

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
    GamepadState pad;
    std::vector<PendingPointerEvent> pending;  // oldest first
};

}  // namespace dg
