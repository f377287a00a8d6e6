#pragma once
#include <memory>
#include <string>
#include <vector>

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

enum MouseButton { kMouseLeft = 0, kMouseRight = 1, kMouseMiddle = 2 };

// The input state of the current frame. Backends (windowed, headless script)
// feed it between frames; everything above the platform reads it.
class Input {
  public:
    static bool GetKey(Key k);
    static bool GetKeyDown(Key k);  // went down this frame
    static bool GetKeyUp(Key k);

    static bool mousePresent();
    static Vec2 mousePosition();  // pixels, origin at the bottom left, y up
    static bool GetMouseButton(int button);
    static bool GetMouseButtonDown(int button);
    static bool GetMouseButtonUp(int button);
    static Vec2 mouseScrollDelta();  // y > 0: wheel up

    static int touchCount();
    static Touch GetTouch(int index);
    static const std::vector<Touch>& touches();

    static const std::string& inputString();  // text typed this frame

    // The device: phones and tablets steer by touch.
    static bool isPhone();

    // Feeding, for backends and tests.
    static void BeginFrame();  // clears the edges of the previous frame
    static void SetKey(Key k, bool down);
    static void SetMousePresent(bool present);
    static void SetMousePosition(Vec2 p);
    static void SetMouseButton(int button, bool down);
    static void AddScroll(Vec2 delta);
    static void TouchBegin(int fingerId, Vec2 p);
    static void TouchMove(int fingerId, Vec2 p);
    static void TouchEnd(int fingerId, bool canceled = false);
    static void AddText(const std::string& text);
    static void SetPhone(bool phone);
    static void Reset();

    // All of the input state, for code that borrows Input (a headless replay
    // inside a running game) and must hand it back as it was.
    class Saved;
    static std::shared_ptr<const Saved> Save();
    static void Load(const std::shared_ptr<const Saved>& saved);
};

}  // namespace dg
