/*
 * Takes a piece away by removing its box collider first, then handing a shared state to the
 * animation that runs on the piece's behaviour.
 */
#include "driving/key.h"

#include <cmath>
#include <memory>

#include "driving/disappearing.h"
#include "platform/game_clock.h"
#include "platform/node.h"
#include "platform/physics/collider.h"
#include "platform/ref.h"

namespace dg::driving {

// Half a cosine wave: 0, 0.5 and 1 map to themselves, with no slope at either end.
float Key::Tween(float t) {
    return (1 - std::cos(kPi * t)) / 2;
}

void Key::Disappear(Behaviour& behaviour, float duration) {
    auto state = std::make_shared<Disappearing>();
    state->target = Ref<Node>(&behaviour.node());
    state->startAt = GameClock::TimePrecise();
    // Only x is kept, so the scale is taken as uniform.
    state->baseScale = behaviour.node().localScale.x;
    state->duration = duration;
    StartDisappearing(behaviour, std::move(state));
}

void TakeAway(Behaviour& piece) {
    if (auto* box = piece.node().GetBehaviour<BoxCollider>()) piece.node().RemoveBehaviour(box);
    Key::Disappear(piece, 0.6f);
}

void Key::Destroy() {
    TakeAway(*this);
}

}  // namespace dg::driving
