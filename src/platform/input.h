#pragma once
#include <string>
#include <vector>

#include "platform/input_state.h"
#include "platform/input_types.h"
#include "platform/math.h"

namespace dg {

// The input of the current frame, in the simulation context this thread runs
// (SimContext). Backends (windowed, headless script) and recorded runs feed
// it between frames; everything above the platform reads it.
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

    static PrimaryPointer primaryPointer();

    static bool gamepadConnected();
    static bool GamepadRemoved();  // a controller went away this frame
    // A controller is connected and was used after the pointer last was.
    static bool gamepadInUse();
    static float gamepadAxisX();  // the left stick, -1 (left) to 1 (right)
    static bool GetPadButton(PadButton b);
    static bool GetPadButtonDown(PadButton b);
    static bool GetPadButtonUp(PadButton b);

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
    static void AddGamepad();
    static void RemoveGamepad();  // the last one gone lets go of what it held
    static void SetGamepadAxisX(float value);
    static void SetPadButton(PadButton b, bool down);
    static void SetPhone(bool phone);
    static void Reset();
};

}  // namespace dg
