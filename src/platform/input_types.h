#pragma once
#include <string>

#include "platform/math.h"

namespace dg {

enum class Key {
    Unknown,
    Escape,
    LeftShift,
    Space,
    Return,
    Backspace,
    Tab,
    Delete,
    Left,
    Right,
    Up,
    Down,
    A,
    B,
    C,
    D,
    E,
    F,
    G,
    H,
    I,
    J,
    K,
    L,
    M,
    N,
    O,
    P,
    Q,
    R,
    S,
    T,
    U,
    V,
    W,
    X,
    Y,
    Z,
    Num0,
    Num1,
    Num2,
    Num3,
    Num4,
    Num5,
    Num6,
    Num7,
    Num8,
    Num9,
    F1,
    F2,
    F3,
    F4,
    F5,
    F6,
    F7,
    F8,
    F9,
    F10,
    F11,
    F12,
    Control,  // either Ctrl key
    Count
};

// "Escape", "LeftShift", "A", "F12", ... and back; Unknown when not a key name.
Key KeyFromName(const std::string& name);
const char* KeyName(Key key);

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
    int fingerId = 0;
    Vec2 position;       // pixels, origin at the bottom left, y up
    Vec2 deltaPosition;  // since the last frame
    TouchPhase phase = TouchPhase::Began;
};

// The pointer that presses things: the first finger while any finger is on
// the screen, else the mouse with its left button.
struct PrimaryPointer {
    bool present = false;  // a mouse, or a finger (down, or lifting this frame)
    bool touch = false;
    bool held = false, down = false, up = false;
    Vec2 position;  // pixels, origin at the bottom left, y up
};

enum MouseButton { kMouseLeft = 0, kMouseRight = 1, kMouseMiddle = 2 };

// The gamepad buttons the game reads, from any connected controller.
enum class PadButton { A, B, Start, DpadLeft, DpadRight, Count };

// "a", "b", "start", "left", "right" and back; Count when not a button name.
PadButton PadButtonFromName(const std::string& name);
const char* PadButtonName(PadButton button);

}  // namespace dg
