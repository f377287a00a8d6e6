/*
 * Takes a collected piece out of play: its box collider goes first, then a routine started on the
 * piece animates the node's scale and finally destroys the node. The routine looks the node up
 * through its Ref on each pass, so it simply ends if the node is gone before the animation is
 * over.
 */
#include "driving/key.h"

#include <cmath>

#include "platform/game_clock.h"
#include "platform/node.h"
#include "platform/physics/collider.h"
#include "platform/ref.h"

namespace dg::driving {

namespace {

Routine DisappearRoutine(Ref<Node> target, float duration) {
    const double startAt = GameClock::TimePrecise();
    Node* first = target.get();
    if (!first) co_return;
    const float b = first->localScale.x;
    for (;;) {
        Node* n = target.get();
        if (!n) co_return;
        float p = static_cast<float>((GameClock::TimePrecise() - startAt) / duration);
        // With a zero duration the first pass divides 0 by 0; NaN fails every comparison, so the
        // negated test catches it where p > 1 would not.
        if (!(p <= 1)) {  // also ends a zero duration
            n->Destroy();
            co_return;
        }
        // The first quarter eases up from b to 1.2 b, the rest eases down to 0, and both branches
        // give 1.2 b at p = 0.25. With b = 2 and p = 0.125, Tween(0.5) is 0.5 and s is 2.2.
        float s = p < 0.25f ? (1 + Key::Tween(4 * p) * 0.2f) * b
                            : (1 - Key::Tween((p - 0.25f) / 0.75f)) * 1.2f * b;
        n->localScale = {s, s, s};
        co_await NextFrame();
    }
}

}  // namespace

float Key::Tween(float t) {
    return (1 - std::cos(kPi * t)) / 2;
}

void Key::Disappear(Behaviour& behaviour, float duration) {
    behaviour.StartRoutine(DisappearRoutine(Ref<Node>(&behaviour.node()), duration));
}

void TakeAway(Behaviour& piece) {
    if (auto* box = piece.node().GetBehaviour<BoxCollider>()) piece.node().RemoveBehaviour(box);
    Key::Disappear(piece, 0.6f);
}

void Key::Destroy() {
    TakeAway(*this);
}

}  // namespace dg::driving
