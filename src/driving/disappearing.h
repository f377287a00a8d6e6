#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/ref.h"
#include "platform/routine.h"

namespace dg {
class Behaviour;
class Node;
}  // namespace dg

namespace dg::driving {

// A piece popping and shrinking away (Key::Disappear): all its routine
// reads from frame to frame, kept in the open so that a snapshot of the
// run can copy it and start the routine again where it stood.
struct Disappearing {
    Ref<Node> target;
    double startAt = 0;
    float baseScale = 1;
    float duration = 0;
    uint64_t routine = 0;  // the routine's id
};

// The pieces of one scene that are disappearing (Scene::Local), in the
// order they began.
struct DisappearingList {
    std::vector<std::shared_ptr<Disappearing>> items;
};

// Runs `state` on `owner` from where it stands: the first step happens at
// once, inside the call.
RoutineHandle StartDisappearing(Behaviour& owner, std::shared_ptr<Disappearing> state);

}  // namespace dg::driving
