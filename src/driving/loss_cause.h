#pragma once

namespace dg::driving {

// What ended a car's run, for the line under "Fail". A wall, a locked door
// or a one-way gate driven backwards is a plain crash, which says nothing.
enum class LossCause { None, Crash, OffRoad, Bullet, Laser, Missile, Crushed, Mine, Blade };

// The line the player reads; empty for a plain crash or no loss at all.
constexpr const char* LossCauseText(LossCause cause) {
    switch (cause) {
        case LossCause::OffRoad:
            return "Fell off the road";
        case LossCause::Bullet:
            return "Hit by a bullet";
        case LossCause::Laser:
            return "Burnt by a laser";
        case LossCause::Missile:
            return "Hit by a missile";
        case LossCause::Crushed:
            return "Crushed";
        case LossCause::Mine:
            return "Blown up by a mine";
        case LossCause::Blade:
            return "Cut by a blade";
        case LossCause::None:
        case LossCause::Crash:
            return "";
    }
    return "";
}

}  // namespace dg::driving
