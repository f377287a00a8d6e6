/*
 * Picks the player's instructions for a steering hint from three fixed sets, which are built once
 * and shared, so the returned reference stays valid after the call.
 */
#include "services/steering_hint_text.h"

namespace dg {

const SteeringHintText& HintText(SteeringHint hint) {
    // The strings fill the struct by position: steer, start, tutorial, driveOn, carryOn.
    static const SteeringHintText pointer{
        "Drag to steer", "Tap to play",
        "Place your thumb on the wheel and move from left to right to turn", "Touch to drive on",
        "Tap to continue"};
    static const SteeringHintText keyboard{"Left/Right to steer", "Space to play",
                                           "Hold Left or Right (or A or D) to turn",
                                           "Press Space to drive on", "Press Space to continue"};
    static const SteeringHintText gamepad{"Stick to steer", "A to play",
                                          "Tilt the stick left or right to turn",
                                          "Press A to drive on", "Press A to continue"};
    switch (hint) {
        case SteeringHint::Keyboard:
            return keyboard;
        case SteeringHint::Gamepad:
            return gamepad;
        case SteeringHint::Pointer:
            break;
    }
    // Reached for Pointer and also for a number outside the enum.
    return pointer;
}

}  // namespace dg
