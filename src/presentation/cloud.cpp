/*
 * Raises the node along its parent's y axis at constant speed.
 */
#include "presentation/cloud.h"

#include "platform/game_clock.h"
#include "platform/node.h"

namespace dg {

void Cloud::OnPhysics() {
    node().localPosition.y += MOVE_SPEED * GameClock::FixedDeltaTime();
}

}  // namespace dg
