#pragma once
#include "services/player_settings.h"

namespace dg {

// What the pre-play card and the driving tutorial tell the player, in the
// words of the chosen way to steer.
struct SteeringHintText {
    const char* steer;     // under the pre-play card: "Drag to steer"
    const char* start;     // the pre-play card: "Tap to play"
    const char* tutorial;  // the tutorial's first card
    const char* driveOn;   // the tutorial's card for a car that came back
    const char* carryOn;   // the tutorial's last card, under "Well done"
};

const SteeringHintText& HintText(SteeringHint hint);

}  // namespace dg
