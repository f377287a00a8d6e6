/*
 * Bobs a pick-up around the local position saved in OnStart and hands its removal to TakeAway.
 */
#include "driving/power_up.h"

#include <cmath>

#include "driving/key.h"
#include "platform/game_clock.h"
#include "platform/node.h"

namespace dg::driving {

Vec3 Bob(Vec3 startPosition) {
    // The offset is added to the saved position, not the current one, so it never builds up; as it
    // depends on the clock alone, all pieces using it bob in step.
    return startPosition + Vec3(0, std::sin(5 * GameClock::Time()) * 0.3f, 0);
}

float PowerUp::GetDuration(PowerUpType type) {
    switch (type) {
        case PowerUpType::FLIGHT:
            return FLIGHT_DURATION;
        case PowerUpType::INVULNERABLE:
            return INVULNERABLE_DURATION;
        case PowerUpType::STASIS:
            return STASIS_DURATION;
        // NONE and any value outside the enum last no time.
        default:
            return 0;
    }
}

void PowerUp::Destroy() {
    TakeAway(*this);
}

void PowerUp::OnStart() {
    _startPosition = node().localPosition;
}

void PowerUp::OnFrame() {
    node().localPosition = Bob(_startPosition);
}

}  // namespace dg::driving
