/*
 * Scales a node as a function of the time since its start, then destroys it; a coroutine does this
 * frame by frame, and a guard object local to it keeps the state in the scene's list meanwhile.
 */
#include "driving/disappearing.h"

#include <algorithm>

#include "driving/key.h"
#include "platform/behaviour.h"
#include "platform/game_clock.h"
#include "platform/node.h"
#include "platform/scene.h"

namespace dg::driving {

namespace {

// Keeps a disappearing piece listed for as long as its routine lives.
struct Listed {
    DisappearingList& list;
    std::shared_ptr<Disappearing> state;
    Listed(DisappearingList& l, std::shared_ptr<Disappearing> s) : list(l), state(std::move(s)) {
        list.items.push_back(state);
    }
    ~Listed() { std::erase(list.items, state); }
    Listed(const Listed&) = delete;
    Listed& operator=(const Listed&) = delete;
};

Routine DisappearRoutine(DisappearingList& list, std::shared_ptr<Disappearing> s) {
    const Listed listed(list, s);
    for (;;) {
        Node* n = s->target.get();
        if (!n) co_return;
        float p = static_cast<float>((GameClock::TimePrecise() - s->startAt) / s->duration);
        // With zero duration and zero elapsed time p is 0/0, a NaN, which a plain p > 1 would let
        // through.
        if (!(p <= 1)) {  // also ends a zero duration
            n->Destroy();
            co_return;
        }
        const float b = s->baseScale;
        // With a duration of 2, the first arm covers 0.5 s and the second 1.5 s, each feeding
        // Tween from 0 to 1.
        float scale = p < 0.25f ? (1 + Key::Tween(4 * p) * 0.2f) * b
                                : (1 - Key::Tween((p - 0.25f) / 0.75f)) * 1.2f * b;
        n->localScale = {scale, scale, scale};
        co_await NextFrame();
    }
}

}  // namespace

RoutineHandle StartDisappearing(Behaviour& owner, std::shared_ptr<Disappearing> state) {
    Disappearing& s = *state;
    RoutineHandle handle =
        owner.StartRoutine(DisappearRoutine(owner.scene().Local<DisappearingList>(), state));
    s.routine = handle.id();
    return handle;
}

}  // namespace dg::driving
