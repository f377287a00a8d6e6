/*
 * Checks the start keys first, then falls back to whether the primary pointer is held.
 */
#include "play/start_tap.h"

#include "platform/input.h"

namespace dg {

bool StartTapInput() {
    if (Input::GetKeyDown(Key::Space) || Input::GetKeyDown(Key::Return) ||
        Input::GetPadButtonDown(PadButton::A))
        return true;
    return Input::primaryPointer().held;
}

}  // namespace dg
